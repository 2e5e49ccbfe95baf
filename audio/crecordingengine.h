#pragma once

#include "cchannelplayerhost.h"
#include "recordinghost.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class cChannel;
class cRecordingRun;

// The recording engine: it runs the recordings of the broadcast records (RecordingHost) and
// serves the channel players' recording hand-over (cRecordingRunHost). One object, created on
// the thread of the application object and registered for both interfaces by register().
class cRecordingEngine : public QObject, public RecordingHost, public cRecordingRunHost
{
    Q_OBJECT

public:
    explicit cRecordingEngine(QObject* parent = nullptr);
    ~cRecordingEngine() override;

    // RecordingHost
    void removeTimers(int broadcastId) override;
    bool isRecording(int broadcastId) const override;
    bool stopRecording(int broadcastId) override;
    void startRecording(cSendung* sendung) override;
    bool endRecording(int broadcastId) override;
    void cancelRecording(int broadcastId) override;

    // cRecordingRunHost
    cOutputDevice* initInstantRecording(cSendung* sendung) override;
    void attachRecordingDevice(cSendung* sendung, cOutputDevice* device) override;
    void saveDauerStatus(cSendung* sendung) override;

    // The broadcast's recording sink for its options: an MP3 or WAV recorder writing its next
    // file, with the broadcast marked "recording now"; null when none can be made (the file it
    // registered is forgotten again), with the reason's message key stem in *failure.
    cOutputDevice* createOutputDevice(cSendung* sendung, const cChannel* channel,
                                      QString* failure = nullptr);
    // How long stopRecording() waits for the player to let go of the sink; 3000 ms.
    static constexpr int kStopWaitMs = 3000;

private:
    void finishRun(int broadcastId);

    QHash<int, QPointer<cRecordingRun>> m_runs;
};

#pragma once

#include "cchannelplayerowner.h"
#include "recordinghost.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>

class cChannel;
class cRecordingRun;

// Why a recording's sink failed: its file could not be written, or anything else.
enum class SinkFailure { None, File, Unknown };

// The recording engine: it runs the recordings of the broadcast records (RecordingHost) and
// serves the channel players' recording hand-over (cRecordingHandOver), keeping the players of
// running recordings. It owns every run: the records ask it through RecordingHost, it tells a
// record what became of its recording by plain calls, never through the port. One object, created
// by the shell on the thread of the application object. It owns the recording players it makes:
// it deletes them once they have finished, and the rest when it goes; applicationClosing() stops
// them when the program ends.
class cRecordingEngine : public QObject,
                         public RecordingHost,
                         public cRecordingHandOver,
                         public cChannelPlayerOwner
{
    Q_OBJECT

public:
    explicit cRecordingEngine(QObject* parent = nullptr);
    ~cRecordingEngine() override;

    // RecordingHost
    bool isRecording(int broadcastId) const override;
    void stopRecording(int broadcastId, std::function<void()> stopped) override;
    void startRecording(cSendung* sendung) override;
    bool endRecording(int broadcastId) override;
    void cancelRecording(int broadcastId) override;

    // cRecordingHandOver
    InstantRecording startInstantRecording(int channelId, const QDateTime& start,
                                           cChannelPlayer* player) override;
    void saveDauerStatus(cSendung* sendung) override;
    int removeChannelPlayer(int broadcastId) override;

    // The channel player of the broadcast's running recording, or null. Safe on any thread.
    cChannelPlayer* getChannelPlayer(int broadcastId) const;
    // The player records the broadcast from now on. Safe on any thread.
    void insertChannelPlayer(int broadcastId, cChannelPlayer* player);
    // A new recording player: ends once its recording stopped and is deleted then; it hands its
    // recording over to this engine.
    cChannelPlayer* createRecordingPlayer();
    // The program ends: the recording players stop.
    void applicationClosing() { emit applicationEnds(); }
    // The broadcasts whose recordings run and will store their end, and those whose deletion
    // waits for their recording's end (recordingEnded() follows for each).
    QList<int> runningRecordings() const;

    // cChannelPlayerOwner
    void connectApplicationClosing(cChannelPlayer* player) override;
    void deleteChannelPlayer(cChannelPlayer* player) override;

    // The broadcast's recording sink for its options: an MP3 or WAV recorder writing its next
    // file, with the broadcast marked "recording now"; null when none can be made (the file it
    // registered is forgotten again), with the reason in *failure.
    cOutputDevice* createOutputDevice(cSendung* sendung, const cChannel* channel,
                                      SinkFailure* failure = nullptr);
    // How long a recording stopped by stopRecording() may take to end before it is cancelled;
    // kEndBoundMs unless set.
    static constexpr int kEndBoundMs = 10000;
    void setEndBound(int ms) { m_endBoundMs = ms; }

signals:
    // A finished recording player was deleted.
    void playerDeleted();
    // The program ends (connected to each recording player).
    void applicationEnds();
    // The broadcast's recording has ended: its file is closed and its length and status are
    // stored (nothing is stored for a recording that was cancelled or whose broadcast went;
    // a deletion that waited for the end has finished).
    void recordingEnded(int broadcastId);

private:
    // The broadcast's run, in place of an earlier one.
    cRecordingRun* newRun(cSendung* sendung);
    void finishRun(int broadcastId);
    // Whether the player is one of the recording players made here (not the controller's).
    bool ownsPlayer(cChannelPlayer* player) const;
    // The run has left m_runs: it goes, what waited for its end follows, then recordingEnded().
    void endRun(int broadcastId, cRecordingRun* run);
    // stopRecording()'s bound has passed without the recording's end.
    void endOverdue(int broadcastId, const QPointer<cRecordingRun>& run);

    QHash<int, QPointer<cRecordingRun>> m_runs;
    // Every recording player made here and not deleted yet.
    QList<QPointer<cChannelPlayer>> m_players;
    mutable QMutex m_playersLock;
    QHash<int, cChannelPlayer*> m_recordingPlayers;
    int m_endBoundMs = kEndBoundMs;
};

#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class cChannelPlayer;
class cOutputDevice;
class cRecordingEngine;
enum class SinkFailure;
class cSendung;

// The engine's side of one broadcast's recording: it starts the recording's channel player,
// follows its statuses until the stream plays (restarting it after a failed connection, at
// most twice), attaches the sink, switches file parts by the broadcast's split rule and
// reacts to sink errors. Lives on the thread of the application object, like the broadcast.
class cRecordingRun : public QObject
{
    Q_OBJECT

public:
    cRecordingRun(cSendung* sendung, cRecordingEngine* engine);

    cSendung* sendung() const { return m_sendung; }
    int broadcastId() const;
    // A new recording player, registered under the broadcast's id, plays the channel.
    void start();
    // An instant recording: the player records already into this sink.
    void adoptSink(cOutputDevice* sink);
    // The run's recording stopped for good; the broadcast no longer stores its end.
    void discard() { m_discarded = true; }
    bool isDiscarded() const { return m_discarded; }
    // True once a sink records the broadcast.
    bool hasSink() const { return !m_sink.isNull(); }
    // call follows once the run has ended (ended()).
    void whenEnded(std::function<void()> call) { m_endWaiters.append(std::move(call)); }
    bool hasEndWaiters() const { return !m_endWaiters.isEmpty(); }
    // The run has ended: what waited for it follows, once.
    void ended();

    static constexpr int kMaxConnectionErrors = 3;

public Q_SLOTS:
    void OnStartRecordTimer();
    void WaitForReadyForRecording(int status);
    void OnReconnectDuringRecording();
    void OnFileSizeChanged();
    void OnOutputDeviceError(int code);

private:
    void startPlayer();
    void dropPlayer();
    void beginRecording(cChannelPlayer* player);
    void failWithoutSink();
    // The recording cannot be made: the engine ends this run, the broadcast forgets it.
    void giveUp();
    void followSink(cOutputDevice* sink, bool alwaysSplit);
    // The sink's file holds audio now: what follows the records is told, as what the file
    // holds can be read from then on.
    void announceFirstAudio();

    cSendung* m_sendung;
    cRecordingEngine* m_engine;
    QPointer<cOutputDevice> m_sink;
    // Why the last sink could not be made.
    SinkFailure m_sinkFailure{}; // none
    bool m_discarded = false;
    QList<std::function<void()>> m_endWaiters;
};

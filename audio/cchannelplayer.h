#pragma once

#include "playerclock.h"
#include "playerstatus.h"
#include "refillrule.h"

#include <QDateTime>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

class cChannel;
class cChannelPlayerOwner;
class cOutputDevice;
class cRecordingHandOver;
class cSendung;
class cStreamPlayerWin;
class RetryPause;
class StreamRecord;
class QTimer;

// The thread that plays one source: a catalogue channel (walking its streams, best first, with a
// reconnect to the next stream whenever one ends or buffers too often (see RefillRule: the
// sinks' sound device being away does not count); after a whole round of
// streams that failed without sound the next round starts after a pause that grows while no
// sound comes; the time goes on across reconnects), a single URL, a local
// file or a local stream. It owns a cStreamPlayerWin on its own thread, passes every status of
// it on (adding 6, 3, 10 and 11), hands over recording sinks, and writes the usage statistics
// rows listen_time and recording_time on its thread's own database connection.
//
// The object belongs to its own thread from construction on: play requests and controls made on
// other threads travel there as queued calls carrying their arguments. Listeners on other
// threads receive the signals queued. A player marked dispose-when-finished ends its thread when
// its source ends or its recording stops and is then deleted by its owner.
class cChannelPlayer : public QThread
{
    Q_OBJECT

public:
    // FileUrlMode: an address of a whole file (a podcast episode), read so that its length is
    // known and it can seek.
    enum Mode {
        ChannelMode = 0,
        UrlMode = 1,
        LocalFileMode = 2,
        LocalStreamMode = 3,
        FileUrlMode = 4
    };
    enum RunState { Idle = 0, Stopped = 1, StartQueued = 2, Playing = 3 };

    // owner: who deletes the finished player and connects the end-of-program notice (may be
    // null); it outlives the player.
    explicit cChannelPlayer(bool dispose = false, cChannelPlayerOwner* owner = nullptr);
    // Ends the thread (waiting for it) before anything of it is deleted.
    ~cChannelPlayer() override;

    // Starts the thread and returns once its stream player exists.
    void startThread();

    // A channel's streams, best first; null takes the next stream of the same channel (the same
    // one while recording).
    void PlayChannel(cChannel* channel);
    void PlayUrl(const QString& url);
    void PlayFileUrl(const QString& url);
    void PlayLocalFile(const QString& path);
    void PlayLocalStream(const QString& name);

    void Stop();
    void Pause();
    void Resume();
    // Moves the playing position of a seekable source.
    void Seek(int seconds);
    // The buffering percentage last read on the player's thread (0 before the first reading,
    // -1 without a stream player or when unknown); each call asks the thread for a new reading.
    int bufferProgress();
    void SetOutputDevice(cOutputDevice* device);
    void RemoveOutputDevice(cOutputDevice* device);
    // Puts to (null: nothing) in from's place: what from has taken but not played goes to to
    // first. Returns at once without waiting for the player's threads; OutputHandedOver()
    // follows once from is closed.
    void handOverOutputDevice(cOutputDevice* from, cOutputDevice* to);
    QString getCodec() const;
    // Takes the sink: it records from now on and is deleted when the recording stops.
    void StartRecording(cOutputDevice* device);
    // The recording engine that takes over the player's recordings of broadcasts; null: none.
    // Safe on any thread; it outlives the player.
    void setRecordingHandOver(cRecordingHandOver* recordings) { m_recordings = recordings; }
    cRecordingHandOver* recordingHandOver() const { return m_recordings; }
    // An instant recording of the channel from start on, through the recording hand-over,
    // which makes its broadcast.
    void StartRecordingWithDB(int channelId, const QDateTime& start);
    // The broadcast whose scheduled recording this player writes (cached record, not owned).
    void setRecordingBroadcast(cSendung* sendung);
    void StopRecording();
    bool IsRecording() const;
    void SetDisposeWhenFinished(bool dispose) { m_dispose = dispose; }
    bool disposeWhenFinished() const { return m_dispose; }
    // The stream player's request flag.
    bool IsRequestActive() const;

    // Reconnects and failed stream choices of the current play request.
    int reconnectCount() const { return m_reconnects; }
    // First playlist entry the stream player tries (0 unless set).
    int playlistStartIndex() const { return m_playlistStartIndex; }
    void setPlaylistStartIndex(int index) { m_playlistStartIndex = index; }
    int runState() const { return m_runState; }
    // The mode of the current request; on the player's thread.
    int mode() const { return m_mode; }

    // What the stream player knew of the playing entry at the first time tick (status 10).
    struct EntryInfo {
        QString codec;
        QString url; // the entry (of a playlist) that played
        int bitrate = 0;
        int avgBytesPerSec = 0;
        int channels = 0;
        int samplesPerSec = 0;
        bool live = false;
        int playlistIndex = 0; // index of the next playlist entry
        int playlistSize = 0;
    };
    EntryInfo entryInfoAtFirstTick() const;
    // Makes a player whose thread has ended ready for another startThread and play request.
    void prepareRestart();

signals:
    void StatusChanged(int status);
    void TimeChanged(int seconds, int total);
    void Stop_Playing();
    void m_sig_start_Playing();
    void BitrateChanged(int kbps);
    void TitleChanged(const QString& title);
    void BufferingProgress(int percent);
    void MyFinished(cChannelPlayer* player);
    // A hand-over of sinks is done (emitted on the hand-over's thread).
    void OutputHandedOver();

public slots:
    void Resignal(int status);
    void ResignalTime(int seconds, int total);
    void m_slot_start_Playing();
    void ResignalBitrate(int kbps);
    void ResignalTitle(const QString& title);
    void SendHeartBeat();
    void slotKillMe();
    void slotApplicationTerminates();
    void NextPlaylistEntry();

protected:
    void run() override;

private:
    // Runs call on this player's thread: at once when called there, else queued.
    void runInThread(std::function<void()> call);
    // Ends an open under way on the player's thread; safe from any thread.
    void abortOpen();
    void createStreamPlayer(bool connectClosing);
    bool hasStreamPlayer() const;
    bool requestActive() const;
    bool recording() const;
    void playChannel(cChannel* channel);
    // Starts the request after the pause between two rounds of failed streams, unless another
    // start was requested meanwhile.
    void startAfterRetryPause(int request);
    void queueStart(int mode, const QString& url, bool resetReconnects, const char* logText);
    void beginRecording(cOutputDevice* device);
    void stopRecordingOnPlayer();
    void endLoop();
    // On the player's thread, at the first time tick.
    void captureEntryInfo();
    void writeListenTime();
    void writeRecordingTime();
    void recordingStopped();
    // A sink's sound device went away or is back.
    void outputLost();
    void outputRestored();
    // A sink's sound device holds its sound while its sink is suspended, or plays again.
    void outputSuspended(bool suspended);
    void watchOutput(cOutputDevice* device);
    void unwatchOutput(cOutputDevice* device);

    cChannelPlayerOwner* const m_owner;
    std::atomic<cRecordingHandOver*> m_recordings{nullptr};

    // Player thread only, except where marked.
    int m_mode = ChannelMode;
    cStopwatch m_startClock;
    cStopwatch m_attemptClock; // since the last source began to open
    cStopwatch m_listenClock;
    cStopwatch m_recordingClock;
    int m_connectDuration = 0;
    int m_bufferingCount = 0; // since the stream began
    RefillRule m_refills;
    mutable QMutex m_playerLock;                // guards the pointer for other threads' calls
    cStreamPlayerWin* m_streamPlayer = nullptr; // written on this thread under the lock
    cChannel* m_channel = nullptr;
    int m_streamNumber = 0;
    bool m_listening = false;
    bool m_recordingClockRunning = false;
    std::atomic<int> m_reconnects{0};
    const StreamRecord* m_stream = nullptr;
    QString m_url;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_dispose{false};
    std::atomic<int> m_runState{Idle};
    std::atomic<int> m_playlistStartIndex{0};
    std::atomic<int> m_bufferProgress{0};
    int m_lastTime = 0;
    EntryInfo m_firstTickInfo; // under m_playerLock
    cSendung* m_recordingBroadcast = nullptr;
    // Reconnects since sound last came; once all streams failed in turn, the next start waits.
    int m_silentReconnects = 0;
    bool m_pauseBeforeStart = false;
    int m_startRequests = 0;            // a waiting start is void once another one was requested
    RetryPause* m_retryPause = nullptr; // child, on the player's thread
    // The channel's time where its current stream began, and the time last reported.
    int m_timeBase = 0;
    int m_playedTime = 0;

    QSemaphore m_streamPlayerReady;
    std::atomic<bool> m_loopEnded{false};
    std::atomic<bool> m_destroying{false};
};

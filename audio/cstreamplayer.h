#pragma once

#include "caudioplay.h"
#include "playerstatus.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class cChannelPlayer;
class cInternet;
class cOutputDevice;
class CROStream;
class MediaByteStream;
class QTimer;

// Front end that a channel player drives to play one source: a stream URL, a playlist naming
// streams (ASX, ASF reference, PLS, plain list, fetched with cInternet::Download; an entry that
// does not open as a stream is fetched as a playlist of its own, one level deep; at most
// kMaxPlaylistEntries entries per request over both levels), a local media
// file or a local WAV file. It turns the reader's reports into player status codes and hands
// the loudspeaker and recording sinks to its reader callback. The object lives on its channel
// player's thread; the reader's reports arrive on the reader's own thread and every signal of
// them reaches receivers of other threads queued.
//
// Playlist entries are opened with network protocols only (http, https, mms, rtsp ...): a
// local file is played only through PlayLocalFile and PlayLocalStream.
class cStreamPlayer : public QObject, public cAudioPlayReports
{
    Q_OBJECT

public:
    explicit cStreamPlayer(QObject* parent = nullptr);
    ~cStreamPlayer() override;

    // A URL that may name a playlist. reset starts a new request (attempt count and playlist
    // position back to 0, request flag set); more than four calls per request are refused.
    bool PlayUrl(const QString& url, bool reset);
    // A local file that may still grow (a recording being written): played while it grows.
    bool PlayLocalStream(const QString& path, bool reset);
    // A local file; ".wav" files are played by the first sink itself.
    bool PlayLocalFile(const QString& path, bool reset);
    // Opens and starts one stream address; false when it cannot be opened.
    virtual bool PlayStream(const QString& url);
    virtual void Seek(int seconds);

    void SetOutputDevice(cOutputDevice* device);
    void RemoveOutputDevice(cOutputDevice* device);
    // Puts to (null: nothing) in from's place: what from has taken but not played goes to to
    // first. Returns at once; OutputHandedOver() follows once from is closed.
    void handOverOutputDevice(cOutputDevice* from, cOutputDevice* to);
    // Takes the sink (deleted when the recording stops) and adds it; status 7.
    void StartRecording(cOutputDevice* device);
    void ResetRecordingDevices();

    QString getCodec() const;
    bool isStarted() const;
    // 0 without a reader callback, -1 without a request under way, else percent.
    int GetBufferProgress();
    bool isLive() const;
    // The request flag: a play request is under way. Safe from any thread.
    bool isPlaying() const { return m_playing; }

    QString getUrl() const;
    void resetUrlAndCodec();
    QStringList getPlaylist() const { return m_playlist; }
    int getPlaylistIndex() const { return m_playlistIndex; }
    int getBitrate() const { return m_bitrate; }
    int getChannels() const { return m_channels; }
    int getSamplesPerSec() const { return m_samplesPerSec; }
    int getAvgBytesPerSec() const { return m_avgBytesPerSec; }
    QString getTitle() const;
    // Id of the current open; reports of other opens are ignored.
    int context() const { return m_context; }

    // Safe from any thread: ends an open under way promptly (it fails) and fails every further
    // open, until StopPlaying has run on the player's thread.
    virtual void abortOpen();

    // The owning channel player, whose reconnect count and playlist start index are read.
    void setChannelPlayer(cChannelPlayer* player) { m_channelPlayer = player; }

    // cAudioPlayReports; from the reader's thread, except isRecording and streamPlayer.
    void OnReaderStatus(int context, int status) override;
    void setReaderBitrate(int kbps) override;
    void setReaderCodec(const QString& name) override;
    void setReaderFormat(int channels, int samplesPerSec, int avgBytesPerSec) override;
    void SetTitle(const QString& title, const QString& author) override;
    void readerTimeChanged(int seconds, int total) override;
    void devicesHandedOver() override;
    void readerBufferProgress(int context, int percent) override;
    bool isRecording() const override { return m_recording; }
    cStreamPlayer* streamPlayer() override { return this; }

    // A file that stops growing for this long counts as complete.
    static constexpr int kGrowthIdleMs = 30000;
    static constexpr qint64 kPlaylistByteLimit = 200000;
    static constexpr int kMaxAttempts = 4;
    // Entries of one request's playlists that are tried at most, over both levels: each stream
    // opened and each nested playlist fetched counts.
    static constexpr int kMaxPlaylistEntries = 64;

signals:
    void TimeChanged(int seconds, int total);
    // The percent of the pre-roll received, while buffering (from the reader's thread).
    void Buffering(int percent);
    void StatusChanged(int status);
    void NextPlaylistItem();
    void NewPlaylist();
    void BitrateChanged(int kbps);
    void TitleChanged(const QString& title);
    // A hand-over of sinks is done (emitted on the hand-over's thread).
    void OutputHandedOver();

public slots:
    void ReceivedData();
    void Start_NextEntry();
    void PlayPlaylist();
    virtual void StopPlaying();
    virtual void PausePlaying();
    virtual void ResumePlaying();
    // Removes and deletes the recording sink; status 8. Only while recording.
    void StopRecording();

protected:
    // Emits StatusChanged on this object's thread, in the order the statuses arose: at once on
    // that thread (after any still queued), queued from the reader's threads.
    void reportStatus(int status);
    // Releases the byte stream of the current source.
    void releaseStream();
    int reconnectCount() const;
    // The request plays a whole file from an address (it has a length and can seek).
    bool playsFileUrl() const;
    int playlistStartIndex() const;
    void setUrl(const QString& url);
    // Starts the open context; the new context.
    int nextContext() { return ++m_context; }

    std::unique_ptr<CAudioPlay> m_audio;
    MediaByteStream* m_stream = nullptr; // one reference held
    // The outcome of the last open of an address by the reader's own connection.
    int m_openResult = MediaResult::Ok;
    std::atomic<bool> m_playing{false};

private:
    void emitPendingStatuses();
    // A new request: attempts and playlist cleared, request flag set.
    void beginRequest();
    bool playLocal(const QString& path, bool reset, bool growing);
    bool openLocalWav(const QString& path);
    // Downloads a playlist; ReceivedData follows.
    void fetchPlaylist(const QString& url);
    // Fetches the first http(s) entry of the playlist from index on as a nested playlist; status
    // 3 when none is left.
    void fetchNested(int index);
    // The entries of the nested playlist fetched: played as streams, else the next entry.
    void playNested(const QStringList& entries);
    // Takes one entry of the request's playlists; false (logged once) when they are used up.
    bool takePlaylistEntry();
    void watchGrowth(CROStream* file, const QString& path);
    void checkGrowth();
    void stopGrowthWatch();

    QMutex m_statusLock; // guards the statuses not emitted yet
    QList<int> m_pendingStatuses;

    mutable QMutex m_textLock; // guards the texts below
    QString m_codec;
    QString m_title;
    QString m_url;

    QStringList m_playlist;
    QSet<QString> m_streamAddresses; // addresses that opened as streams
    cInternet* m_fetcher = nullptr;  // child
    std::atomic<bool> m_recording{false};
    std::atomic<int> m_playlistIndex{0};
    int m_nestedIndex = -1; // the entry fetched as a nested playlist, -1 for none
    int m_entriesTaken = 0; // entries of this request's playlists tried so far
    std::atomic<int> m_attempts{0};
    std::atomic<int> m_bitrate{0};
    std::atomic<int> m_context{0};
    int m_pendingFetches = 0;
    std::atomic<int> m_bufferProgress{0};
    std::atomic<bool> m_readerBuffering{false}; // between the reader's buffering start and stop
    std::atomic<int> m_channels{0};
    std::atomic<int> m_samplesPerSec{0};
    std::atomic<int> m_avgBytesPerSec{0};
    cChannelPlayer* m_channelPlayer = nullptr;
    cOutputDevice* m_recorder = nullptr;

    // A local stream that may still grow.
    CROStream* m_growingFile = nullptr; // held through m_stream
    QString m_growingPath;
    qint64 m_growingSize = -1;
    qint64 m_lastGrowth = 0;
    QTimer* m_growthTimer = nullptr; // child
};

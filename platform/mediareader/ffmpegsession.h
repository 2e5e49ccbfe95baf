#pragma once

#include "mediareader.h"
#include "packetqueue.h"
#include "pcmqueue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

// One open source and the thread that serves it.
class FfmpegSession
{
public:
    using Clock = std::chrono::steady_clock;

    struct Setup {
        QStringList urls;
        MediaByteStream* stream = nullptr;
        MediaReaderCallback* callback = nullptr;
        qint64 context = 0;
        qint64 bufferingTime = 0;
    };

    explicit FfmpegSession(Setup setup);
    ~FfmpegSession();

    void begin()
    {
        m_thread = std::thread([this] { run(); });
    }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool finished() const { return m_finished.load(); }
    bool closing() const { return m_closing.load(); }

    void requestStart(qint64 position, qint64 context);
    void requestStop();
    void requestPause(bool pause);
    void requestClose();
    // No further reports are made (the reader goes away).
    void silence() { m_silent = true; }

    int outputCount() const;
    bool outputProps(int output, MediaOutput* props) const;
    QList<MediaStreamInfo> streams() const;
    MediaHeader header() const;
    QString protocolName() const;
    int bufferProgress() const { return m_progress.load(); }

private:
    enum class Request { None, Start, Stop, Close };
    enum class PlayEnd { Ended, Stopped, Closing };
    enum class SeekOutcome { Reached, Failed, Interrupted };

    void run();
    int openSource();
    int openInput(const QString& url);
    // The connection or byte stream under the demuxer, and the type the source declares.
    int openIo(const QString& url, QByteArray* contentType);
    void closeIo();
    // Reads the first bytes of a live byte stream (kept for the demuxer): the stream knows its
    // declared type only once its answer has come.
    void primeStream();
    // False when the first bytes look like another format than the declared one.
    bool dataFits(const AVInputFormat* format);
    int openDemuxer(const QString& url, const AVInputFormat* format);
    void closeDemuxer();
    int prepareDecoding();
    void collectInfo();
    MediaHeader readHeader();
    bool refreshMetadata();
    void teardown();
    void releaseStream();

    Request waitRequest(qint64* position);
    Request takeRequest(qint64* position);
    bool pauseWanted();
    // A start or stop came after the one under way, or the close.
    bool newerRequest();
    // Waits while paused; false when a request other than resume ended the pause.
    bool waitWhilePaused();

    PlayEnd play(qint64 position);
    void prepareStart(qint64 position);
    // The source knows its length (a whole file, not a live stream).
    bool hasLength() const;
    // Moves the demuxer to position and drops the decoder's state; false when it cannot.
    bool seekFrame(qint64 position);
    SeekOutcome seekWithoutRanges(qint64 position);
    // How far a seek that reads up to its place has come, as buffer progress.
    void updateSeekProgress();
    int readAndDecode();
    void decodePacket(const AVPacket* packet);
    void appendFrame(const AVFrame* frame);
    int placeOrigin(const AVFrame* frame, int frames);
    bool ensureResampler(const AVFrame* frame);
    void flushResampler();
    void deliver(qint64 frames);
    // Hands on the queued packets whose audio begins before the output frame until.
    void deliverPackets(qint64 until);

    void startClock();
    qint64 lead() const;
    void noticeStarvation();
    qint64 refillTarget() const;
    // Starts buffering for the whole buffering time (reported unless told not to), or ends it.
    void setBuffering(bool buffering, bool announce = true);
    // The decoded audio waiting for delivery, in 100-ns units.
    qint64 queuedTime() const;
    void updateProgress();

    void report(ReaderStatus status, int result = MediaResult::Ok);

    static int interrupted(void* opaque);
    static int readStream(void* opaque, uint8_t* buffer, int size);
    static int64_t seekStream(void* opaque, int64_t offset, int whence);

    const Setup m_setup;
    std::mutex m_streamLock;
    MediaByteStream* m_stream; // held from the open until the source is closed
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_silent{false};
    std::atomic<qint64> m_context;
    std::atomic<int> m_progress{0};

    // Requests from other threads.
    std::mutex m_requestLock;
    std::condition_variable m_requestWake;
    std::atomic<bool> m_closing{false};
    bool m_startPending = false;
    qint64 m_startPosition = 0;
    bool m_stopPending = false;
    bool m_pauseWanted = false;

    // What the source offers, published after the open and on new metadata.
    mutable std::mutex m_infoLock;
    QList<MediaOutput> m_outputs;
    QList<MediaStreamInfo> m_streams;
    MediaHeader m_header;
    QString m_protocol;

    // Worker thread only.
    AVFormatContext* m_fmt = nullptr;
    AVIOContext* m_avio = nullptr;  // over the byte stream
    AVIOContext* m_urlIo = nullptr; // the connection of a URL source
    AVIOInterruptCB m_interrupt{};
    // Bytes of a live byte stream read since the open began, served again to a second attempt.
    QByteArray m_replay;
    qint64 m_replayAt = 0;
    bool m_recording = false;
    bool m_replayLost = false;
    AVCodecContext* m_decoder = nullptr;
    SwrContext* m_swr = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    int m_swrFormat = -1;
    int m_swrRate = 0;
    AVChannelLayout m_swrLayout{};
    int m_audioIndex = -1;
    ReaderPcmFormat m_format;
    qint64 m_streamSize = 0;
    bool m_live = false;
    bool m_seekable = false;
    bool m_icy = false;
    QByteArray m_icyPacket;
    Clock::time_point m_lastIcyCheck;
    PcmQueue m_queue;
    PacketQueue m_packets;
    qint64 m_packetBitrate = 0;
    qint64 m_chunkFrames = 4096;
    bool m_hasPlayed = false;
    bool m_playing = false;
    bool m_buffering = false;
    qint64 m_bufferTarget = 0; // the queued time that ends the buffering
    Clock::time_point m_bufferingBegan;
    // When the last audio packet came, and how long the source had sent none before it.
    Clock::time_point m_lastPacketAt;
    Clock::duration m_lastPacketGap{};
    bool m_paused = false;
    // A seek reads up to its place: from byte m_seekFrom to about m_seekTo.
    bool m_seekReading = false;
    int64_t m_seekFrom = 0;
    int64_t m_seekTo = 0;
    qint64 m_origin = 0;
    qint64 m_framesOut = 0;
    bool m_needOrigin = false;
    qint64 m_trimTarget = 0;
    Clock::time_point m_clockStart;
    Clock::duration m_pausedTotal{};
    qint64 m_deliveredMedia = 0;
};

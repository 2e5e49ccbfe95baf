#include "ffmpegreader.h"

#include "icymetadata.h"
#include "pcmqueue.h"

#include <QFile>
#include <QLoggingCategory>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <limits>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace
{
Q_LOGGING_CATEGORY(lcMediaReader, "quillmere.mediareader", QtInfoMsg)
} // namespace

namespace
{

using Clock = std::chrono::steady_clock;

constexpr qint64 kHundredNsPerSecond = 10'000'000;
// Read size for byte streams: small, so that a network stream waits for more data only when it
// is nearly empty.
constexpr int kAvioBufferSize = 8192;
constexpr char kNetworkTimeoutUs[] = "20000000";
// Live sources whose type is not declared: bytes the format probe may read. A stream joined
// mid-frame never scores high, so an unbounded probe waits for 128 KiB or more.
constexpr char kLiveProbeBytes[] = "32768";
// Bytes the stream analysis may read when the declared type chose the format: a wrong
// declaration fails early and the source is opened again with probing.
constexpr char kDeclaredAnalyseBytes[] = "131072";
// Bytes that check a declared type against the data (stations declare "audio/mpeg" for AAC).
constexpr unsigned kTypeCheckBytes = 8192;
// Bytes of a live byte stream kept for a second open attempt.
constexpr int kReplayLimit = 512 * 1024;
constexpr char kCaFile[] = "/etc/ssl/certs/ca-certificates.crt";
// How far the sinks may run dry before an underrun counts.
constexpr qint64 kUnderrunMargin = 2'500'000;

void forwardFfmpegLog(void* object, int level, const char* format, va_list args)
{
    if (level > av_log_get_level())
        return;
    char line[1024];
    int prefix = 1;
    va_list copy;
    va_copy(copy, args);
    av_log_format_line2(object, level, format, copy, line, sizeof line, &prefix);
    va_end(copy);
    const QString text = QString::fromUtf8(line).trimmed();
    if (level <= AV_LOG_ERROR)
        qCWarning(lcMediaReader).noquote() << text;
    else
        qCDebug(lcMediaReader).noquote() << text;
}

void setUpFfmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // FFmpeg's own tracing follows the debug switch of the logging category.
        av_log_set_level(lcMediaReader().isDebugEnabled() ? AV_LOG_DEBUG : AV_LOG_ERROR);
        av_log_set_callback(forwardFfmpegLog);
    });
}

// The protocols a source of this scheme needs, also for the addresses it names itself (a
// redirect, the segments of a web playlist). A byte stream needs none: nothing it contains may
// make the reader open an address.
const char* protocolsFor(const QString& scheme)
{
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return "http,https,tcp,tls,crypto,httpproxy";
    if (scheme == QLatin1String("mmsh"))
        return "mmsh,http,tcp,httpproxy";
    if (scheme == QLatin1String("mmst"))
        return "mmst,tcp";
    if (scheme == QLatin1String("rtsp"))
        return "rtsp,rtp,udp,tcp";
    return "";
}

// The demuxer for a declared media type ("audio/mpeg; charset=x" names "audio/mpeg"); null when
// the type names none of the usual streaming formats.
const AVInputFormat* formatForType(const QByteArray& contentType)
{
    static const struct {
        const char* type;
        const char* format;
    } kTypes[] = {
        {"audio/mpeg", "mp3"},      {"audio/mp3", "mp3"},     {"audio/mpeg3", "mp3"},
        {"audio/x-mpeg", "mp3"},    {"audio/x-mp3", "mp3"},   {"audio/aac", "aac"},
        {"audio/aacp", "aac"},      {"audio/x-aac", "aac"},   {"audio/x-aacp", "aac"},
        {"application/ogg", "ogg"}, {"audio/ogg", "ogg"},     {"audio/x-ogg", "ogg"},
        {"audio/flac", "flac"},     {"audio/x-flac", "flac"},
    };
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    for (const auto& entry : kTypes)
        if (type == entry.type)
            return av_find_input_format(entry.format);
    return nullptr;
}

int mapError(int error)
{
    switch (error) {
    case AVERROR(ENOENT):
    case AVERROR_HTTP_NOT_FOUND:
    case AVERROR_STREAM_NOT_FOUND:
        return MediaResult::NotFound;
    case AVERROR(EACCES):
    case AVERROR_HTTP_FORBIDDEN:
    case AVERROR_HTTP_UNAUTHORIZED:
        return MediaResult::AccessDenied;
    case AVERROR_INVALIDDATA:
        return MediaResult::BadFormat;
    case AVERROR(ETIMEDOUT):
        return MediaResult::Timeout;
    case AVERROR(EIO):
    case AVERROR_EOF:
        return MediaResult::IoError;
    case AVERROR(ENOMEM):
        return MediaResult::OutOfMemory;
    case AVERROR(EINVAL):
    case AVERROR_PROTOCOL_NOT_FOUND:
        return MediaResult::Refused;
    default:
        return MediaResult::Fail;
    }
}

MediaCodec codecOf(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_WMAPRO:
        return MediaCodec::WmaV9;
    case AV_CODEC_ID_WMALOSSLESS:
        return MediaCodec::WmaLossless;
    case AV_CODEC_ID_WMAV1:
    case AV_CODEC_ID_WMAV2:
        return MediaCodec::WmaV8;
    case AV_CODEC_ID_WMAVOICE:
        return MediaCodec::WmaVoice;
    case AV_CODEC_ID_SIPR:
        return MediaCodec::AcelpNet;
    case AV_CODEC_ID_MP3:
        return MediaCodec::Mp3;
    default:
        return MediaCodec::Other;
    }
}

// Value of a header line "name: value" in a block of ICY response headers.
QString icyHeader(const QByteArray& headers, const QByteArray& name)
{
    for (const QByteArray& line : headers.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return IcyMetadata::decodeText(line.mid(colon + 1).trimmed());
    }
    return QString();
}

// Packets of the audio stream waiting for the samples their decoded audio begins in; each
// holds a reference to the demuxer's data, no copy.
class PacketQueue
{
public:
    PacketQueue() = default;
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;
    ~PacketQueue() { clear(); }

    // position: the output frame at which the packet's decoded audio begins.
    void push(const AVPacket* packet, qint64 position)
    {
        if (AVPacket* held = av_packet_clone(packet))
            m_packets.push_back({held, position});
    }
    bool empty() const { return m_packets.empty(); }
    AVPacket* frontPacket() const { return m_packets.front().packet; }
    qint64 frontPosition() const { return m_packets.front().position; }
    void pop()
    {
        av_packet_free(&m_packets.front().packet);
        m_packets.pop_front();
    }
    void clear()
    {
        while (!empty())
            pop();
    }

private:
    struct Entry {
        AVPacket* packet;
        qint64 position;
    };
    std::deque<Entry> m_packets;
};

} // namespace

// One open source and the thread that serves it.
class FfmpegSession
{
public:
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
    // Waits while paused; false when a request other than resume ended the pause.
    bool waitWhilePaused();

    PlayEnd play(qint64 position);
    void prepareStart(qint64 position);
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
    void setBuffering(bool buffering);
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
    bool m_paused = false;
    qint64 m_origin = 0;
    qint64 m_framesOut = 0;
    bool m_needOrigin = false;
    qint64 m_trimTarget = 0;
    Clock::time_point m_clockStart;
    Clock::duration m_pausedTotal{};
    qint64 m_deliveredMedia = 0;
};

FfmpegSession::FfmpegSession(Setup setup)
    : m_setup(std::move(setup)), m_stream(m_setup.stream), m_context(m_setup.context)
{
    if (m_stream)
        m_stream->AddRef();
}

FfmpegSession::~FfmpegSession()
{
    requestClose();
    join();
}

void FfmpegSession::report(ReaderStatus status, int result)
{
    if (!m_silent && m_setup.callback)
        m_setup.callback->OnStatus(status, result, m_context.load());
}

void FfmpegSession::run()
{
    if (!m_setup.stream)
        report(ReaderStatus::Connecting);
    const int result = openSource();
    report(ReaderStatus::Opened, result);
    if (result >= 0) {
        qint64 position = 0;
        for (;;) {
            const Request request = waitRequest(&position);
            if (request == Request::Close)
                break;
            if (request == Request::Stop) {
                report(ReaderStatus::Stopped);
                continue;
            }
            const PlayEnd end = play(position);
            if (end == PlayEnd::Closing)
                break;
            if (end == PlayEnd::Stopped)
                report(ReaderStatus::Stopped);
        }
    } else {
        // A failed source stays until it is closed, like an open one.
        qint64 position = 0;
        while (waitRequest(&position) != Request::Close) {
        }
    }
    teardown();
    releaseStream();
    m_progress = 0;
    report(ReaderStatus::Closed);
    m_finished = true;
}

// ---- requests ---------------------------------------------------------------------------

void FfmpegSession::requestStart(qint64 position, qint64 context)
{
    std::lock_guard<std::mutex> locker(m_requestLock);
    m_context = context;
    m_startPending = true;
    m_startPosition = position;
    m_stopPending = false;
    m_pauseWanted = false;
    m_requestWake.notify_all();
}

void FfmpegSession::requestStop()
{
    std::lock_guard<std::mutex> locker(m_requestLock);
    m_stopPending = true;
    m_startPending = false;
    m_pauseWanted = false;
    m_requestWake.notify_all();
}

void FfmpegSession::requestPause(bool pause)
{
    std::lock_guard<std::mutex> locker(m_requestLock);
    m_pauseWanted = pause;
    m_requestWake.notify_all();
}

void FfmpegSession::requestClose()
{
    {
        std::lock_guard<std::mutex> locker(m_requestLock);
        if (m_closing.exchange(true))
            return;
        m_requestWake.notify_all();
    }
    std::lock_guard<std::mutex> locker(m_streamLock);
    if (m_stream)
        m_stream->cancel();
}

void FfmpegSession::releaseStream()
{
    std::lock_guard<std::mutex> locker(m_streamLock);
    if (m_stream)
        m_stream->Release();
    m_stream = nullptr;
}

FfmpegSession::Request FfmpegSession::takeRequest(qint64* position)
{
    if (m_closing)
        return Request::Close;
    if (m_startPending) {
        m_startPending = false;
        *position = m_startPosition;
        return Request::Start;
    }
    if (m_stopPending) {
        m_stopPending = false;
        return Request::Stop;
    }
    return Request::None;
}

FfmpegSession::Request FfmpegSession::waitRequest(qint64* position)
{
    std::unique_lock<std::mutex> locker(m_requestLock);
    m_requestWake.wait(locker, [this] { return m_closing || m_startPending || m_stopPending; });
    return takeRequest(position);
}

bool FfmpegSession::pauseWanted()
{
    std::lock_guard<std::mutex> locker(m_requestLock);
    return m_pauseWanted;
}

bool FfmpegSession::waitWhilePaused()
{
    const Clock::time_point since = Clock::now();
    m_paused = true;
    bool resumed;
    {
        std::unique_lock<std::mutex> locker(m_requestLock);
        m_requestWake.wait(locker, [this] {
            return !m_pauseWanted || m_closing || m_startPending || m_stopPending;
        });
        resumed = !m_closing && !m_startPending && !m_stopPending;
    }
    m_paused = false;
    m_pausedTotal += Clock::now() - since;
    return resumed;
}

// ---- opening ----------------------------------------------------------------------------

int FfmpegSession::interrupted(void* opaque)
{
    auto* session = static_cast<FfmpegSession*>(opaque);
    if (session->m_closing)
        return 1;
    session->noticeStarvation();
    return 0;
}

int FfmpegSession::readStream(void* opaque, uint8_t* buffer, int size)
{
    auto* session = static_cast<FfmpegSession*>(opaque);
    if (session->m_closing)
        return AVERROR_EXIT;
    QByteArray& replay = session->m_replay;
    if (session->m_replayAt < replay.size()) {
        const int count = int(qMin<qint64>(size, replay.size() - session->m_replayAt));
        memcpy(buffer, replay.constData() + session->m_replayAt, size_t(count));
        session->m_replayAt += count;
        return count;
    }
    if (!session->m_recording && !replay.isEmpty()) {
        replay = QByteArray();
        session->m_replayAt = 0;
    }
    quint32 got = 0;
    const int result = session->m_stream->Read(buffer, quint32(size), &got);
    if (session->m_closing)
        return AVERROR_EXIT;
    if (result < 0 || got == 0)
        return AVERROR_EOF;
    const int count = int(qMin<quint32>(got, quint32(size)));
    if (session->m_recording) {
        if (replay.size() + count <= kReplayLimit) {
            replay.append(reinterpret_cast<const char*>(buffer), count);
            session->m_replayAt = replay.size();
        } else {
            session->m_recording = false;
            session->m_replayLost = true;
            replay = QByteArray();
            session->m_replayAt = 0;
        }
    }
    return count;
}

int64_t FfmpegSession::seekStream(void* opaque, int64_t offset, int whence)
{
    auto* session = static_cast<FfmpegSession*>(opaque);
    if (whence & AVSEEK_SIZE)
        return session->m_streamSize;
    int origin = MediaByteStream::Begin;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        origin = MediaByteStream::Current;
        break;
    case SEEK_END:
        origin = MediaByteStream::End;
        break;
    default:
        return AVERROR(EINVAL);
    }
    quint64 position = 0;
    if (session->m_stream->Seek(offset, origin, &position) < 0)
        return AVERROR(EIO);
    return int64_t(position);
}

int FfmpegSession::openSource()
{
    setUpFfmpeg();
    m_interrupt.callback = &FfmpegSession::interrupted;
    m_interrupt.opaque = this;
    if (m_setup.stream) {
        quint64 size = 0;
        if (m_stream->Stat(&size) < 0)
            size = 0;
        m_streamSize = qint64(size);
        m_live = size == 0;
        return openInput(QString());
    }
    m_live = true;
    int result = MediaResult::Fail;
    for (const QString& url : m_setup.urls) {
        result = openInput(url);
        if (result >= 0 || m_closing)
            break;
    }
    return result;
}

int FfmpegSession::openInput(const QString& url)
{
    QByteArray contentType;
    int result = openIo(url, &contentType);
    if (result < 0)
        return result;
    const AVInputFormat* declared = formatForType(contentType);
    if (declared && !dataFits(declared)) {
        qCDebug(lcMediaReader) << "the data is not what" << contentType << "declares";
        declared = nullptr;
    }
    result = openDemuxer(url, declared);
    if (result < 0 && declared && !m_closing && !m_replayLost) {
        // The declared type was wrong: open again and let FFmpeg recognise the format.
        qCDebug(lcMediaReader) << "declared type" << contentType << "did not open:" << result;
        closeDemuxer();
        closeIo();
        m_recording = false;
        m_replayAt = 0;
        result = openIo(url, &contentType);
        if (result >= 0)
            result = openDemuxer(url, nullptr);
    }
    m_recording = false;
    if (result < 0) {
        qCDebug(lcMediaReader) << "open failed" << (m_setup.stream ? "stream" : url) << result;
        teardown();
        return m_closing ? MediaResult::Fail : result;
    }
    std::lock_guard<std::mutex> locker(m_infoLock);
    m_protocol = m_setup.stream ? QStringLiteral("stream") : QUrl(url).scheme().toLower();
    return MediaResult::Ok;
}

int FfmpegSession::openIo(const QString& url, QByteArray* contentType)
{
    if (m_setup.stream) {
        auto* buffer = static_cast<uchar*>(av_malloc(kAvioBufferSize));
        const bool canSeek = m_streamSize > 0;
        m_avio = buffer ? avio_alloc_context(buffer, kAvioBufferSize, 0, this,
                                             &FfmpegSession::readStream, nullptr,
                                             canSeek ? &FfmpegSession::seekStream : nullptr)
                        : nullptr;
        if (!m_avio) {
            av_free(buffer);
            return MediaResult::OutOfMemory;
        }
        if (canSeek) {
            if (m_stream->Seek(0, MediaByteStream::Begin, nullptr) < 0)
                return MediaResult::IoError;
            return MediaResult::Ok;
        }
        m_avio->seekable = 0;
        if (m_replay.isEmpty() && !m_replayLost)
            primeStream();
        *contentType = m_stream->contentType();
        return MediaResult::Ok;
    }

    const QString scheme = QUrl(url).scheme().toLower();
    // RTSP is a demuxer of its own that makes its connections itself.
    if (scheme == QLatin1String("rtsp"))
        return MediaResult::Ok;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", protocolsFor(scheme), 0);
    av_dict_set(&options, "rw_timeout", kNetworkTimeoutUs, 0);
    av_dict_set(&options, "tls_verify", "1", 0);
    if (QFile::exists(QString::fromLatin1(kCaFile)))
        av_dict_set(&options, "ca_file", kCaFile, 0);
    av_dict_set(&options, "icy", "1", 0);
    const int error =
        avio_open2(&m_urlIo, url.toUtf8().constData(), AVIO_FLAG_READ, &m_interrupt, &options);
    av_dict_free(&options);
    if (error < 0)
        return m_closing ? MediaResult::Fail : mapError(error);
    m_icy = scheme.startsWith(QLatin1String("http"));
    uint8_t* type = nullptr;
    if (av_opt_get(m_urlIo, "mime_type", AV_OPT_SEARCH_CHILDREN, &type) >= 0 && type) {
        *contentType = QByteArray(reinterpret_cast<const char*>(type));
        av_free(type);
    }
    return MediaResult::Ok;
}

bool FfmpegSession::dataFits(const AVInputFormat* format)
{
    AVIOContext* io = m_avio ? m_avio : m_urlIo;
    if (!io)
        return true;
    // The probe reads the first bytes and rewinds; a format it does not recognise stays.
    const AVInputFormat* probed = nullptr;
    const int score = av_probe_input_buffer2(io, &probed, "", nullptr, 0, kTypeCheckBytes);
    return score < 0 || !probed || probed == format;
}

void FfmpegSession::primeStream()
{
    m_recording = true;
    uchar first[kAvioBufferSize];
    readStream(this, first, kAvioBufferSize);
    m_replayAt = 0;
}

int FfmpegSession::openDemuxer(const QString& url, const AVInputFormat* format)
{
    m_fmt = avformat_alloc_context();
    if (!m_fmt)
        return MediaResult::OutOfMemory;
    m_fmt->interrupt_callback = m_interrupt;

    AVDictionary* options = nullptr;
    const QString scheme = m_setup.stream ? QString() : QUrl(url).scheme().toLower();
    av_dict_set(&options, "protocol_whitelist", protocolsFor(scheme), 0);
    // Start as soon as the stream parameters are known: times are counted from the samples,
    // so there is no need to read ahead for the first timestamp.
    av_dict_set(&options, "max_ts_probe", "1", 0);
    if (format)
        av_dict_set(&options, "probesize", kDeclaredAnalyseBytes, 0);
    else if (m_live)
        av_dict_set(&options, "formatprobesize", kLiveProbeBytes, 0);
    if (AVIOContext* io = m_avio ? m_avio : m_urlIo) {
        m_fmt->pb = io;
        m_fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    } else {
        av_dict_set(&options, "rw_timeout", kNetworkTimeoutUs, 0);
    }
    const QByteArray address = url.toUtf8();
    int error = avformat_open_input(&m_fmt, m_setup.stream ? nullptr : address.constData(), format,
                                    &options);
    av_dict_free(&options);
    if (error >= 0)
        error = avformat_find_stream_info(m_fmt, nullptr);
    if (error < 0)
        return m_closing ? MediaResult::Fail : mapError(error);
    return prepareDecoding();
}

int FfmpegSession::prepareDecoding()
{
    for (unsigned i = 0; i < m_fmt->nb_streams; ++i) {
        if (m_fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            m_audioIndex = int(i);
            break;
        }
    }
    if (m_audioIndex < 0)
        return MediaResult::NoAudio;

    const AVStream* stream = m_fmt->streams[m_audioIndex];
    const AVCodecParameters* parameters = stream->codecpar;
    if (const AVCodec* codec = avcodec_find_decoder(parameters->codec_id)) {
        m_decoder = avcodec_alloc_context3(codec);
        if (!m_decoder)
            return MediaResult::OutOfMemory;
        m_decoder->pkt_timebase = stream->time_base;
        if (avcodec_parameters_to_context(m_decoder, parameters) < 0 ||
            avcodec_open2(m_decoder, codec, nullptr) < 0)
            avcodec_free_context(&m_decoder);
    }

    int rate = parameters->sample_rate;
    int channels = parameters->ch_layout.nb_channels;
    if (m_decoder) {
        if (rate <= 0)
            rate = m_decoder->sample_rate;
        if (channels <= 0)
            channels = m_decoder->ch_layout.nb_channels;
    }
    if (rate <= 0 || channels <= 0) {
        if (m_decoder)
            return MediaResult::BadFormat;
        rate = rate > 0 ? rate : 44100;
        channels = channels > 0 ? channels : 2;
    }
    m_format.channels = quint16(qBound(1, channels, 2));
    m_format.samplesPerSec = quint32(rate);
    m_queue.reset(m_format.blockAlign());
    m_chunkFrames = qMax(1, rate / 8);

    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_packet || !m_frame)
        return MediaResult::OutOfMemory;
    collectInfo();
    return MediaResult::Ok;
}

void FfmpegSession::collectInfo()
{
    QList<MediaOutput> outputs;
    QList<MediaStreamInfo> streams;
    for (unsigned i = 0; i < m_fmt->nb_streams; ++i) {
        const AVCodecParameters* parameters = m_fmt->streams[i]->codecpar;
        MediaOutput output;
        MediaStreamInfo info;
        info.number = int(i) + 1;
        info.bitrate = parameters->bit_rate > 0 ? parameters->bit_rate : 0;
        info.codec = codecOf(parameters->codec_id);
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            output.audio = true;
            output.format.samplesPerSec = quint32(qMax(parameters->sample_rate, 0));
            output.format.channels = quint16(qBound(1, parameters->ch_layout.nb_channels, 2));
            if (int(i) == m_audioIndex) {
                output.format = m_format;
                if (info.bitrate == 0 && m_decoder && m_decoder->bit_rate > 0)
                    info.bitrate = m_decoder->bit_rate;
                if (info.bitrate == 0 && m_fmt->bit_rate > 0)
                    info.bitrate = m_fmt->bit_rate;
                m_packetBitrate = info.bitrate;
            }
            info.type = MediaStreamInfo::Type::Audio;
        } else if (parameters->codec_type == AVMEDIA_TYPE_SUBTITLE ||
                   parameters->codec_type == AVMEDIA_TYPE_DATA) {
            info.type = MediaStreamInfo::Type::Script;
        }
        outputs.append(output);
        streams.append(info);
    }
    m_seekable = m_fmt->pb && (m_fmt->pb->seekable & AVIO_SEEKABLE_NORMAL) &&
                 m_fmt->duration != AV_NOPTS_VALUE && m_fmt->duration > 0;
    const MediaHeader header = readHeader();
    std::lock_guard<std::mutex> locker(m_infoLock);
    m_outputs = outputs;
    m_streams = streams;
    m_header = header;
}

MediaHeader FfmpegSession::readHeader()
{
    const AVStream* stream = m_audioIndex >= 0 ? m_fmt->streams[m_audioIndex] : nullptr;
    const auto tag = [&](const char* key) -> std::optional<QString> {
        const AVDictionaryEntry* entry = av_dict_get(m_fmt->metadata, key, nullptr, 0);
        if (!entry && stream)
            entry = av_dict_get(stream->metadata, key, nullptr, 0);
        if (!entry)
            return std::nullopt;
        return QString::fromUtf8(entry->value);
    };

    MediaHeader header;
    const bool durationKnown = m_fmt->duration != AV_NOPTS_VALUE && m_fmt->duration > 0;
    if (durationKnown)
        header.duration = quint64(m_fmt->duration) * (kHundredNsPerSecond / AV_TIME_BASE);
    header.broadcast = m_live && !durationKnown;
    header.seekable = m_seekable;
    header.title = tag("title");
    header.author = tag("artist");
    if (!header.author)
        header.author = tag("author");
    header.copyright = tag("copyright");

    if (m_icy) {
        uint8_t* value = nullptr;
        if (av_opt_get(m_fmt->pb, "icy_metadata_packet", AV_OPT_SEARCH_CHILDREN, &value) >= 0 &&
            value) {
            m_icyPacket = QByteArray(reinterpret_cast<const char*>(value));
            av_free(value);
        }
        const QString streamTitle = IcyMetadata::streamTitle(m_icyPacket).value_or(QString());
        if (!streamTitle.isEmpty()) {
            header.title = streamTitle;
            header.author.reset();
        } else if (!header.title) {
            value = nullptr;
            if (av_opt_get(m_fmt->pb, "icy_metadata_headers", AV_OPT_SEARCH_CHILDREN, &value) >=
                    0 &&
                value) {
                const QString name =
                    icyHeader(QByteArray(reinterpret_cast<const char*>(value)), "icy-name");
                av_free(value);
                if (!name.isEmpty())
                    header.title = name;
            }
        }
    }
    return header;
}

bool FfmpegSession::refreshMetadata()
{
    bool changed = false;
    if (m_fmt->event_flags & AVFMT_EVENT_FLAG_METADATA_UPDATED) {
        m_fmt->event_flags &= ~AVFMT_EVENT_FLAG_METADATA_UPDATED;
        changed = true;
    }
    AVStream* stream = m_fmt->streams[m_audioIndex];
    if (stream->event_flags & AVSTREAM_EVENT_FLAG_METADATA_UPDATED) {
        stream->event_flags &= ~AVSTREAM_EVENT_FLAG_METADATA_UPDATED;
        changed = true;
    }
    if (m_icy && Clock::now() - m_lastIcyCheck > std::chrono::milliseconds(200)) {
        m_lastIcyCheck = Clock::now();
        uint8_t* value = nullptr;
        if (av_opt_get(m_fmt->pb, "icy_metadata_packet", AV_OPT_SEARCH_CHILDREN, &value) >= 0 &&
            value) {
            changed = changed || m_icyPacket != reinterpret_cast<const char*>(value);
            av_free(value);
        }
    }
    if (!changed)
        return false;
    const MediaHeader header = readHeader();
    std::lock_guard<std::mutex> locker(m_infoLock);
    const bool differs = header.title != m_header.title || header.author != m_header.author;
    m_header = header;
    return differs;
}

void FfmpegSession::closeDemuxer()
{
    m_packets.clear();
    swr_free(&m_swr);
    av_channel_layout_uninit(&m_swrLayout);
    avcodec_free_context(&m_decoder);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    if (m_fmt)
        avformat_close_input(&m_fmt);
    m_audioIndex = -1;
}

void FfmpegSession::closeIo()
{
    if (m_avio) {
        av_freep(&m_avio->buffer);
        avio_context_free(&m_avio);
    }
    if (m_urlIo)
        avio_closep(&m_urlIo);
}

void FfmpegSession::teardown()
{
    closeDemuxer();
    closeIo();
    m_replay = QByteArray();
    m_replayAt = 0;
}

// ---- information ------------------------------------------------------------------------

int FfmpegSession::outputCount() const
{
    std::lock_guard<std::mutex> locker(m_infoLock);
    return int(m_outputs.size());
}

bool FfmpegSession::outputProps(int output, MediaOutput* props) const
{
    std::lock_guard<std::mutex> locker(m_infoLock);
    if (output < 0 || output >= m_outputs.size() || !props)
        return false;
    *props = m_outputs.at(output);
    return true;
}

QList<MediaStreamInfo> FfmpegSession::streams() const
{
    std::lock_guard<std::mutex> locker(m_infoLock);
    return m_streams;
}

MediaHeader FfmpegSession::header() const
{
    std::lock_guard<std::mutex> locker(m_infoLock);
    return m_header;
}

QString FfmpegSession::protocolName() const
{
    std::lock_guard<std::mutex> locker(m_infoLock);
    return m_protocol;
}

// ---- playing ----------------------------------------------------------------------------

FfmpegSession::PlayEnd FfmpegSession::play(qint64 position)
{
    if (!m_decoder) {
        report(ReaderStatus::MissingCodec, MediaResult::NotFound);
        return PlayEnd::Ended;
    }
    prepareStart(position);
    bool ended = false;
    int error = MediaResult::Ok;
    m_playing = true;
    const auto finish = [this](PlayEnd end) {
        m_playing = false;
        return end;
    };

    for (;;) {
        qint64 newPosition = 0;
        Request request;
        {
            std::lock_guard<std::mutex> locker(m_requestLock);
            request = takeRequest(&newPosition);
        }
        if (request == Request::Close)
            return finish(PlayEnd::Closing);
        if (request == Request::Stop)
            return finish(PlayEnd::Stopped);
        if (request == Request::Start) {
            prepareStart(newPosition);
            ended = false;
            error = MediaResult::Ok;
            continue;
        }
        if (pauseWanted()) {
            if (waitWhilePaused())
                report(ReaderStatus::Started);
            continue;
        }

        if (m_buffering) {
            if (ended || m_queue.frames() * kHundredNsPerSecond / m_format.samplesPerSec >=
                             m_setup.bufferingTime) {
                setBuffering(false);
                continue;
            }
        } else if (m_queue.frames() >= m_chunkFrames || (ended && m_queue.frames() > 0)) {
            deliver(qMin(m_chunkFrames, m_queue.frames()));
            continue;
        } else if (ended) {
            deliverPackets(std::numeric_limits<qint64>::max());
            if (error < 0)
                report(ReaderStatus::Error, error);
            report(ReaderStatus::EndOfFile);
            return finish(PlayEnd::Ended);
        }

        const int result = readAndDecode();
        if (m_closing)
            return finish(PlayEnd::Closing);
        if (result < 0) {
            ended = true;
            if (result != AVERROR_EOF)
                error = mapError(result);
        }
        if (m_buffering)
            updateProgress();
        else
            noticeStarvation();
        if (refreshMetadata())
            report(ReaderStatus::NewMetadata);
    }
}

void FfmpegSession::prepareStart(qint64 position)
{
    m_queue.clear();
    m_packets.clear();
    m_framesOut = 0;
    m_origin = position;
    m_needOrigin = false;
    if (m_hasPlayed || position > 0) {
        if (m_seekable) {
            const qint64 start =
                m_fmt->start_time != AV_NOPTS_VALUE ? qint64(m_fmt->start_time) : 0;
            const int64_t target = av_rescale(position, AV_TIME_BASE, kHundredNsPerSecond) + start;
            if (av_seek_frame(m_fmt, -1, target, AVSEEK_FLAG_BACKWARD) >= 0) {
                avcodec_flush_buffers(m_decoder);
                swr_free(&m_swr);
                m_trimTarget = position;
                m_needOrigin = true;
            }
        }
    }
    m_hasPlayed = true;
    report(ReaderStatus::Started);
    if (m_live) {
        setBuffering(true);
    } else {
        m_buffering = false;
        m_progress = 100;
    }
}

int FfmpegSession::readAndDecode()
{
    const int result = av_read_frame(m_fmt, m_packet);
    if (result == AVERROR(EAGAIN)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return 0;
    }
    if (result < 0) {
        decodePacket(nullptr);
        flushResampler();
        return result;
    }
    if (m_packet->stream_index == m_audioIndex) {
        m_packets.push(m_packet, m_framesOut + m_queue.frames());
        decodePacket(m_packet);
    }
    av_packet_unref(m_packet);
    return 0;
}

void FfmpegSession::decodePacket(const AVPacket* packet)
{
    if (avcodec_send_packet(m_decoder, packet) < 0 && packet)
        return; // damaged data is skipped
    while (avcodec_receive_frame(m_decoder, m_frame) >= 0) {
        appendFrame(m_frame);
        av_frame_unref(m_frame);
    }
}

bool FfmpegSession::ensureResampler(const AVFrame* frame)
{
    if (m_swr && frame->format == m_swrFormat && frame->sample_rate == m_swrRate &&
        av_channel_layout_compare(&frame->ch_layout, &m_swrLayout) == 0)
        return true;
    swr_free(&m_swr);
    av_channel_layout_uninit(&m_swrLayout);
    if (frame->ch_layout.nb_channels <= 0 || frame->sample_rate <= 0)
        return false;

    AVChannelLayout input{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&input, frame->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&input, &frame->ch_layout);
    AVChannelLayout output{};
    av_channel_layout_default(&output, m_format.channels);
    int result =
        swr_alloc_set_opts2(&m_swr, &output, AV_SAMPLE_FMT_S16, int(m_format.samplesPerSec), &input,
                            AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    if (result >= 0)
        result = swr_init(m_swr);
    av_channel_layout_uninit(&input);
    av_channel_layout_uninit(&output);
    if (result < 0) {
        swr_free(&m_swr);
        return false;
    }
    m_swrFormat = frame->format;
    m_swrRate = frame->sample_rate;
    av_channel_layout_copy(&m_swrLayout, &frame->ch_layout);
    return true;
}

void FfmpegSession::appendFrame(const AVFrame* frame)
{
    if (!ensureResampler(frame))
        return;
    const int room = swr_get_out_samples(m_swr, frame->nb_samples);
    if (room <= 0)
        return;
    uint8_t* planes[1] = {m_queue.reserve(room)};
    const int converted = swr_convert(
        m_swr, planes, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    int skip = 0;
    if (converted > 0 && m_needOrigin)
        skip = placeOrigin(frame, converted);
    m_queue.commit(skip, qMax(0, converted - skip));
}

int FfmpegSession::placeOrigin(const AVFrame* frame, int frames)
{
    const AVStream* stream = m_fmt->streams[m_audioIndex];
    const int64_t timestamp = frame->best_effort_timestamp;
    if (timestamp == AV_NOPTS_VALUE) {
        m_needOrigin = false;
        return 0;
    }
    const AVRational hundredNs{1, int(kHundredNsPerSecond)};
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t target = av_rescale_q(m_trimTarget, hundredNs, stream->time_base) + start;
    if (timestamp >= target) {
        m_origin = av_rescale_q(timestamp - start, stream->time_base, hundredNs);
        m_needOrigin = false;
        return 0;
    }
    const int64_t skip =
        av_rescale_q(target - timestamp, stream->time_base, AVRational{1, m_swrRate});
    const int64_t skipOut = av_rescale(skip, m_format.samplesPerSec, m_swrRate);
    if (skipOut >= frames)
        return frames;
    m_origin = m_trimTarget;
    m_needOrigin = false;
    return int(skipOut);
}

void FfmpegSession::flushResampler()
{
    if (!m_swr)
        return;
    for (;;) {
        const int room = swr_get_out_samples(m_swr, 0);
        if (room <= 0)
            return;
        uint8_t* planes[1] = {m_queue.reserve(room)};
        const int converted = swr_convert(m_swr, planes, room, nullptr, 0);
        m_queue.commit(0, qMax(0, converted));
        if (converted <= 0)
            return;
    }
}

void FfmpegSession::deliver(qint64 frames)
{
    const qint64 rate = m_format.samplesPerSec;
    const qint64 begin = m_origin + m_framesOut * kHundredNsPerSecond / rate;
    const qint64 end = m_origin + (m_framesOut + frames) * kHundredNsPerSecond / rate;
    deliverPackets(m_framesOut + frames);
    if (!m_silent && m_setup.callback)
        m_setup.callback->OnSample(quint32(m_audioIndex), begin, end - begin, 0, m_queue.head(),
                                   quint32(frames * m_format.blockAlign()), m_context.load());
    m_queue.take(frames);
    m_framesOut += frames;
    m_deliveredMedia += end - begin;
}

void FfmpegSession::deliverPackets(qint64 until)
{
    const AVStream* stream = m_fmt->streams[m_audioIndex];
    const qint64 rate = m_format.samplesPerSec;
    while (!m_packets.empty() && m_packets.frontPosition() < until) {
        const AVPacket* packet = m_packets.frontPacket();
        if (!m_silent && m_setup.callback) {
            MediaPacket info;
            info.codec = codecOf(stream->codecpar->codec_id);
            info.bitrate = m_packetBitrate;
            info.time = m_origin + m_packets.frontPosition() * kHundredNsPerSecond / rate;
            if (packet->duration > 0)
                info.duration = av_rescale_q(packet->duration, stream->time_base,
                                             AVRational{1, int(kHundredNsPerSecond)});
            info.data = packet->data;
            info.length = quint32(packet->size);
            m_setup.callback->OnPacket(quint32(m_audioIndex), info, m_context.load());
        }
        m_packets.pop();
    }
}

// ---- buffering --------------------------------------------------------------------------

void FfmpegSession::setBuffering(bool buffering)
{
    m_buffering = buffering;
    if (buffering) {
        m_progress = 0;
        report(ReaderStatus::BufferingStart);
    } else {
        m_progress = 100;
        report(ReaderStatus::BufferingStop);
    }
    startClock();
}

void FfmpegSession::updateProgress()
{
    if (m_setup.bufferingTime <= 0)
        return;
    const qint64 queued = m_queue.frames() * kHundredNsPerSecond / m_format.samplesPerSec;
    const int progress = int(qMin<qint64>(100, queued * 100 / m_setup.bufferingTime));
    if (m_progress.exchange(progress) != progress && !m_silent && m_setup.callback)
        m_setup.callback->OnBufferProgress(progress, m_context.load());
}

void FfmpegSession::startClock()
{
    m_clockStart = Clock::now();
    m_pausedTotal = Clock::duration::zero();
    m_deliveredMedia = 0;
}

qint64 FfmpegSession::lead() const
{
    const auto played = Clock::now() - m_clockStart - m_pausedTotal;
    const qint64 playedHundredNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(played).count() / 100;
    return m_deliveredMedia - playedHundredNs;
}

// Everything received has been delivered and the sinks have played it: the source is late.
void FfmpegSession::noticeStarvation()
{
    if (m_playing && m_live && !m_buffering && !m_paused && m_queue.frames() < m_chunkFrames &&
        lead() < -kUnderrunMargin)
        setBuffering(true);
}

// ---- the reader -------------------------------------------------------------------------

FfmpegReader::FfmpegReader() = default;

FfmpegReader::~FfmpegReader()
{
    std::list<std::shared_ptr<FfmpegSession>> sessions;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        sessions.swap(m_closing);
        if (m_session)
            sessions.push_back(std::move(m_session));
    }
    for (const auto& session : sessions) {
        session->silence();
        session->requestClose();
    }
    for (const auto& session : sessions)
        session->join();
}

void FfmpegReader::setBufferingTime(qint64 hundredNs)
{
    m_bufferingTime = qMax<qint64>(0, hundredNs);
}

void FfmpegReader::setEnableHttp(bool enable)
{
    m_httpFirst = enable;
}

void FfmpegReader::resetProtocolRollover()
{
    m_httpFirst = false;
}

QStringList FfmpegReader::candidateUrls(const QString& url, bool httpFirst)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("mms")) {
        QUrl tunnelled(parsed);
        tunnelled.setScheme(QStringLiteral("mmsh"));
        QUrl direct(parsed);
        direct.setScheme(QStringLiteral("mmst"));
        const QString first = (httpFirst ? tunnelled : direct).toString(QUrl::FullyEncoded);
        const QString second = (httpFirst ? direct : tunnelled).toString(QUrl::FullyEncoded);
        return {first, second};
    }
    static const QStringList allowed = {"http", "https", "mmsh", "mmst", "rtsp"};
    if (!parsed.isValid() || parsed.host().isEmpty() || !allowed.contains(scheme))
        return {};
    return {url};
}

int FfmpegReader::open(const QString& url, MediaReaderCallback* callback, qint64 context)
{
    if (url.trimmed().isEmpty() || !callback)
        return MediaResult::InvalidArg;
    FfmpegSession::Setup setup;
    setup.urls = candidateUrls(url.trimmed(), m_httpFirst);
    if (setup.urls.isEmpty())
        return MediaResult::Refused;
    setup.callback = callback;
    setup.context = context;
    setup.bufferingTime = m_bufferingTime;
    return launch(std::make_shared<FfmpegSession>(setup));
}

int FfmpegReader::openStream(MediaByteStream* stream, MediaReaderCallback* callback, qint64 context)
{
    if (!stream || !callback)
        return MediaResult::InvalidArg;
    FfmpegSession::Setup setup;
    setup.stream = stream;
    setup.callback = callback;
    setup.context = context;
    setup.bufferingTime = m_bufferingTime;
    return launch(std::make_shared<FfmpegSession>(setup));
}

int FfmpegReader::launch(std::shared_ptr<FfmpegSession> session)
{
    reapFinished();
    std::lock_guard<std::mutex> locker(m_lock);
    if (m_session) {
        m_session->requestClose();
        m_closing.push_back(std::move(m_session));
    }
    m_session = std::move(session);
    m_session->begin();
    return MediaResult::Ok;
}

void FfmpegReader::reapFinished()
{
    std::list<std::shared_ptr<FfmpegSession>> done;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        for (auto it = m_closing.begin(); it != m_closing.end();) {
            if ((*it)->finished()) {
                done.push_back(*it);
                it = m_closing.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& session : done)
        session->join();
}

std::shared_ptr<FfmpegSession> FfmpegReader::current() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_session;
}

int FfmpegReader::outputCount() const
{
    const auto session = current();
    return session ? session->outputCount() : 0;
}

bool FfmpegReader::outputProps(int output, MediaOutput* props) const
{
    const auto session = current();
    return session && session->outputProps(output, props);
}

QList<MediaStreamInfo> FfmpegReader::streams() const
{
    const auto session = current();
    return session ? session->streams() : QList<MediaStreamInfo>();
}

MediaHeader FfmpegReader::header() const
{
    const auto session = current();
    return session ? session->header() : MediaHeader();
}

QString FfmpegReader::protocolName() const
{
    const auto session = current();
    return session ? session->protocolName() : QString();
}

template <typename Request> int FfmpegReader::withSession(Request request)
{
    const auto session = current();
    if (!session || session->closing())
        return MediaResult::Unexpected;
    request(*session);
    return MediaResult::Ok;
}

int FfmpegReader::start(qint64 position, qint64 context)
{
    return withSession(
        [&](FfmpegSession& session) { session.requestStart(qMax<qint64>(0, position), context); });
}

int FfmpegReader::stop()
{
    return withSession([](FfmpegSession& session) { session.requestStop(); });
}

int FfmpegReader::pause()
{
    return withSession([](FfmpegSession& session) { session.requestPause(true); });
}

int FfmpegReader::resume()
{
    return withSession([](FfmpegSession& session) { session.requestPause(false); });
}

int FfmpegReader::close()
{
    // A closed source keeps answering questions about itself until the next open.
    const auto session = current();
    if (!session || session->closing())
        return MediaResult::False;
    session->requestClose();
    return MediaResult::Ok;
}

int FfmpegReader::bufferProgress() const
{
    const auto session = current();
    return session ? session->bufferProgress() : 0;
}

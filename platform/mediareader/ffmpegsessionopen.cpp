/*
 * Opens a media source through FFmpeg, either a byte stream or the first address of a list that
 * works, and keeps its title and stream details current. openSource leads to openInput, which
 * opens the I/O layer, checks a declared media type against the data, then opens demuxer and
 * decoder. If a declared format fails, the source may be opened again with probing; a live byte
 * stream is then replayed from a recorded copy. m_closing cuts waits and retries short. Protocol,
 * outputs, stream list and header are written under m_infoLock. The demuxer is closed before the
 * I/O it reads from.
 */
#include "ffmpegsession.h"

#include "ffmpegsupport.h"
#include "icymetadata.h"
#include "texthelpers.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>

#include <cstdarg>

extern "C" {
#include <libavutil/opt.h>
}

using FfmpegSupport::codecOf;
using FfmpegSupport::kHundredNsPerSecond;
using FfmpegSupport::mapError;

namespace
{

Q_LOGGING_CATEGORY(lcMediaReader, "quillmere.mediareader")
// FFmpeg's own messages: its errors always, its tracing only when this is switched on.
Q_LOGGING_CATEGORY(lcFfmpeg, "quillmere.mediareader.ffmpeg", QtInfoMsg)

// Read size for byte streams: small, so that a network stream waits for more data only when it
// is nearly empty.
constexpr int kAvioBufferSize = 8192;
// 20,000,000 microseconds: a network read or write that stalls gives up after 20 seconds.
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

// FFmpeg's tracing names addresses and sends whole requests (query, credentials, cookies): every
// address takes the log form, and a request shows its method and path only.
QString ffmpegLineForLog(const QString& line)
{
    // The path capture stops at a blank, "?" or "#": "request: GET /a?b=c HTTP/1.1" is logged as
    // "request: GET /a", and the headers behind it are dropped with the rest of the line.
    static const QRegularExpression request(QStringLiteral("request:\\s*([A-Z]+)\\s+([^\\s?#]*)"));
    const QRegularExpressionMatch sent = request.match(line);
    if (sent.hasMatch())
        return line.left(sent.capturedStart()) + QLatin1String("request: ") + sent.captured(1) +
               QLatin1Char(' ') + sent.captured(2);
    static const QRegularExpression address(
        QStringLiteral("\\b(?:[A-Za-z][A-Za-z0-9+.-]*://|(?:file|javascript|data):)[^\\s'\"<>]+"));
    QString shown = line;
    // The search goes on behind each replacement. Starting again from the front could match the
    // shortened address itself, and the loop might not end.
    for (qsizetype at = 0;;) {
        const QRegularExpressionMatch found = address.match(shown, at);
        if (!found.hasMatch())
            break;
        const QString replacement = urlForLog(found.captured());
        shown.replace(found.capturedStart(), found.capturedLength(), replacement);
        at = found.capturedStart() + replacement.size();
    }
    return shown;
}

void forwardFfmpegLog(void* object, int level, const char* format, va_list args)
{
    // FFmpeg leaves level filtering to a custom callback. Higher numbers mean more detail, so
    // anything above the set level is dropped before it is formatted.
    if (level > av_log_get_level())
        return;
    char line[1024];
    int prefix = 1;
    va_list copy;
    // Formatting consumes a va_list, so it works on a copy and leaves the caller's list untouched.
    // A message longer than the buffer is cut to fit.
    va_copy(copy, args);
    av_log_format_line2(object, level, format, copy, line, sizeof line, &prefix);
    va_end(copy);
    const QString text = ffmpegLineForLog(QString::fromUtf8(line).trimmed());
    if (level <= AV_LOG_ERROR)
        qCWarning(lcFfmpeg).noquote() << text;
    else
        qCDebug(lcFfmpeg).noquote() << text;
}

// Level and callback are global to the process, so they are set once, at the first open. Switching
// the debug category later does not change the level chosen here.
void setUpFfmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // FFmpeg's own tracing follows the debug switch of its logging category.
        av_log_set_level(lcFfmpeg().isDebugEnabled() ? AV_LOG_DEBUG : AV_LOG_ERROR);
        av_log_set_callback(forwardFfmpegLog);
    });
}

// The protocols a source of this scheme needs, also for the addresses it names itself (a
// redirect, the segments of a web playlist). A byte stream needs none: nothing it contains may
// make the reader open an address.
const char* protocolsFor(const QString& scheme)
{
    // The comparisons are case-sensitive; callers pass the scheme in lower case.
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
    // A demuxer that the FFmpeg build lacks also gives null, so its type is treated like an
    // unknown one and the format is probed.
    for (const auto& entry : kTypes)
        if (type == entry.type)
            return av_find_input_format(entry.format);
    return nullptr;
}

// Value of a header line "name: value" in a block of ICY response headers.
QString icyHeader(const QByteArray& headers, const QByteArray& name)
{
    for (const QByteArray& line : headers.split('\n')) {
        // The first colon splits the line, so "icy-name: Radio: One" gives "Radio: One". The
        // wanted name must be passed in lower case, the first matching line wins, and trimming
        // also removes the "\r" of the line end.
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return IcyMetadata::decodeText(line.mid(colon + 1).trimmed());
    }
    return QString();
}

} // namespace

// ---- opening ----------------------------------------------------------------------------

int FfmpegSession::interrupted(void* opaque)
{
    // FFmpeg calls this while it waits for I/O, and a non-zero result makes that wait fail. The
    // byte stream's wait callback uses it too, but ignores the result and needs just the progress
    // and starvation checks.
    auto* session = static_cast<FfmpegSession*>(opaque);
    if (session->m_closing)
        return 1;
    if (session->m_seekReading) {
        // A seek reads up to its place: a newer request ends the read, else it shows how far.
        if (session->newerRequest())
            return 1;
        session->updateSeekProgress();
        return 0;
    }
    session->noticeStarvation();
    return 0;
}

// Read callback of m_avio. Recorded bytes are handed out first, then the stream is read; during an
// open attempt, what is read is also added to the recording.
int FfmpegSession::readStream(void* opaque, uint8_t* buffer, int size)
{
    auto* session = static_cast<FfmpegSession*>(opaque);
    if (session->m_closing)
        return AVERROR_EXIT;
    QByteArray& replay = session->m_replay;
    // A request that reaches past the recording gets a short count, which FFmpeg accepts; the next
    // call goes on to the stream.
    if (session->m_replayAt < replay.size()) {
        const int count = int(qMin<qint64>(size, replay.size() - session->m_replayAt));
        memcpy(buffer, replay.constData() + session->m_replayAt, size_t(count));
        session->m_replayAt += count;
        return count;
    }
    // With recording over and its bytes handed out, the copy has no further use and its memory is
    // released.
    if (!session->m_recording && !replay.isEmpty()) {
        replay = QByteArray();
        session->m_replayAt = 0;
    }
    quint32 got = 0;
    const int result = session->m_stream->Read(buffer, quint32(size), &got);
    // Closing may have begun while Read waited, so the flag is tested again before the result is
    // used.
    if (session->m_closing)
        return AVERROR_EXIT;
    // FFmpeg expects an end-of-file code rather than a count of 0. A failed read ends the data in
    // the same way.
    if (result < 0 || got == 0)
        return AVERROR_EOF;
    const int count = int(qMin<quint32>(got, quint32(size)));
    if (session->m_recording) {
        if (replay.size() + count <= kReplayLimit) {
            replay.append(reinterpret_cast<const char*>(buffer), count);
            // The place moves along with the recording; otherwise the next call would hand out the
            // bytes just delivered a second time.
            session->m_replayAt = replay.size();
        } else {
            // A recording with a gap could not be replayed, so the whole copy goes once a read
            // would pass the limit: 64 full reads of 8192 bytes fit, the 65th drops it.
            // m_replayLost then rules out a second attempt.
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
    // AVSEEK_SIZE asks for the total length and must not move the stream.
    if (whence & AVSEEK_SIZE)
        return session->m_streamSize;
    int origin = MediaByteStream::Begin;
    // AVSEEK_FORCE is a hint that FFmpeg may add to the origin; it is masked out so that the plain
    // origin is compared.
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

// Tries the addresses in order until one opens or the session closes. If none opens, the result is
// that of the last one tried, or Fail for an empty list.
int FfmpegSession::openSource()
{
    setUpFfmpeg();
    m_interrupt.callback = &FfmpegSession::interrupted;
    m_interrupt.opaque = this;
    if (m_setup.stream) {
        // A read of the stream that waits notices a run-dry, as FFmpeg's network reads do.
        m_stream->setWaitCallback([this] { interrupted(this); });
        // A stream that cannot tell its size, or reports 0, is handled as live: no seeking, and
        // its first bytes are recorded for a possible second attempt.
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

// Makes one attempt with the declared format, if there is one that fits the data, and at most one
// more with probing. Without a declared format the first attempt already probes, so a failure is
// final.
int FfmpegSession::openInput(const QString& url)
{
    QByteArray contentType;
    int result = openIo(url, &contentType);
    if (result < 0)
        return result;
    const AVInputFormat* declared = formatForType(contentType);
    // This catches a wrong declaration cheaply, before a demuxer is opened. The probe rewinds the
    // I/O, so openDemuxer still sees the data from its start.
    if (declared && !dataFits(declared)) {
        qCDebug(lcMediaReader) << "the data is not what" << contentType << "declares";
        declared = nullptr;
    }
    result = openDemuxer(url, declared);
    if (result < 0 && declared && !m_closing && !m_replayLost) {
        // The declared type was wrong: open again and let FFmpeg recognise the format.
        qCDebug(lcMediaReader) << "declared type" << contentType << "did not open:" << result;
        // Both layers must go: the failed demuxer has consumed data from the I/O. An address is
        // connected to anew, while a byte stream cannot be rewound and starts from the recording,
        // hence m_replayAt = 0.
        closeDemuxer();
        closeIo();
        m_recording = false;
        m_replayAt = 0;
        result = openIo(url, &contentType);
        if (result >= 0)
            result = openDemuxer(url, nullptr);
    }
    // No further attempt follows, so recording stops. Recorded bytes not yet handed out are still
    // delivered by readStream.
    m_recording = false;
    if (result < 0) {
        qCDebug(lcMediaReader) << "open failed"
                               << (m_setup.stream ? QStringLiteral("stream") : urlForLog(url))
                               << result;
        teardown();
        return m_closing ? MediaResult::Fail : result;
    }
    std::lock_guard<std::mutex> locker(m_infoLock);
    m_protocol = m_setup.stream ? QStringLiteral("stream") : QUrl(url).scheme().toLower();
    return MediaResult::Ok;
}

// Sets up m_avio for a byte stream or m_urlIo for an address. For RTSP both stay null, which
// dataFits and openDemuxer allow for. contentType is filled for a live byte stream, or when the
// server names a type.
int FfmpegSession::openIo(const QString& url, QByteArray* contentType)
{
    if (m_setup.stream) {
        // The buffer has to come from av_malloc, because FFmpeg may free or replace it while the
        // context is in use.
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
        // A seekable stream starts from its beginning and reports no declared type, so its format
        // is found by probing.
        if (canSeek) {
            if (m_stream->Seek(0, MediaByteStream::Begin, nullptr) < 0)
                return MediaResult::IoError;
            return MediaResult::Ok;
        }
        m_avio->seekable = 0;
        // A second attempt finds the recording of the first and must not start a new one.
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
    // Without the file just this option is left out; tls_verify stays on.
    if (QFile::exists(QString::fromLatin1(kCaFile)))
        av_dict_set(&options, "ca_file", kCaFile, 0);
    av_dict_set(&options, "icy", "1", 0);
    const int error =
        avio_open2(&m_urlIo, url.toUtf8().constData(), AVIO_FLAG_READ, &m_interrupt, &options);
    av_dict_free(&options);
    if (error < 0)
        return m_closing ? MediaResult::Fail : mapError(error);
    // True for "http" and "https", the schemes whose connection can carry ICY metadata; readHeader
    // and refreshMetadata look for it on this flag.
    m_icy = scheme.startsWith(QLatin1String("http"));
    uint8_t* type = nullptr;
    // The type is an option of the HTTP layer beneath the I/O context, hence the search through
    // children. av_opt_get allocates the string, and the caller frees it.
    if (av_opt_get(m_urlIo, "mime_type", AV_OPT_SEARCH_CHILDREN, &type) >= 0 && type) {
        *contentType = QByteArray(reinterpret_cast<const char*>(type));
        av_free(type);
    }
    return MediaResult::Ok;
}

// Rejects the declared format when the probe names a different one: data declared "audio/mpeg"
// that probes as "aac" gives false. Without an I/O context, or with no finding, the declaration
// stands. Comparing pointers is enough, as FFmpeg keeps one object for each demuxer.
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
    // Recording has to be on before the read, so that these bytes land in m_replay. The local
    // buffer is thrown away, and resetting the place makes FFmpeg's first read get the same bytes
    // again.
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
    // Set before opening, since avformat_open_input may already block on the network.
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
    // A whole file from an address moves by the byte place its length and rate give: one
    // range request, not a read through everything before the place.
    if (!m_setup.stream)
        m_fmt->flags |= AVFMT_FLAG_FAST_SEEK;
    // The I/O opened by openIo is lent to the demuxer. With the custom flag avformat_close_input
    // leaves it alone, and closeIo remains the one place that releases it.
    if (AVIOContext* io = m_avio ? m_avio : m_urlIo) {
        m_fmt->pb = io;
        m_fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    } else {
        av_dict_set(&options, "rw_timeout", kNetworkTimeoutUs, 0);
    }
    const QByteArray address = url.toUtf8();
    // On failure FFmpeg frees the context and sets m_fmt to null, so closeDemuxer tests it first.
    // If the stream analysis fails instead, m_fmt is still open and is closed there.
    int error = avformat_open_input(&m_fmt, m_setup.stream ? nullptr : address.constData(), format,
                                    &options);
    av_dict_free(&options);
    if (error >= 0)
        error = avformat_find_stream_info(m_fmt, nullptr);
    if (error < 0)
        return m_closing ? MediaResult::Fail : mapError(error);
    return prepareDecoding();
}

// Picks the first audio stream, opens its decoder and fixes the output format. A missing decoder,
// or one that does not open, is no error here: m_decoder stays null and the source still opens.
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
        // Packet timestamps count in the stream's time base; the decoder needs it to interpret
        // them.
        m_decoder->pkt_timebase = stream->time_base;
        if (avcodec_parameters_to_context(m_decoder, parameters) < 0 ||
            avcodec_open2(m_decoder, codec, nullptr) < 0)
            avcodec_free_context(&m_decoder);
    }

    int rate = parameters->sample_rate;
    int channels = parameters->ch_layout.nb_channels;
    // Some containers leave rate or channels out; an opened decoder may know them from the codec
    // data.
    if (m_decoder) {
        if (rate <= 0)
            rate = m_decoder->sample_rate;
        if (channels <= 0)
            channels = m_decoder->ch_layout.nb_channels;
    }
    // A working decoder without a usable rate or channel count means bad data. Without a decoder,
    // 44100 Hz and 2 channels fill the gaps so that the format stays valid.
    if (rate <= 0 || channels <= 0) {
        if (m_decoder)
            return MediaResult::BadFormat;
        rate = rate > 0 ? rate : 44100;
        channels = channels > 0 ? channels : 2;
    }
    // Output is mono or stereo: a 6-channel source gives 2. The format must be complete before the
    // queue takes its block size from it.
    m_format.channels = quint16(qBound(1, channels, 2));
    m_format.samplesPerSec = quint32(rate);
    m_queue.reset(m_format.blockAlign());
    // An eighth of a second: 5512 frames at 44100 Hz. The lower bound keeps it above 0 for rates
    // under 8.
    m_chunkFrames = qMax(1, rate / 8);

    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_packet || !m_frame)
        return MediaResult::OutOfMemory;
    collectInfo();
    return MediaResult::Ok;
}

// Adds one output and one stream entry per FFmpeg stream, so equal indexes in both lists mean the
// same stream. It needs the audio index, decoder and format that prepareDecoding has set.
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
            // The chosen stream shows the format the session delivers, not the one in the file. An
            // unknown bit rate is taken from the decoder, then from the whole container, and stays
            // 0 if neither knows.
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
    // Seeking needs both an I/O layer that can move and a known length. This is set before
    // readHeader, which copies it into the header.
    m_seekable = m_fmt->pb && (m_fmt->pb->seekable & AVIO_SEEKABLE_NORMAL) &&
                 m_fmt->duration != AV_NOPTS_VALUE && m_fmt->duration > 0;
    const MediaHeader header = readHeader();
    // The lists and the header are built first, so the lock is held just for the assignments.
    std::lock_guard<std::mutex> locker(m_infoLock);
    m_outputs = outputs;
    m_streams = streams;
    m_header = header;
}

MediaHeader FfmpegSession::readHeader()
{
    const AVStream* stream = m_audioIndex >= 0 ? m_fmt->streams[m_audioIndex] : nullptr;
    // Tags of the container win over those of the audio stream; some formats, such as Ogg, keep
    // them on the stream. An absent tag gives no value, unlike a tag with empty text.
    const auto tag = [&](const char* key) -> std::optional<QString> {
        const AVDictionaryEntry* entry = av_dict_get(m_fmt->metadata, key, nullptr, 0);
        if (!entry && stream)
            entry = av_dict_get(stream->metadata, key, nullptr, 0);
        if (!entry)
            return std::nullopt;
        return QString::fromUtf8(entry->value);
    };

    MediaHeader header;
    // FFmpeg counts in microseconds and the header in 100 ns units, a factor of 10: 3 seconds are
    // 3,000,000 and become 30,000,000.
    const bool durationKnown = m_fmt->duration != AV_NOPTS_VALUE && m_fmt->duration > 0;
    if (durationKnown)
        header.duration = quint64(m_fmt->duration) * (kHundredNsPerSecond / AV_TIME_BASE);
    // Every address counts as live in m_live, so a known duration is what tells a whole file from
    // a broadcast.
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
            // Kept for refreshMetadata, which compares the next packet with it to notice a change.
            m_icyPacket = QByteArray(reinterpret_cast<const char*>(value));
            av_free(value);
        }
        const QString streamTitle = IcyMetadata::streamTitle(m_icyPacket).value_or(QString());
        if (!streamTitle.isEmpty()) {
            // The current stream title replaces the tag. The author is cleared as well, because it
            // came from the tags and need not belong to this title.
            header.title = streamTitle;
            header.author.reset();
        } else if (!header.title) {
            value = nullptr;
            if (av_opt_get(m_fmt->pb, "icy_metadata_headers", AV_OPT_SEARCH_CHILDREN, &value) >=
                    0 &&
                value) {
                // With neither a stream title nor a title tag, the station's name stands in as the
                // title.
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

// Needs an open demuxer and a chosen audio stream. The header is rebuilt when something was
// updated, but true is returned just for a new title or author, so a repeated packet or another
// tag reports nothing.
bool FfmpegSession::refreshMetadata()
{
    bool changed = false;
    // FFmpeg sets these event flags and leaves clearing them to the caller; left set, they would
    // report a change on every call.
    if (m_fmt->event_flags & AVFMT_EVENT_FLAG_METADATA_UPDATED) {
        m_fmt->event_flags &= ~AVFMT_EVENT_FLAG_METADATA_UPDATED;
        changed = true;
    }
    AVStream* stream = m_fmt->streams[m_audioIndex];
    if (stream->event_flags & AVSTREAM_EVENT_FLAG_METADATA_UPDATED) {
        stream->event_flags &= ~AVSTREAM_EVENT_FLAG_METADATA_UPDATED;
        changed = true;
    }
    // ICY packets raise no event flag here and have to be fetched and compared, so this is done at
    // most about every 200 ms.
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

// Can run after an open that stopped halfway: the FFmpeg release functions accept null and reset
// the pointers they are given.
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
    // prepareDecoding tells "no audio" by a negative index, so a stale one must not survive into
    // the next attempt.
    m_audioIndex = -1;
}

void FfmpegSession::closeIo()
{
    if (m_avio) {
        // avio_context_free does not release the buffer. It is freed through the context, because
        // FFmpeg may have replaced the one openIo allocated.
        av_freep(&m_avio->buffer);
        avio_context_free(&m_avio);
    }
    if (m_urlIo)
        avio_closep(&m_urlIo);
}

void FfmpegSession::teardown()
{
    // The demuxer goes first, since it may still use its I/O context while closing.
    closeDemuxer();
    closeIo();
    m_replay = QByteArray();
    m_replayAt = 0;
}

#include "ffmpegsession.h"

#include "ffmpegsupport.h"

#include <limits>

namespace
{
// Step before another read of a source that had nothing yet.
constexpr int kRetryReadMs = 10;
// A seek without byte ranges that read up to its place but could not look back from it (the MP3
// seek looks up to a frame back, and a read buffer refill may just have dropped those bytes)
// asks again for a place this much later, which lies ahead of what it read, at most
// kSeekNudges times.
constexpr qint64 kSeekNudge = 2'500'000;
constexpr int kSeekNudges = 4;
} // namespace

using FfmpegSupport::codecOf;
using FfmpegSupport::kHundredNsPerSecond;
using FfmpegSupport::mapError;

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
            if (ended && (m_framesOut > 0 || m_queue.frames() == 0)) {
                // A source that ended while it refilled after running dry (or before anything
                // came) brings no sound back: what is left goes out before the end, without a
                // report that it plays again.
                m_buffering = false;
                continue;
            }
            if (ended || queuedTime() >= m_bufferTarget) {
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
    const bool moving = m_hasPlayed || position > 0;
    if (moving && hasLength() && !m_silent && m_setup.callback)
        m_setup.callback->OnSeek(position, m_context.load());
    bool sought = false;
    bool readToPlace = false;
    if (moving && !m_seekable && hasLength()) {
        // A whole file behind a connection without byte ranges: it reads forward to the
        // place, or from its start again, as fast as the server sends; it buffers meanwhile.
        // A place it cannot reach leaves it where it plays.
        setBuffering(true);
        const SeekOutcome outcome = seekWithoutRanges(position);
        if (outcome == SeekOutcome::Interrupted)
            return; // the newer request is taken next
        sought = outcome == SeekOutcome::Reached;
        readToPlace = true;
        if (!sought && m_hasPlayed) {
            m_buffering = false;
            m_progress = 100;
            report(ReaderStatus::Started);
            return;
        }
    } else if (moving && m_seekable) {
        sought = seekFrame(position);
    }
    m_queue.clear();
    m_packets.clear();
    m_framesOut = 0;
    m_origin = sought ? position : 0;
    m_needOrigin = sought;
    m_trimTarget = position;
    m_hasPlayed = true;
    // A seek that read up to its place has buffered since it began: the pre-roll goes on
    // from the place.
    if (!readToPlace)
        report(ReaderStatus::Started);
    if (m_live) {
        setBuffering(true, !readToPlace);
    } else {
        m_buffering = false;
        m_progress = 100;
    }
}

bool FfmpegSession::hasLength() const
{
    return m_fmt->duration != AV_NOPTS_VALUE && m_fmt->duration > 0;
}

bool FfmpegSession::seekFrame(qint64 position)
{
    const qint64 start = m_fmt->start_time != AV_NOPTS_VALUE ? qint64(m_fmt->start_time) : 0;
    const int64_t target = av_rescale(position, AV_TIME_BASE, kHundredNsPerSecond) + start;
    if (av_seek_frame(m_fmt, -1, target, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    avcodec_flush_buffers(m_decoder);
    swr_free(&m_swr);
    return true;
}

FfmpegSession::SeekOutcome FfmpegSession::seekWithoutRanges(qint64 position)
{
    AVIOContext* io = m_fmt->pb;
    const int64_t size = avio_size(io);
    const qint64 length = qint64(m_fmt->duration) * (kHundredNsPerSecond / AV_TIME_BASE);
    m_seekTo = size > 0 ? av_rescale(position, size, length) : 0;
    m_seekFrom = io->pos;
    m_seekReading = true;
    SeekOutcome outcome = SeekOutcome::Failed;
    qint64 target = position;
    bool readOn = false; // this connection read toward the place
    bool restarted = false;
    int nudges = 0;
    for (;;) {
        const int64_t before = io->pos;
        if (seekFrame(target)) {
            outcome = SeekOutcome::Reached;
            break;
        }
        if (newerRequest()) {
            outcome = SeekOutcome::Interrupted;
            break;
        }
        readOn = readOn || io->pos != before;
        if (readOn) {
            // It read up to the place but could not look back from it.
            if (++nudges > kSeekNudges)
                break;
            target = position + nudges * kSeekNudge;
            continue;
        }
        // A place behind: the connection starts again at the beginning (the one place such a
        // server serves) and reads up to it.
        if (restarted)
            break;
        restarted = true;
        m_seekFrom = 0;
        if (avio_seek(io, 0, SEEK_SET) < 0) {
            if (newerRequest())
                outcome = SeekOutcome::Interrupted;
            break;
        }
    }
    m_seekReading = false;
    if (outcome == SeekOutcome::Interrupted) {
        // The read that was ended leaves the end-of-file mark: the next seek reads on from here.
        io->error = 0;
        avio_seek(io, avio_tell(io), SEEK_SET);
    }
    return outcome;
}

void FfmpegSession::updateSeekProgress()
{
    const int64_t span = m_seekTo - m_seekFrom;
    const int64_t done = m_fmt->pb->pos - m_seekFrom;
    const int percent =
        span > 0 ? int(qBound<int64_t>(int64_t(0), done * 100 / span, int64_t(99))) : 0;
    if (m_progress.exchange(percent) != percent && !m_silent && m_setup.callback)
        m_setup.callback->OnBufferProgress(percent, m_context.load());
}

int FfmpegSession::readAndDecode()
{
    const int result = av_read_frame(m_fmt, m_packet);
    if (result == AVERROR(EAGAIN)) {
        // Nothing to read yet: look again after a short step, or at once on a request.
        std::unique_lock<std::mutex> locker(m_requestLock);
        m_requestWake.wait_for(locker, std::chrono::milliseconds(kRetryReadMs), [this] {
            return m_closing || m_startPending || m_stopPending || m_pauseWanted;
        });
        return 0;
    }
    if (result < 0) {
        decodePacket(nullptr);
        flushResampler();
        return result;
    }
    if (m_packet->stream_index == m_audioIndex) {
        const Clock::time_point now = Clock::now();
        m_lastPacketGap = now - m_lastPacketAt;
        m_lastPacketAt = now;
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

#include "pulsewaveout.h"

#include "waveoutlog.h"

#include <QCoreApplication>
#include <QFile>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <pulse/volume.h>

#include <atomic>
#include <cstring>

namespace
{
// The server's buffer for the stream, its sink's included. The volume is the stream's on the
// server, which applies a change to what the sink holds too; a stop or seek drops it.
const unsigned int kLatencyUs = 200000;
// The least the server asks for at a time. The server gives its sink (latency - 2 x this) / 2 of
// the buffer and wakes once for each time the sink has played that much: a small request leaves
// the sink a long buffer, and the server and the writer few wake-ups.
const unsigned int kRequestUs = 10000;
// The longest part of sound handed over at once: about what the server asks for each time the
// sink has played its share ((latency - 2 x request) / 2), so that a request is mostly answered
// by one part.
const unsigned int kPartUs = 90000;
// Longest sleep before the caller is asked whether to go on; the server asks for sound each time
// the sink has played its share, and interrupt() ends the sleep at once.
const int kWaitMs = 80;
// Connecting and setting up the stream: a local server answers in milliseconds.
const int kConnectMs = 3000;
// The device thread's longest sleep while everything is handed over and plays out.
const auto kLongestCheck = std::chrono::milliseconds(40);
// Iterations of one dispatch() at most: each handles what arrived in one poll.
const int kDispatchRounds = 16;
// The event loop is looked at once in a wake-up: what the server sends comes tens of ms apart.
const auto kLookAgain = std::chrono::milliseconds(2);
// A server that takes no sound this long while more waits is frozen: the stream counts as lost.
const auto kStalled = std::chrono::seconds(3);
// What is handed over is kept this long, before its boost, to hand over again at a new one: more
// than the server holds.
const unsigned int kTailUs = 2 * kLatencyUs;

bool sampleFormat(const WaveOutFormat& format, pa_sample_format_t* result, bool* narrowed)
{
    *narrowed = false;
    if (format.formatTag == 3) {
        *narrowed = format.bitsPerSample == 64; // the server has no 64-bit floats
        *result = PA_SAMPLE_FLOAT32LE;
        return format.bitsPerSample == 32 || format.bitsPerSample == 64;
    }
    if (format.formatTag != 1)
        return false;
    switch (format.bitsPerSample) {
    case 8:
        *result = PA_SAMPLE_U8;
        return true;
    case 16:
        *result = PA_SAMPLE_S16LE;
        return true;
    case 24:
        *result = PA_SAMPLE_S24LE;
        return true;
    case 32:
        *result = PA_SAMPLE_S32LE;
        return true;
    default:
        return false;
    }
}

// Set once a stream of this program was connected to a server.
std::atomic<bool> g_played{false};

void underflow(pa_stream* stream, void* triggered)
{
    Q_UNUSED(stream)
    // The server waits for a full prebuffer again; idle() starts it with less.
    *static_cast<bool*>(triggered) = false;
}

void forget(pa_operation* operation)
{
    if (operation)
        pa_operation_unref(operation);
}
} // namespace

PulseWaveOut::PulseWaveOut(const QString& server) : m_server(server), m_loop(pa_mainloop_new()) {}

PulseWaveOut::~PulseWaveOut()
{
    close();
    if (m_loop)
        pa_mainloop_free(m_loop);
}

bool PulseWaveOut::available()
{
    if (g_played || !qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFile::exists(runtime + QStringLiteral("/pulse/native"));
}

void PulseWaveOut::interrupt()
{
    if (m_loop)
        pa_mainloop_wakeup(m_loop);
}

void PulseWaveOut::setGain(float gain)
{
    m_gain = gain;
    if (m_loop)
        pa_mainloop_wakeup(m_loop);
}

void PulseWaveOut::setMute(bool mute)
{
    m_mute = mute;
    ++m_muteRequests;
    if (m_loop)
        pa_mainloop_wakeup(m_loop);
}

bool PulseWaveOut::mutedElsewhere(bool* muted)
{
    if (!m_mutedElsewhereDue)
        return false;
    m_mutedElsewhereDue = false;
    *muted = m_mutedElsewhere;
    return true;
}

// The server answers in the order it was asked: a look at the stream's mute asked for before
// a change of ours is answered before that change is, and so is passed over.
struct PulseStreamNotices {
    static void changed(pa_context* context, pa_subscription_event_type_t event, uint32_t index,
                        void* self)
    {
        auto* out = static_cast<PulseWaveOut*>(self);
        if ((event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT ||
            (event & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_CHANGE ||
            !out->m_stream || pa_stream_get_state(out->m_stream) != PA_STREAM_READY ||
            index != pa_stream_get_index(out->m_stream))
            return;
        forget(pa_context_get_sink_input_info(context, index, info, self));
        out->m_toSend = true;
    }
    static void info(pa_context*, const pa_sink_input_info* info, int last, void* self)
    {
        auto* out = static_cast<PulseWaveOut*>(self);
        if (last || !info || out->m_muteAnswersDue > 0 || bool(info->mute) == out->m_serverMuted)
            return;
        out->m_serverMuted = info->mute;
        out->m_mutedElsewhere = info->mute;
        out->m_mutedElsewhereDue = true;
    }
    static void answered(pa_context*, int, void* self)
    {
        --static_cast<PulseWaveOut*>(self)->m_muteAnswersDue;
    }
};

void PulseWaveOut::sendVolume()
{
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    const float gain = m_gain;
    const float volume = qMin(gain, 1.0f);
    if (volume != m_volumeSent) {
        pa_cvolume levels;
        pa_cvolume_set(&levels, m_channels, pa_sw_volume_from_linear(volume));
        forget(pa_context_set_sink_input_volume(m_context, pa_stream_get_index(m_stream), &levels,
                                                nullptr, nullptr));
        m_volumeSent = volume;
        m_toSend = true;
    }
    if (qMax(gain, 1.0f) != m_boost) {
        m_boost = qMax(gain, 1.0f);
        regain();
    }
    // A mute set from outside stays until ours changes.
    const unsigned requests = m_muteRequests;
    if (requests != m_muteRequestsSent) {
        m_muteRequestsSent = requests;
        sendMute(m_mute);
    }
}

void PulseWaveOut::sendMute(bool mute)
{
    ++m_muteAnswersDue;
    forget(pa_context_set_sink_input_mute(m_context, pa_stream_get_index(m_stream), mute,
                                          PulseStreamNotices::answered, this));
    m_serverMuted = mute;
    m_toSend = true;
}

void PulseWaveOut::regain()
{
    // What the server has not played goes to it again in its place, at the new boost; the
    // server takes back from its sink what the sink holds of it (a rewind), so the new boost is
    // heard at once, as a change of its own volume is. All that is kept goes: the server's
    // latency tells too little while its sink has just taken sound, and what it played already
    // it passes over.
    m_tail.last(m_tail.size(), m_boost, m_boosted);
    if (m_boosted.empty())
        return;
    const int64_t back = -int64_t(m_boosted.size());
    if (pa_stream_write(m_stream, m_boosted.data(), m_boosted.size(), nullptr, back,
                        PA_SEEK_RELATIVE) < 0)
        qCDebug(lcWaveOut) << "waveout: the sound server refused the sound at a new boost:"
                           << serverError();
    m_toSend = true;
}

void PulseWaveOut::dispatch()
{
    sendVolume();
    const auto now = std::chrono::steady_clock::now();
    if (!m_toSend && now - m_dispatchedAt < kLookAgain)
        return;
    m_toSend = false;
    m_unsent = false;
    m_dispatchedAt = now;
    for (int round = 0; round < kDispatchRounds; ++round)
        if (pa_mainloop_iterate(m_loop, 0, nullptr) <= 0)
            return;
}

void PulseWaveOut::sleep(int timeoutMs)
{
    if (pa_mainloop_prepare(m_loop, timeoutMs * 1000) < 0)
        return;
    if (pa_mainloop_poll(m_loop) < 0)
        return;
    pa_mainloop_dispatch(m_loop);
    m_toSend = false; // prepare() gave the poll no time while something waited to be sent
    m_unsent = false;
    m_dispatchedAt = std::chrono::steady_clock::now();
}

template <typename Ready>
bool PulseWaveOut::runUntil(Ready ready, int timeoutMs, const std::function<bool()>& keepGoing)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        dispatch();
        if (ready())
            return true;
        if (failed() || !keepGoing())
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        sleep(int(qMin<qint64>(left.count(), kWaitMs)));
    }
}

bool PulseWaveOut::failed() const
{
    if (!m_context || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
        return true;
    return m_stream && !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream));
}

QString PulseWaveOut::serverError() const
{
    const int code = m_context ? pa_context_errno(m_context) : PA_ERR_INTERNAL;
    return QString::fromLocal8Bit(pa_strerror(code));
}

QString PulseWaveOut::notReady() const
{
    // The library's error stays 0 when it is the wait that ended.
    if (m_context && pa_context_errno(m_context) == PA_OK)
        return QStringLiteral("no answer within %1 ms").arg(kConnectMs);
    return serverError();
}

bool PulseWaveOut::lost(QString* reason)
{
    if (m_stream && m_stalled) {
        *reason = QStringLiteral("the sound server has taken nothing for %1 s")
                      .arg(std::chrono::duration_cast<std::chrono::seconds>(kStalled).count());
        return true;
    }
    if (!m_stream || !failed())
        return false;
    *reason = QStringLiteral("the sound server connection ended: %1").arg(serverError());
    return true;
}

size_t PulseWaveOut::room()
{
    if (failed() || m_stalled)
        return size_t(-1);
    const size_t room = pa_stream_writable_size(m_stream);
    if (room == size_t(-1))
        return room;
    // The server takes sound when it asks for more or plays on; a sink it suspended on purpose
    // takes nothing until it wakes.
    const auto now = std::chrono::steady_clock::now();
    if (room > m_lastRoom || m_heard > m_lastHeard || pa_stream_is_suspended(m_stream) > 0)
        m_tookAt = now;
    m_lastRoom = room;
    m_lastHeard = m_heard;
    m_stalled = now - m_tookAt >= kStalled;
    return m_stalled ? size_t(-1) : room;
}

bool PulseWaveOut::open(const WaveOutFormat& format, QString* error)
{
    return openStream(format, error, [] { return true; });
}

bool PulseWaveOut::accepts(const WaveOutFormat& format, QString* error)
{
    pa_sample_format_t sample;
    bool narrowed = false;
    if (sampleFormat(format, &sample, &narrowed) && format.channels > 0 &&
        format.channels <= PA_CHANNELS_MAX && format.samplesPerSec > 0 &&
        format.samplesPerSec <= PA_RATE_MAX)
        return true;
    *error = QStringLiteral("unsupported PCM format (tag %1, %2 bits, %3 channels, %4 Hz)")
                 .arg(format.formatTag)
                 .arg(format.bitsPerSample)
                 .arg(format.channels)
                 .arg(format.samplesPerSec);
    return false;
}

bool PulseWaveOut::reopen(const WaveOutFormat& format, QString* error,
                          const std::function<bool()>& keepGoing)
{
    return openStream(format, error, keepGoing);
}

bool PulseWaveOut::openStream(const WaveOutFormat& format, QString* error,
                              const std::function<bool()>& keepGoing)
{
    close();
    pa_sample_spec pcm;
    bool narrowed = false;
    if (!accepts(format, error))
        return false;
    sampleFormat(format, &pcm.format, &narrowed);
    pcm.channels = quint8(format.channels);
    pcm.rate = format.samplesPerSec;
    if (!m_loop) {
        *error = QStringLiteral("cannot start a sound server connection");
        return false;
    }

    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("quillmere");
    m_context = pa_context_new(pa_mainloop_get_api(m_loop), name.toUtf8().constData());
    const QByteArray server = m_server.toLocal8Bit();
    const auto contextReady = [this] {
        return pa_context_get_state(m_context) == PA_CONTEXT_READY;
    };
    if (!m_context ||
        pa_context_connect(m_context, server.isEmpty() ? nullptr : server.constData(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        !runUntil(contextReady, kConnectMs, keepGoing)) {
        *error = QStringLiteral("cannot connect to the sound server: %1").arg(notReady());
        close();
        return false;
    }

    pa_context_set_subscribe_callback(m_context, PulseStreamNotices::changed, this);
    forget(pa_context_subscribe(m_context, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr));
    m_stream = pa_stream_new(m_context, name.toUtf8().constData(), &pcm, nullptr);
    pa_buffer_attr attr;
    attr.maxlength = quint32(-1);
    attr.tlength = quint32(pa_usec_to_bytes(kLatencyUs, &pcm));
    attr.prebuf = quint32(-1); // the whole buffer before it starts, as a device's start threshold
    attr.minreq = quint32(pa_usec_to_bytes(kRequestUs, &pcm));
    attr.fragsize = quint32(-1);
    // The latency covers the sink's buffer too; the play position is interpolated between the
    // server's occasional timing updates.
    // It starts at the volume and mute set, rather than at what the server kept of an earlier
    // stream of this program.
    const bool muted = m_mute;
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                         PA_STREAM_AUTO_TIMING_UPDATE |
                                         (muted ? PA_STREAM_START_MUTED : PA_STREAM_START_UNMUTED));
    const auto streamReady = [this] { return pa_stream_get_state(m_stream) == PA_STREAM_READY; };
    m_channels = pcm.channels;
    m_volumeSent = qMin(m_gain.load(), 1.0f);
    m_boost = qMax(m_gain.load(), 1.0f);
    m_muteRequestsSent = m_muteRequests;
    m_muteAnswersDue = 0;
    pa_cvolume volume;
    pa_cvolume_set(&volume, pcm.channels, pa_sw_volume_from_linear(m_volumeSent));
    if (!m_stream ||
        pa_stream_connect_playback(m_stream, nullptr, &attr, flags, &volume, nullptr) < 0 ||
        !runUntil(streamReady, kConnectMs, keepGoing)) {
        *error = QStringLiteral("the sound server refuses the stream: %1").arg(notReady());
        close();
        return false;
    }
    pa_stream_set_underflow_callback(m_stream, underflow, &m_triggered);
    g_played = true;
    sendMute(muted); // once more: a server may have given it the mute it kept

    m_streamFrameBytes = int(pa_frame_size(&pcm));
    m_tail.reset(format.formatTag, narrowed ? 32 : format.bitsPerSample, m_streamFrameBytes,
                 pa_usec_to_bytes(kTailUs, &pcm));
    m_frameBytes = narrowed ? m_streamFrameBytes * 2 : m_streamFrameBytes;
    m_bytesPerSecond = qint64(m_frameBytes) * format.samplesPerSec;
    const pa_buffer_attr* got = pa_stream_get_buffer_attr(m_stream);
    const pa_buffer_attr taken = got ? *got : attr;
    m_leastRequestBytes = qMax<qint64>(1, taken.minreq / m_streamFrameBytes) * m_frameBytes;
    m_requestBytes = qMax<qint64>(1, qint64(pa_usec_to_bytes(kPartUs, &pcm)) / m_streamFrameBytes) *
                     m_frameBytes;
    m_bufferTime = std::chrono::microseconds(pa_bytes_to_usec(taken.tlength, &pcm));
    m_periodTime = std::chrono::microseconds(pa_bytes_to_usec(taken.minreq, &pcm));
    m_written = 0;
    m_heard = 0;
    m_triggered = false;
    m_tookAt = std::chrono::steady_clock::now();
    m_lastRoom = 0;
    m_lastHeard = 0;
    m_stalled = false;
    return true;
}

quint32 PulseWaveOut::partLength(quint32 remaining)
{
    // Where the server has asked for sound, the parts fill what it asked for, to its last frame:
    // the stream starts once its prebuffer is full, and a request's parts go to the server
    // together.
    if (m_requestBytes <= 0)
        return remaining;
    const size_t asked = pa_stream_writable_size(m_stream);
    const qint64 room = asked == size_t(-1) ? 0 : qint64(asked) / m_streamFrameBytes * m_frameBytes;
    const qint64 part = room >= m_leastRequestBytes ? qMin(room, m_requestBytes) : m_requestBytes;
    return quint32(qMin<qint64>(remaining, part));
}

bool PulseWaveOut::waitForRoom(quint32 length, const std::function<bool()>& keepGoing)
{
    if (!m_stream || m_frameBytes <= 0)
        return true;
    const qint64 frames = qMin<qint64>(length, m_leastRequestBytes) / m_frameBytes;
    const size_t wanted = size_t(frames * m_streamFrameBytes);
    for (;;) {
        dispatch();
        const size_t room = this->room();
        if (room == size_t(-1) || room >= wanted)
            return true; // a failed or frozen stream: handOver reports it
        sleep(kWaitMs);  // until the server asks for more, or a reset or close
        if (!keepGoing())
            return false;
    }
}

WaveOutBackend::Handover PulseWaveOut::handOver(const WaveOutBuffer& buffer,
                                                const std::function<bool()>& keepGoing)
{
    if (!m_stream || m_frameBytes <= 0)
        return Handover::Failed;
    const char* data = buffer.data;
    qint64 left = buffer.length / quint32(m_frameBytes) * quint32(m_frameBytes);
    while (left > 0) {
        dispatch();
        const size_t room = this->room();
        if (room == size_t(-1)) {
            qCDebug(lcWaveOut) << "waveout: sound server stream lost:"
                               << (m_stalled ? QStringLiteral("it takes nothing") : serverError());
            return Handover::Failed;
        }
        const qint64 frames = qMin<qint64>(left / m_frameBytes, qint64(room) / m_streamFrameBytes);
        if (frames == 0) {
            sleep(kWaitMs);
            if (!keepGoing())
                return Handover::Interrupted;
            continue;
        }
        const qint64 bytes = frames * m_frameBytes;
        const void* out = data;
        if (m_streamFrameBytes != m_frameBytes) {
            const qint64 samples = bytes / qint64(sizeof(double));
            m_narrowed.resize(size_t(samples));
            for (qint64 i = 0; i < samples; ++i) {
                double sample;
                std::memcpy(&sample, data + i * qint64(sizeof sample), sizeof sample);
                m_narrowed[size_t(i)] = float(sample);
            }
            out = m_narrowed.data();
        }
        const size_t length = size_t(frames * m_streamFrameBytes);
        m_tail.append(static_cast<const char*>(out), length);
        if (m_boost > 1.0f) {
            m_tail.gained(static_cast<const char*>(out), length, m_boost, m_boosted);
            out = m_boosted.data();
        }
        if (pa_stream_write(m_stream, out, length, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            qCDebug(lcWaveOut) << "waveout: sound server refused a write:" << serverError();
            return Handover::Failed;
        }
        m_unsent = true;
        data += bytes;
        left -= bytes;
        m_written += bytes;
        m_lastRoom = pa_stream_writable_size(m_stream);
        m_tookAt = std::chrono::steady_clock::now();
    }
    // Sent once the writer has handed over all the server has room for and sleeps, or idles.
    return Handover::Accepted;
}

bool PulseWaveOut::played(qint64* bytes, bool* running)
{
    if (!m_stream)
        return false;
    dispatch();
    if (failed())
        return false; // what the server held is lost (see lost())
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(m_stream, &latency, &negative) < 0)
        return false; // no timing yet (after the start or a discard)
    const pa_timing_info* timing = pa_stream_get_timing_info(m_stream);
    // Drained: the server has taken everything written and waits for more. The sink's own buffer
    // then plays out by itself while the latency still counts it, the server's read index
    // standing at the write index.
    const bool drained = timing && !timing->playing && !timing->read_index_corrupt &&
                         !timing->write_index_corrupt && timing->read_index >= timing->write_index;
    const qint64 queued = negative || drained ? 0
                                              : qint64(latency) * m_bytesPerSecond / 1000000 /
                                                    m_frameBytes * m_frameBytes;
    *bytes = qBound<qint64>(0, m_written - queued, m_written);
    m_heard = *bytes;
    *running = timing && timing->playing && !negative && queued > 0;
    return true;
}

bool PulseWaveOut::position(qint64* played, qint64* bytesPerSecond)
{
    bool running = false;
    if (!this->played(played, &running))
        return false;
    *bytesPerSecond = running ? m_bytesPerSecond : 0;
    return true;
}

bool PulseWaveOut::reached(qint64 endOffset)
{
    qint64 bytes = 0;
    bool running = false;
    if (!m_stream)
        return true;
    // Unknown only until the server's next timing update, which dispatch() picks up.
    if (played(&bytes, &running) && bytes >= endOffset)
        return true;
    room(); // a server that neither plays on nor asks for more while sound waits is frozen
    return false;
}

bool PulseWaveOut::suspended()
{
    // While the sink sleeps nothing else may look at the server: its wake is looked for here.
    if (m_stream && pa_stream_is_suspended(m_stream) > 0)
        dispatch();
    return m_stream && !failed() && pa_stream_is_suspended(m_stream) > 0;
}

std::chrono::milliseconds PulseWaveOut::untilReached(qint64 endOffset)
{
    return untilPlayed(endOffset, kLongestCheck);
}

void PulseWaveOut::idle()
{
    if (m_unsent) {
        m_toSend = true;
        dispatch();
    }
    if (!m_stream || m_written == 0 || m_triggered || failed())
        return;
    // Less than the prebuffer is all there is: play it.
    forget(pa_stream_trigger(m_stream, nullptr, nullptr));
    m_triggered = true;
    m_toSend = true;
    dispatch();
}

qint64 PulseWaveOut::discard()
{
    // A failed stream played what it had played as of the last timing.
    qint64 heard = m_stream && failed() ? m_heard : m_written;
    if (m_stream && !failed()) {
        qint64 bytes = 0;
        bool running = false;
        if (played(&bytes, &running))
            heard = bytes;
        forget(pa_stream_flush(m_stream, nullptr, nullptr));
        forget(pa_stream_update_timing_info(m_stream, nullptr, nullptr));
        m_toSend = true;
        dispatch();
    }
    m_written = 0;
    m_heard = 0;
    m_tail.clear();
    m_triggered = false;
    m_tookAt = std::chrono::steady_clock::now();
    m_lastRoom = 0;
    m_lastHeard = 0;
    return heard;
}

void PulseWaveOut::close()
{
    if (m_stream) {
        pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    if (m_loop) {
        m_toSend = true;
        dispatch();
    }
    m_requestBytes = m_leastRequestBytes = 0;
    m_written = m_heard = 0;
    m_tail.clear();
    m_stalled = false;
    m_bufferTime = m_periodTime = std::chrono::microseconds(0);
}

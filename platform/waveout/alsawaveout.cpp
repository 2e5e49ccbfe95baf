#include "alsawaveout.h"

#include "waveoutlog.h"

#include <alsa/asoundlib.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <mutex>
#include <vector>

namespace
{
// Device buffer: the volume is applied as the sound enters it, so a volume change or mute is
// heard this much later at most; a stop or seek drops it. Long enough to ride out a busy system.
const unsigned int kLatencyUs = 120000;
// The device wakes its writer once a period: three periods in the buffer. Through PulseAudio's
// ALSA plug-in a period is the stream's request size and the server keeps the buffer less two
// periods in its sink, so two periods would leave the sink none.
const unsigned int kPeriodUs = kLatencyUs / 3;
// Longest wait for room in the device buffer before the caller is asked whether to go on (room
// comes once a period).
const int kWaitMs = 2 * int(kPeriodUs / 1000);
// The device thread's longest sleep while everything is handed over and plays out.
const auto kLongestCheck = std::chrono::milliseconds(kPeriodUs / 1000);
// How long one query of the play position serves: well under the 10 ms steps of its readers.
const auto kPlayedReuse = std::chrono::milliseconds(2);

// alsa-lib prints its errors to stderr; they go to the debug output instead.
void alsaErrorHandler(const char* file, int line, const char* function, int err, const char* fmt,
                      ...)
{
    char text[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    qCDebug(lcWaveOut).noquote() << QStringLiteral("ALSA %1:%2 (%3) %4%5")
                                        .arg(QString::fromLocal8Bit(file))
                                        .arg(line)
                                        .arg(QString::fromLocal8Bit(function),
                                             QString::fromLocal8Bit(text),
                                             err ? QStringLiteral(": ") + snd_strerror(err)
                                                 : QString());
}

void installErrorHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(alsaErrorHandler); });
}

bool sampleFormat(const WaveOutFormat& format, snd_pcm_format_t* result)
{
    if (format.formatTag == 3) {
        if (format.bitsPerSample == 32)
            *result = SND_PCM_FORMAT_FLOAT_LE;
        else if (format.bitsPerSample == 64)
            *result = SND_PCM_FORMAT_FLOAT64_LE;
        else
            return false;
        return true;
    }
    if (format.formatTag != 1)
        return false;
    switch (format.bitsPerSample) {
    case 8:
        *result = SND_PCM_FORMAT_U8;
        return true;
    case 16:
        *result = SND_PCM_FORMAT_S16_LE;
        return true;
    case 24:
        *result = SND_PCM_FORMAT_S24_3LE;
        return true;
    case 32:
        *result = SND_PCM_FORMAT_S32_LE;
        return true;
    default:
        return false;
    }
}
} // namespace

AlsaWaveOut::AlsaWaveOut(const QString& deviceName)
    : m_name(deviceName), m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

AlsaWaveOut::~AlsaWaveOut()
{
    close();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void AlsaWaveOut::interrupt()
{
    if (m_wakeFd >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    }
}

int AlsaWaveOut::waitReady(int timeoutMs)
{
    if (m_pollFds.size() < 2)
        return snd_pcm_wait(m_pcm, timeoutMs);
    const size_t count = m_pollFds.size() - 1;
    for (pollfd& fd : m_pollFds)
        fd.revents = 0;
    const int ready = poll(m_pollFds.data(), nfds_t(m_pollFds.size()), timeoutMs);
    if (ready < 0)
        return errno == EINTR ? 0 : -errno;
    if (m_pollFds[count].revents & POLLIN) {
        quint64 wakes = 0;
        [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &wakes, sizeof wakes);
        return 0;
    }
    if (ready == 0)
        return 0;
    unsigned short events = 0;
    if (snd_pcm_poll_descriptors_revents(m_pcm, m_pollFds.data(), unsigned(count), &events) < 0)
        return -EIO;
    if (events & (POLLERR | POLLNVAL)) {
        switch (snd_pcm_state(m_pcm)) {
        case SND_PCM_STATE_XRUN:
            return -EPIPE;
        case SND_PCM_STATE_SUSPENDED:
            return -ESTRPIPE;
        case SND_PCM_STATE_DISCONNECTED:
            return -ENODEV;
        default:
            return -EIO;
        }
    }
    return (events & POLLOUT) ? 1 : 0;
}

quint32 AlsaWaveOut::partLength(quint32 remaining)
{
    // A period at a time: the volume is applied to each as it enters the device.
    const qint64 period = m_periodFrames * m_frameBytes;
    return period > 0 ? quint32(qMin<qint64>(remaining, period)) : remaining;
}

bool AlsaWaveOut::played(qint64* bytes, bool* running)
{
    if (!m_pcm)
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_playedAt >= kPlayedReuse) { // a forgotten query lies at the clock's epoch
        m_playedAt = now;
        m_played = {};
        const snd_pcm_state_t state = snd_pcm_state(m_pcm);
        snd_pcm_sframes_t delay = 0;
        switch (state) {
        case SND_PCM_STATE_PREPARED: // holds less than its start threshold until idle() starts it
        case SND_PCM_STATE_RUNNING:
        case SND_PCM_STATE_DRAINING:
        case SND_PCM_STATE_PAUSED:
            if (snd_pcm_delay(m_pcm, &delay) == 0)
                m_played = {m_written - qint64(delay) * m_frameBytes,
                            state == SND_PCM_STATE_RUNNING, true};
            break;
        default:
            // Under-run, suspended or gone: everything handed over has played or is lost.
            m_played = {m_written, false, true};
            break;
        }
    }
    *bytes = m_played.bytes;
    *running = m_played.running;
    return m_played.known;
}

bool AlsaWaveOut::position(qint64* played, qint64* bytesPerSecond)
{
    bool running = false;
    if (!this->played(played, &running))
        return false;
    *bytesPerSecond = running ? m_bytesPerSecond : 0;
    return true;
}

bool AlsaWaveOut::open(const WaveOutFormat& format, QString* error)
{
    installErrorHandler();
    close();

    snd_pcm_format_t pcmFormat;
    if (!sampleFormat(format, &pcmFormat) || format.channels == 0 || format.samplesPerSec == 0) {
        *error = QStringLiteral("unsupported PCM format (tag %1, %2 bits, %3 channels, %4 Hz)")
                     .arg(format.formatTag)
                     .arg(format.bitsPerSample)
                     .arg(format.channels)
                     .arg(format.samplesPerSec);
        return false;
    }

    const QByteArray name = m_name.toLocal8Bit();
    int result = snd_pcm_open(&m_pcm, name.constData(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (result < 0) {
        m_pcm = nullptr;
        *error = QStringLiteral("cannot open audio device \"%1\": %2")
                     .arg(m_name, QString::fromLocal8Bit(snd_strerror(result)));
        return false;
    }
    result = 0;
    if (!setPeriods(pcmFormat, format))
        result = snd_pcm_set_params(m_pcm, pcmFormat, SND_PCM_ACCESS_RW_INTERLEAVED,
                                    format.channels, format.samplesPerSec, 1, kLatencyUs);
    if (result < 0) {
        *error = QStringLiteral("audio device \"%1\" refuses the format: %2")
                     .arg(m_name, QString::fromLocal8Bit(snd_strerror(result)));
        close();
        return false;
    }
    snd_pcm_uframes_t bufferFrames = 0;
    snd_pcm_uframes_t periodFrames = 0;
    if (snd_pcm_get_params(m_pcm, &bufferFrames, &periodFrames) < 0)
        periodFrames = 0;
    m_periodFrames = qint64(periodFrames);
    m_frameBytes = snd_pcm_format_physical_width(pcmFormat) / 8 * format.channels;
    m_bytesPerSecond = qint64(m_frameBytes) * format.samplesPerSec;
    m_written = 0;
    forgetPlayed();
    m_pollFds.clear();
    const int count = snd_pcm_poll_descriptors_count(m_pcm);
    if (m_wakeFd >= 0 && count > 0) {
        m_pollFds.resize(size_t(count) + 1);
        if (snd_pcm_poll_descriptors(m_pcm, m_pollFds.data(), unsigned(count)) == count)
            m_pollFds[size_t(count)] = {m_wakeFd, POLLIN, 0};
        else
            m_pollFds.clear();
    }
    return true;
}

bool AlsaWaveOut::setPeriods(int pcmFormat, const WaveOutFormat& wave)
{
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    snd_pcm_sw_params_alloca(&sw);
    unsigned int rate = wave.samplesPerSec;
    unsigned int bufferUs = kLatencyUs;
    unsigned int periodUs = kPeriodUs;
    int dir = 0;
    if (snd_pcm_hw_params_any(m_pcm, hw) < 0 ||
        snd_pcm_hw_params_set_rate_resample(m_pcm, hw, 1) < 0 ||
        snd_pcm_hw_params_set_access(m_pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(m_pcm, hw, snd_pcm_format_t(pcmFormat)) < 0 ||
        snd_pcm_hw_params_set_channels(m_pcm, hw, wave.channels) < 0 ||
        snd_pcm_hw_params_set_rate(m_pcm, hw, rate, 0) < 0 ||
        snd_pcm_hw_params_set_buffer_time_near(m_pcm, hw, &bufferUs, &dir) < 0 ||
        snd_pcm_hw_params_set_period_time_near(m_pcm, hw, &periodUs, &dir) < 0 ||
        snd_pcm_hw_params(m_pcm, hw) < 0)
        return false;
    snd_pcm_uframes_t bufferFrames = 0;
    snd_pcm_uframes_t periodFrames = 0;
    if (snd_pcm_hw_params_get_buffer_size(hw, &bufferFrames) < 0 ||
        snd_pcm_hw_params_get_period_size(hw, &periodFrames, &dir) < 0 || periodFrames == 0)
        return false;
    // Starts once the buffer holds its whole periods; the writer wakes once a period is free.
    if (snd_pcm_sw_params_current(m_pcm, sw) < 0 ||
        snd_pcm_sw_params_set_start_threshold(m_pcm, sw,
                                              bufferFrames / periodFrames * periodFrames) < 0 ||
        snd_pcm_sw_params_set_avail_min(m_pcm, sw, periodFrames) < 0 ||
        snd_pcm_sw_params(m_pcm, sw) < 0)
        return false;
    m_bufferTime = std::chrono::microseconds(qint64(bufferFrames) * 1000000 / rate);
    m_periodTime = std::chrono::microseconds(qint64(periodFrames) * 1000000 / rate);
    return true;
}

bool AlsaWaveOut::recover(int error)
{
    forgetPlayed();
    const int result = snd_pcm_recover(m_pcm, error, 1);
    if (result < 0)
        qCDebug(lcWaveOut) << "waveout: ALSA device lost:" << snd_strerror(result);
    return result >= 0;
}

bool AlsaWaveOut::waitForRoom(quint32 length, const std::function<bool()>& keepGoing)
{
    if (!m_pcm || m_frameBytes <= 0)
        return true;
    // A period at most: through PulseAudio's plug-in the whole buffer is never free, and a
    // writer waiting for it would hold the player's buffers until they are dropped.
    const qint64 wanted = qMin(qint64(length / quint32(m_frameBytes)), m_periodFrames);
    for (;;) {
        const snd_pcm_sframes_t room = snd_pcm_avail_update(m_pcm);
        if (room < 0 || room >= wanted)
            return true; // handOver recovers from an error
        // Before the start everything up to the start threshold goes in at once.
        if (snd_pcm_state(m_pcm) != SND_PCM_STATE_RUNNING)
            return true;
        // Woken once a period is free, or by a reset or close.
        if (waitReady(kWaitMs) < 0)
            return true;
        if (!keepGoing())
            return false;
    }
}

WaveOutBackend::Handover AlsaWaveOut::handOver(const WaveOutBuffer& buffer,
                                               const std::function<bool()>& keepGoing)
{
    if (!m_pcm)
        return Handover::Failed;
    const char* data = buffer.data;
    snd_pcm_uframes_t frames = m_frameBytes > 0 ? buffer.length / m_frameBytes : 0;
    while (frames > 0) {
        const snd_pcm_sframes_t written = snd_pcm_writei(m_pcm, data, frames);
        if (written >= 0) {
            data += written * m_frameBytes;
            frames -= written;
            m_written += written * m_frameBytes; // a buffer interrupted part-way is partly in
            continue;
        }
        if (written == -EAGAIN) {
            const int ready = waitReady(kWaitMs);
            if (ready < 0 && !recover(ready))
                return Handover::Failed;
        } else if (!recover(int(written))) {
            return Handover::Failed;
        }
        if (!keepGoing())
            return Handover::Interrupted;
    }
    return Handover::Accepted;
}

bool AlsaWaveOut::reached(qint64 endOffset)
{
    qint64 bytes = 0;
    bool running = false;
    return !played(&bytes, &running) || bytes >= endOffset;
}

std::chrono::milliseconds AlsaWaveOut::untilReached(qint64 endOffset)
{
    return untilPlayed(endOffset, kLongestCheck);
}

void AlsaWaveOut::idle()
{
    if (m_pcm && snd_pcm_state(m_pcm) == SND_PCM_STATE_PREPARED && m_written > 0)
        snd_pcm_start(m_pcm);
}

qint64 AlsaWaveOut::discard()
{
    // Handed over less what still waits in the device: what the device has played.
    qint64 heard = m_written;
    if (m_pcm) {
        forgetPlayed();
        qint64 bytes = 0;
        bool running = false;
        if (played(&bytes, &running))
            heard = qBound<qint64>(0, bytes, m_written);
        snd_pcm_drop(m_pcm);
        snd_pcm_prepare(m_pcm);
    }
    m_written = 0;
    forgetPlayed();
    return heard;
}

void AlsaWaveOut::close()
{
    m_periodFrames = 0;
    m_bufferTime = m_periodTime = std::chrono::microseconds(0);
    m_pollFds.clear();
    forgetPlayed();
    if (m_pcm) {
        snd_pcm_drop(m_pcm);
        snd_pcm_close(m_pcm);
        m_pcm = nullptr;
    }
}

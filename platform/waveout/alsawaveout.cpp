#include "alsawaveout.h"

#include <QDebug>

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdarg>
#include <mutex>

namespace
{
// Device buffer: long enough to ride out a busy system, short enough that a stop is heard
// at once.
const unsigned int kLatencyUs = 150000;
// Longest wait for room in the device buffer before the caller is asked whether to go on.
const int kWaitMs = 20;

// alsa-lib prints its errors to stderr; they go to the debug output instead.
void alsaErrorHandler(const char* file, int line, const char* function, int err, const char* fmt,
                      ...)
{
    char text[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    qDebug().noquote() << QStringLiteral("ALSA %1:%2 (%3) %4%5")
                              .arg(QString::fromLocal8Bit(file))
                              .arg(line)
                              .arg(QString::fromLocal8Bit(function), QString::fromLocal8Bit(text),
                                   err ? QStringLiteral(": ") + snd_strerror(err) : QString());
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

AlsaWaveOut::AlsaWaveOut(const QString& deviceName) : m_name(deviceName) {}

AlsaWaveOut::~AlsaWaveOut()
{
    close();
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
    result = snd_pcm_set_params(m_pcm, pcmFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                                format.samplesPerSec, 1, kLatencyUs);
    if (result < 0) {
        *error = QStringLiteral("audio device \"%1\" refuses the format: %2")
                     .arg(m_name, QString::fromLocal8Bit(snd_strerror(result)));
        close();
        return false;
    }
    m_frameBytes = snd_pcm_format_physical_width(pcmFormat) / 8 * format.channels;
    m_written = 0;
    return true;
}

bool AlsaWaveOut::recover(int error)
{
    const int result = snd_pcm_recover(m_pcm, error, 1);
    if (result < 0)
        qDebug() << "waveout: ALSA device lost:" << snd_strerror(result);
    return result >= 0;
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
            continue;
        }
        if (written == -EAGAIN) {
            const int ready = snd_pcm_wait(m_pcm, kWaitMs);
            if (ready < 0 && !recover(ready))
                return Handover::Failed;
        } else if (!recover(int(written))) {
            return Handover::Failed;
        }
        if (!keepGoing())
            return Handover::Interrupted;
    }
    m_written += buffer.length;
    return Handover::Accepted;
}

bool AlsaWaveOut::reached(qint64 endOffset)
{
    if (!m_pcm)
        return true;
    switch (snd_pcm_state(m_pcm)) {
    case SND_PCM_STATE_PREPARED: // holds less than its start threshold until idle() starts it
    case SND_PCM_STATE_RUNNING:
    case SND_PCM_STATE_DRAINING:
    case SND_PCM_STATE_PAUSED: {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(m_pcm, &delay) < 0)
            return true;
        return m_written - qint64(delay) * m_frameBytes >= endOffset;
    }
    default:
        // Under-run, suspended or gone: everything handed over has been played or is lost.
        return true;
    }
}

void AlsaWaveOut::idle()
{
    if (m_pcm && snd_pcm_state(m_pcm) == SND_PCM_STATE_PREPARED && m_written > 0)
        snd_pcm_start(m_pcm);
}

void AlsaWaveOut::discard()
{
    if (m_pcm) {
        snd_pcm_drop(m_pcm);
        snd_pcm_prepare(m_pcm);
    }
    m_written = 0;
}

void AlsaWaveOut::close()
{
    if (m_pcm) {
        snd_pcm_drop(m_pcm);
        snd_pcm_close(m_pcm);
        m_pcm = nullptr;
    }
}

#pragma once

#include "waveoutqueue.h"

#include <chrono>
#include <vector>

struct pollfd;

typedef struct _snd_pcm snd_pcm_t;

// Plays through an ALSA PCM device ("default", "null", "plughw:0", "file:..." and so on). The
// device is opened non-blocking, so a busy or absent device fails at once; alsa-lib converts
// rate and sample format where the hardware needs it.
class AlsaWaveOut final : public WaveOutBackend
{
public:
    explicit AlsaWaveOut(const QString& deviceName);
    ~AlsaWaveOut() override;

    bool open(const WaveOutFormat& format, QString* error) override;
    quint32 partLength(quint32 remaining) override;
    bool waitForRoom(quint32 length, const std::function<bool()>& keepGoing) override;
    Handover handOver(const WaveOutBuffer& buffer, const std::function<bool()>& keepGoing) override;
    bool reached(qint64 endOffset) override;
    void idle() override;
    bool position(qint64* played, qint64* bytesPerSecond) override;
    void interrupt() override;
    std::chrono::milliseconds untilReached(qint64 endOffset) override;
    qint64 discard() override;
    void close() override;

    // The device buffer and its period as the open device took them; zero when closed, or when
    // the device chose them itself.
    std::chrono::microseconds bufferTime() const { return m_bufferTime; }
    std::chrono::microseconds periodTime() const { return m_periodTime; }

private:
    // Recovers from an under-run or suspend; false when the device is gone.
    bool recover(int error);
    // Waits up to timeoutMs until the device is ready for writing or interrupt() is called:
    // 1 ready, 0 woken or timed out, or a negative error as snd_pcm_wait gives it.
    int waitReady(int timeoutMs);
    // Buffer of the latency in periods of kPeriodUs, woken once a period; false (and the PCM
    // left as it was) when the device refuses them.
    bool setPeriods(int pcmFormat, const WaveOutFormat& wave);
    // What the device has played of m_written, and whether it is running. One device query
    // serves every caller within kPlayedReuse: each query through a sound server's plug-in
    // takes its lock. False when the device cannot tell.
    bool played(qint64* bytes, bool* running);
    // Forgets the last query (after a discard, open or close).
    void forgetPlayed() { m_playedAt = {}; }

    struct Played {
        qint64 bytes = 0;
        bool running = false;
        bool known = false;
    };

    QString m_name;
    snd_pcm_t* m_pcm = nullptr;
    int m_frameBytes = 0;
    qint64 m_bytesPerSecond = 0;
    qint64 m_periodFrames = 0; // as the device took it
    qint64 m_written = 0;      // bytes written to the device since open or the last discard
    int m_wakeFd = -1;         // an eventfd: interrupt() wakes waitReady()
    std::chrono::microseconds m_bufferTime{0};
    std::chrono::microseconds m_periodTime{0};
    std::vector<pollfd> m_pollFds; // the device's descriptors, then m_wakeFd; set at open
    Played m_played;
    std::chrono::steady_clock::time_point m_playedAt{};
};

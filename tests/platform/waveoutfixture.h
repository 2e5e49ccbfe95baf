/*
 * Gives the tests of a WaveOutDevice what they share: a client that records what the device
 * reports, and sine tones cut into buffers ready to write. A test makes a format with
 * makeFormat(), builds ToneBuffers from it and queues them with writeAll(). Recorder takes each
 * notice under one mutex and wakes the test blocked in waitFor() or waitUntil(). The ToneBuffers
 * must outlive the device's use of them, as the headers only point at their samples.
 */
#pragma once

#include "waveout.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

// Records the notices of a device.
class Recorder : public WaveOutClient
{
public:
    void bufferDone(WaveOutBuffer* buffer) override
    {
        std::lock_guard<std::mutex> locker(m_lock);
        done.append(buffer);
        threads.append(QThread::currentThread());
        // Adds the closes seen so far, so the sum stays 0 as long as each buffer is reported
        // before the close.
        doneAfterClose += closed;
        m_changed.notify_all();
    }
    void deviceClosed() override
    {
        std::lock_guard<std::mutex> locker(m_lock);
        ++closed;
        notices.append(QStringLiteral("closed"));
        m_changed.notify_all();
    }
    void outputLost(const QString& reason) override
    {
        std::lock_guard<std::mutex> locker(m_lock);
        lostReasons.append(reason);
        notices.append(QStringLiteral("lost"));
        m_changed.notify_all();
    }
    void outputRestored() override
    {
        std::lock_guard<std::mutex> locker(m_lock);
        ++restored;
        m_changed.notify_all();
    }
    void outputOpened() override
    {
        std::lock_guard<std::mutex> locker(m_lock);
        ++opened;
        m_changed.notify_all();
    }
    void outputMuted(bool muted) override
    {
        std::lock_guard<std::mutex> locker(m_lock);
        mutedElsewhere.append(muted);
        m_changed.notify_all();
    }
    void outputSuspended(bool suspended) override
    {
        std::lock_guard<std::mutex> locker(m_lock);
        notices.append(suspended ? QStringLiteral("suspended") : QStringLiteral("woken"));
        m_changed.notify_all();
    }
    // True once at least these numbers of buffers and closes have come, so surplus notices pass
    // here and need a check of their own. False when the time runs out first.
    bool waitFor(int buffers, int closes, int timeoutMs = 5000)
    {
        return waitUntil([&] { return done.size() >= buffers && closed >= closes; }, timeoutMs);
    }
    // Waits until ready() holds (called with the notices' lock held).
    template <typename Ready> bool waitUntil(Ready ready, int timeoutMs)
    {
        // The condition is tested before the first sleep and again on waking, so a notice that
        // came before this call still counts. ready() must not call doneCount(), which would lock
        // the same non-recursive mutex again.
        std::unique_lock<std::mutex> locker(m_lock);
        return m_changed.wait_for(locker, std::chrono::milliseconds(timeoutMs), ready);
    }
    int doneCount()
    {
        std::lock_guard<std::mutex> locker(m_lock);
        return done.size();
    }

    QList<WaveOutBuffer*> done;
    QList<QThread*> threads;
    int closed = 0;
    int doneAfterClose = 0;
    QStringList lostReasons;
    int restored = 0;
    int opened = 0;
    QStringList notices; // of suspension, loss and close, in order
    QList<bool> mutedElsewhere;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
};

// Buffers of a sine tone in the given format.
struct ToneBuffers {
    std::vector<QByteArray> bytes;
    std::vector<WaveOutBuffer> headers;

    ToneBuffers(const WaveOutFormat& format, int count, int framesEach)
    {
        bytes.resize(count);
        headers.resize(count);
        int n = 0;
        for (int i = 0; i < count; ++i) {
            QByteArray& b = bytes[i];
            b.resize(framesEach * format.blockAlign);
            char* out = b.data();
            // n is not reset between buffers, so the tone runs on across their edges: with 100
            // frames each, the second buffer starts at n = 100.
            for (int f = 0; f < framesEach; ++f, ++n) {
                const double v = 0.5 * std::sin(2 * M_PI * 440.0 * n / format.samplesPerSec);
                for (int c = 0; c < format.channels; ++c) {
                    if (format.formatTag == 3 && format.bitsPerSample == 64) {
                        memcpy(out, &v, 8);
                        out += 8;
                    } else if (format.formatTag == 3) {
                        const float s = float(v);
                        memcpy(out, &s, 4);
                        out += 4;
                    } else if (format.bitsPerSample == 8) {
                        *out++ = char(quint8(128 + int(v * 127)));
                    } else {
                        const qint16 s = qint16(v * 32767);
                        memcpy(out, &s, 2);
                        out += 2;
                    }
                }
            }
            headers[i] = WaveOutBuffer{b.constData(), quint32(b.size()), quint32(i)};
        }
    }
    QByteArray all() const
    {
        QByteArray result;
        for (const QByteArray& b : bytes)
            result += b;
        return result;
    }
};

inline WaveOutFormat makeFormat(quint16 tag, quint16 channels, quint32 rate, quint16 bits)
{
    WaveOutFormat f;
    f.formatTag = tag;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    // Two channels of 16 bits give 2 * 16 / 8 = 4 bytes a frame, and so 176400 bytes a second at
    // 44100 Hz.
    f.blockAlign = quint16(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// QVERIFY returns from this function alone, so after a refused buffer the rest are not written but
// the calling test runs on. The device gets addresses of elements of headers, so that vector must
// not be resized while they are in use.
inline void writeAll(WaveOutDevice& device, ToneBuffers& tone)
{
    for (WaveOutBuffer& header : tone.headers)
        QVERIFY(device.write(&header));
}

/*
 * Cuts the raw output of a parec process into 10 ms windows and measures each one. Both drain()
 * and record() work through read(), which dates samples back from the moment of reading. Output
 * that waited in the pipe is thus stamped too late, so call drain() after a pause and before
 * record().
 */
#include "sinkrecorder.h"

#include <QStandardPaths>
#include <QtEndian>

#include <cmath>

SinkRecorder::SinkRecorder(const QProcessEnvironment& env, const QString& sink,
                           const QElapsedTimer& clock)
    : m_clock(clock)
{
    m_parec.setProcessEnvironment(env);
    m_parec.start(QStandardPaths::findExecutable("parec"),
                  {"-d", sink + ".monitor", "--raw", "--format=s16le",
                   "--rate=" + QString::number(kRate), "--channels=2", "--latency-msec=10"});
}

SinkRecorder::~SinkRecorder()
{
    m_parec.kill();
    m_parec.waitForFinished(3000);
}

bool SinkRecorder::started()
{
    return m_parec.waitForStarted(5000);
}

void SinkRecorder::drain()
{
    // Takes what has arrived without waiting. A partial window stays in m_pending, which keeps
    // later samples aligned.
    read(0);
    m_windows.clear();
}

void SinkRecorder::record(int ms)
{
    QElapsedTimer spent;
    spent.start();
    while (spent.elapsed() < ms)
        read(5);
}

// Windows are equally long, so the mean of their squares gives the overall RMS; without windows it
// is 0. fullScale is only ever set to true, so the caller must initialise it.
double SinkRecorder::rmsOver(qint64 fromMs, qint64 toMs, bool* fullScale) const
{
    double sum = 0;
    int count = 0;
    for (const Window& w : m_windows) {
        if (w.atMs < fromMs || w.atMs >= toMs)
            continue;
        sum += w.rms * w.rms;
        ++count;
        if (fullScale && w.fullScale)
            *fullScale = true;
    }
    return count ? std::sqrt(sum / count) : 0;
}

void SinkRecorder::read(int waitMs)
{
    if (m_parec.bytesAvailable() == 0)
        m_parec.waitForReadyRead(waitMs);
    m_pending += m_parec.readAll();
    const qint64 now = m_clock.elapsed();
    const int windowBytes = kWindowFrames * 4;
    // A window is 441 frames of 4 bytes, or 1764 bytes. With 4410 bytes pending there are 2
    // windows and 882 bytes over, about 4 ms, so the windows start at now - 24 and now - 14.
    const int windows = int(m_pending.size() / windowBytes);
    // The last byte read was played just now; the windows before it, earlier.
    const qint64 endMs = now - qint64(m_pending.size() % windowBytes) / 4 * 1000 / kRate;
    for (int i = 0; i < windows; ++i) {
        const auto* p = reinterpret_cast<const uchar*>(m_pending.constData()) + i * windowBytes;
        double sum = 0;
        bool full = false;
        for (int s = 0; s < kWindowFrames * 2; ++s) {
            const qint16 v = qFromLittleEndian<qint16>(p + 2 * s);
            sum += double(v) * v;
            full |= v == 32767 || v == -32768;
        }
        const qint64 at = endMs - qint64(windows - i) * 10;
        m_windows.append({at, std::sqrt(sum / (kWindowFrames * 2)) / 32768.0, full});
    }
    m_pending.remove(0, windows * windowBytes);
}

#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// What a PulseAudio sink plays, read from its monitor as it plays (parec with a short fragment)
// in 10 ms windows of 44.1 kHz stereo, each stamped on the caller's clock.
class SinkRecorder
{
public:
    static constexpr int kRate = 44100;
    static constexpr int kWindowFrames = kRate / 100; // 10 ms

    // One 10 ms window of the sink: when it was played (ms on the clock), its RMS (a share of
    // full scale) and whether a sample sat at full scale.
    struct Window {
        qint64 atMs;
        double rms;
        bool fullScale;
    };

    SinkRecorder(const QProcessEnvironment& env, const QString& sink, const QElapsedTimer& clock);
    ~SinkRecorder();
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;

    bool started();

    // Forgets what was recorded so far.
    void drain();
    // Records for ms milliseconds.
    void record(int ms);
    const QList<Window>& windows() const { return m_windows; }

    // The first window at or after fromMs for which the test holds, or -1.
    template <typename Test> qint64 firstFrom(qint64 fromMs, Test test) const
    {
        for (const Window& w : m_windows)
            if (w.atMs >= fromMs && test(w.rms))
                return w.atMs;
        return -1;
    }
    // The first window at or after fromMs from which the test holds for every window recorded
    // after it, or -1.
    template <typename Test> qint64 holdsFrom(qint64 fromMs, Test test) const
    {
        qint64 from = -1;
        for (const Window& w : m_windows) {
            if (w.atMs < fromMs)
                continue;
            if (!test(w.rms))
                from = -1;
            else if (from < 0)
                from = w.atMs;
        }
        return from;
    }
    double rmsOver(qint64 fromMs, qint64 toMs, bool* fullScale = nullptr) const;

private:
    void read(int waitMs);

    const QElapsedTimer& m_clock;
    QProcess m_parec;
    QByteArray m_pending;
    QList<Window> m_windows;
};

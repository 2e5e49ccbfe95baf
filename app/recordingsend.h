#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>

class cRecordingEngine;

// The wait for the recordings at the program's end: made before they are asked to end, it
// notes every recording the engine runs and waits until each has reported its end (its file
// closed, its length and status stored), or until the bound, which is logged with the
// recordings that did not report. Then ended() follows once.
class RecordingsEnd : public QObject
{
    Q_OBJECT
public:
    RecordingsEnd(cRecordingEngine* engine, int boundMs, QObject* parent = nullptr);

    // From now on ended() may follow; at once (queued) when nothing is left to wait for.
    void start();
    // The broadcasts whose recordings have not reported their end yet.
    QList<int> pending() const { return m_pending.values(); }

signals:
    void ended();

private:
    void recordingEnded(int broadcastId);
    void boundReached();
    void endOnce();

    QSet<int> m_pending;
    QTimer m_bound;
    QElapsedTimer m_clock;
    bool m_started = false;
    bool m_ended = false;
};

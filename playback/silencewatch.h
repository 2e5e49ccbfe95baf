#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Watches a play request for its sound: silent() comes once when none arrived within the
// time-out, and the listener, once told, stays told until sound arrives or a new request starts.
// Watching stalls (a live source), silence for the time-out after sound is told the same way.
class SilenceWatch : public QObject
{
    Q_OBJECT
public:
    // How long a play request may go without sound before the listener is told.
    static constexpr int DefaultMs = 15000;
    // Once sound came, a time report counts as sound only this soon after the one before: a lone
    // report after a gap is the tail a closing stream flushes, not the sound coming back.
    static constexpr int InStepMs = 3000;

    explicit SilenceWatch(QObject* parent = nullptr);

    void setTimeout(int ms) { m_timer.setInterval(ms); }
    int timeout() const { return m_timer.interval(); }
    // Whether silence after sound counts too (set before start()).
    void setWatchStalls(bool watch) { m_watchStalls = watch; }
    // A play request began: the time-out runs from now.
    void start();
    // The request ended: no more waiting for sound.
    void heard();
    // The player reported its playing time: when it moved in step with the report before (or
    // for the first time), sound came. True when the listener had been told of silence.
    bool timeReported(int seconds);
    // The player plays on after it buffered: sound comes from now on, and the next time report
    // is in step. True when the listener had been told of silence.
    bool soundResumed();
    // Data arrived that is not sound yet (the player buffers): before the first sound the
    // time-out runs anew, as long as the listener was not told. After it a stall is silence from
    // the last sound on, whatever a closing or reconnecting stream still buffers.
    void dataCame();
    // The listener was told that the request brings no sound; the player tries on.
    void setTold() { m_told = true; }
    bool isTold() const { return m_told; }
    // The time-out runs.
    bool isTiming() const { return m_timer.isActive(); }
    // The current request has not brought sound yet, or the listener was told of silence.
    bool isWaiting() const { return m_told || (isTiming() && !m_soundCame); }

signals:
    void silent();

private:
    // Sound came: the listener is no longer told, and a stall times from now on. True when the
    // listener had been told.
    bool soundCame();

    QTimer m_timer;
    bool m_told = false;
    bool m_watchStalls = false;
    bool m_soundCame = false;
    int m_lastSeconds = -1;
    QElapsedTimer m_sinceReport;
};

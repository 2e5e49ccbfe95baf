#pragma once

#include <QtGlobal>

#include <functional>

// The steady clock of the players' stopwatches, in milliseconds (QElapsedTimer's monotonic
// clock). Tests install a source of their own and move it by hand.
class cPlayerClock
{
public:
    using Source = std::function<qint64()>;

    static qint64 now();
    // An empty source restores the steady clock. Safe to call from any thread.
    static void setSource(Source source);
};

// A stopwatch on cPlayerClock; invalid until started.
class cStopwatch
{
public:
    void start() { m_start = cPlayerClock::now(); }
    void invalidate() { m_start = -1; }
    bool isValid() const { return m_start >= 0; }
    // Milliseconds since start; 0 when not started.
    qint64 elapsed() const { return isValid() ? cPlayerClock::now() - m_start : 0; }

private:
    qint64 m_start = -1;
};

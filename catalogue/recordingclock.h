#pragma once

#include <QDateTime>

#include <functional>

// The wall clock of the recording schedule (local time): recording windows, timer ticks and
// recorded durations read it. Tests install a source of their own.
class RecordingClock
{
public:
    using Source = std::function<QDateTime()>;

    static QDateTime now();
    // An empty source restores the system clock. Set it on the thread that reads the clock.
    static void setSource(Source source);
};

/*
 * Reads local time from a replaceable source held in one function-local static; an empty source
 * means the system clock.
 */
#include "recordingclock.h"

namespace
{
RecordingClock::Source& source()
{
    static RecordingClock::Source s_source;
    return s_source;
}
} // namespace

QDateTime RecordingClock::now()
{
    const Source& current = source();
    return current ? current() : QDateTime::currentDateTime();
}

void RecordingClock::setSource(Source source)
{
    ::source() = std::move(source);
}

/*
 * Works out when to wake for a recording and arms the power layer with that time.
 */
#include "wakealarm.h"

#include <algorithm>

QDateTime WakeAlarm::wakeTime(const QDateTime& recordingStart, const QDateTime& now)
{
    // A start 3600 s away gives 3600 - 360 = 3240 s; one 200 s away gives -160, raised to 30.
    const qint64 due =
        std::max<qint64>(now.addSecs(kLeadSecs).secsTo(recordingStart), kMinimumSecs);
    return now.addSecs(due);
}

Power::WakeResult WakeAlarm::armFor(Power& power, const QDateTime& recordingStart,
                                    const QDateTime& now)
{
    if (!recordingStart.isValid() || !now.isValid())
        return Power::WakeResult::Refused;
    return power.armWakeAlarm(wakeTime(recordingStart, now));
}

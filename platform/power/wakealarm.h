#pragma once

#include "power.h"

#include <QDateTime>

// When to wake the machine for a planned recording: a lead before its start, so that the
// player is up in time, but never sooner than a short minimum from now (an alarm in the past
// or a few seconds away would be missed while the machine goes to sleep).
namespace WakeAlarm
{
constexpr int kLeadSecs = 360;
constexpr int kMinimumSecs = 30;

// The wake time for a recording starting at recordingStart, seen at now.
QDateTime wakeTime(const QDateTime& recordingStart, const QDateTime& now);
// Arms the layer's alarm for that recording; an invalid start arms nothing and gives Refused.
Power::WakeResult armFor(Power& power, const QDateTime& recordingStart,
                         const QDateTime& now = QDateTime::currentDateTime());
} // namespace WakeAlarm

#pragma once

#include <QDateTime>

// What may follow a recording: powering the machine off or suspending it again, each only
// when no other recording needs the machine.
namespace PowerActions
{
// No recording runs other than `ended` and no recording is due to start within
// kQuietSecs of now.
bool mayPowerOff(int ended, const QDateTime& now);
// Logs, starts the wake-up timer program with "-shutdown" (when it is installed) and asks
// the system to power off, if mayPowerOff(ended, now) still holds.
void systemShutdown(int ended);
// Logs and, unless a recording runs, asks the system to suspend; then closes the main window.
void systemSuspend();

// A machine woken by its alarm for a recording suspends again this long after the recording
// ended; 10000 ms unless changed.
int suspendDelayMs();
void setSuspendDelayMs(int ms);

constexpr int kQuietSecs = 600;
} // namespace PowerActions

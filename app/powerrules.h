#pragma once

#include <QDateTime>

// When the machine must stay awake, may sleep, wakes again and may end the session, decided
// from whether a recording runs and when the next planned recording starts.
namespace PowerRules
{
// A recording this close ahead keeps the machine from sleeping.
constexpr int kLeadSecs = 360;
// A session may end without a question when the next recording is this far away.
constexpr int kSessionQuietSecs = 43200;

// Start of the earliest planned recording (status 1) that has not ended yet (start, duration
// and overtime after now); invalid when there is none. A row left planned after its end does
// not count.
QDateTime nextPlannedStart(const QDateTime& now);

// Idle sleep is held off: a recording runs or the next one starts less than twice the lead
// from now.
bool keepAwake(bool recording, const QDateTime& next, const QDateTime& now);
// Sleep is refused: a recording runs or the next one starts less than the lead from now (or
// has started).
bool refuseSleep(bool recording, const QDateTime& next, const QDateTime& now);

enum class SessionEnd {
    Pass,             // end the session without asking
    AskPlanned,       // a recording is planned within kSessionQuietSecs
    AskWhileRecording // a recording runs (or the planned one has started)
};
SessionEnd sessionEnd(bool recording, const QDateTime& next, const QDateTime& now,
                      bool shutdownInProgress);
} // namespace PowerRules

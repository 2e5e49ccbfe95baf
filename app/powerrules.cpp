/*
 * Decides from the planned recordings and the clock what the machine may do. nextPlannedStart()
 * reads the database; the other functions are pure comparisons on its result, with the time passed
 * in. Its result may lie in the past while that recording's slot lasts, and the comparisons count
 * on this.
 */
#include "powerrules.h"

#include "sendung.h"
#include "sqlhelpers.h"
#include "texthelpers.h"

#include <QSqlQuery>

namespace PowerRules
{
QDateTime nextPlannedStart(const QDateTime& now)
{
    // The broadcast's own overtime, else the default settings' (row 0).
    QSqlQuery query =
        Sql::run("select s.datum, s.dauer, coalesce(r.ende_verlaengern, d.ende_verlaengern, 0) "
                 "from pdb_sendungen s left join pdb_recording_settings r on r.sendungen_id = s.id "
                 "left join pdb_recording_settings d on d.sendungen_id = 0 where s.status = ?",
                 {cSendung::Planned});
    QDateTime next;
    while (query.next()) {
        const QDateTime start = dateTimeFromString(query.value(0).toString());
        if (!start.isValid())
            continue;
        const QDateTime end = start.addSecs(query.value(1).toLongLong() +
                                            cSendung::widenSeconds(query.value(2).toInt()));
        // A 3600 s broadcast from 20:00 without overtime still counts at 20:30, and its past start
        // wins over later ones.
        if (end > now && (!next.isValid() || start < next))
            next = start;
    }
    return next;
}

bool keepAwake(bool recording, const QDateTime& next, const QDateTime& now)
{
    // A start 600 s ahead gives 600 - 360 = 240, below 360, so idle sleep is held off; at 720 s it
    // no longer is. refuseSleep() would not refuse yet at 600 s.
    return recording || (next.isValid() && now.addSecs(kLeadSecs).secsTo(next) < kLeadSecs);
}

bool refuseSleep(bool recording, const QDateTime& next, const QDateTime& now)
{
    return recording || (next.isValid() && now.secsTo(next) < kLeadSecs);
}

SessionEnd sessionEnd(bool recording, const QDateTime& next, const QDateTime& now,
                      bool shutdownInProgress)
{
    if (shutdownInProgress)
        return SessionEnd::Pass;
    // No planned recording counts as exactly the quiet time away, which passes below unless a
    // recording runs.
    const qint64 secondsToNext = next.isValid() ? now.secsTo(next) : kSessionQuietSecs;
    if (!recording && secondsToNext >= kSessionQuietSecs)
        return SessionEnd::Pass;
    if (recording || secondsToNext < 0)
        return SessionEnd::AskWhileRecording;
    return SessionEnd::AskPlanned;
}
} // namespace PowerRules

/*
 * Answers each question with a fresh query on pdb_sendungen, and for wish lists on
 * pdb_periodical_recording; nothing is cached, so a status written by other code shows at the next
 * call.
 */
#include "recordingstate.h"

#include "recordingclock.h"
#include "sendung.h"
#include "sqlhelpers.h"
#include "texthelpers.h"

#include <QDateTime>
#include <QVariant>

namespace RecordingState
{
bool isRecordingRunning()
{
    return Sql::firstValue("select count(id) from pdb_sendungen where status=?",
                           {cSendung::Recording})
               .toInt() > 0;
}

bool hasPlannedRecordings()
{
    // Entry type 3 is a wish list.
    if (Sql::firstValue("select eintrag_typ from pdb_periodical_recording where eintrag_typ=? "
                        "limit 1",
                        {3})
            .isValid())
        return true;
    return Sql::firstValue("select id from pdb_sendungen where status=?  limit 1",
                           {cSendung::Planned})
        .isValid();
}

bool hasRecordings()
{
    return Sql::firstValue("select count(id) from pdb_sendungen where status in (?,?)",
                           {cSendung::Recording, cSendung::Recorded})
               .toInt() > 0;
}

int secondsToNextPlannedRecording()
{
    const QVariant date = Sql::firstValue(
        "SELECT datum FROM pdb_sendungen where status = 1 ORDER BY datum ASC LIMIT 1");
    // No planned broadcast gives no value; a start text that cannot be read ends in the same -1
    // below.
    if (!date.isValid())
        return -1;
    const QDateTime start = dateTimeFromString(date.toString());
    if (!start.isValid())
        return -1;
    // A start at 20:00:00 gives 90 when asked at 19:58:30 and -10 when asked at 20:00:10.
    return int(RecordingClock::now().secsTo(start));
}
} // namespace RecordingState

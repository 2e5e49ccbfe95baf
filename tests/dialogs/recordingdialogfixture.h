#pragma once

#include "apppaths.h"
#include "database.h"
#include "recordingclock.h"
#include "recordingcontrol.h"
#include "skinfixture.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QDateTime>
#include <QWidget>

// What the recording dialog tests share: a fixed clock on the last day of a month, the channel
// "Radio One" (its only channel is the live one) and the recording schedule's start list.
namespace RecordingDialogFixture
{
const QDateTime kNow(QDate(2030, 5, 31), QTime(12, 0));
constexpr int kChannel = 12;

// Program folder, database, default skin, clock and the shown host; false when one failed.
inline bool setUp(QWidget& host)
{
    AppPaths::setProgramFolder(
        TestEnvironment::makeProgramFolder("testplayer", "[service]\nhost=service.test.invalid\n"));
    if (!Database::instance()->isOpen())
        return false;
    SkinFixture::load(QStringLiteral("default"));
    RecordingClock::setSource([] { return kNow; });
    host.resize(700, 500);
    host.show();
    SqlTest::exec("insert into rdb_stations (id,name) values (1,'Radio One')");
    SqlTest::exec("insert into rdb_channels (id,station_id,name,changetime) values "
                  "(?,1,'Live','')",
                  {kChannel});
    return QTest::qWaitForWindowExposed(&host);
}

inline bool armed(int broadcastId)
{
    for (const RecordingTimerEntry& entry : RecordingControl::instance()->startList()) {
        if (entry.broadcastId == broadcastId)
            return true;
    }
    return false;
}

inline void disarmAll()
{
    for (const RecordingTimerEntry& entry : RecordingControl::instance()->startList())
        RecordingControl::instance()->removeTimer(entry.broadcastId);
}
} // namespace RecordingDialogFixture

/*
 * Decides whether the machine may go down after a recording and carries it out. systemShutdown
 * asks mayPowerOff first, which looks at running and upcoming recordings; systemSuspend checks
 * running ones only. The suspend delay is merely kept here for callers to read.
 */
#include "poweractions.h"

#include "apppaths.h"
#include "log.h"
#include "logcategories.h"
#include "power.h"
#include "recordingclock.h"
#include "recordingcontrol.h"
#include "sessionhost.h"

#include <QFileInfo>
#include <QProcess>

namespace
{
int s_suspendDelayMs = 10000;

} // namespace

namespace PowerActions
{
int suspendDelayMs()
{
    return s_suspendDelayMs;
}

void setSuspendDelayMs(int ms)
{
    s_suspendDelayMs = ms;
}

bool mayPowerOff(int ended, const QDateTime& now)
{
    if (RecordingControl::isRecordingRunning(ended))
        return false;
    const QDateTime next = RecordingControl::instance()->nextStart();
    // Without a valid next start nothing is due. Exactly 600 seconds ahead still blocks, 601 does
    // not; a start already past gives a negative number and blocks too.
    return !next.isValid() || now.secsTo(next) > kQuietSecs;
}

void systemShutdown(int ended)
{
    qCDebug(lcCatalogue).noquote() << QStringLiteral("SystemShutdown...");
    if (!mayPowerOff(ended, RecordingClock::now())) {
        qCDebug(lcCatalogue).noquote()
            << QStringLiteral("SystemShutdown...Aufnahme läuft oder steht bevor -> kein shutdown");
        return;
    }
    const QString timer = AppPaths::programFolder() + QStringLiteral("quillmereTimer");
    // Started detached and before powerOff(), so it does not depend on this process living on.
    if (QFileInfo(timer).isExecutable())
        QProcess::startDetached(timer, {QStringLiteral("-shutdown")});
    if (Power* power = Power::instance())
        power->powerOff();
}

void systemSuspend()
{
    qCDebug(lcCatalogue).noquote() << QStringLiteral("SystemSuspend...");
    if (RecordingControl::isRecordingRunning()) {
        qCDebug(lcCatalogue).noquote()
            << QStringLiteral("SystemSuspend...Recording active -> kein suspend");
        return;
    }
    if (Power* power = Power::instance())
        power->suspend();
    if (SessionHost* host = SessionHost::instance())
        host->closeMainWindow();
}
} // namespace PowerActions

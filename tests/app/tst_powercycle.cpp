#include "apppaths.h"
#include "database.h"
#include "label.h"
#include "logindpower.h"
#include "logindstandin.h"
#include "memorypower.h"
#include "noticehostdouble.h"
#include "playerpowerwindow.h"
#include "poweractions.h"
#include "powercycle.h"
#include "powerdialogs.h"
#include "powerrules.h"
#include "recordingclock.h"
#include "sessionstandin.h"
#include "sqltesthelpers.h"
#include "testenv.h"
#include "wakealarm.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace
{
// All offsets count from this instant. It has no time zone marker, and the rows store it the same
// way, as plain local text.
const QDateTime kNow(QDate(2030, 1, 7), QTime(12, 0));

// A planned (or running) broadcast starting this many seconds from now.
void plan(qint64 secondsFromNow, int dauer = 3600, int status = 1)
{
    // The default status 1 is a planned row. The tests also use 2 for a recorded one and 3 for a
    // running one. The duration is in seconds, so plan(-60, 3600, 3) gives a recording with 3540
    // seconds left.
    SqlTest::exec("insert into pdb_sendungen (channel_id,datum,dauer,status) values (1,?,?,?)",
                  {kNow.addSecs(secondsFromNow).toString("yyyy-MM-ddTHH:mm:ss"), dauer, status});
}

// Builds the text that MemoryPower notes for a wake alarm, so the time is compared to the second
// as a string.
QString wakeCall(qint64 secondsFromNow)
{
    return "wake " + kNow.addSecs(secondsFromNow).toString("yyyy-MM-ddTHH:mm:ss");
}
} // namespace

// The keep-awake cycle, the sleep refusal, the wake alarm and the session-end question on the
// test's database, the logind stand-in and the in-memory power layer.
class TestPowerCycle : public QObject
{
    Q_OBJECT

    PrivateBus m_bus;

    // Starts the bus on first use and reuses it afterwards, so the order of the tests that need it
    // does not matter. On false the caller reports the bus's own error text.
    bool busUp() { return !m_bus.address().isEmpty() || m_bus.start(); }

private slots:
    void initTestCase()
    {
        QVERIFY(Database::instance()->isOpen());
        // With a frozen clock a row 359 seconds ahead stays 359 seconds ahead however slowly the
        // test runs. The boundary rows below depend on that.
        RecordingClock::setSource([] { return kNow; });
        // A countdown tick takes 5 ms here, so tests can let a countdown run out. The setting
        // outlives a single test.
        setCountdownTickMs(5);
    }

    void init()
    {
        // Several tests use statements that touch or read the whole table, such as a select
        // without a condition, so leftover rows would change their results.
        SqlTest::exec("delete from pdb_sendungen");
        SqlTest::exec("delete from pdb_recording_settings");
    }

    // QtTest runs this after each data row, also when a failed check has left the test early. The
    // power objects are locals of the tests, so the global pointer must not be carried into the
    // next one.
    void cleanup() { Power::setInstance(nullptr); }

    void nextPlannedRecordingIsChosenByItsEnd_data()
    {
        QTest::addColumn<QList<qint64>>("starts");
        // The value -1 would also describe a start one second ago, so no row here may use that
        // offset.
        QTest::addColumn<qint64>("next"); // -1: none
        QTest::newRow("none") << QList<qint64>{} << qint64(-1);
        QTest::newRow("earliest") << QList<qint64>{7200, 600} << qint64(600);
        // This row began 86400 s ago and lasted 3600 s, so it ended 82800 s ago and must not hide
        // the one still to come.
        QTest::newRow("stale row ignored") << QList<qint64>{-86400, 7200} << qint64(7200);
        // With 3600 s of duration and 600 s gone, 3000 s remain, so the earlier start is still the
        // next one although it lies in the past.
        QTest::newRow("started, not ended") << QList<qint64>{-600, 7200} << qint64(-600);
    }

    void nextPlannedRecordingIsChosenByItsEnd()
    {
        QFETCH(QList<qint64>, starts);
        QFETCH(qint64, next);
        for (qint64 start : starts)
            plan(start);
        // At 60 s it lies before every future start in the table, so a query that ignored the
        // status would pick it.
        plan(60, 3600, 2); // recorded rows never count
        const QDateTime found = PowerRules::nextPlannedStart(kNow);
        QCOMPARE(found.isValid() ? kNow.secsTo(found) : qint64(-1), next);
    }

    void overtimeKeepsARowDue()
    {
        // Ended 5 minutes ago, but its overtime (index 7: 900 s) runs on.
        plan(-3900);
        // The table holds just the row planned above, so the select without a condition yields one
        // settings row. Start -3900 plus 3600 plus 900 puts the end 600 s ahead.
        SqlTest::exec("insert into pdb_recording_settings (sendungen_id,ende_verlaengern) "
                      "select id,7 from pdb_sendungen");
        QVERIFY(PowerRules::nextPlannedStart(kNow).isValid());
        // Without overtime the same row ended 300 s ago and drops out, which shows that the
        // overtime alone kept it due.
        SqlTest::exec("update pdb_recording_settings set ende_verlaengern=0");
        QVERIFY(!PowerRules::nextPlannedStart(kNow).isValid());
    }

    void rules_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<qint64>("next"); // seconds from now; a huge value for none
        QTest::addColumn<bool>("awake");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<qint64>("wake");
        const qint64 none = std::numeric_limits<qint64>::max();
        // The last column is not checked in rows without a start. Its -1 is a filler.
        QTest::newRow("nothing") << false << none << false << false << qint64(-1);
        QTest::newRow("recording") << true << none << true << true << qint64(-1);
        // The alarm is set 360 s before the start: 7200 - 360 = 6840.
        QTest::newRow("2 h") << false << qint64(7200) << false << false << qint64(6840);
        // The start is nearer than the 360 s lead, so the alarm would lie in the past. It is
        // placed 30 s from now instead.
        QTest::newRow("2 min") << false << qint64(120) << true << true << qint64(30);
        QTest::newRow("100 s") << false << qint64(100) << true << true << qint64(30);
        QTest::newRow("359 s") << false << qint64(359) << true << true << qint64(30);
        // Sleep is refused below 360 s, not at 360 s. The alarm here would be due right now (360 -
        // 360 = 0), so it too moves to 30 s.
        QTest::newRow("360 s") << false << qint64(360) << true << false << qint64(30);
        QTest::newRow("719 s") << false << qint64(719) << true << false << qint64(359);
        // Keeping awake ends at 720 s, twice the limit for refusing sleep. Between the two the
        // computer is held awake but may still be put to sleep.
        QTest::newRow("720 s") << false << qint64(720) << false << false << qint64(360);
        // A start in the past counts as a recording even while the recording flag is false.
        QTest::newRow("started") << false << qint64(-60) << true << true << qint64(30);
    }

    void rules()
    {
        QFETCH(bool, recording);
        QFETCH(qint64, next);
        QFETCH(bool, awake);
        QFETCH(bool, refused);
        QFETCH(qint64, wake);
        // The marker for "none" is turned into an invalid time before any arithmetic, as adding
        // the largest qint64 to a date would overflow.
        const QDateTime start =
            next == std::numeric_limits<qint64>::max() ? QDateTime() : kNow.addSecs(next);
        QCOMPARE(PowerRules::keepAwake(recording, start, kNow), awake);
        QCOMPARE(PowerRules::refuseSleep(recording, start, kNow), refused);
        if (start.isValid())
            QCOMPARE(kNow.secsTo(WakeAlarm::wakeTime(start, kNow)), wake);
    }

    void sessionEnd_data()
    {
        QTest::addColumn<bool>("recording");
        // As 0 means none, a start exactly at the current instant cannot be expressed in this
        // table.
        QTest::addColumn<qint64>("next"); // seconds from now; 0 for none
        QTest::addColumn<bool>("shuttingDown");
        QTest::addColumn<int>("decision");
        using PowerRules::SessionEnd;
        QTest::newRow("nothing") << false << qint64(0) << false << int(SessionEnd::Pass);
        // The limit is 12 hours, 43200 s, and is exclusive: one second less asks, the full 12
        // hours pass.
        QTest::newRow("43199 s") << false << qint64(43199) << false << int(SessionEnd::AskPlanned);
        QTest::newRow("43200 s") << false << qint64(43200) << false << int(SessionEnd::Pass);
        QTest::newRow("recording")
            << true << qint64(0) << false << int(SessionEnd::AskWhileRecording);
        QTest::newRow("started 1 s ago")
            << false << qint64(-1) << false << int(SessionEnd::AskWhileRecording);
        // The program's own shutdown outranks both a running recording and a near start.
        QTest::newRow("own shutdown") << true << qint64(60) << true << int(SessionEnd::Pass);
    }

    void sessionEnd()
    {
        QFETCH(bool, recording);
        QFETCH(qint64, next);
        QFETCH(bool, shuttingDown);
        QFETCH(int, decision);
        const QDateTime start = next == 0 ? QDateTime() : kNow.addSecs(next);
        // The enum is compared as int, matching the type of the data column.
        QCOMPARE(int(PowerRules::sessionEnd(recording, start, kNow, shuttingDown)), decision);
    }

    void cycleTakesAndDropsTheLogindLocks()
    {
        QVERIFY2(busUp(), qPrintable(m_bus.errorString()));
        qputenv("QUILLMERE_LOGIND_BUS", m_bus.address().toLatin1());
        LogindStandIn logind(m_bus.address());
        QVERIFY(logind.isServing());
        LogindPower power;
        // The keep-awake lock expires by itself, so its hold is cut to 200 ms. That is still four
        // of the 50 ms checks, long enough to be renewed before it runs out.
        power.setKeepAwakeHoldMs(200);
        Power::setInstance(&power);
        PowerCycle cycle;
        cycle.setIntervalMs(50);

        cycle.start();
        QTest::qWait(150); // nothing happens over three intervals: no lock
        QCOMPARE(logind.count("Inhibit idle"), 0);
        QCOMPARE(logind.count("Inhibit sleep block"), 0);

        // A recording 5 minutes ahead: idle sleep held off, sleep refused.
        plan(300);
        // The locks are taken over the bus, so the checks poll with a running event loop instead
        // of comparing at once.
        QTRY_COMPARE(logind.heldLocks("idle", "block"), 1);
        QTRY_COMPARE(logind.heldLocks("sleep", "block"), 1);
        QVERIFY(cycle.isSleepRefused());

        // It went away: sleep is allowed again, the keep-awake lock runs out.
        SqlTest::exec("delete from pdb_sendungen");
        QTRY_COMPARE(logind.heldLocks("sleep", "block"), 0);
        QTRY_COMPARE(logind.heldLocks("idle", "block"), 0);

        // This counts the calls since the start of the test: a recording that is merely near took
        // no shutdown lock. Only the running one below does.
        QCOMPARE(logind.count("Inhibit shutdown"), 0);

        // A running recording holds both again and vetoes powering off; stopping the cycle
        // lets them go.
        plan(-60, 3600, 3);
        QTRY_COMPARE(logind.heldLocks("sleep", "block"), 1);
        QTRY_COMPARE(logind.heldLocks("idle", "block"), 1);
        QTRY_COMPARE(logind.heldLocks("shutdown", "block"), 1);
        cycle.stop();
        QTRY_COMPARE(logind.heldLocks("sleep", "block"), 0);
        QTRY_COMPARE(logind.heldLocks("shutdown", "block"), 0);
        // The local power object is about to go out of scope, so the global pointer is reset
        // first.
        Power::setInstance(nullptr);
        qunsetenv("QUILLMERE_LOGIND_BUS");
    }

    void wakeAlarmBeforeTheNextRecording_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QString>("call");
        // 7200 - 360 gives an alarm 6840 s from now. The next row is too near for the lead and
        // gets the 30 s minimum instead.
        QTest::newRow("2 h") << qint64(7200) << wakeCall(7200 - 360);
        QTest::newRow("2 min") << qint64(120) << wakeCall(30);
        QTest::newRow("none") << qint64(0) << QString();
    }

    void wakeAlarmBeforeTheNextRecording()
    {
        QFETCH(qint64, start);
        QFETCH(QString, call);
        if (start != 0)
            plan(start);
        MemoryPower power;
        Power::setInstance(&power);
        PowerCycle cycle;
        cycle.start();
        cycle.stop();
        // Drops whatever starting and stopping noted, so that the comparison sees only the calls
        // made around the sleep.
        power.clear();
        // The cycle is already stopped, yet the alarm is still expected. Setting it hangs on the
        // sleep itself and not on the running timer.
        power.sleepAndWake(kNow.addSecs(start));
        QCOMPARE(power.calls(), call.isEmpty() ? QStringList() : QStringList{call});
    }

    void aRefusedWakeAlarmIsToldOnceWhileRecordingsArePlanned()
    {
        MemoryPower power;
        power.setWakeRefused(true);
        Power::setInstance(&power);
        // Stands ready before the cycle starts, so a notice shown by the very first check would be
        // caught.
        NoticeHostDouble shell;
        PowerCycle cycle;
        cycle.start();
        QCOMPARE(shell.titles(), QStringList()); // nothing planned, nothing to say
        plan(7200);
        cycle.PreventFromHypernate();
        cycle.PreventFromHypernate();
        // Two checks and one sleep each have a reason to complain about the refused alarm. The
        // list below must still hold a single title.
        power.sleepAndWake(kNow.addSecs(7200));
        cycle.stop();
        QCOMPARE(shell.titles(), QStringList{"TEXT_POPUP_NO_WAKE_ALARM_TITEL"});
    }

    void suspendWhileRecordingDoesNothing()
    {
        MemoryPower power;
        Power::setInstance(&power);
        plan(-60, 3600, 3);
        PowerActions::systemSuspend();
        QCOMPARE(power.count("suspend"), 0);
        SqlTest::exec("delete from pdb_sendungen");
        PowerActions::systemSuspend();
        // The count covers the whole test, so 1 means that the first call added nothing and the
        // second suspended once.
        QCOMPARE(power.count("suspend"), 1);
    }

    void shutdownAfterARecordingOnlyWhenNoOtherRuns_data()
    {
        QTest::addColumn<bool>("otherRunning");
        QTest::newRow("alone") << false;
        QTest::newRow("another recording runs") << true;
    }

    void shutdownAfterARecordingOnlyWhenNoOtherRuns()
    {
        QFETCH(bool, otherRunning);
        // A timer program of the test's own in the program folder notes its arguments.
        const QString folder = TestEnvironment::makeProgramFolder("testplayer");
        const QString marker = folder + "timer-arguments";
        QFile timer(folder + "quillmereTimer");
        QVERIFY(timer.open(QIODevice::WriteOnly));
        // The script writes its arguments to the marker file, which makes the started program's
        // command line readable from the test.
        timer.write("#!/bin/sh\necho \"$@\" > '" + QFile::encodeName(marker) + "'\n");
        timer.close();
        // A file created through QFile is not executable by default, and without this permission
        // the script could not be started.
        timer.setPermissions(timer.permissions() | QFileDevice::ExeOwner);
        const QString previous = AppPaths::programFolder();
        AppPaths::setProgramFolder(folder);

        MemoryPower power;
        Power::setInstance(&power);
        plan(-3600, 3600, 2); // the recording that ended
        // Only the ended recording is in the table yet, so the highest id is its own. It has to be
        // read before the second row is added.
        const int ended = SqlTest::value("select max(id) from pdb_sendungen").toInt();
        if (otherRunning)
            plan(-60, 3600, 3);
        PowerActions::systemShutdown(ended);
        // Restored before the first check, because a failing QCOMPARE returns from the test at
        // once and would leave the temporary folder set.
        AppPaths::setProgramFolder(previous);
        QCOMPARE(power.count("powerOff"), otherRunning ? 0 : 1);
        if (otherRunning) {
            QTest::qWait(200); // nothing happens: no marker written
            QVERIFY(!QFile::exists(marker));
            return;
        }
        const auto notes = [&marker] {
            QFile file(marker);
            // Gives an empty result until the script has created the file. Trimming removes the
            // newline that echo adds.
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
        };
        // The script runs as a process of its own, so its output may arrive after systemShutdown
        // has returned.
        QTRY_COMPARE(notes(), QByteArray("-shutdown"));
    }

    // The end of the session notes what it meets, unasked; nothing once the program powers off
    // itself.
    void sessionEndNotesWhatItMeets_data()
    {
        QTest::addColumn<qint64>("start"); // of a planned recording; 0 for none
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QString>("note"); // logged; empty: nothing
        QTest::newRow("nothing planned") << qint64(0) << false << QString();
        // Exactly 12 hours ahead lies outside the limit. The next row, one second nearer, is
        // inside.
        QTest::newRow("far ahead") << qint64(43200) << false << QString();
        QTest::newRow("planned") << qint64(43199) << false
                                 << "Sitzungsende vor einer geplanten Aufnahme";
        QTest::newRow("recording") << qint64(0) << true << "Sitzungsende während einer Aufnahme";
    }

    void sessionEndNotesWhatItMeets()
    {
        QFETCH(qint64, start);
        QFETCH(bool, recording);
        QFETCH(QString, note);
        if (start != 0)
            plan(start);
        if (recording)
            plan(-60, 3600, 3);
        {
            // The inner scope ends this capture before the second one begins, so notes from the
            // first call cannot show up in the later check.
            LogCapture log;
            PlayerPowerWindow::noteSessionEnd(false);
            // Both notes start with this word, so its absence proves that neither was logged.
            QCOMPARE(log.contains("Sitzungsende"), !note.isEmpty());
            if (!note.isEmpty())
                QVERIFY(log.contains(note));
        }
        // The session end is only noted here, so no popup may have been opened on the way.
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<PlayerPopup*>(window));
        // Once the program powers off itself nothing is noted.
        LogCapture log;
        // The rows are still in the table. In the planned and recording cases only the argument
        // true turns the result into Pass.
        QCOMPARE(PlayerPowerWindow::noteSessionEnd(true), PowerRules::SessionEnd::Pass);
        QVERIFY(!log.contains("Sitzungsende"));
    }

    // Without the desktop's own question (no inhibitor held) the program asks before the session
    // ends while a recording runs or one is planned within 12 hours: "no" keeps the session, no
    // answer within the countdown counts as yes, and after a yes the next end passes unasked.
    void sessionEndAsksWhileARecordingIsDue_data()
    {
        QTest::addColumn<qint64>("start"); // of a planned recording; 0 for none
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QString>("question"); // its title; empty: none is asked
        QTest::addColumn<int>("answer");       // the answer's place; -1: none, the time runs out
        QTest::addColumn<bool>("ends");
        const QString planned = "TEXT_POPUP_SHUTDOWN1_TITEL";
        const QString running = "TEXT_POPUP_SHUTDOWN2_TITEL";
        QTest::newRow("nothing planned") << qint64(0) << false << QString() << -1 << true;
        QTest::newRow("far ahead") << qint64(43200) << false << QString() << -1 << true;
        // Place 0 is the yes that lets the session end, place 1 the no that keeps it.
        QTest::newRow("planned, yes") << qint64(43199) << false << planned << 0 << true;
        QTest::newRow("planned, no") << qint64(43199) << false << planned << 1 << false;
        QTest::newRow("recording, no") << qint64(0) << true << running << 1 << false;
        // Nobody clicks here. At 5 ms a tick the countdown soon runs out, and that counts as
        // consent.
        QTest::newRow("recording, no answer") << qint64(0) << true << running << -1 << true;
    }

    void sessionEndAsksWhileARecordingIsDue()
    {
        QFETCH(qint64, start);
        QFETCH(bool, recording);
        QFETCH(QString, question);
        QFETCH(int, answer);
        QFETCH(bool, ends);
        if (start != 0)
            plan(start);
        if (recording)
            plan(-60, 3600, 3);
        QWidget window;
        auto* power = new PlayerPowerWindow(&window, "testplayer");
        // Counts visible alerts only, since a closed one can remain among the top-level widgets
        // until it is deleted.
        const auto openAlerts = [] {
            QList<SystemShutdownAlert*> alerts;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* alert = qobject_cast<SystemShutdownAlert*>(widget);
                    alert && alert->isVisible())
                    alerts.append(alert);
            return alerts;
        };
        QString asked;
        int seen = 0;
        // allowSessionEnd blocks while its question is open, so the answer is queued beforehand
        // and given from the event loop that runs meanwhile. The lambda refers to locals of the
        // test, which therefore have to live until it has fired.
        QTimer::singleShot(0, &window, [&] {
            const QList<SystemShutdownAlert*> alerts = openAlerts();
            seen = alerts.size();
            if (alerts.isEmpty())
                return;
            asked = alerts.first()->titleLabel()->text();
            if (answer >= 0)
                emit alerts.first()->answers().at(answer)->clicked();
        });
        QCOMPARE(power->allowSessionEnd(), ends);
        // When no question is asked, allowSessionEnd may return without running an event loop.
        // This wait lets the queued lambda run, so that a count of 0 comes from an actual look.
        QTest::qWait(10);
        QCOMPARE(seen, question.isEmpty() ? 0 : 1);
        QVERIFY2(asked.contains(question), qPrintable(asked));
        // Only a question that ended in yes, by click or by timeout, marks the shutdown as in
        // progress. A session end that passed unasked leaves the mark unset.
        QCOMPARE(power->isShutdownInProgress(), ends && !question.isEmpty());
        QTRY_VERIFY(openAlerts().isEmpty());
        if (power->isShutdownInProgress()) {
            // The rows that caused the question are still there, so only the mark from the first
            // yes lets this second call through without asking again.
            QVERIFY(power->allowSessionEnd());
            QVERIFY(openAlerts().isEmpty());
        }
    }

    // The desktop asks before the session ends while a recording runs or one is planned within
    // 12 hours, naming which; the inhibitor goes when neither holds or the program powers off.
    void sessionEndWaitsWhileARecordingIsDue()
    {
        QVERIFY2(busUp(), qPrintable(m_bus.errorString()));
        qputenv("QUILLMERE_SESSION_BUS", m_bus.address().toLatin1());
        PortalStandIn portal(m_bus.address());
        QVERIFY(portal.isServing());
        MemoryPower power;
        Power::setInstance(&power);
        QWidget window;
        auto* guard = new PlayerPowerWindow(&window, "testplayer");
        guard->cycle()->setIntervalMs(50);
        guard->cycle()->start();
        // A reference, not a copy, so that calls arriving later are seen through it.
        const InhibitorRecord& record = portal.record();
        const auto holds = [&record](const QStringList& reasons) {
            // Waits for an exact match of the held reasons and runs the event loop meanwhile, so
            // the cycle's timer and the bus traffic go on. It gives up after 10 seconds.
            return QTest::qWaitFor([&] { return record.held() == reasons; }, 10000);
        };
        const QString planned = "TEXT_POPUP_SHUTDOWN1_TITEL";
        const QString recording = "TEXT_POPUP_SHUTDOWN2_TITEL";

        QTest::qWait(200); // nothing due over four checks: nothing held
        QCOMPARE(record.count("Inhibit"), 0);
        plan(43200);
        QTest::qWait(200);
        // Exactly 12 hours ahead is not yet due, even after another four checks.
        QCOMPARE(record.count("Inhibit"), 0);

        plan(43199);
        // Two planned rows exist by now, 43200 s and 43199 s ahead, but only one inhibitor with
        // one reason is expected.
        QVERIFY(holds({planned}));
        QCOMPARE(record.calls().value(0), "Inhibit 1 " + planned);
        // The desktop asks through the inhibitor: the program asks nothing of its own.
        QVERIFY(guard->allowSessionEnd());
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<SystemShutdownAlert*>(widget));
        // A recording runs: the reason becomes the running one's.
        plan(-60, 3600, 3);
        // The planned row is still due as well. The running recording takes precedence, and the
        // old reason must be gone, since the list has to match exactly.
        QVERIFY(holds({recording}));
        // It ended, the planned one stays due.
        SqlTest::exec("update pdb_sendungen set status=2 where status=3");
        QVERIFY(holds({planned}));
        SqlTest::exec("delete from pdb_sendungen");
        QVERIFY(holds({}));

        // A planned recording whose start has passed counts as running.
        plan(-1);
        // The row still has status 1. Its start one second ago is enough to give the reason of a
        // running recording.
        QVERIFY(holds({recording}));
        // The program powers the computer off itself: the session may end unasked.
        guard->setShutdownInProgress(true);
        QVERIFY(holds({}));
        // The row is still due, so four more checks could take the inhibitor again. It has to stay
        // away while the shutdown is in progress.
        QTest::qWait(200);
        QCOMPARE(record.held(), QStringList());
        // The checks are stopped before the power layer is taken away from them.
        guard->cycle()->stop();
        Power::setInstance(nullptr);
        qputenv("QUILLMERE_SESSION_BUS", "disabled:");
    }

    void shutdownCountdownRunsItsActionUnlessCancelled()
    {
        QWidget window;
        int runs = 0;
        // The dialog deletes itself, and the QPointer turns null when that happens. The test waits
        // for this and does not delete the dialog.
        QPointer<SystemShutdownDlg> dialog = new SystemShutdownDlg(&window, [&runs] { ++runs; });
        QCOMPARE(dialog->secondsLeft(), CountdownPopup::kSeconds);
        QTRY_VERIFY(dialog.isNull());
        // The action may run a little after the dialog is gone, so the counter is polled too.
        QTRY_COMPARE(runs, 1);
        QTest::qWait(50); // nothing happens: no second run
        QCOMPARE(runs, 1);

        // At a full second per tick the countdown cannot run out before the click below, so a run
        // could only come from the cancelled dialog.
        setCountdownTickMs(1000);
        dialog = new SystemShutdownDlg(&window, [&runs] { ++runs; });
        // The first answer of this dialog cancels, unlike the session-end question, where the
        // first place means yes.
        emit dialog->answers().first()->clicked();
        QTRY_VERIFY(dialog.isNull());
        // The wait outlasts the delay before the action by 50 ms, so a run that was scheduled
        // despite the cancel would be counted.
        QTest::qWait(SystemShutdownDlg::kActionDelayMs + 50); // nothing happens: no run
        QCOMPARE(runs, 1);
        // Back to the short tick from initTestCase, which holds for the whole process.
        setCountdownTickMs(5);
    }
};

// The class is defined in a .cpp file, so the moc output has to be included below for its
// meta-object to be compiled in.
QL_TEST_WIDGETS_MAIN(TestPowerCycle)
#include "tst_powercycle.moc"

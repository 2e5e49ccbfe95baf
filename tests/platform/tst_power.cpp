#include "logindpower.h"
#include "logindstandin.h"
#include "memorypower.h"
#include "silentbus.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

// The logind layer against a stand-in of the test's own on a private bus.
class TestPower : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_bus.start(), qPrintable(m_bus.errorString()));
        qputenv("QUILLMERE_LOGIND_BUS", m_bus.address().toLatin1());
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        m_logind = std::make_unique<LogindStandIn>(m_bus.address());
        QVERIFY(m_logind->isServing());
    }

    void cleanup() { m_logind.reset(); }

    void keepAwakeHoldsOneIdleLockUntilThePingsStop()
    {
        LogindPower power;
        QTRY_VERIFY(power.isConnected());
        // Shortened so that the lock lapses well within the five seconds a QTRY check waits by
        // default.
        power.setKeepAwakeHoldMs(300);
        power.keepAwake("Aufnahme");
        power.keepAwake("Aufnahme");
        QTRY_COMPARE(m_logind->heldLocks("idle", "block"), 1);
        power.keepAwake("Aufnahme");
        QTest::qWait(100); // nothing happens: no second lock
        // Counts the Inhibit calls made so far, not the locks held now: a lock dropped and taken
        // again would still show as one held, but as two calls here.
        QCOMPARE(m_logind->count("Inhibit idle block"), 1);
        QTRY_COMPARE(m_logind->heldLocks("idle", "block"), 0);
        // A later ping takes a new lock.
        power.keepAwake("Aufnahme");
        QTRY_COMPARE(m_logind->heldLocks("idle", "block"), 1);
    }

    void sleepVetoIsHeldWhileOn()
    {
        LogindPower power;
        // Asked without first waiting for the connection, so a veto set this early has to reach
        // logind once the bus is there.
        power.setSleepVeto(true, "Aufnahme läuft");
        QTRY_COMPARE(m_logind->heldLocks("sleep", "block"), 1);
        QVERIFY(m_logind->calls().contains("Inhibit sleep block Aufnahme läuft"));
        power.setSleepVeto(false, QString());
        QTRY_COMPARE(m_logind->heldLocks("sleep", "block"), 0);
    }

    void ownRequestLiftsItsVeto_data()
    {
        QTest::addColumn<QString>("what");
        // The value is logind's own name for the lock, and it also picks which veto and which
        // request the test uses.
        QTest::newRow("suspend") << "sleep";
        QTest::newRow("power-off") << "shutdown";
    }

    void ownRequestLiftsItsVeto()
    {
        QFETCH(QString, what);
        const bool sleep = what == "sleep";
        LogindPower power;
        const auto veto = [&](bool on) {
            if (sleep)
                power.setSleepVeto(on, "Aufnahme");
            else
                power.setShutdownVeto(on, "Aufnahme");
        };
        veto(true);
        QTRY_COMPARE(m_logind->heldLocks(what, "block"), 1);
        QVERIFY(m_logind->calls().contains("Inhibit " + what + " block Aufnahme"));
        if (sleep)
            power.suspend();
        else
            power.powerOff();
        QTRY_COMPARE(m_logind->count(sleep ? "Suspend" : "PowerOff"), 1);
        // No waiting here: the lock must be gone by the time the request is recorded, since a
        // block lock left standing would stand in the way of the program's own suspend or
        // power-off.
        QCOMPARE(m_logind->heldLocks(what, "block"), 0);
        // Asked again (after the wake), the veto stands again.
        veto(true);
        QTRY_COMPARE(m_logind->heldLocks(what, "block"), 1);
        veto(false);
        QTRY_COMPARE(m_logind->heldLocks(what, "block"), 0);
    }

    void sleepAndWakeAreAnnouncedAroundTheDelayLock()
    {
        LogindPower power;
        // The delay lock is taken without being asked for, as soon as the layer is connected.
        QTRY_COMPARE(m_logind->heldLocks("sleep", "delay"), 1);
        QSignalSpy sleeping(&power, &Power::aboutToSleep);
        QSignalSpy resumed(&power, &Power::resumed);
        // The program arms its alarm while the machine waits for it.
        connect(&power, &Power::aboutToSleep, this,
                [this] { QCOMPARE(m_logind->heldLocks("sleep", "delay"), 1); });
        // The slot above runs while aboutToSleep is being emitted and must still see one lock; the
        // count may fall to 0 only afterwards, which lets logind go on to sleep.
        m_logind->prepareForSleep(true);
        QTRY_COMPARE(sleeping.count(), 1);
        QTRY_COMPARE(m_logind->heldLocks("sleep", "delay"), 0);
        m_logind->prepareForSleep(false);
        QTRY_COMPARE(resumed.count(), 1);
        // The lock was given up for this sleep, so a new one is needed to delay the next.
        QTRY_COMPARE(m_logind->heldLocks("sleep", "delay"), 1);
    }

    void suspendAndPowerOffReachLogind_data()
    {
        QTest::addColumn<bool>("refusing");
        QTest::newRow("allowed") << false;
        QTest::newRow("refused") << true;
    }

    void suspendAndPowerOffReachLogind()
    {
        QFETCH(bool, refusing);
        m_logind->setRefusing(refusing);
        LogindPower power;
        QSignalSpy failed(&power, &Power::requestFailed);
        power.suspend();
        power.powerOff();
        QTRY_COMPARE(m_logind->count("Suspend"), 1);
        QTRY_COMPARE(m_logind->count("PowerOff"), 1);
        if (refusing) {
            QTRY_COMPARE(failed.count(), 2);
            // Both requests were sent without waiting in between, so this also checks that
            // failures arrive in the order of the calls, each naming the logind method refused.
            QCOMPARE(failed.at(0).at(0).toString(), QString("Suspend"));
            QCOMPARE(failed.at(1).at(0).toString(), QString("PowerOff"));
        } else {
            QTest::qWait(100); // nothing happens: no failure
            QCOMPARE(failed.count(), 0);
        }
    }

    void wakeAlarmAndAutomaticResume_data()
    {
        QTest::addColumn<int>("alarmFromNow");
        QTest::addColumn<bool>("automatic");
        // Seconds from now to the alarm: at -30 the wake comes 30 s after it and counts as
        // automatic, at -3600 it comes too late to be its doing, and at 3600 the alarm is still
        // ahead.
        QTest::newRow("woken by the alarm") << -30 << true;
        QTest::newRow("woken long after the alarm") << -3600 << false;
        QTest::newRow("woken before the alarm") << 3600 << false;
    }

    void wakeAlarmAndAutomaticResume()
    {
        QFETCH(int, alarmFromNow);
        QFETCH(bool, automatic);
        const QString rtc = m_dir.filePath("wakealarm");
        qputenv("QUILLMERE_RTC_WAKEALARM", QFile::encodeName(rtc));
        LogindPower power;
        const QDateTime alarm = QDateTime::currentDateTime().addSecs(alarmFromNow);
        QCOMPARE(power.armWakeAlarm(alarm), Power::WakeResult::Armed);
        QFile file(rtc);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The 0 clears an alarm already set, as the kernel refuses a new one while another is
        // pending. The rows share this file, so the exact match also shows that nothing of the
        // previous row is left.
        QCOMPARE(file.readAll(), "0\n" + QByteArray::number(alarm.toSecsSinceEpoch()) + "\n");
        QSignalSpy resumed(&power, &Power::resumed);
        // Listening once the connection stands and its first lock is held.
        QTRY_COMPARE(m_logind->heldLocks("sleep", "delay"), 1);
        m_logind->prepareForSleep(true);
        m_logind->prepareForSleep(false);
        QTRY_COMPARE(resumed.count(), 1);
        QCOMPARE(power.lastResumeWasAutomatic(), automatic);
    }

    void refusedWakeAlarm()
    {
        // The folder "missing" is never made, so the file cannot be opened for writing.
        qputenv("QUILLMERE_RTC_WAKEALARM", QFile::encodeName(m_dir.filePath("missing/wakealarm")));
        LogindPower power;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("power: the wake alarm cannot be set .*"));
        QCOMPARE(power.armWakeAlarm(QDateTime::currentDateTime().addSecs(60)),
                 Power::WakeResult::Refused);
        QVERIFY(!power.lastResumeWasAutomatic());
    }

    // A system bus that accepts and never speaks holds neither the making of the layer nor its
    // calls; it costs one warning once the bus has had its time.
    void silentBusHoldsNothingUp()
    {
        SilentBus silent;
        QVERIFY(silent.isListening());
        // The variable belongs to the whole process, so the private bus's address is kept to be
        // put back for later tests.
        const QByteArray address = qgetenv("QUILLMERE_LOGIND_BUS");
        qputenv("QUILLMERE_LOGIND_BUS", silent.address());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("power: no connection to logind's "
                                                              "bus: .*did not answer.*"));
        QElapsedTimer clock;
        clock.start();
        {
            LogindPower power;
            power.keepAwake("Aufnahme");
            power.setSleepVeto(true, "Aufnahme");
            QSignalSpy failed(&power, &Power::requestFailed);
            power.suspend();
            QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
            QTRY_VERIFY(silent.accepted() > 0);
            // The suspend request fails only once the bus's time to answer is over; the extra 20 s
            // are slack for a slow machine.
            QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, BusOpener::kAnswerMs + 20000);
            QVERIFY(!power.isConnected());
            // Restarted as the last step of the block, so that the check after it times the
            // layer's destruction alone.
            clock.restart();
        }
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        qputenv("QUILLMERE_LOGIND_BUS", address);
    }

    void memoryDoubleIsChosenAtRunTime()
    {
        qputenv("QUILLMERE_POWER", "memory");
        // Clears the current layer, so that the next instance() call makes one according to the
        // variable just set.
        Power::setInstance(nullptr);
        auto* power = qobject_cast<MemoryPower*>(Power::instance());
        QVERIFY(power);
        power->keepAwake("x");
        power->powerOff();
        QCOMPARE(power->calls(), QStringList({"keepAwake", "powerOff"}));
        QCOMPARE(m_logind->calls().filter("PowerOff").size(), 0);
    }

    // The layer's timers and parent belong to the application object's thread: a worker thread
    // never makes it, it gets the layer the owner made there.
    void workerNeverMakesTheLayer()
    {
        qputenv("QUILLMERE_POWER", "memory");
        Power::setInstance(nullptr);
        const auto fromWorker = [] {
            Power* seen = nullptr;
            std::unique_ptr<QThread> worker(QThread::create([&seen] { seen = Power::instance(); }));
            worker->start();
            // Waiting for the thread to end makes it sound to read what it stored in seen.
            worker->wait();
            return seen;
        };
        QCOMPARE(fromWorker(), nullptr);
        std::unique_ptr<Power> owned = Power::create();
        Power::setInstance(owned.get());
        QCOMPARE(fromWorker(), owned.get());
        QCOMPARE(owned->thread(), QThread::currentThread());
        owned.reset();
        // Destroying the layer must also clear the pointer instance() hands out, and this call
        // must not make a replacement, even on the owner's thread.
        QCOMPARE(Power::instance(), nullptr); // no other layer while the program ends
        Power::setInstance(nullptr);
    }

private:
    PrivateBus m_bus;
    QTemporaryDir m_dir;
    std::unique_ptr<LogindStandIn> m_logind;
};

QL_TEST_MAIN(TestPower)
#include "tst_power.moc"

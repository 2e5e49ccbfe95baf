/*
 * Checks when WakeAlarm wakes the machine for a recording and what it then asks of the power
 * layer. Both tests pass a fixed current time, so the results do not depend on the clock, and
 * MemoryPower notes the calls as text instead of arming anything.
 */
#include "memorypower.h"
#include "testenv.h"
#include "wakealarm.h"

// The wake time for a planned recording and the arming through the power layer.
class TestWakeAlarm : public QObject
{
    Q_OBJECT

private slots:
    void wakeTime_data()
    {
        QTest::addColumn<int>("startSecs");
        QTest::addColumn<int>("wakeSecs");
        // The rows show a lead of 360 s and a floor of 30 s: 391 - 360 gives 31, while 120 - 360
        // is negative and becomes 30.
        QTest::newRow("2 h ahead") << 7200 << 7200 - 360;
        QTest::newRow("just past the minimum") << 391 << 31;
        QTest::newRow("at the minimum") << 390 << 30;
        QTest::newRow("2 min ahead") << 120 << 30;
        QTest::newRow("begun") << -600 << 30;
    }

    void wakeTime()
    {
        QFETCH(int, startSecs);
        QFETCH(int, wakeSecs);
        const QDateTime now(QDate(2026, 6, 10), QTime(1, 30));
        QCOMPARE(now.secsTo(WakeAlarm::wakeTime(now.addSecs(startSecs), now)), wakeSecs);
    }

    void armsThroughTheLayer_data()
    {
        QTest::addColumn<bool>("validStart");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("armed");
        // 01:30 plus 7200 s is 03:30, less 360 s is 03:24.
        QTest::newRow("armed") << true << false << QStringList{"wake 2026-06-10T03:24:00"} << true;
        // The call is still noted; only the result differs.
        QTest::newRow("refused by the system")
            << true << true << QStringList{"wake 2026-06-10T03:24:00"} << false;
        QTest::newRow("no start") << false << false << QStringList{} << false;
    }

    void armsThroughTheLayer()
    {
        QFETCH(bool, validStart);
        QFETCH(bool, refused);
        QFETCH(QStringList, calls);
        QFETCH(bool, armed);
        MemoryPower power;
        power.setWakeRefused(refused);
        const QDateTime now(QDate(2026, 6, 10), QTime(1, 30));
        const QDateTime start = validStart ? now.addSecs(7200) : QDateTime();
        QCOMPARE(WakeAlarm::armFor(power, start, now) == Power::WakeResult::Armed, armed);
        QCOMPARE(power.calls(), calls);
    }
};

QL_TEST_MAIN(TestWakeAlarm)
#include "tst_wakealarm.moc"

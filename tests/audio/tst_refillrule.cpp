#include "refillrule.h"
#include "testenv.h"

#include <QTest>

#include <atomic>

// The reconnect rule on a clock of the test's own: when a refill is one too many, and what the
// device's absence and its sink's suspension do to the count.
class tst_RefillRule : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_now = 1'000'000;
        cPlayerClock::setSource([this] { return m_now.load(); });
    }
    void cleanup() { cPlayerClock::setSource({}); }

    // events: one word each, at milliseconds from the start: "r" a refill, "s"/"w" the sink
    // suspended/woken, "a"/"b" the device away/back. too: one letter a refill, X when it is
    // one too many.
    void reconnectsOnlyForRefillsWhileTheSoundPlays_data()
    {
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("too");
        QTest::newRow("three within the window") << "r0 r3000 r6000 r9000"
                                                 << "..XX";
        QTest::newRow("each more than the window apart") << "r0 r10500 r21000"
                                                         << "...";
        QTest::newRow("refills while the sink is suspended")
            << "r0 s1000 r1500 r2000 r4000 r6000 w7000"
            << ".....";
        QTest::newRow("the count starts again at the wake") << "r0 r2000 s2500 w5000 r5200 r6000"
                                                            << "....";
        QTest::newRow("a third after the wake is one too many") << "s0 w100 r200 r900 r1600"
                                                                << "..X";
        QTest::newRow("a suspension the device's absence overlaps")
            << "r0 r1000 s1500 a2000 w2500 r3000 b4000 r4500 r5000"
            << "....."; // the wake alone does not count while the device is away
        QTest::newRow("the count starts again at the device's return")
            << "r0 r2000 a2500 r3000 b5000 r5200 r6000"
            << ".....";
    }
    void reconnectsOnlyForRefillsWhileTheSoundPlays()
    {
        QFETCH(QString, events);
        QFETCH(QString, too);
        RefillRule rule;
        QString outcome;
        const qint64 start = m_now;
        for (const QString& event : events.split(' ')) {
            m_now = start + event.mid(1).toLongLong();
            switch (event.at(0).toLatin1()) {
            case 'r':
                outcome += rule.refillStarted() ? 'X' : '.';
                break;
            case 's':
            case 'w':
                rule.setSinkSuspended(event.at(0) == 's');
                break;
            default:
                rule.setDeviceAway(event.at(0) == 'a');
            }
        }
        QCOMPARE(outcome, too);
    }

    // A new stream's refills count from none.
    void aNewStreamCountsFromNone()
    {
        RefillRule rule;
        QVERIFY(!rule.refillStarted());
        QVERIFY(!rule.refillStarted());
        rule.restart();
        QVERIFY(!rule.refillStarted());
        QVERIFY(!rule.refillStarted());
        QVERIFY(rule.refillStarted());
    }

private:
    std::atomic<qint64> m_now{0};
};

QL_TEST_MAIN(tst_RefillRule)
#include "tst_refillrule.moc"

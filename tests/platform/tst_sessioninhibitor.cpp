#include "logindstandin.h"
#include "sessioninhibitor.h"
#include "sessionstandin.h"
#include "silentbus.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <memory>

// The session inhibitor against stand-ins of the desktop portal and the session manager on a
// private bus of the test's own.
class TestSessionInhibitor : public QObject
{
    Q_OBJECT

    PrivateBus m_bus;
    std::unique_ptr<PortalStandIn> m_portal;
    std::unique_ptr<SessionManagerStandIn> m_manager;

    // The stand-in the inhibitor is to use, by the services the desktop offers.
    InhibitorRecord* serve(bool portal, bool manager)
    {
        if (portal) {
            m_portal = std::make_unique<PortalStandIn>(m_bus.address());
            if (!m_portal->isServing())
                return nullptr;
        }
        if (manager) {
            m_manager = std::make_unique<SessionManagerStandIn>(m_bus.address());
            if (!m_manager->isServing())
                return nullptr;
        }
        return portal ? &m_portal->record() : manager ? &m_manager->record() : nullptr;
    }

    // Whether the record holds exactly these reasons, a while after the last change.
    static bool holdsOnly(const InhibitorRecord& record, const QStringList& reasons)
    {
        return QTest::qWaitFor([&] { return record.held() == reasons; }, 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_bus.start(), qPrintable(m_bus.errorString()));
        qputenv("QUILLMERE_SESSION_BUS", m_bus.address().toLatin1());
    }

    void cleanup()
    {
        m_portal.reset();
        m_manager.reset();
    }

    void takenReplacedAndReleased_data()
    {
        QTest::addColumn<bool>("portal");
        QTest::addColumn<bool>("manager");
        QTest::addColumn<QString>("first"); // the first call the desktop sees
        QTest::addColumn<int>("route");
        QTest::newRow("portal first")
            << true << true << "Inhibit 1 Aufnahme geplant" << int(SessionInhibitor::Route::Portal);
        QTest::newRow("session manager without a portal")
            << false << true << "Inhibit 1 quillmere Aufnahme geplant"
            << int(SessionInhibitor::Route::SessionManager);
    }

    void takenReplacedAndReleased()
    {
        QFETCH(bool, portal);
        QFETCH(bool, manager);
        QFETCH(QString, first);
        QFETCH(int, route);
        InhibitorRecord* record = serve(portal, manager);
        QVERIFY(record);
        SessionInhibitor inhibitor(QStringLiteral("quillmere"));

        inhibitor.hold("Aufnahme geplant");
        QVERIFY(holdsOnly(*record, {"Aufnahme geplant"}));
        QCOMPARE(record->calls().value(0), first);
        QTRY_VERIFY(inhibitor.isHeld());
        QCOMPARE(int(inhibitor.route()), route);
        // The same reason again asks nothing.
        inhibitor.hold("Aufnahme geplant");
        QTest::qWait(200);
        QCOMPARE(record->count("Inhibit"), 1);

        // A new reason replaces the one held, which goes only once the new one is there.
        inhibitor.hold("Aufnahme läuft");
        QVERIFY(holdsOnly(*record, {"Aufnahme läuft"}));
        const QStringList calls = record->calls();
        QCOMPARE(calls.size(), 3);
        QVERIFY(calls.at(1).startsWith("Inhibit 1 ") && calls.at(1).endsWith("Aufnahme läuft"));
        QVERIFY2(calls.at(2).endsWith(" Aufnahme geplant") && !calls.at(2).contains("not held"),
                 qPrintable(calls.at(2)));

        inhibitor.release();
        QVERIFY(holdsOnly(*record, {}));
        QVERIFY(!inhibitor.isHeld());
        if (m_manager && portal)
            QVERIFY(m_manager->record().calls().isEmpty());
    }

    // Hold and release faster than the desktop answers: what was asked last holds.
    void changesWhileAskingEndInTheLastOne()
    {
        InhibitorRecord* record = serve(true, false);
        QVERIFY(record);
        SessionInhibitor inhibitor(QStringLiteral("quillmere"));
        inhibitor.hold("eins");
        inhibitor.release();
        inhibitor.hold("zwei");
        inhibitor.hold("drei");
        QVERIFY(holdsOnly(*record, {"drei"}));
        inhibitor.release();
        inhibitor.hold("vier");
        inhibitor.release();
        QVERIFY(holdsOnly(*record, {}));
        QTest::qWait(300); // nothing comes late
        QCOMPARE(record->held(), QStringList());
    }

    void endsWithItsOwner()
    {
        InhibitorRecord* record = serve(true, false);
        QVERIFY(record);
        {
            SessionInhibitor inhibitor(QStringLiteral("quillmere"));
            inhibitor.hold("Aufnahme läuft");
            QVERIFY(holdsOnly(*record, {"Aufnahme läuft"}));
        }
        QVERIFY(holdsOnly(*record, {}));
    }

    // A desktop with neither service: one log line, no warning, nothing else changes.
    void neitherServiceIsOneLogLine_data()
    {
        QTest::addColumn<QString>("bus");
        QTest::newRow("bus without either") << QString();
        QTest::newRow("no bus at all") << "disabled:";
    }

    void neitherServiceIsOneLogLine()
    {
        QFETCH(QString, bus);
        if (!bus.isEmpty())
            qputenv("QUILLMERE_SESSION_BUS", bus.toLatin1());
        QTest::failOnWarning(QRegularExpression("session"));
        LogCapture log;
        {
            SessionInhibitor inhibitor(QStringLiteral("quillmere"));
            inhibitor.hold("Aufnahme geplant");
            QTRY_COMPARE(int(inhibitor.route()), int(SessionInhibitor::Route::None));
            inhibitor.hold("Aufnahme läuft");
            inhibitor.release();
            inhibitor.hold("Aufnahme geplant");
            QTest::qWait(300);
            QVERIFY(!inhibitor.isHeld());
            QVERIFY(inhibitor.isWanted());
        }
        const QStringList lines = log.lines().filter("without asking");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains("neither a desktop portal nor a session manager"),
                 qPrintable(lines.first()));
        qputenv("QUILLMERE_SESSION_BUS", m_bus.address().toLatin1());
    }

    // A bus daemon that is stopped, or a socket that accepts and never speaks: neither the
    // inhibitor's making nor its hold waits for it; once the bus has had its time the hold ends
    // in the one log line, and the end of the inhibitor does not wait either.
    void silentBusHoldsNothingUp()
    {
        SilentBus silent;
        QVERIFY(silent.isListening());
        qputenv("QUILLMERE_SESSION_BUS", silent.address());
        LogCapture log;
        QElapsedTimer clock;
        clock.start();
        {
            SessionInhibitor inhibitor(QStringLiteral("quillmere"));
            inhibitor.hold("Aufnahme geplant");
            QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
            QTRY_VERIFY(silent.accepted() > 0);
            QVERIFY(!inhibitor.isHeld());
            QTRY_COMPARE_WITH_TIMEOUT(int(inhibitor.route()), int(SessionInhibitor::Route::None),
                                      BusOpener::kAnswerMs + 20000);
            clock.restart();
        }
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        const QStringList lines = log.lines().filter("without asking");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains("did not answer"), qPrintable(lines.first()));
        qputenv("QUILLMERE_SESSION_BUS", m_bus.address().toLatin1());
    }
};

QL_TEST_MAIN(TestSessionInhibitor)
#include "tst_sessioninhibitor.moc"

#include "apppaths.h"
#include "database.h"
#include "dbcore.h"
#include "dbupdater.h"
#include "fakewebservice.h"
#include "servicetraffic.h"
#include "sqltesthelpers.h"
#include "testenv.h"
#include "transfer.h"
#include "updaterhost.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

namespace
{
const int kTransferTimeoutMs = 1500;

// The update's requests to the interface, in the order the run sends them after the version
// check.
const QStringList kUpdateRoots = {"UpdateDB",        "UpdateSenderRating", "UpdateListen",
                                  "UpdateTopsender", "UpdatePodListen",    "PlayInfo",
                                  "UpdateSendungen"};

QByteArray stationFeed(int stations)
{
    QByteArray records = "<Stations>";
    for (int id = 1; id <= stations; ++id) {
        const QByteArray n = QByteArray::number(id);
        records += "<Se><Id>" + n + "</Id><N>Station " + n + "</N><T>1</T><L>49</L></Se>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><UpdateDBResp><Timestamp>T1</Timestamp>"
           "<MorePages>0</MorePages><Page>1</Page>" +
           records + "</Stations></UpdateDBResp>";
}

// The main window and screens as the update sees them.
class UpdaterHostDouble : public UpdaterHost
{
public:
    UpdaterHostDouble() { setInstance(this); }

    bool isSplashClosed() const override { return splashClosed; }
    bool isBrowseScreenVisible() const override { return browseVisible; }
    QObject* showUpdateNotice(const QString& title, const QString& text) override
    {
        noticeTexts << title + "|" + text;
        notice = new QObject(&m_notices);
        return notice;
    }
    void closeUpdateNotice(QObject* shown) override
    {
        ++closed;
        delete shown;
    }
    bool activateWizard() override
    {
        activated += wizardOpen;
        return wizardOpen;
    }
    void raiseWizard() override { ++raised; }

    void reset()
    {
        splashClosed = browseVisible = true;
        wizardOpen = false;
        noticeTexts.clear();
        delete notice.data();
        closed = activated = raised = 0;
    }

    bool splashClosed = true;
    bool browseVisible = true;
    bool wizardOpen = false;
    QStringList noticeTexts;
    QPointer<QObject> notice;
    QObject m_notices; // owns every notice shown and not closed
    int closed = 0;
    int activated = 0;
    int raised = 0;
};

// One run seen from its creator.
struct Run {
    QPointer<db_updater> updater;
    std::unique_ptr<QSignalSpy> canStart;
    std::unique_ptr<QSignalSpy> ready;
    std::unique_ptr<QSignalSpy> unreachable;
    std::unique_ptr<QSignalSpy> listRefreshes;
    int bitsAtReady = -1;
    QStringList requestsAtCanStart; // paths the service had received when canStartNow() came

    Run(FakeWebService& service, const db_updater::Delays& delays)
    {
        updater = new db_updater;
        updater->setDelays(delays);
        canStart = std::make_unique<QSignalSpy>(updater.data(), &db_updater::canStartNow);
        ready = std::make_unique<QSignalSpy>(updater.data(), &db_updater::dbupdateReady);
        unreachable = std::make_unique<QSignalSpy>(updater.data(), &db_updater::serviceUnreachable);
        listRefreshes = std::make_unique<QSignalSpy>(Database::instance(),
                                                     &Database::currentModelRefreshRequested);
        QObject::connect(updater.data(), &db_updater::dbupdateReady, updater.data(),
                         [this] { bitsAtReady = updater->getCompletionBits(); });
        QObject::connect(
            updater.data(), &db_updater::canStartNow, updater.data(), [&service, this] {
                for (const FakeWebRequest& request : service.requests())
                    requestsAtCanStart
                        << (request.root.isEmpty() ? QString(request.pathOnly()) : request.root);
            });
        updater->start();
    }
    ~Run() { delete updater.data(); }
};

db_updater::Delays shortDelays(int startTimeoutMs = 60000, int noticeDelayMs = 100)
{
    db_updater::Delays delays;
    delays.startTimeoutMs = startTimeoutMs;
    delays.splashPollMs = 50;
    delays.noticeDelayMs = noticeDelayMs;
    delays.wizardRaiseMs = 50;
    return delays;
}

// What the service received, by root for the interface and by path otherwise.
QStringList received(const FakeWebService& service)
{
    QStringList list;
    for (const FakeWebRequest& request : service.requests())
        list << (request.root.isEmpty() ? QString(request.pathOnly()) : request.root);
    return list;
}
} // namespace

// Runs of the catalogue update against the fake web service and a temporary database.
class TestDbUpdater : public QObject
{
    Q_OBJECT

    FakeWebService m_service;
    UpdaterHostDouble m_host;
    QTemporaryDir m_podcastFolder;
    ThreadWarningGuard m_threadWarnings;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.startAsService(kTransferTimeoutMs));
        QVERIFY(Database::instance()->isOpen());
        ServiceTrafficHost::setInstance(ServiceTraffic::shared());
        QVERIFY(
            Database::instance()->setSysVal("PODCAST_ORDNER", m_podcastFolder.path() + "/", false));
    }

    void init()
    {
        m_service.reset();
        m_host.reset();
        for (const char* table :
             {"rdb_stations", "pdb_podcasts", "pdb_podcast_folgen", "listen_time"})
            SqlTest::exec(QString("delete from ") + table);
        m_service.setRoute("/ping.html", FakeWebReply::ok("pong"));
    }

    // A whole run: ping, version check, canStartNow() once, the wait for the splash, the seven
    // requests, the completion bits, progress lines, the notice over a slow update with the
    // wizard raised above it, the subscribed podcast refreshed, dbupdateReady() once, the
    // thread ended and the object released.
    void fullRunInOrder()
    {
        LogCapture log;
        m_host.splashClosed = false;
        m_host.wizardOpen = true;
        m_service.setServiceAnswer("UpdateDB", FakeWebService::serviceAnswer(stationFeed(25)));
        FakeWebReply slowTips = FakeWebService::serviceAnswer("<UpdateSendungenResp/>");
        slowTips.delayMs = 600;
        m_service.setServiceAnswer("UpdateSendungen", slowTips);
        SqlTest::exec("insert into listen_time (stream_id,von,bis,url,durationconnect) "
                      "values (5,'20240101100000','20240101110000',null,2)");
        SqlTest::exec("insert into pdb_podcasts (id,url,titel,podcast_status) values (?,?,?,1)",
                      {31, m_service.url("/feed.xml").toString(), "Before"});
        SqlTest::exec("insert into pdb_podcasts (id,url,titel,podcast_status) values (?,?,?,0)",
                      {32, m_service.url("/other.xml").toString(), "Unsubscribed"});
        m_service.setRoute("/feed.xml",
                           FakeWebReply::ok("<rss><channel><title>After</title></channel></rss>"));

        Run run(m_service, shortDelays());
        QTRY_COMPARE_WITH_TIMEOUT(run.canStart->count(), 1, 10000);
        QCOMPARE(run.requestsAtCanStart, QStringList({"/ping.html", "VersionCheck"}));
        // Nothing more goes out while the splash is open.
        QTest::qWait(300);
        QCOMPARE(received(m_service), QStringList({"/ping.html", "VersionCheck"}));
        m_host.splashClosed = true;

        QTRY_COMPARE_WITH_TIMEOUT(run.ready->count(), 1, 10000);
        QCOMPARE(run.bitsAtReady, db_updater::kFinishMask);
        const QStringList all = received(m_service);
        QCOMPARE(all.mid(0, 2), QStringList({"/ping.html", "VersionCheck"}));
        QStringList updates = all.mid(2, kUpdateRoots.size());
        QCOMPARE(QSet<QString>(updates.begin(), updates.end()),
                 QSet<QString>(kUpdateRoots.begin(), kUpdateRoots.end()));
        QCOMPARE(SqlTest::rows("select count(*) from rdb_stations"), QStringList{"25"});

        // The notice came while the tips were slow, the wizard was raised above it, and the
        // end of the update closed it.
        QCOMPARE(m_host.noticeTexts,
                 QStringList{"TEXT_POPUP_DB_UPDATE_TITEL|TEXT_POPUP_DB_UPDATE_TEXT"});
        QCOMPARE(m_host.activated, 1);
        QTRY_COMPARE(m_host.raised, 1);
        QCOMPARE(m_host.closed, 1);

        // The subscribed podcast's feed is fetched and stored; the other is left alone.
        QTRY_COMPARE_WITH_TIMEOUT(SqlTest::rows("select titel from pdb_podcasts where id=31"),
                                  QStringList{"After"}, 10000);
        QVERIFY(m_service.requestsTo("/other.xml").isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(run.updater.isNull(), 5000);
        QCOMPARE(run.canStart->count(), 1);
        QCOMPARE(run.ready->count(), 1);
        for (const char* line :
             {"db_updater start", "ping received", "version_info komplett", "db_update komplett",
              "senderrating update komplett", "db_listen_update komplett",
              "db_topsender_update komplett", "db_podlisten_update komplett",
              "send run info komplett", "db_sendungen_update komplett", "DB Updating Sender 40%",
              "db_updater exit"})
            QVERIFY2(log.contains(line), line);
    }

    // canStartNow() comes once: from the version check when it is quick, from the start time-out
    // when it is late or when the service refuses every request; a refusing service still lets
    // the update finish.
    void canStartNowOnce_data()
    {
        QTest::addColumn<int>("versionDelayMs");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QStringList>("seenAtCanStart");
        QTest::newRow("version check in time")
            << 0 << false << QStringList({"/ping.html", "VersionCheck"});
        QTest::newRow("version check late")
            << 1000 << false << QStringList({"/ping.html", "VersionCheck"});
        QTest::newRow("service refuses") << 0 << true << QStringList();
    }

    void canStartNowOnce()
    {
        QFETCH(int, versionDelayMs);
        QFETCH(bool, refuse);
        QFETCH(QStringList, seenAtCanStart);
        FakeWebReply version = FakeWebService::serviceAnswer("<VersionCheckResp/>");
        version.delayMs = versionDelayMs;
        m_service.setServiceAnswer("VersionCheck", version);
        if (refuse) {
            FakeWebReply reset = FakeWebReply::ok("");
            reset.resetAfterBytes = 0;
            reset.delayMs = 0;
            m_service.setRoute("/ping.html", reset);
            for (const QString& root : kUpdateRoots + QStringList{"VersionCheck"})
                m_service.setServiceAnswer(root, reset);
        }
        const int startTimeoutMs = versionDelayMs > 0 ? 300 : 60000;
        Run run(m_service, shortDelays(startTimeoutMs));
        QTRY_COMPARE_WITH_TIMEOUT(run.ready->count(), 1, 10000);
        QCOMPARE(run.canStart->count(), 1);
        QCOMPARE(run.bitsAtReady, db_updater::kFinishMask);
        // The list shown is rebuilt with what the update brought. A service that answers, even
        // badly, was reached.
        QVERIFY(run.listRefreshes->count() >= 1);
        QCOMPARE(run.unreachable->count(), 0);
        if (!refuse) {
            QCOMPARE(run.requestsAtCanStart, seenAtCanStart);
            if (versionDelayMs > 0)
                QCOMPARE(m_service.serviceRequests("VersionCheck").value(0).answeredStatus, 200);
        }
        QTRY_VERIFY_WITH_TIMEOUT(run.updater.isNull(), 5000);
    }

    // Nothing listens where the service should be: the update still finishes, names the host
    // once and has the list rebuilt.
    void unreachableServiceIsNamed()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        const QString folder = AppPaths::programFolder();
        AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder(
            "testplayer", QString("[service]\nhost=127.0.0.1\nport=%1\n").arg(port)));
        const auto restore = qScopeGuard([&] { AppPaths::setProgramFolder(folder); });
        Run run(m_service, shortDelays());
        QTRY_COMPARE_WITH_TIMEOUT(run.ready->count(), 1, 20000);
        QCOMPARE(run.unreachable->count(), 1);
        QCOMPARE(run.unreachable->first().first().toString(), QString("127.0.0.1:%1").arg(port));
        QVERIFY(run.listRefreshes->count() >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(run.updater.isNull(), 5000);
    }

    // The notice needs the browse screen: hidden, the attempt is repeated until it shows; an
    // update that finished before the first attempt shows none.
    void noticeFollowsTheBrowseScreen_data()
    {
        QTest::addColumn<int>("noticeDelayMs");
        QTest::addColumn<int>("showBrowseAfterMs");
        QTest::addColumn<int>("updateMs");
        QTest::addColumn<int>("notices");
        QTest::newRow("finished before the notice") << 2000 << 0 << 0 << 0;
        QTest::newRow("browse screen shown later") << 100 << 400 << 1200 << 1;
        QTest::newRow("browse screen never shown") << 100 << -1 << 600 << 0;
    }

    void noticeFollowsTheBrowseScreen()
    {
        QFETCH(int, noticeDelayMs);
        QFETCH(int, showBrowseAfterMs);
        QFETCH(int, updateMs);
        QFETCH(int, notices);
        m_host.browseVisible = showBrowseAfterMs == 0;
        FakeWebReply slow = FakeWebService::serviceAnswer(stationFeed(1));
        slow.delayMs = updateMs;
        m_service.setServiceAnswer("UpdateDB", slow);
        Run run(m_service, shortDelays(60000, noticeDelayMs));
        if (showBrowseAfterMs > 0) {
            QTRY_COMPARE_WITH_TIMEOUT(run.canStart->count(), 1, 10000);
            QTest::qWait(showBrowseAfterMs); // the browse screen comes this much later
            m_host.browseVisible = true;
        }
        QTRY_COMPARE_WITH_TIMEOUT(run.ready->count(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(run.updater.isNull(), 5000);
        QCOMPARE(m_host.noticeTexts.size(), notices);
        QCOMPARE(m_host.closed, notices);
    }

    // A hanging request ends by the client's transfer time-out and the update still finishes.
    void hangingRequestEndsByTimeOut()
    {
        m_service.setServiceAnswer("UpdateListen", FakeWebReply::hanging());
        Run run(m_service, shortDelays());
        QTRY_COMPARE_WITH_TIMEOUT(run.ready->count(), 1, kTransferTimeoutMs + 10000);
        QCOMPARE(run.bitsAtReady, db_updater::kFinishMask);
    }

    // Destroying a run that waits on a hanging ping or hanging update requests returns at once
    // and leaves nothing running.
    void destroyedWhileHanging_data()
    {
        QTest::addColumn<bool>("pingHangs");
        QTest::newRow("ping on the update thread") << true;
        QTest::newRow("update requests on the GUI thread") << false;
    }

    void destroyedWhileHanging()
    {
        QFETCH(bool, pingHangs);
        if (pingHangs) {
            m_service.setRoute("/ping.html", FakeWebReply::hanging());
        } else {
            for (const QString& root : kUpdateRoots)
                m_service.setServiceAnswer(root, FakeWebReply::hanging());
            SqlTest::exec("insert into listen_time (stream_id,von,bis,url,durationconnect) "
                          "values (5,'20240101100000','20240101110000',null,2)");
        }
        Run run(m_service, shortDelays());
        const QString awaited = pingHangs ? "/ping.html" : "UpdateSendungen";
        QTRY_VERIFY_WITH_TIMEOUT(received(m_service).contains(awaited), 10000);
        QElapsedTimer timer;
        timer.start();
        delete run.updater.data();
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(run.ready->count(), 0);
    }

    // A statement running on the update thread at the end is cut short and the thread joined
    // at once; the run still says it ended.
    void destroyedDuringAStatementOnItsThread()
    {
        m_service.setRoute("/ping.html", FakeWebReply::hanging());
        LogCapture log;
        Run run(m_service, shortDelays());
        QTRY_VERIFY_WITH_TIMEOUT(received(m_service).contains("/ping.html"), 10000);
        // Work of the update thread's own event loop, on its connection: minutes of counting.
        QObject work;
        work.moveToThread(run.updater);
        std::atomic<bool> begun{false};
        QString error;
        QMetaObject::invokeMethod(&work, [&] {
            QSqlQuery query(DbCore::instance()->connection());
            begun = true;
            if (!query.exec("with recursive c(n) as (select 1 union all select n+1 from c "
                            "where n < 1000000000) select count(*) from c"))
                error = query.lastError().text();
        });
        QTRY_VERIFY(begun.load());
        QTest::qWait(200);
        QElapsedTimer timer;
        timer.start();
        delete run.updater.data();
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(error.contains("interrupt"), qPrintable(error));
        QVERIFY(log.contains("db_updater exit"));
    }

    // The catalogue is merged on a thread of its own while the GUI thread's events run; a run
    // destroyed meanwhile takes its clients with it and the merge still ends whole.
    void destroyedDuringTheMerge()
    {
        m_service.setServiceAnswer("UpdateDB", FakeWebService::serviceAnswer(stationFeed(3000)));
        Run run(m_service, shortDelays());
        QObject context;
        connect(Database::instance(), &Database::updateProgress, &context,
                [&](int, int) { delete run.updater.data(); });
        QTRY_VERIFY_WITH_TIMEOUT(run.updater.isNull(), 10000);
        QCOMPARE(run.ready->count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(SqlTest::rows("select count(*) from rdb_stations"),
                                  QStringList{"3000"}, 10000);
    }
};

QL_TEST_MAIN(TestDbUpdater)
#include "tst_dbupdater.moc"

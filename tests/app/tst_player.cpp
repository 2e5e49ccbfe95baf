// The main window's construction, its hosts and its shared services.

#include "playerfixture.h"

#include "apppaths.h"
#include "channelupdate.h"
#include "configwizard.h"
#include "database.h"
#include "dbcore.h"
#include "dbupdater.h"
#include "label.h"
#include "noticehost.h"
#include "player.h"
#include "playerpanelhost.h"
#include "playerpopup.h"
#include "playerprogram.h"
#include "recordingclock.h"
#include "sessionhost.h"
#include "sqltesthelpers.h"
#include "testenv.h"
#include "updaterhost.h"
#include "windowhost.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Builds one PlayerProgram and checks its window, the host interfaces reached through their
// instance() calls, and the static queries on folders and recordings. Qt Test runs initTestCase
// first and then the private slots in declaration order, so the tests share one window, one
// database and one set of settings. State therefore carries over: the window is never shown, and
// the splash stays marked as closed once a test has closed it. The recording tests fill the tables
// through addBroadcast and empty them with clearBroadcasts before they count on their contents.
class TestPlayer : public QObject
{
    Q_OBJECT

    std::unique_ptr<PlayerProgram> m_program;
    // Taken from m_program in initTestCase; the tests after it use the pointer without checking
    // it.
    Player* m_window = nullptr;

    // Inserts a one-hour broadcast on channel 1. The start is stored as text with whole seconds
    // and no zone, so milliseconds in the argument are lost.
    static void addBroadcast(int status, const QDateTime& start)
    {
        SqlTest::exec("insert into pdb_sendungen (channel_id,sendung_name,datum,dauer,status) "
                      "values (1,'Sendung',?,3600,?)",
                      {start.toString("yyyy-MM-ddTHH:mm:ss"), status});
    }
    // Empties both tables, because a wish list row in pdb_periodical_recording is enough to make
    // hasPlannedRecordings true without any broadcast.
    static void clearBroadcasts()
    {
        SqlTest::exec("delete from pdb_sendungen");
        SqlTest::exec("delete from pdb_periodical_recording");
    }

private slots:
    void initTestCase()
    {
        // Must come before the program is built: the window takes this name while it is
        // constructed, and the folder tests expect it in their paths.
        PlayerFixture::prepare(QStringLiteral("Testplayer"));
        m_program = std::make_unique<PlayerProgram>();
        m_window = m_program->window();
        QVERIFY(m_window);
        QCOMPARE(Player::instance(), m_window);
    }

    void constructionReadsTheIni()
    {
        QCOMPARE(m_window->GetName(), QStringLiteral("Testplayer"));
        QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
        // Translucent only where a compositing manager runs (none offscreen).
        QVERIFY(!m_window->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!m_window->GetUseTimeActive());
        QVERIFY(m_window->contentArea());
        QCOMPARE(m_window->contentArea()->parentWidget(), m_window);
    }

    void everyHostIsRegistered()
    {
        const QList<Player::HostState> hosts = Player::hostStates();
        QStringList missing;
        for (const Player::HostState& host : hosts)
            if (!host.registered)
                missing.append(host.name);
        // The names are joined so that a failure tells which hosts are missing, not merely that
        // one is.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        // The count is fixed, so adding or removing a host means changing this number too.
        QCOMPARE(hosts.size(), 11);
        QCOMPARE(ChannelFetchHost::instance(),
                 static_cast<ChannelFetchHost*>(m_window->channelUpdate()));
        QCOMPARE(WindowHost::instance()->mainWindow(), m_window);
        QCOMPARE(WindowHost::instance()->contentArea(), m_window->contentArea());
        QCOMPARE(WindowHost::instance()->playerView(), m_window->playerView());
    }

    void sessionHostCarriesTheUseTimeFlag()
    {
        // The flag is set on one side and read on the other, in both directions, which shows that
        // host and window share it. It ends as false, the value found after construction.
        SessionHost::instance()->SetUseTimeActive(true);
        QVERIFY(m_window->GetUseTimeActive());
        m_window->SetUseTimeActive(false);
        QVERIFY(!SessionHost::instance()->GetUseTimeActive());
    }

    void listRefreshReachesTheWindow()
    {
        QSignalSpy spy(m_window, &Player::currentModelRefreshRequested);
        emit Database::instance()->currentModelRefreshRequested();
        // There is no waiting here, so the signal has to be passed on within the emit itself; a
        // queued connection would fail.
        QCOMPARE(spy.count(), 1);
    }

    void updaterHostFollowsTheWindow()
    {
        UpdaterHost* host = UpdaterHost::instance();
        QVERIFY(!host->isSplashClosed());
        m_window->splash_closed();
        QVERIFY(host->isSplashClosed());
        QVERIFY(!host->isBrowseScreenVisible()); // the window is not shown
        QVERIFY(!host->activateWizard());
        // The mere existence of a wizard turns the answer to true, and deleting it must turn it
        // back, so the host may not hold on to a deleted wizard.
        auto* wizard = new ConfigWizard(m_window);
        QVERIFY(host->activateWizard());
        delete wizard;
        QVERIFY(!host->activateWizard());
    }

    void noticeHostAsksWithoutBlocking_data()
    {
        QTest::addColumn<bool>("overWindow");
        QTest::newRow("over the content area") << false;
        QTest::newRow("over the window") << true;
    }
    void noticeHostAsksWithoutBlocking()
    {
        QFETCH(bool, overWindow);
        // Neither answer has the id -1, so this value means that the callback has not run.
        int answer = -1;
        NoticeHost::question(overWindow ? NoticeHost::OverWindow : NoticeHost::OverContent,
                             QStringLiteral("Frage"), QStringLiteral("Text"),
                             {{1, QStringLiteral("Ja")}, {2, QStringLiteral("Nein")}},
                             [&answer](int id) { answer = id; });
        QCOMPARE(answer, -1); // the caller goes on at once
        QWidget* parent = overWindow ? static_cast<QWidget*>(m_window) : m_window->contentArea();
        // Only direct children count: the content area is itself a child of the window, and a
        // recursive search would also accept a popup placed over the wrong one.
        auto* popup = parent->findChild<PlayerPopup*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(popup);
        QCOMPARE(popup->kind(), 4);
        // The popup goes away by itself after the answer; the QPointer becomes null then, where a
        // plain pointer would dangle.
        QPointer<PlayerPopup> guard = popup;
        // Index 1 is the second button, "Nein", whose id is 2. The callback runs within the emit,
        // while the popup may be deleted later.
        emit popup->answers().at(1)->clicked();
        QCOMPARE(answer, 2);
        QTRY_VERIFY(guard.isNull());
    }

    void aPeriodicUpdateTellsWhenTheServiceIsUnreachable()
    {
        // The test's ini names no reachable service: the periodic run tells the listener, and a
        // second run does not tell again.
        const auto notices = [this] {
            int count = 0;
            // The search is recursive, so popups over the content area are counted as well; each
            // matching title adds 1.
            for (PlayerPopup* popup : m_window->findChildren<PlayerPopup*>())
                count += popup->titleLabel()->text() ==
                         QLatin1String("TEXT_POPUP_SERVICE_UNREACHABLE_TITEL");
            return count;
        };
        QCOMPARE(notices(), 0);
        // Without stations yet, it says that the list is empty rather than that it stays.
        const bool noStations = SqlTest::value("select count(*) from rdb_channels").toInt() == 0;
        m_window->PeriodicalUpdateDB();
        QTRY_COMPARE_WITH_TIMEOUT(notices(), 1, 30000);
        for (PlayerPopup* popup : m_window->findChildren<PlayerPopup*>()) {
            if (popup->titleLabel()->text() ==
                QLatin1String("TEXT_POPUP_SERVICE_UNREACHABLE_TITEL"))
                QCOMPARE(popup->textLabel()->text().endsWith(
                             noStations ? "TEXT_POPUP_SERVICE_UNREACHABLE_EMPTY_TEXT"
                                        : "TEXT_POPUP_SERVICE_UNREACHABLE_TEXT"),
                         true);
        }
        m_window->PeriodicalUpdateDB();
        // The updater deletes itself once it has reported.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->findChildren<db_updater*>().isEmpty(), 30000);
        // Delivers what is still queued, so that a late second notice would be counted below.
        QCoreApplication::processEvents();
        QCOMPARE(notices(), 1);
    }

    void switchToDetailsOfAMissingEntryOnlyLogs()
    {
        LogCapture log;
        // The test relies on no entry having this id.
        m_window->setEntryToShow(987654);
        m_window->switchToDetails();
        QVERIFY(log.contains(QStringLiteral("switchToDetails ...eintrag nicht gefunden")));
    }

    void foldersComeFromTheStorageUnit_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("ending");
        QTest::newRow("user data") << 0 << "/quillmere GmbH/Testplayer/";
        QTest::newRow("user skins") << 3 << "/quillmere GmbH/Testplayer/skins/";
        // The program folder depends on where the test runs, so the whole path is taken as the
        // ending.
        QTest::newRow("program") << 4 << QDir::fromNativeSeparators(AppPaths::programFolder());
        QTest::newRow("other") << 9 << "/quillmere GmbH/";
    }
    void foldersComeFromTheStorageUnit()
    {
        QFETCH(int, kind);
        QFETCH(QString, ending);
        const QString path = Player::getPath(kind);
        QVERIFY2(QDir::fromNativeSeparators(path).endsWith(ending), qPrintable(path));
        QVERIFY(QDir(path).exists());
    }

    void recordingFolderSettingTooShortIsReplaced()
    {
        // One character is too short for a folder: getPath(2) must return a usable one, create it
        // and write it back to the setting.
        DbCore::instance()->setSysVal("AUFNAHME_ORDNER", "x", false);
        const QString path = Player::getPath(2);
        QVERIFY(QDir::fromNativeSeparators(path).endsWith("/Aufnahmen/"));
        QVERIFY(QDir(path).exists());
        // cleanPath drops a trailing slash, so the stored text may differ from the returned path
        // in that.
        QCOMPARE(QDir::cleanPath(DbCore::instance()->getSysVal("AUFNAHME_ORDNER", false)),
                 QDir::cleanPath(QDir::fromNativeSeparators(path)));
    }

    void recordingStateQueries_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<bool>("wishList");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("planned");
        QTest::addColumn<bool>("recordings");
        QTest::newRow("empty") << QList<int>{} << false << false << false << false;
        QTest::newRow("programme only") << QList<int>{0} << false << false << false << false;
        QTest::newRow("planned") << QList<int>{1} << false << false << true << false;
        QTest::newRow("wish list") << QList<int>{} << true << false << true << false;
        QTest::newRow("recorded") << QList<int>{2} << false << false << false << true;
        // Status 3 makes both running and recordings true but not planned; the programme entry
        // with status 0 beside it changes nothing.
        QTest::newRow("recording") << QList<int>{3, 0} << false << true << false << true;
    }
    void recordingStateQueries()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(bool, wishList);
        clearBroadcasts();
        // All rows start ten minutes ahead, so the differing results come from the status and not
        // from the time.
        for (int status : statuses)
            addBroadcast(status, QDateTime::currentDateTime().addSecs(600));
        // Without a wish list a row of type 1 is inserted instead, which proves that other types
        // do not count as planned.
        if (wishList)
            SqlTest::exec("insert into pdb_periodical_recording (eintrag_typ,stichwort) "
                          "values (3,'Jazz')");
        else
            SqlTest::exec("insert into pdb_periodical_recording (eintrag_typ) values (1)");
        QTEST(Player::isRecordingRunning(), "running");
        QTEST(Player::hasPlannedRecordings(), "planned");
        QTEST(Player::hasRecordings(), "recordings");
    }

    void secondsToNextPlannedRecording()
    {
        // Date texts have whole seconds.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        // With the clock held at now the differences are exact; a running clock could turn 300
        // into 299.
        RecordingClock::setSource([now] { return now; });
        clearBroadcasts();
        QCOMPARE(Player::secondsToNextPlannedRecording(), -1);
        // If this row counted, the result below would be -50 instead of 300.
        addBroadcast(3, now.addSecs(-50)); // recording, not planned
        addBroadcast(1, now.addSecs(900));
        addBroadcast(1, now.addSecs(300));
        // The later start was inserted first, so 300 shows that the earliest start is chosen and
        // not the first row.
        QCOMPARE(Player::secondsToNextPlannedRecording(), 300);
        addBroadcast(1, now.addSecs(-120));
        // A planned start already past still counts and gives a negative number: 120 seconds ago
        // is earlier than 300 ahead, so -120 wins.
        QCOMPARE(Player::secondsToNextPlannedRecording(), -120);
        // Takes the fixed time out again, since the source is shared and would outlast this test.
        RecordingClock::setSource({});
        clearBroadcasts();
    }
};

// Defines main. The moc file has to be included below because the Q_OBJECT class is declared in a
// source file and not in a header.
QL_TEST_WIDGETS_MAIN(TestPlayer)
#include "tst_player.moc"

/*
 * Drives one complete start of the player and checks what each stage leaves behind. initTestCase()
 * seeds a program folder, database rows and leftover audio files; the first test function then
 * makes the PlayerProgram and calls init(), and the later ones reach the same window through
 * Player::instance(). The database is shared state: rows seeded before the start are read back
 * through scalar() once the start has changed them. The functions cannot be reordered or run
 * singly, because each relies on the stage reached before it.
 */
#include "testenv.h"

#include "apppaths.h"
#include "browserdummy.h"
#include "button.h"
#include "configwizard.h"
#include "database.h"
#include "dbcore.h"
#include "fakewebservice.h"
#include "folders.h"
#include "player.h"
#include "playeroptionbrowser.h"
#include "playerpopup.h"
#include "playerprogram.h"
#include "playerview.h"
#include "preferencewidget.h"
#include "settingsgeneral.h"
#include "splash.h"
#include "startupfirstrun.h"
#include "startupgeometry.h"
#include "updateinfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace
{
// A failed query and an empty result both give an invalid QVariant, which turns into 0 or an empty
// string in the callers.
QVariant scalar(const QString& sql)
{
    QSqlQuery query(DbCore::instance()->connection());
    if (!query.exec(sql) || !query.next())
        return QVariant();
    return query.value(0);
}

// A failed query also counts as 0, so a check for 0 needs a non-zero count beside it to show that
// the table was really read.
int broadcastsWithStatus(int status)
{
    return scalar(QString("select count(*) from pdb_sendungen where status=%1").arg(status))
        .toInt();
}
} // namespace

// The whole start of the main window in this process, on the default skin, against the fake
// web service: one start per process, so the test functions follow its stages in order.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        const QString folder = TestEnvironment::makeProgramFolder(
            "startplayer", "def_skin=quillmereSkin\n" + m_service.serviceIni(5000));
        // Set before the first use of DbCore and before copyFirstRunFiles(), so that both work
        // with this test's folder.
        AppPaths::setProgramFolder(folder);
        QVERIFY(QDir().mkpath(folder + "skins"));
        QVERIFY(QFile::copy(QStringLiteral(QL_SKIN_DIR) + "/quillmereSkin.so",
                            folder + "skins/quillmereSkin.so"));
        copyFirstRunFiles();
        // Folder 3 is where the first-run copy puts the skins; the skin had to lie in the program
        // folder before that copy ran.
        QVERIFY(QFile::exists(AppPaths::folder(3) + "quillmereSkin.so"));

        // Two broadcasts were being recorded when the last run ended; one is planned. The
        // stored skin no longer exists.
        QSqlQuery query(DbCore::instance()->connection());
        // These rows are counted again after the start: the two with status 3 must have become 2,
        // and the one with status 1 must be unchanged.
        for (int status : {3, 3, 1})
            QVERIFY(query.exec(QString("insert into pdb_sendungen (channel_id,sendung_name,"
                                       "status) values (7,'Kritik',%1)")
                                   .arg(status)));
        // No library of this name was copied, so the start has to fall back to def_skin and store
        // that name under the same key.
        DbCore::instance()->setSysVal("skin", "vanishedSkin", false);
        // A static setter, called while no window exists yet, so the delays are in place before
        // init() runs.
        Player::setStartupDelays({50, 300});
        // The last run ended during a live pause without its clean-up.
        QVERIFY(QDir().mkpath(Folders::getPath(2)));
        for (const char* name : {"playfile_0.mp3", "playfile_1.mp3"}) {
            QFile leftover(Folders::getPath(2) + name);
            // Comparing with 5, the length of "audio", makes a short write fail the setup. Each
            // file is closed as its loop turn ends, so both are complete before the player starts.
            QVERIFY(leftover.open(QIODevice::WriteOnly) && leftover.write("audio") == 5);
        }
    }

    void theFirstStageLoadsAFallbackSkinAndRecordsVersions()
    {
        // Kept in a member because the later functions use the same window; it lives until
        // cleanupTestCase().
        m_program = std::make_unique<PlayerProgram>();
        Player* player = m_program->window();
        // Connected before init(), so no finish can be missed. A later function relies on this
        // count to prove that the signal came exactly once.
        m_finished = std::make_unique<QSignalSpy>(player, &Player::startupFinished);
        // The splash is painted before the skinned areas are built.
        struct SplashPaints : QObject {
            int count = 0;
            bool panelAtFirst = false;
            // Returns false in every case, so the watched events still reach their receivers.
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                // The short-circuit order matters: count rises only for paint events of a Splash.
                // At the first one it is 0, so panelAtFirst is set; at the third it is 2, the
                // comparison fails and the first answer stays.
                if (event->type() == QEvent::Paint && qobject_cast<Splash*>(watched) &&
                    count++ == 0)
                    panelAtFirst = Player::instance()->playerView() != nullptr;
                return false;
            }
        } splashPaints;
        // Installed on the application because the test holds no pointer to the splash; here the
        // filter sees the events of all widgets.
        qApp->installEventFilter(&splashPaints);
        const bool started = player->init();
        QVERIFY(started);
        // The areas are built once the splash shows, after init() has returned.
        QVERIFY(!player->playerView());
        // The wait runs the event loop, which the delayed building of the areas needs.
        QTRY_VERIFY_WITH_TIMEOUT(player->playerView(), 5000);
        qApp->removeEventFilter(&splashPaints);
        QVERIFY(splashPaints.count > 0);
        QVERIFY(!splashPaints.panelAtFirst);
        QCOMPARE(DbCore::instance()->getSysVal("skin", false), QString("quillmereSkin"));
        QCOMPARE(scalar("select version from version_info where modul='0'").toString(),
                 QString("3.02.4"));
        // Module 0 holds the program's version and module 2 the skin's, so the expected value
        // comes from the loaded skin.
        QCOMPARE(scalar("select version from version_info where modul='2'").toString(),
                 player->skinVersion().version);
        QCOMPARE(DbCore::instance()->getSysVal("PlayerVersion", true), QString("3.02.4"));
        QVERIFY(player->playerView());
        // The areas exist at this stage, but the window must stay hidden until the splash closes.
        QVERIFY(!player->isVisible());
    }

    void theSkinPlacesTheAreas()
    {
        Player* player = Player::instance();
        PlayerView* view = player->playerView();
        // Reads a "a,b" skin value as a point. A missing part counts as 0, so "24" gives (24, 0).
        // It also serves for pairs that are not positions, such as MAIN-OptionHeight below.
        const auto point = [view](const char* key) {
            const QStringList n = view->getSkinValue(key).split(',');
            return QPoint(n.value(0).toInt(), n.value(1).toInt());
        };
        QCOMPARE(view->pos(), point("MAIN-Pos"));
        QCOMPARE(player->contentArea()->pos(), point("EXTRA-Pos"));
        // The options panel rests behind the main panel: only its lowest rows show below it.
        PlayerOptionBrowser* options = player->optionBrowser();
        QCOMPARE(options->expandedTop(), point("MAIN-PlayerOptionPos").y());
        QVERIFY(options->isCollapsed());
        QCOMPARE(options->height(), point("MAIN-OptionHeight").x());
        // MAIN-OptionHeight holds the full height and the rows left visible. With an expanded top
        // of 300 and the pair "120,10", the collapsed panel covers rows 190 to 309.
        // QRect::bottom() is the last row inside, hence the + 1 to reach 310.
        QCOMPARE(options->geometry().bottom() + 1,
                 options->expandedTop() + point("MAIN-OptionHeight").y());
        QVERIFY(player->browserPanel());
        QCOMPARE(player->browserPanel()->height(), point("EXTRA-BrowserSize").y());
        // With a web panel the grip belongs to that panel; in scanner mode it sits on the main
        // panel instead.
        QCOMPARE(player->sizeGrip()->parentWidget(), player->browserPanel());
    }

    void theWindowWaitsForTheSplashAndShowsOnce()
    {
        Player* player = Player::instance();
        // The catalogue update is ready long before the splash closes.
        QTRY_VERIFY_WITH_TIMEOUT(!m_service.serviceRequests().isEmpty(), 10000);
        bool shownEarly = false;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Tested before the visibility, so a window that appears together with the closing
                // of the splash does not count as early.
                if (player->isSplashClosed())
                    return true;
                // Once true it stays true, so a window that showed briefly and hid again is still
                // caught.
                shownEarly = shownEarly || player->isVisible();
                return false;
            },
            30000));
        QVERIFY(!shownEarly);
        // Shown as the splash closes, not at a later look; the web panel makes its view (and
        // loads the web engine) only once the window has painted.
        QVERIFY(player->isVisible());
        auto* web = qobject_cast<BrowserDummy*>(player->browserPanel());
        QVERIFY(web && web->isOpen());
        // Checked at once, with no events run since the wait ended; the next line then lets the
        // window paint.
        QVERIFY(!web->browser());
        QTRY_VERIFY_WITH_TIMEOUT(web->browser(), 15000);
        QCOMPARE(m_finished->count(), 1);
        // A repeated call after the finished start must not emit startupFinished again.
        player->readyToStart();
        QTest::qWait(100); // nothing happens: no second finish
        QCOMPARE(m_finished->count(), 1);
    }

    void interruptedRecordingsCountAsRecorded()
    {
        // The three seeded rows had the statuses 3, 3 and 1. The start turns each 3 into 2, giving
        // the counts 0, 2 and 1.
        QCOMPARE(broadcastsWithStatus(3), 0);
        QCOMPARE(broadcastsWithStatus(2), 2);
        QCOMPARE(broadcastsWithStatus(1), 1);
    }

    void aLastRunsTimeShiftFilesAreRemoved()
    {
        QCOMPARE(QDir(Folders::getPath(2)).entryList({"playfile_*"}, QDir::Files), QStringList());
    }

    void theWindowIsCentredWithoutAStoredPosition()
    {
        Player* player = Player::instance();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The setup stores no position, so the expected one is computed from the window's actual
        // size, whatever the skin made it.
        QCOMPARE(player->pos(), centredPosition(area, player->size()));
    }

    void eightShortcutsAreInstalled()
    {
        QStringList keys;
        // The portable text does not depend on the language of the system, so it can be compared
        // with the fixed names below. Further shortcuts would not fail the test.
        for (const QShortcut* shortcut : Player::instance()->findChildren<QShortcut*>())
            keys.append(shortcut->key().toString(QKeySequence::PortableText));
        for (const char* key :
             {"Ctrl+Home", "Ctrl+O", "Ctrl+L", "Esc", "Ctrl+P", "Ctrl+S", "Ctrl+R", "Ctrl+M"})
            QVERIFY2(keys.contains(key), key);
    }

    void theFirstStartOpensTheWizard()
    {
        QVERIFY(ConfigWizard::getInstance());
        QVERIFY(ConfigWizard::getInstance()->isVisible());
        // The start itself writes this value, so a following start can tell that the first one has
        // taken place.
        QCOMPARE(DbCore::instance()->getSysVal("ErsterStart", true), QString("nein"));
    }

    void theWizardRefreshesTheOptionsAndChecksTheEncoder()
    {
        ConfigWizard* wizard = ConfigWizard::getInstance();
        QVERIFY(wizard);
        PreferenceWidget* pages = Player::instance()->optionBrowser()->preferenceWidget();
        // The general page has to be the current one before currentPage() can be cast to
        // SettingsGeneral.
        pages->showPage(PreferenceWidget::GeneralPage);
        auto* general = qobject_cast<SettingsGeneral*>(pages->currentPage());
        QVERIFY(general);
        const bool tray = general->systemTrayCheck()->isChecked();
        // Stores the opposite of what the box shows: a checked box gets "0". The box can then
        // match only if the signal makes the page read the database again.
        DbCore::instance()->setSysVal("CFG_General_Player_in_SystemTray", tray ? "0" : "1", false);
        emit wizard->preferencesChanged();
        QCOMPARE(general->systemTrayCheck()->isChecked(), !tray);

        // This program folder has no encoder library: its check says so and falls back to WAV,
        // a while after the wizard asked for it.
        LogCapture log;
        emit wizard->encoderNeeded();
        // The signal returns before the check has run, so nothing may be logged yet.
        QVERIFY(!log.contains("LameCheck"));
        QTRY_VERIFY_WITH_TIMEOUT(log.contains("LameCheck: the encoder library"), 5000);
        // Closes the notices still open, so none stays over the window for the functions that
        // follow.
        for (PlayerPopup* notice : Player::instance()->findChildren<PlayerPopup*>())
            notice->closePopup();
    }

    void anEmptyMessageRaisesAndALinkIsHandedOn()
    {
        Player* player = Player::instance();
        player->showMinimized();
        QTRY_VERIFY(player->isMinimized());
        player->onInstanceMessage(QString());
        // The window state changes through the event loop, so both states are waited for rather
        // than read at once.
        QTRY_VERIFY(!player->isMinimized());
        LogCapture log;
        player->onInstanceMessage("qlradio:|channelid|7");
        QVERIFY(log.contains("Aufruf von aussen: qlradio:|channelid|7"));
    }

    void theUpdateOfferFollowsTheVersionRow_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("offered");
        QTest::newRow("nothing new") << 0 << false;
        QTest::newRow("withdrawn") << 9 << false;
        QTest::newRow("newer version") << 1 << true;
    }

    void theUpdateOfferFollowsTheVersionRow()
    {
        QFETCH(int, status);
        QFETCH(bool, offered);
        QSqlQuery query(DbCore::instance()->connection());
        // The function runs once per data row on the same database, so the row of the previous run
        // has to go first.
        QVERIFY(query.exec("delete from version_info where modul='1111111'"));
        query.prepare("insert into version_info (modul,version,status,download_url,info_url,"
                      "info_size) values ('1111111','3.1.0',?,?,'','')");
        // The values bind by position: the status fills the first question mark and the download
        // address the second.
        query.addBindValue(status);
        query.addBindValue(m_service.url("/update.run").toString());
        QVERIFY(query.exec());
        UpdateInfo* offer = Player::instance()->offerUpdate();
        QCOMPARE(offer != nullptr, offered);
        if (offer) {
            QVERIFY(offer->isVisible());
            QCOMPARE(offer->size(), QSize(380, 190));
            // The offer is deleted here, so none outlives its data row.
            delete offer;
        }
    }

    // The program's parts (the window with the web panel's page) and any window left go before
    // the application, as at the program's end.
    void cleanupTestCase()
    {
        m_program.reset();
        // Deleting one window can delete others in the list. QPointer turns null for those, and
        // deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget* window : QApplication::topLevelWidgets())
            windows.append(window);
        for (const QPointer<QWidget>& window : windows)
            delete window.data();
    }

private:
    // Declared first and so destroyed last: the service outlives the program that sends it
    // requests.
    FakeWebService m_service;
    std::unique_ptr<PlayerProgram> m_program;
    std::unique_ptr<QSignalSpy> m_finished;
};

QL_TEST_WIDGETS_MAIN(TestStartup)
#include "tst_startup.moc"

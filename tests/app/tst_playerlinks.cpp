// The main window's links, power and desktop members on the default skin.

#include "playerfixture.h"

#include "desktopentry.h"
#include "label.h"
#include "linkshandler.h"
#include "memorypower.h"
#include "player.h"
#include "playercontrol.h"
#include "playerprogram.h"
#include "powercycle.h"
#include "powerdialogs.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

// Runs links, session end and shutdown against one main window that all tests share. Qt Test calls
// the slots in declaration order, and that order counts: the first test needs a window that was
// never shown, and the last leaves a shutdown in progress, after which a session end is no longer
// questioned. A recording is a table row dated just before now, and a popup is answered by a timer
// that fires once the event loop runs.
class TestPlayerLinks : public QObject
{
    Q_OBJECT

    std::unique_ptr<PlayerProgram> m_program;
    // Taken from m_program in initTestCase(), null before that.
    Player* m_window = nullptr;
    // Members are destroyed in reverse order, so this goes before m_program does;
    // cleanupTestCase() therefore takes it out of Power while both still exist.
    MemoryPower m_power;
    // The popup kind of a question; a message that stays has answers too.
    static constexpr int kQuestion = 4;

    // The start lies 60 s back so that the recording is already under way when a test asks about
    // it.
    static void addRecording()
    {
        SqlTest::exec("insert into pdb_sendungen (channel_id,sendung_name,datum,dauer,status) "
                      "values (1,'Sendung',?,3600,3)",
                      {QDateTime::currentDateTime().addSecs(-60).toString("yyyy-MM-ddTHH:mm:ss")});
    }

    // Clicks the answer of the first question popup over the window, once one shows.
    void answerQuestion(int id)
    {
        // Polls because it is called before the link that opens the popup. Nothing is clicked
        // until the event loop runs, so a caller can still see the question open after
        // OnExternCall() returns. Each call answers one popup.
        auto* watcher = new QTimer(this);
        connect(watcher, &QTimer::timeout, this, [this, watcher, id] {
            for (PlayerPopup* popup : m_window->findChildren<PlayerPopup*>()) {
                for (Label* answer : popup->answers()) {
                    if (answer->id == id && popup->isVisible() && popup->kind() == kQuestion) {
                        // Deferred, because this code runs inside the timer's own signal. The
                        // return after the click leaves both loops at once, as the answer may
                        // close the popup whose labels are being walked.
                        watcher->deleteLater();
                        emit answer->clicked();
                        return;
                    }
                }
            }
        });
        watcher->start(5);
    }

    // A question popup with answers is open over the window.
    bool questionShown() const
    {
        for (PlayerPopup* popup : m_window->findChildren<PlayerPopup*>())
            if (popup->isVisible() && popup->kind() == kQuestion)
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        // Set before the program is built, so that power calls made during its construction arrive
        // here too.
        Power::setInstance(&m_power);
        // The autostart test looks for its desktop file under this same name.
        PlayerFixture::prepare(QStringLiteral("Testplayer"));
        m_program = std::make_unique<PlayerProgram>();
        m_window = m_program->window();
        PlayerFixture::buildPanels(m_window);
        // With ticks of 5 ms the shutdown countdown runs out within the 5 s that QTRY_COMPARE
        // waits by default.
        setCountdownTickMs(5);
    }

    // Runs before each test, so a recording added by one does not count as running in the next.
    void init() { SqlTest::exec("delete from pdb_sendungen"); }

    void linksWaitForTheFirstShow()
    {
        // Gives the channel a known value: still reading 1 after the link shows that the link was
        // queued and not run.
        PlayerControl::instance()->playChannel(1);
        m_window->OnExternCall("qlradio://|channelid|4711/");
        QCOMPARE(m_window->linksHandler()->queuedLinks(), 1);
        QCOMPARE(PlayerControl::instance()->channelId(), 1);
        m_window->show();
        QTRY_COMPARE(PlayerControl::instance()->channelId(), 4711);
        QCOMPARE(m_window->linksHandler()->queuedLinks(), 0);
        // The keep-awake cycle runs from then on.
        QVERIFY(m_window->powerCycle()->isRunning());
    }

    void linkInTheTrayRestoresTheWindowAndRuns()
    {
        m_window->hide();
        // The separators come percent-encoded (%7C is the pipe) and the slashes after the scheme
        // are absent, yet the link must still select 4712. The window has been shown before, so
        // the link runs within the call and the checks need no wait.
        m_window->OnExternCall("qlradio:%7Cchannelid%7C4712");
        QVERIFY(m_window->isVisible());
        QCOMPARE(PlayerControl::instance()->channelId(), 4712);
    }

    void splashLinkLeavesTheWindowAlone()
    {
        m_window->hide();
        QSignalSpy splash(m_window, &Player::setSplashTimer);
        m_window->OnExternCall("qlradio://|splash|7");
        QCOMPARE(splash.count(), 1);
        QCOMPARE(splash.first().first().toInt(), 7);
        // Unlike a channel link, this one must not bring a hidden window back.
        QVERIFY(!m_window->isVisible());
        // Shown again for the tests that follow; the suspend test, for one, checks that the window
        // is visible.
        m_window->show();
    }

    void linkQuestionIsAskedOverTheWindow()
    {
        SqlTest::exec("delete from rdb_favoriten");
        SqlTest::exec("insert or replace into rdb_stations (id,name) values (1,'Welle')");
        SqlTest::exec("insert or replace into rdb_channels (id,station_id,name,changetime) "
                      "values (12,1,'Nacht','')");
        // The call returns with the question open; the command runs from the answer.
        answerQuestion(0);
        m_window->OnExternCall("qlradio://|ADDTOFAV|12");
        QVERIFY(questionShown());
        // This wait runs the event loop in which the watcher clicks answer 0. The empty table
        // afterwards shows that this answer declines, while answer 1 below adds channel 12.
        QTRY_VERIFY(!questionShown());
        QCOMPARE(SqlTest::value("select count(*) from rdb_favoriten").toInt(), 0);
        answerQuestion(1);
        m_window->OnExternCall("qlradio://|ADDTOFAV|12");
        QVERIFY(questionShown());
        QTRY_COMPARE(SqlTest::rows("select id from rdb_favoriten"), QStringList{"12"});
    }

    void schemeRegistrationIsWrittenOnce()
    {
        QFile::remove(DesktopEntry::schemeHandlerFile("qlradio"));
        {
            // The inner block ends this capture before the second one starts, so the two calls are
            // judged by separate logs.
            LogCapture log;
            m_window->registerLinkProtocol();
            QVERIFY(log.contains("registerLinkProtocol"));
        }
        QVERIFY(QFile::exists(DesktopEntry::schemeHandlerFile("qlradio")));
        LogCapture log;
        m_window->registerLinkProtocol();
        // The file exists after either call, so only the absent log entry tells that the second
        // call did not register again.
        QVERIFY(!log.contains("registerLinkProtocol"));
    }

    void autostartFollowsTheSetting()
    {
        QVERIFY(!m_window->isAutostart());
        m_window->setAutostart(true);
        QVERIFY(m_window->isAutostart());
        // Checked beside isAutostart(), so that a setting which is remembered but never reaches
        // the desktop fails.
        QVERIFY(QFile::exists(DesktopEntry::autostartFile("Testplayer")));
        m_window->setAutostart(false);
        QVERIFY(!m_window->isAutostart());
        QVERIFY(!QFile::exists(DesktopEntry::autostartFile("Testplayer")));
    }

    void suspendWhileRecordingDoesNothing()
    {
        addRecording();
        m_power.clear();
        m_window->SystemSuspend();
        QCOMPARE(m_power.count("suspend"), 0);
        QVERIFY(m_window->isVisible());
    }

    // Without the desktop's inhibitor the window asks before the session ends while recording;
    // "no" keeps the session.
    void sessionEndAsksWhileRecording()
    {
        addRecording();
        // Queued before the call, because allowSessionEnd() returns only with the answer. The
        // alert is sought among the top-level widgets, and at(1) is a position in its answer list,
        // here the "no", not an id as in answerQuestion().
        QTimer::singleShot(0, m_window, [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* alert = qobject_cast<SystemShutdownAlert*>(widget);
                    alert && alert->isVisible())
                    emit alert->answers().at(1)->clicked();
        });
        QVERIFY(!m_window->allowSessionEnd());
        QVERIFY(!m_window->closeQuestion());
        // A refused end must not leave this set, since a shutdown in progress lets the session end
        // unasked, as the next test shows.
        QVERIFY(!m_window->isShutdownInProgress());
    }

    void shutdownCountdownPowersOffAndLetsTheSessionEnd()
    {
        int runs = 0;
        // Returns true once the countdown is accepted; the action runs later from the event loop,
        // and must run once.
        QVERIFY(m_window->requestShutdownCountdown([&runs] { ++runs; }));
        QTRY_COMPARE(runs, 1);
        QVERIFY(m_window->isShutdownInProgress());
        // A recording started since: the session still ends without a question.
        addRecording();
        QVERIFY(m_window->allowSessionEnd());
    }

    void cleanupTestCase() { Power::setInstance(nullptr); }
};

QL_TEST_WIDGETS_MAIN(TestPlayerLinks)
#include "tst_playerlinks.moc"

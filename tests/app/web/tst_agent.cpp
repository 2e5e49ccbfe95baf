/*
 * Checks the tray agent's icon, menu and click handling against a player control whose state the
 * tests set themselves. One control serves the whole run, and init() binds a fresh agent to it
 * before each test. The menu tests follow one order: set the play state and the mute, have the
 * menu brought up to date, then read or trigger its actions. The last test instead takes the agent
 * of a real main window and follows quitting through to the window's close.
 */
#include "agent.h"
#include "cwavoutput.h"
#include "playercontrol.h"
#include "playerfixture.h"
#include "playerprogram.h"
#include "skinfixture.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

class AgentTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void menuOrder();
    void menuFollowsPlayback_data();
    void menuFollowsPlayback();
    void muteFlipsTheLoudspeaker();
    void clickRestores_data();
    void clickRestores();
    void quitEndsThroughTheMainWindowClose();
    void iconIsTheSkinsMark();

private:
    // Emits the menu's signal by hand, so its entries are brought up to date without a popup on
    // screen.
    void openMenu() { emit m_agent->menu()->aboutToShow(); }

    // Declared before the agent, which gets it as a bare pointer: members are destroyed in reverse
    // order, so the control outlives the agent.
    std::unique_ptr<PlayerControl> m_control;
    std::unique_ptr<QuillmereAgent> m_agent;
};

void AgentTest::initTestCase()
{
    m_control = std::make_unique<PlayerControl>();
}

void AgentTest::init()
{
    // Runs before every data row too. The row "playing, muted", for one, leaves the loudspeaker
    // muted, which the next row must not inherit.
    m_control->setPlayState(PlayerControl::Stopped);
    m_control->loudspeaker()->setMute(false);
    m_agent = std::make_unique<QuillmereAgent>();
    m_agent->setPlayerControl(m_control.get());
}

void AgentTest::iconIsTheSkinsMark()
{
    // Without the icon files of an installation the skin's mark stands in: a picture, not an
    // empty square of one colour.
    SkinFixture::load(QStringLiteral("default"));
    // An agent of its own, because the one from init() was built before this test loaded the skin.
    QuillmereAgent agent;
    const QImage icon = agent.trayIcon()->icon().pixmap(32, 32).toImage();
    QVERIFY(!icon.isNull());
    QSet<QRgb> colours;
    // An icon may give a smaller pixmap than the 32x32 asked for, so the loops take the image's
    // own size.
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            colours.insert(icon.pixel(x, y));
    QVERIFY2(colours.size() > 4, qPrintable(QString::number(colours.size())));
}

void AgentTest::menuOrder()
{
    const QList<QAction*> actions = m_agent->menu()->actions();
    // Ends the test on a wrong count, before at(5) and at(6) could reach past the list.
    QCOMPARE(actions.size(), 7);
    const QList<QAction*> expected = {m_agent->muteAction(), m_agent->unmuteAction(),
                                      m_agent->playAction(), m_agent->stopAction(),
                                      m_agent->quitAction()};
    QCOMPARE(actions.mid(0, 5), expected);
    QVERIFY(actions.at(5)->isSeparator());
    QCOMPARE(actions.at(6), m_agent->restoreAction());
    QCOMPARE(m_agent->trayIcon()->contextMenu(), m_agent->menu());
    QVERIFY(!m_agent->trayIcon()->isVisible());
}

void AgentTest::menuFollowsPlayback_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("muted");
    // Visible play, stop, mute, unmute; enabled mute/unmute.
    QTest::addColumn<QString>("visible");
    QTest::addColumn<bool>("muteEnabled");
    QTest::newRow("idle") << int(PlayerControl::Stopped) << false << "play mute" << false;
    QTest::newRow("idle, muted") << int(PlayerControl::Stopped) << true << "play unmute" << false;
    QTest::newRow("playing") << int(PlayerControl::Playing) << false << "stop mute" << true;
    QTest::newRow("playing, muted") << int(PlayerControl::Playing) << true << "stop unmute" << true;
    // Paused counts as running: stop is offered, and mute can be used.
    QTest::newRow("paused") << int(PlayerControl::Paused) << false << "stop mute" << true;
}

void AgentTest::menuFollowsPlayback()
{
    QFETCH(int, state);
    QFETCH(bool, muted);
    QFETCH(QString, visible);
    QFETCH(bool, muteEnabled);
    m_control->setPlayState(state);
    m_control->loudspeaker()->setMute(muted);
    openMenu();
    // Split into whole words, since "play unmute" as plain text would also contain "mute".
    const QStringList shown = visible.split(' ');
    QCOMPARE(m_agent->playAction()->isVisible(), shown.contains("play"));
    QCOMPARE(m_agent->stopAction()->isVisible(), shown.contains("stop"));
    QCOMPARE(m_agent->muteAction()->isVisible(), shown.contains("mute"));
    QCOMPARE(m_agent->unmuteAction()->isVisible(), shown.contains("unmute"));
    QAction* shownMute = muted ? m_agent->unmuteAction() : m_agent->muteAction();
    QCOMPARE(shownMute->isEnabled(), muteEnabled);
    QVERIFY(m_agent->quitAction()->isVisible());
    QVERIFY(m_agent->restoreAction()->isVisible());
    // The context activation updates the menu the same way.
    m_control->setPlayState(PlayerControl::Stopped);
    // No openMenu() since the state changed: in the playing and paused rows play was hidden until
    // now, so this call alone must bring it back.
    m_agent->iconActivated(QSystemTrayIcon::Context);
    QVERIFY(m_agent->playAction()->isVisible());
}

void AgentTest::muteFlipsTheLoudspeaker()
{
    // When stopped the mute entry is disabled, and a disabled action ignores trigger(); so the
    // state comes first, then the menu update, then the trigger.
    m_control->setPlayState(PlayerControl::Playing);
    openMenu();
    m_agent->muteAction()->trigger();
    QVERIFY(m_control->loudspeaker()->isMuted());
    openMenu();
    QVERIFY(!m_agent->muteAction()->isVisible());
    QVERIFY(m_agent->unmuteAction()->isVisible());
    m_agent->unmuteAction()->trigger();
    QVERIFY(!m_control->loudspeaker()->isMuted());
    openMenu();
    QVERIFY(m_agent->muteAction()->isVisible());
}

void AgentTest::clickRestores_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("restores");
    QTest::newRow("click") << int(QSystemTrayIcon::Trigger) << 1;
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << 1;
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << 0;
}

void AgentTest::clickRestores()
{
    QFETCH(int, reason);
    QFETCH(int, restores);
    QSignalSpy restore(m_agent.get(), &QuillmereAgent::restoreRequested);
    m_agent->iconActivated(QSystemTrayIcon::ActivationReason(reason));
    QCOMPARE(restore.size(), restores);
    // The restore entry does the same as a click.
    m_agent->restoreAction()->trigger();
    // The spy keeps counting: a click gives 1 + 1 = 2, a middle click 0 + 1 = 1.
    QCOMPARE(restore.size(), restores + 1);
    QVERIFY(!m_agent->trayIcon()->isVisible());
}

void AgentTest::quitEndsThroughTheMainWindowClose()
{
    PlayerFixture::prepare();
    PlayerProgram program;
    Player& window = *program.window();
    PlayerFixture::buildPanels(&window);
    window.show();
    // Minimising to the tray: the agent comes with the first request and the window hides.
    emit window.trayIconRequested();
    // Hidden here, so that being visible at closingApp proves that quitting brought the window
    // back.
    window.hide();
    QuillmereAgent* agent = window.trayAgent();
    QVERIFY(agent);
    QVERIFY(agent->trayIcon()->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable());
    QSignalSpy quitting(&window, &Player::quitting);
    bool shownWhenClosing = false;
    // Notes the visibility at the moment of the signal; afterwards the window is closed and could
    // no longer tell.
    connect(&window, &Player::closingApp, this, [&] { shownWhenClosing = window.isVisible(); });

    agent->quitAction()->trigger();
    // The window came back and closed through its own close, which ends the program.
    QVERIFY(shownWhenClosing);
    // The end of the program may come later from the event loop, so this waits up to 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(!quitting.isEmpty(), 10000);
    QVERIFY(!agent->isVisible());
    QVERIFY(!agent->trayIcon()->isVisible());
}

QL_TEST_WIDGETS_MAIN(AgentTest)
#include "tst_agent.moc"

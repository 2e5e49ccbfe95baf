// The web panel's engine loads only when the panel is first open with its page known. This
// program does not link the engine's library, as the player does not.
#include "apppaths.h"
#include "browserdummy.h"
#include "browserview.h"
#include "button.h"
#include "dbcore.h"
#include "fakewebservice.h"
#include "playercontrol.h"
#include "skinfixture.h"
#include "testenv.h"

#include <QApplication>
#include <QFile>
#include <QtTest>

#include <memory>

namespace
{
// Whether a library whose file name holds the text is mapped into this process.
bool mapped(const QByteArray& name)
{
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

const QByteArray kEngine = "libQt6WebEngineCore";
} // namespace

class WebPanelEngineTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void closedPanelMakesItsViewWhenOpened();
    void openPanelMakesItsViewAtInit();
    void aCoveredPageHides();
    void thePageComesBackWithTheWindow_data();
    void thePageComesBackWithTheWindow();
    void engineFlags_data();
    void engineFlags();

private:
    // A panel in a window of its own, placed as the skin loader places it.
    BrowserDummy* makePanel(QWidget* window, bool open);
    void slide(BrowserDummy* panel);

    FakeWebService m_web;
    std::unique_ptr<PlayerControl> m_control;
};

void WebPanelEngineTest::initTestCase()
{
    QVERIFY(m_web.start());
    m_web.setRoute("/panel", FakeWebReply::ok("<html><body>panel</body></html>", "text/html"));
    AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder(
        "testplayer", "[browser]\nURL=" + m_web.url("/panel?channel_id=0").toString() + "\n"));
    QVERIFY(DbCore::instance()->isOpen());
    SkinFixture::load("default");
    m_control = std::make_unique<PlayerControl>();
    // No such station: the request only sets the playing channel id.
    m_control->playChannel(7);
}

BrowserDummy* WebPanelEngineTest::makePanel(QWidget* window, bool open)
{
    window->resize(500, 700);
    auto* panel = new BrowserDummy(window);
    panel->setPlayerControl(m_control.get());
    panel->resize(400, 260);
    panel->setOpenTop(300);
    panel->setCurrentTop(300);
    panel->setClosedOffset(24);
    panel->setButtonDistance(16);
    panel->setCollapsed(!open);
    window->show();
    return panel;
}

void WebPanelEngineTest::slide(BrowserDummy* panel)
{
    QTest::mouseClick(panel->button(), Qt::LeftButton);
    QVERIFY(panel->isSliding());
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isSliding(), 10000);
}

void WebPanelEngineTest::closedPanelMakesItsViewWhenOpened()
{
    QVERIFY(!mapped(kEngine));
    m_web.clearRequests();
    QWidget window;
    BrowserDummy* panel = makePanel(&window, false);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    panel->init();
    // A start of play reloads an open panel's page; a closed one has none yet.
    m_control->playChannel(8);
    QTest::qWait(300);
    QVERIFY(!panel->browser());
    QVERIFY(!BrowserEngine::isLoaded());
    QVERIFY(!mapped(kEngine));
    QVERIFY(m_web.requestsTo("/panel").isEmpty());

    // Opened: the view is made once the slide ends and loads the page of the playing channel.
    slide(panel);
    QVERIFY(panel->isOpen());
    BrowserView* view = panel->browser();
    QVERIFY(view);
    QVERIFY(BrowserEngine::isLoaded());
    QVERIFY(mapped(kEngine));
    QVERIFY(view->widget()->isVisible());
    // Placed from the window the panel lies in, ending above the panel's button.
    QCOMPARE(view->widget()->parentWidget(), &window);
    QVERIFY(view->widget()->geometry().bottom() <
                panel->mapTo(&window, panel->button()->pos()).y() ||
            !view->widget()->geometry().intersects(panel->geometry()));
    QTRY_COMPARE_WITH_TIMEOUT(m_web.requestsTo("/panel").size(), 1, 30000);
    QCOMPARE(m_web.requestsTo("/panel").first().path, QByteArray("/panel?channel_id=8"));

    // Closed and opened again: the same view shows again, without loading anew.
    slide(panel);
    QVERIFY(!view->widget()->isVisible());
    slide(panel);
    QCOMPARE(panel->browser(), view);
    QVERIFY(view->widget()->isVisible());
    QTest::qWait(300);
    QCOMPARE(m_web.requestsTo("/panel").size(), 1);
    m_control->playChannel(7);
}

void WebPanelEngineTest::openPanelMakesItsViewAtInit()
{
    m_web.clearRequests();
    QWidget window;
    BrowserDummy* panel = makePanel(&window, true);
    // Placed open before its page is known (as the skin loader does at start): no view yet.
    QVERIFY(!panel->browser());
    panel->init();
    QVERIFY(panel->browser());
    QVERIFY(panel->browser()->widget()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(m_web.requestsTo("/panel").size(), 1, 30000);
    QCOMPARE(m_web.requestsTo("/panel").first().path, QByteArray("/panel?channel_id=7"));
}

void WebPanelEngineTest::aCoveredPageHides()
{
    QWidget window;
    BrowserDummy* panel = makePanel(&window, true);
    panel->init();
    QWidget* page = panel->browser()->widget();
    QVERIFY(page->isVisible());
    // The page is a window of its own inside the panel's.
    QVERIFY(page->testAttribute(Qt::WA_NativeWindow));

    panel->setPageCovered(true);
    QVERIFY(!page->isVisible());
    // Closed and opened while covered: it stays hidden until uncovered.
    slide(panel);
    slide(panel);
    QVERIFY(!page->isVisible());
    panel->setPageCovered(false);
    QVERIFY(page->isVisible());
}

void WebPanelEngineTest::thePageComesBackWithTheWindow_data()
{
    QTest::addColumn<bool>("toTray");
    QTest::newRow("minimised") << false;
    QTest::newRow("hidden behind the tray icon") << true;
}

void WebPanelEngineTest::thePageComesBackWithTheWindow()
{
    QFETCH(bool, toTray);
    QWidget window;
    BrowserDummy* panel = makePanel(&window, true);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    panel->init();
    QWidget* page = panel->browser()->widget();
    QVERIFY(page->isVisible());
    const QRect place = page->geometry();

    if (toTray)
        window.hide();
    else
        window.showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isVisible(), 10000);
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(page->isVisible(), 10000);
    QCOMPARE(page->geometry(), place);

    // Closed while away, it stays closed when the window comes back.
    if (toTray)
        window.hide();
    else
        window.showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isVisible(), 10000);
    panel->setCollapsed(true);
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(300); // nothing shows
    QVERIFY(!page->isVisible());
}

void WebPanelEngineTest::engineFlags_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<bool>("sandboxDisabled");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray lite = "--js-flags=--lite-mode";
    QTest::newRow("none set, sandbox on") << QByteArray() << false << lite;
    QTest::newRow("none set, sandbox off") << QByteArray() << true << lite + " --no-zygote";
    QTest::newRow("the user's come first")
        << QByteArray("  --enable-logging   --v=1 ") << false << "--enable-logging --v=1 " + lite;
    QTest::newRow("the user's own sandbox switch")
        << QByteArray("--no-sandbox") << false << "--no-sandbox " + lite + " --no-zygote";
    QTest::newRow("the user's V8 flags stay theirs")
        << QByteArray("--js-flags=--expose-gc") << true
        << QByteArray("--js-flags=--expose-gc --no-zygote");
    QTest::newRow("set already") << lite + " --no-zygote" << true << lite + " --no-zygote";
    // A switch that only begins like one of the program's is another switch.
    QTest::newRow("a longer name")
        << QByteArray("--js-flags-x=1") << false << "--js-flags-x=1 " + lite;
}

void WebPanelEngineTest::engineFlags()
{
    QFETCH(QByteArray, user);
    QFETCH(bool, sandboxDisabled);
    QFETCH(QByteArray, expected);
    QCOMPARE(BrowserEngine::engineFlags(user, sandboxDisabled), expected);
}

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    WebPanelEngineTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webpanelengine.moc"

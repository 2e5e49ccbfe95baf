#include "apppaths.h"
#include "browser.h"
#include "browserdummy.h"
#include "browserview.h"
#include "button.h"
#include "dbcore.h"
#include "fakewebservice.h"
#include "linkshandler.h"
#include "mp3fixture.h"
#include "player.h"
#include "playercontrol.h"
#include "playerprogram.h"
#include "proxypassword.h"
#include "skinfixture.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkCookie>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace
{

const char* const kSchemes[] = {"http", "https", "file", "mailto", "qlradio"};

// Each link of the panel page is a block of this height, one under the other.
constexpr int kRow = 40;
const QStringList kLinks = {
    "<a href='qlradio:|channelid|7'>station</a>",
    "<a href='qlradio:%257Cchannelid%257C7' target='_blank'>escaped twice</a>",
    "<a href='http://127.0.0.1:%1/outside' target='_blank'>outside</a>",
    "<a href='file:///etc/hostname'>file</a>",
    "<a href='file:///etc/hostname' target='_blank'>file in a window</a>",
    "<a href='mailto:someone@quillmere.example' target='_blank'>mail</a>",
    "<a href='qlradio:|channelid|7|{long}'>long</a>",
    "<a href='qlradio:|channelid|7|{too long}'>longer than a link can be</a>",
};
// Room for the long links' last part.
constexpr int kLongPart = 3000;
constexpr int kTooLongPart = 5000;

// A page that sends itself to a "qlradio" address of nearly 2 MB (the most the engine takes)
// every 50 ms, without a click.
const char* const kFloodPage =
    "<html><body>flood<script>"
    "const link = 'qlradio:|channelid|7|' + 'x'.repeat(2 * 1024 * 1024 - 64);"
    "setInterval(() => { location.href = link; }, 50);"
    "</script></body></html>";

// CPU time of this process's main thread so far, and its resident memory.
qint64 mainThreadCpuMs()
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(QCoreApplication::applicationPid()));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
    const QList<QByteArray> fields = stat.readAll().split(')').last().simplified().split(' ');
    const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

qint64 residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE) / (1 << 20);
}

QByteArray panelPage(quint16 port)
{
    QString body =
        "<html><head><style>body{margin:0} a{display:block;height:" + QString::number(kRow) +
        "px}</style></head><body>";
    for (QString link : kLinks) {
        link.replace("{long}", QString(kLongPart, 'x'));
        link.replace("{too long}", QString(kTooLongPart, 'x'));
        body += link.contains("%1") ? link.arg(port) : link;
    }
    // A field below the links, to type into.
    return (body + "<input id='typed'></body></html>").toUtf8();
}

// The result of a script run in the view's page.
QVariant evaluate(QWebEngineView* view, const QString& script)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    QTest::qWaitFor([&done] { return done; }, 10000);
    return result;
}

// Catches what would go to the desktop's browser.
class DesktopHandler : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

bool waitForLoad(QWebEngineView* view, int timeoutMs = 30000)
{
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    if (!finished.wait(timeoutMs))
        return false;
    return finished.first().first().toBool();
}

// Loads the url and waits until the page is painted and takes input.
bool loadAndSettle(QWebEngineView* view, const QUrl& url)
{
    view->load(url);
    if (!waitForLoad(view))
        return false;
    if (!QTest::qWaitFor([view] { return view->focusProxy() != nullptr; }, 10000))
        return false;
    QTest::qWait(300); // the first paint has no signal of its own
    return true;
}

void clickRow(QWebEngineView* view, int row)
{
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(10, row * kRow + kRow / 2));
}

// The panel's web view; the tests link the engine's library.
Browser* viewOf(const BrowserDummy* panel)
{
    return static_cast<Browser*>(panel->browser());
}

// A view made as the program makes them, owned by the caller.
std::unique_ptr<Browser> newView()
{
    return std::unique_ptr<Browser>(static_cast<Browser*>(BrowserEngine::createView(nullptr)));
}

int visibleTopLevels()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += widget->isVisible() ? 1 : 0;
    return count;
}

// A child run: loads one page in this program folder, through the proxy "host:port" when one
// is given (with the user "panel" and password "secret"), then ends as the program does.
int loadOnce(const QString& programFolder, const QUrl& url, const QString& proxy, int argc,
             char* argv[])
{
    AppPaths::setProgramFolder(programFolder);
    QApplication app(argc, argv);
    if (!proxy.isEmpty()) {
        DbCore* db = DbCore::instance();
        db->setSysValBool("CFG_Internet_use_proxy", true);
        db->setSysVal("CFG_Internet_proxy_server", proxy.section(':', 0, 0), true);
        db->setSysVal("CFG_Internet_proxy_port", proxy.section(':', 1), true);
        db->setSysValBool("CFG_Internet_use_auth", true);
        db->setSysVal("CFG_Internet_auth_user", "panel", true);
        ProxyPassword::set("secret");
    }
    const auto view = newView();
    bool kept = false;
    QObject::connect(Browser::sharedProfile()->cookieStore(), &QWebEngineCookieStore::cookieAdded,
                     [&kept](const QNetworkCookie& cookie) { kept |= cookie.name() == "kept"; });
    view->load(url);
    if (!waitForLoad(view.get()))
        return 1;
    // The cookie page's lasting cookie reaches the store on its own time after the load, and
    // the engine writes its store to disk in batches: the run ends once the file holds it.
    if (url.path() == QLatin1String("/cookies")) {
        if (!QTest::qWaitFor([&kept] { return kept; }))
            return 1;
        QFile store(Browser::sharedProfile()->persistentStoragePath() + "/Cookies");
        const auto written = [&store] {
            if (!store.open(QIODevice::ReadOnly))
                return false;
            const bool holds = store.readAll().contains("kept");
            store.close();
            return holds;
        };
        if (!QTest::qWaitFor(written, 45000))
            return 1;
    }
    return 0;
}

} // namespace

class BrowserTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void channelId_data();
    void channelId();
    void panelLoadsItsPageWithTheChannel();
    void reloadOnPlayStart_data();
    void reloadOnPlayStart();
    void thePageStaysWhileItsChannelStays();
    void links_data();
    void links();
    void scriptNavigationIsNotAClick();
    void aFloodOfScriptLinksCostsNothing();
    void thePageTakesEveryKeyWhileItHasTheFocus();
    void linksOfOtherHostsAreDropped();
    void linksReachTheWindowsHandler();
    void slideAndStoredState();
    void cookiesAcrossRuns();
    void proxyFromTheSettings();
    void unreachablePageShowsOurOwn();

private:
    // Runs this program as a child that loads the url (see loadOnce()); true when it ended well.
    bool runChild(const QString& folder, const QUrl& url, const QString& proxy = QString());
    // A panel loaded from the fake service's page, shown in a window of its own.
    std::unique_ptr<BrowserDummy> makePanel();
    void pointIniAtPanel(const QString& extraIni = QString());

    FakeWebService m_web;
    DesktopHandler m_desktop;
    std::unique_ptr<PlayerControl> m_control;
};

void BrowserTest::initTestCase()
{
    QVERIFY(m_web.start());
    m_web.setRoute("/panel", FakeWebReply::ok(panelPage(m_web.port()), "text/html"));
    m_web.setRoute("/outside", FakeWebReply::ok("outside", "text/html"));
    pointIniAtPanel();
    QVERIFY(DbCore::instance()->isOpen());
    SkinFixture::load("default");
    m_control = std::make_unique<PlayerControl>();
    // No such station: the request only sets the playing channel id.
    m_control->playChannel(7);
    QCOMPARE(m_control->channelId(), 7);
    // Nothing may reach the desktop's real handlers.
    for (const char* scheme : kSchemes)
        QDesktopServices::setUrlHandler(scheme, &m_desktop, "open");
}

void BrowserTest::cleanupTestCase()
{
    for (const char* scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void BrowserTest::pointIniAtPanel(const QString& extraIni)
{
    AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder(
        "testplayer",
        "[browser]\nURL=" + m_web.url("/panel?a=1&channel_id=0&b=2").toString() + "\n" + extraIni));
}

std::unique_ptr<BrowserDummy> BrowserTest::makePanel()
{
    auto panel = std::make_unique<BrowserDummy>();
    panel->setPlayerControl(m_control.get());
    panel->resize(400, 400);
    panel->setButtonDistance(16);
    panel->show();
    panel->init();
    viewOf(panel.get())->setGeometry(0, 0, 400, 400);
    return panel;
}

void BrowserTest::channelId_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("replaced in place") << "http://h/p?a=1&channel_id=0&b=2"
                                       << "http://h/p?a=1&channel_id=7&b=2";
    QTest::newRow("no query") << "http://h/p"
                              << "http://h/p?channel_id=7";
    QTest::newRow("appended") << "http://h/p?a=1"
                              << "http://h/p?a=1&channel_id=7";
    QTest::newRow("every one") << "http://h/p?channel_id=1&channel_id=2"
                               << "http://h/p?channel_id=7&channel_id=7";
    QTest::newRow("others kept as written") << "http://h/p?q=a%26b&channel_id=3"
                                            << "http://h/p?q=a%26b&channel_id=7";
}

void BrowserTest::channelId()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(BrowserDummy::withChannelId(QUrl(url), 7).toString(QUrl::FullyEncoded), expected);
}

void BrowserTest::panelLoadsItsPageWithTheChannel()
{
    m_web.clearRequests();
    auto panel = makePanel();
    QVERIFY(waitForLoad(viewOf(panel.get())));
    const auto requests = m_web.requestsTo("/panel");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().path, QByteArray("/panel?a=1&channel_id=7&b=2"));
    QVERIFY(viewOf(panel.get())->isVisible());
}

void BrowserTest::reloadOnPlayStart_data()
{
    QTest::addColumn<QString>("modus");
    QTest::addColumn<int>("loads");
    QTest::newRow("player") << "" << 2;
    QTest::newRow("stream scanner") << "STREAMSCANNER" << 1;
}

void BrowserTest::reloadOnPlayStart()
{
    QFETCH(QString, modus);
    QFETCH(int, loads);
    pointIniAtPanel("[player]\nname=testplayer\nmodus=" + modus + "\n");
    m_web.clearRequests();
    auto panel = makePanel();
    QVERIFY(waitForLoad(viewOf(panel.get())));
    m_control->playChannel(8);
    if (loads > 1)
        QVERIFY(waitForLoad(viewOf(panel.get())));
    else
        QTest::qWait(500); // nothing happens: no second load
    const auto requests = m_web.requestsTo("/panel");
    QCOMPARE(requests.size(), loads);
    QCOMPARE(requests.last().path, loads > 1 ? QByteArray("/panel?a=1&channel_id=8&b=2")
                                             : QByteArray("/panel?a=1&channel_id=7&b=2"));
    m_control->playChannel(7);
    pointIniAtPanel();
}

// A podcast episode, or the same station again, keeps the channel: the page is not loaded
// again and keeps what was typed into it; another station loads its page.
void BrowserTest::thePageStaysWhileItsChannelStays()
{
    QTemporaryDir dir;
    const QString episode = dir.filePath("episode.mp3");
    QVERIFY2(Mp3Fixture::writeTone(episode, 1.0), qPrintable(Mp3Fixture::errorString()));
    const int podcast = 61;
    SqlTest::exec("delete from pdb_podcast_folgen where podcast_id=?", {podcast});
    SqlTest::exec("delete from pdb_podcasts where id=?", {podcast});
    SqlTest::exec("insert into pdb_podcasts (id,titel) values (?,?)", {podcast, "Talk"});
    SqlTest::exec("insert into pdb_podcast_folgen (podcast_id,titel,enclosure_url,datei_pfad,"
                  "schon_gehoert,datum) values (?,'Folge',?,?,'false','2024-05-02 10:00:00')",
                  {podcast, m_web.url("/episode.mp3").toString(), episode});
    m_web.clearRequests();
    auto panel = makePanel();
    Browser* view = viewOf(panel.get());
    QVERIFY(waitForLoad(view));
    const QString typed = "getElementById('typed').value";
    evaluate(view, "document." + typed + " = 'Suche: Jazz'");
    QCOMPARE(evaluate(view, "document." + typed).toString(), QString("Suche: Jazz"));

    QSignalSpy started(m_control.get(), &PlayerControl::PlaybackStarted);
    m_control->playPodcast(podcast, 0);
    QCOMPARE(started.size(), 1);
    m_control->playChannel(7); // the same station again
    QCOMPARE(started.size(), 2);
    QTest::qWait(1000); // nothing happens: no second load
    QCOMPARE(m_web.requestsTo("/panel").size(), 1);
    QCOMPARE(evaluate(view, "document." + typed).toString(), QString("Suche: Jazz"));

    m_control->playChannel(8);
    QVERIFY(waitForLoad(view));
    const auto requests = m_web.requestsTo("/panel");
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.last().path, QByteArray("/panel?a=1&channel_id=8&b=2"));
    m_control->OnStopButton();
    m_control->playChannel(7);
}

void BrowserTest::links_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("opened");
    QTest::newRow("qlradio") << 0 << "qlradio:%7Cchannelid%7C7"
                             << "";
    QTest::newRow("qlradio escaped twice, new window") << 1 << "qlradio:|channelid|7"
                                                       << "";
    QTest::newRow("http, new window") << 2 << ""
                                      << "/outside";
    QTest::newRow("file") << 3 << ""
                          << "";
    QTest::newRow("file, new window") << 4 << ""
                                      << "";
    QTest::newRow("mailto, new window") << 5 << ""
                                        << "";
    QTest::newRow("qlradio, long")
        << 6 << "qlradio:%7Cchannelid%7C7%7C" + QString(kLongPart, 'x') << "";
    QTest::newRow("qlradio, longer than a link can be") << 7 << ""
                                                        << "";
}

void BrowserTest::links()
{
    QFETCH(int, row);
    QFETCH(QString, call);
    QFETCH(QString, opened);
    auto panel = makePanel();
    QVERIFY(loadAndSettle(viewOf(panel.get()), panel->url()));
    QSignalSpy calls(panel.get(), &BrowserDummy::externCall);
    m_desktop.opened.clear();
    const int windows = visibleTopLevels();

    clickRow(viewOf(panel.get()), row);
    if (!call.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(calls.size(), 1, 10000);
    else if (!opened.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop.opened.size(), 1, 10000);
    // Time for anything else to arrive.
    QTest::qWait(ExternOpenWebView::LingerMs * 3);

    QCOMPARE(calls.size(), call.isEmpty() ? 0 : 1);
    if (!call.isEmpty())
        QCOMPARE(calls.first().first().toString(), call);
    QCOMPARE(m_desktop.opened.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(m_desktop.opened.first().path(), opened);
    QCOMPARE(visibleTopLevels(), windows);
    // The panel stays on its page.
    QCOMPARE(viewOf(panel.get())->url().path(), QString("/panel"));
}

void BrowserTest::scriptNavigationIsNotAClick()
{
    auto panel = makePanel();
    QVERIFY(loadAndSettle(viewOf(panel.get()), panel->url()));
    QSignalSpy calls(panel.get(), &BrowserDummy::externCall);
    viewOf(panel.get())
        ->page()
        ->runJavaScript("location.href = 'qlradio:|channelid|9';"
                        "document.links[0].click();"
                        "window.open('qlradio:|channelid|9');");
    QTest::qWait(1500); // nothing happens: the page process gets no call through
    QCOMPARE(calls.size(), 0);
}

void BrowserTest::aFloodOfScriptLinksCostsNothing()
{
    m_web.setRoute("/flood", FakeWebReply::ok(kFloodPage, "text/html"));
    auto panel = makePanel();
    QUrl flood = panel->url();
    flood.setPath("/flood");
    QVERIFY(loadAndSettle(viewOf(panel.get()), flood));
    QSignalSpy calls(panel.get(), &BrowserDummy::externCall);
    LogCapture log;
    QTest::qWait(1000); // the page is at it
    const qint64 memoryBefore = residentMiB();
    const qint64 cpuBefore = mainThreadCpuMs();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(3000);
    // The engine's own part of each navigation varies with its flood guard; reported only.
    qInfo("main thread: %lld ms of CPU in %lld ms; resident memory grew by %lld MiB",
          mainThreadCpuMs() - cpuBefore, clock.elapsed(), residentMiB() - memoryBefore);
    QCOMPARE(calls.size(), 0);
    // Dropped before any work of the program's: no copy of a link went anywhere.
    qsizetype longest = 0;
    for (const QString& line : log.lines())
        longest = qMax(longest, line.size());
    QVERIFY2(longest < 1024, qPrintable(QString::number(longest)));
    QCOMPARE(viewOf(panel.get())->url().path(), QString("/flood"));
}

// X hands the keys of the page's window to the top-level window, as the window here is sent
// them. (Whether the page's field takes them is for the desktop test: without a window system
// the page gets no keyboard of its own.)
void BrowserTest::thePageTakesEveryKeyWhileItHasTheFocus()
{
    QWidget window;
    window.resize(500, 500);
    auto* button = new QPushButton("button", &window);
    QSignalSpy pressed(button, &QPushButton::clicked);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), &window);
    QSignalSpy shortcuts(shortcut, &QShortcut::activated);
    auto* panel = new BrowserDummy(&window);
    panel->setPlayerControl(m_control.get());
    panel->setGeometry(0, 100, 400, 300);
    panel->setButtonDistance(16);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    panel->init();
    Browser* view = viewOf(panel);
    QWidget* page = panel->browser()->widget();
    page->setGeometry(0, 100, 400, 200);
    QVERIFY(loadAndSettle(view, panel->url()));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    QWindow* top = window.windowHandle();

    // Through the page's window, as the window system gives the click.
    QTest::mouseClick(view->windowHandle(), Qt::LeftButton, {},
                      view->focusProxy()->mapTo(view, QPoint(200, 150)));
    QTRY_VERIFY_WITH_TIMEOUT(page->hasFocus(), 5000);
    for (char key : {'a', ' ', 'b'})
        QTest::keyClick(top, key);
    QTest::keyClick(top, Qt::Key_M, Qt::ControlModifier);
    QTest::keyClick(top, Qt::Key_Escape);
    QTest::qWait(300); // time for anything to arrive
    QCOMPARE(pressed.size(), 0);
    QCOMPARE(shortcuts.size(), 0);
    QVERIFY(page->hasFocus());

    // A click elsewhere in the window: the window's keys are its own again.
    QTest::mouseClick(top, Qt::LeftButton, {}, QPoint(450, 50));
    QVERIFY(!page->hasFocus());
    QTest::keyClick(top, Qt::Key_M, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(shortcuts.size(), 1, 5000);
    button->setFocus();
    QTest::keyClick(top, ' ');
    QTRY_COMPARE_WITH_TIMEOUT(pressed.size(), 1, 5000);
}

void BrowserTest::linksOfOtherHostsAreDropped()
{
    auto panel = makePanel();
    QUrl other = panel->url();
    other.setHost("localhost");
    QVERIFY(loadAndSettle(viewOf(panel.get()), other));
    QSignalSpy calls(panel.get(), &BrowserDummy::externCall);
    clickRow(viewOf(panel.get()), 0);
    clickRow(viewOf(panel.get()), 1);
    QTest::qWait(1500); // nothing happens: the page process gets no call through
    QCOMPARE(calls.size(), 0);
}

void BrowserTest::linksReachTheWindowsHandler()
{
    PlayerProgram program;
    Player& window = *program.window();
    auto* panel = new BrowserDummy(&window);
    window.setBrowserPanel(panel);
    // The window was never shown: its handler keeps the link for the end of start-up.
    emit panel->externCall("qlradio:|channelid|7");
    QCOMPARE(window.linksHandler()->queuedLinks(), 1);
}

void BrowserTest::slideAndStoredState()
{
    DbCore::instance()->setSysVal(BrowserDummy::StateKey, QString(), true);
    QVERIFY(!BrowserDummy::storedOpenState().has_value());

    QWidget window;
    window.resize(500, 700);
    auto* panel = new BrowserDummy(&window);
    panel->resize(400, 260);
    panel->setOpenTop(300);
    panel->setCurrentTop(300);
    panel->setXPosition(20);
    panel->setClosedOffset(24);
    panel->setButtonDistance(16);
    panel->setCollapsed(false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(panel->y(), 300);
    QCOMPARE(panel->shownHeight(), 260);
    Button* button = panel->button();
    QSignalSpy shown(panel, &BrowserDummy::shownHeightChanged);

    // Closing: the slide runs its full time, a second press meanwhile changes nothing.
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(panel->isSliding());
    QVERIFY(!panel->isOpen());
    QTest::qWait(100); // the second click comes while the panel slides
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isSliding(), 10000);
    QVERIFY(clock.elapsed() >= BrowserDummy::SlideMs);
    // The panel stays where it rests; the line above its part in view came down, so the lists
    // above it grew by all but the 24 lines with the button.
    QCOMPARE(panel->geometry(), QRect(0, 300, 400, 260));
    QCOMPARE(panel->shownHeight(), 24);
    QCOMPARE(panel->currentTop(), 300 + 260 - 24);
    QVERIFY(shown.count() > 2);
    QCOMPARE(shown.last().first().toInt(), 24);
    // Without init() the panel has no page, so no web view was made at all.
    QVERIFY(!panel->browser());
    QVERIFY(!button->isChecked());
    QCOMPARE(BrowserDummy::storedOpenState(), std::optional<bool>(false));
    // Nothing above the open top is drawn or shaped: only the lowest 24 lines stay in view.
    QCOMPARE(panel->mask().boundingRect().top(), 260 - 24);
    const QImage shape = panel->shapePicture().toImage();
    QCOMPARE(shape.size(), QSize(400, 24));
    QCOMPARE(qAlpha(shape.pixel(200, 10)), 0xff);

    // A new panel placed from the stored state, as the skin loader does, is closed too.
    BrowserDummy restored(&window);
    restored.resize(400, 260);
    restored.setOpenTop(300);
    restored.setCurrentTop(300);
    restored.setClosedOffset(24);
    restored.setCollapsed(!*BrowserDummy::storedOpenState());
    QCOMPARE(restored.y(), 300);
    QCOMPARE(restored.shownHeight(), 24);
    QVERIFY(!restored.isOpen());

    // Opening again.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(panel->isSliding());
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isSliding(), 10000);
    QCOMPARE(panel->geometry(), QRect(0, 300, 400, 260));
    QCOMPARE(panel->shownHeight(), 260);
    QVERIFY(!panel->browser());
    QVERIFY(button->isChecked());
    QCOMPARE(DbCore::instance()->getSysVal(BrowserDummy::StateKey, true), QString("true"));
    QCOMPARE(panel->mask().boundingRect().top(), 0);
    QCOMPARE(panel->shapePicture().size(), QSize(400, 260));
    // Closed, the panel keeps only the lines in view; open, the whole shape, whose lowest lines
    // are the closed one's.
    QCOMPARE(panel->shapePicture().toImage().copy(0, 260 - 24, 400, 24), shape);
}

void BrowserTest::cookiesAcrossRuns()
{
    m_web.setRoute("/cookies", FakeWebReply::ok("<html>cookies</html>", "text/html")
                                   .header("Set-Cookie", "kept=1; Max-Age=86400; Path=/")
                                   .header("Set-Cookie", "session=1; Path=/"));
    const QString folder = TestEnvironment::makeProgramFolder("cookieplayer");
    const auto run = [&] { return runChild(folder, m_web.url("/cookies")); };
    m_web.clearRequests();
    QVERIFY(run());
    QVERIFY(run());
    const auto requests = m_web.requestsTo("/cookies");
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests.at(0).header("Cookie").isEmpty());
    QCOMPARE(requests.at(1).header("Cookie"), QByteArray("kept=1"));
}

void BrowserTest::proxyFromTheSettings()
{
    m_web.requireProxyCredentials("panel", "secret");
    m_web.setRoute("/proxied", FakeWebReply::ok("<html>proxied</html>", "text/html"));
    m_web.clearRequests();
    QVERIFY(runChild(TestEnvironment::makeProgramFolder("proxyplayer"),
                     QUrl("http://panel.quillmere.test/proxied"),
                     "127.0.0.1:" + QString::number(m_web.port())));
    m_web.requireProxyCredentials(QString(), QString());
    const auto requests = m_web.requestsTo("/proxied");
    QVERIFY(!requests.isEmpty());
    QVERIFY(requests.last().viaProxy);
    QCOMPARE(requests.last().host, QString("panel.quillmere.test"));
    QCOMPARE(requests.last().answeredStatus, 200);
}

// A page that cannot be loaded never leaves the web engine's own (English) error page on
// screen: the program's page from its folder comes instead, or a line of its own without it.
void BrowserTest::unreachablePageShowsOurOwn()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QUrl gone(QStringLiteral("http://127.0.0.1:%1/gone").arg(closed.serverPort()));
    closed.close();
    const QString ownPage = AppPaths::programFolder() + "webpanel.html";
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/webpanel.html", ownPage));
    const auto text = [](Browser& view) {
        QString plain;
        view.page()->toPlainText([&plain](const QString& result) { plain = result; });
        QTest::qWaitFor([&plain] { return !plain.isEmpty(); }, 5000);
        return plain;
    };

    const auto made = newView();
    Browser& view = *made;
    view.resize(400, 300);
    view.show();
    view.load(gone);
    QTRY_COMPARE_WITH_TIMEOUT(view.url(), Browser::unavailablePage(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(text(view).contains("nicht erreichbar"), 10000);

    QVERIFY(QFile::remove(ownPage));
    view.load(gone);
    QTRY_VERIFY_WITH_TIMEOUT(text(view).contains("TEXT_BROWSER_PAGE_UNAVAILABLE"), 30000);
}

bool BrowserTest::runChild(const QString& folder, const QUrl& url, const QString& proxy)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The fake service answers from this thread's event loop while the child runs.
    QSignalSpy finished(&child, &QProcess::finished);
    QStringList arguments = {"--load-once", folder, url.toString()};
    if (!proxy.isEmpty())
        arguments << proxy;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    return finished.wait(60000) && child.exitStatus() == QProcess::NormalExit &&
           child.exitCode() == 0;
}

int main(int argc, char* argv[])
{
    if (argc >= 4 && qstrcmp(argv[1], "--load-once") == 0)
        return loadOnce(QString::fromLocal8Bit(argv[2]), QUrl(QString::fromLocal8Bit(argv[3])),
                        argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString(), 1, argv);
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    BrowserTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browser.moc"

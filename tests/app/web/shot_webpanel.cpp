// The main window on the default skin with the web panel open, showing a page of its own.
#include "apppaths.h"
#include "browser.h"
#include "browserdummy.h"
#include "playerfixture.h"
#include "playerprogram.h"
#include "programtexts.h"
#include "testenv.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

namespace
{

const char* const kPage =
    "<html><body style='font-family:DejaVu Sans;margin:12px;background:#f4f6f8;color:#223'>"
    "<h3 style='margin:0 0 8px'>Now on air</h3>"
    "<p style='margin:0 0 6px'>Station 7 plays the evening programme.</p>"
    "<p style='margin:0'><a href='qlradio:|channelid|7'>Play again</a> &middot; "
    "<a href='https://www.quillmere.example/' target='_blank'>More about the station</a></p>"
    "</body></html>";

QPoint pair(PlayerView* view, const QString& key)
{
    return PlayerFixture::skinPoint(view, key);
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt WebEngine refuses to start as root with its sandbox on.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    installProgramTexts();
    PlayerFixture::prepare();
    // The panel's own page stays blank; the shot shows a page of its own.
    AppPaths::setProgramFolder(
        TestEnvironment::makeProgramFolder("Testplayer", "[browser]\nURL=about:blank\n"));
    PlayerProgram program;
    Player& window = *program.window();
    PlayerFixture::buildPanels(&window);
    PlayerView* view = window.playerView();

    // The panel placed as the skin loader places it.
    auto* panel = new BrowserDummy(&window);
    window.setBrowserPanel(panel);
    const QPoint pos = pair(view, "EXTRA-BrowserPos");
    const QStringList animation = view->getSkinValue("EXTRA-BrowserAnimationPos").split(',');
    const QPoint size = pair(view, "EXTRA-BrowserSize");
    panel->setOpenTop(pos.y());
    panel->setCurrentTop(pos.y());
    panel->move(pos);
    panel->setXPosition(animation.value(0).toInt());
    panel->setClosedOffset(animation.value(1).toInt());
    panel->setButtonDistance(animation.value(2).toInt());
    panel->resize(window.contentArea()->width(), size.y());
    panel->setCollapsed(false);
    panel->init();

    window.resize(window.width(), qMax(window.height(), pos.y() + size.y() + 24));
    window.contentArea()->resize(window.contentArea()->width(),
                                 window.height() - window.contentArea()->y());
    window.createBackgroundImage();

    auto* page = static_cast<Browser*>(panel->browser());
    if (!page)
        return 1;
    QSignalSpy loaded(page, &Browser::loadFinished);
    page->setHtml(QString::fromUtf8(kPage));
    window.show();
    if (!loaded.wait(30000))
        return 1;
    QTest::qWait(800); // the page paints before the picture (no signal for it)
    return saveScreenshot(window.grab().toImage(), "webpanel_open") ? 0 : 1;
}

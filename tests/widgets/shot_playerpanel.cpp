// Screenshot: the main panel as the default skin lays it out, with a station playing.

#include "button.h"
#include "hoverwidget.h"
#include "playerpanelhost.h"
#include "playerview.h"
#include "programtexts.h"
#include "skinatlas.h"
#include "skinfixture.h"
#include "spectrumanalyzer.h"
#include "timebar.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

namespace
{
// Keeps the remembered volume out of the user's own settings.
void useTemporaryHome(const QTemporaryDir& home)
{
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.filePath(QString::fromLatin1(variable)).toLocal8Bit());
}

// The option panel beside the option button, as the browse screen supplies it.
class ShotHost : public PlayerPanelHost
{
public:
    HoverWidget* createHoverWidget(int, int, QWidget* parent) override
    {
        return new HoverWidget(parent);
    }
};

// The panel with its floating parts (display lines, level meter, children of the panel).
QImage composed(PlayerView& view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir home;
    useTemporaryHome(home);
    QApplication app(argc, argv);
    installProgramTexts();
    SkinFixture::load(QStringLiteral("default"));
    ShotHost host;
    PlayerPanelHost::setInstance(&host);

    QWidget mainWindow;
    auto* view = new PlayerView(&mainWindow);
    view->adjustToBackground();
    SkinAtlas::instance()->entryPoints()->SetupElements(view);

    view->setDisplayText(0, QStringLiteral("Radio Nordlicht \u2013 Jazz am Abend"));
    view->setDisplayText(1, QStringLiteral("Miles Davis \u2013 So What"));
    view->setDisplayText(2, QStringLiteral("00:12:41"));
    view->setDisplayText(4, QStringLiteral("128 kbit/s"));
    view->initHoverWidget(1, 0);
    if (Button* play = view->playerButton(1))
        play->setState(Button::Checked);
    if (Timebar* bar = view->timebar())
        bar->OnTimeChanged(0, 0); // a live stream has no length
    if (SpectrumAnalyzer* meter = view->spectrum()) {
        const int bands[2][10] = {{72, 88, 64, 55, 47, 38, 30, 22, 60, 58},
                                  {80, 70, 58, 50, 42, 34, 26, 15, 60, 58}};
        for (const auto& b : bands)
            meter->setLevel(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9]);
    }
    mainWindow.resize(view->size());
    mainWindow.show();
    QEventLoop settle;
    QTimer::singleShot(50, &settle, &QEventLoop::quit);
    settle.exec();
    // The resting look: no button shows the keyboard focus.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();

    const bool saved = saveScreenshot(composed(*view), QStringLiteral("player_panel"));
    delete view;
    return saved ? 0 : 1;
}

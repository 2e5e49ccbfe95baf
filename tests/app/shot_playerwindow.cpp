// Screenshot: the main window with the default skin, its panels composed on the translucent
// layer, over a plain desktop.

#include "playerfixture.h"

#include "button.h"
#include "player.h"
#include "playerprogram.h"
#include "playerview.h"
#include "programtexts.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>

namespace
{
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window drawn over a desktop-coloured backdrop, clipped to its window mask. The window
// paints its surface as it is (it replaces what lies below), so it is drawn on its own first,
// as the window system would get it.
QImage onDesktop(Player* window)
{
    QImage surface(window->size(), QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    {
        QPainter painter(&surface);
        window->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    if (!window->mask().isEmpty()) {
        QImage shaped(surface.size(), QImage::Format_ARGB32_Premultiplied);
        shaped.fill(Qt::transparent);
        QPainter painter(&shaped);
        painter.setClipRegion(window->mask());
        painter.drawImage(0, 0, surface);
        painter.end();
        surface = shaped;
    }
    const int margin = 24;
    QImage image(window->size() + QSize(2 * margin, 2 * margin),
                 QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient desktop(0, 0, 0, image.height());
    desktop.setColorAt(0, QColor("#5b6b78"));
    desktop.setColorAt(1, QColor("#3e4a54"));
    painter.fillRect(image.rect(), desktop);
    painter.drawImage(margin, margin, surface);
    return image;
}
} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    installProgramTexts();
    PlayerFixture::prepare(QStringLiteral("quillmere"));
    PlayerProgram program;
    Player* window = program.window();
    PlayerFixture::buildPanels(window);
    PlayerView* view = window->playerView();
    view->setDisplayText(0, QStringLiteral("Radio Nordlicht \u2013 Jazz am Abend"));
    view->setDisplayText(1, QStringLiteral("Miles Davis \u2013 So What"));
    view->setDisplayText(2, QStringLiteral("00:12:41"));
    view->setDisplayText(4, QStringLiteral("128 kbit/s"));
    // Room for the lists above the web panel's part of the content area.
    QWidget* content = window->contentArea();
    content->resize(content->width(), 600);
    window->resize(window->width(), content->y() + content->height());
    window->move(200, 120);
    window->show();
    // The first-steps popup slides in; the grab waits until it rests.
    settle(1000);
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    const bool saved = saveScreenshot(onDesktop(window), QStringLiteral("player_window"));
    return saved ? 0 : 1;
}

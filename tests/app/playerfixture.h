#pragma once

// The main window as the skin loader lays it out, on the default skin: the main panel, the
// options panel below it, the content area and the resize grip. Include after testenv.h.

#include "apppaths.h"
#include "player.h"
#include "playeroptionbrowser.h"
#include "playerview.h"
#include "qlsizegrip.h"
#include "skinatlas.h"
#include "skinfixture.h"
#include "testenv.h"

#include <QPoint>
#include <QStringList>

namespace PlayerFixture
{
inline QPoint skinPoint(PlayerView* view, const QString& key)
{
    const QStringList parts = view->getSkinValue(key).split(QLatin1Char(','));
    return parts.size() >= 2 ? QPoint(parts[0].toInt(), parts[1].toInt()) : QPoint();
}

// Points the program folder at a fresh ini with the player name and loads the default skin.
inline void prepare(const QString& playerName = QStringLiteral("Testplayer"))
{
    AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder(playerName));
    SkinFixture::load(QStringLiteral("default"));
}

// Builds the panels into the window and its background.
inline void buildPanels(Player* window)
{
    auto* view = new PlayerView(window);
    view->setPlayerControl(window->playerControl());
    view->adjustToBackground();
    SkinAtlas::instance()->entryPoints()->SetupElements(view);
    window->setPlayerView(view);
    view->move(skinPoint(view, QStringLiteral("MAIN-Pos")));

    // The options panel rests behind the main panel and slides out downwards.
    auto* options = new PlayerOptionBrowser(window);
    const QPoint optionPos = skinPoint(view, QStringLiteral("MAIN-PlayerOptionPos"));
    const QPoint heights = skinPoint(view, QStringLiteral("MAIN-OptionHeight"));
    const int buttonOffset = skinPoint(view, QStringLiteral("MAIN-PlayerOptionsAnimationPos")).x();
    options->setPlacement(view->width(), heights.x(), optionPos.y(), heights.y(), buttonOffset);
    window->setOptionBrowser(options);

    QWidget* content = window->contentArea();
    const QPoint contentPos = skinPoint(view, QStringLiteral("EXTRA-Pos"));
    content->setGeometry(contentPos.x(), contentPos.y(), view->width(), 400);
    // The open options panel lies over the content area.
    content->lower();

    auto* grip = new qlSizeGrip(window);
    const QPoint offset = skinPoint(view, QStringLiteral("RESIZE-Pos"));
    grip->setOffset(offset.x(), offset.y());
    window->setSizeGrip(grip);

    // The content area fills the window below the panels; the window keeps the skin's
    // minimum size.
    window->resize(view->width(), contentPos.y() + content->height());
    content->resize(window->width() - contentPos.x(), window->height() - contentPos.y());
    grip->updatePosition();
    window->resetBackgroundPixmaps();
    window->createBackgroundImage();
}
} // namespace PlayerFixture

#pragma once

#include "navigationview.h"
#include "player.h"
#include "playerextrascreen.h"
#include "playerfixture.h"
#include "playerprogram.h"

#include <QTest>

// Shows the main window with room for the lists above the web panel's part of the content
// area; returns its browse screen, or null when it did not come up.
inline PlayerExtraScreen* showBrowseWindow(PlayerProgram& program)
{
    Player* window = program.window();
    PlayerFixture::buildPanels(window);
    QWidget* content = window->contentArea();
    content->resize(content->width(), 600);
    window->resize(window->width(), content->y() + content->height());
    window->resetBackgroundPixmaps();
    window->createBackgroundImage();
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    auto* screen = qobject_cast<PlayerExtraScreen*>(content);
    return screen && screen->navigation() ? screen : nullptr;
}

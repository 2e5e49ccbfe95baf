/*
 * Brings the browse screen into the window as its content area and ties the window's navigation
 * and list-refresh signals to the code that carries them out.
 */
#include "player.h"

#include "browsedialogs.h"
#include "filtermanager.h"
#include "listregistration.h"
#include "navigationview.h"
#include "playerextrascreen.h"
#include "playerwebpanel.h"

QWidget* Player::createBrowseScreen()
{
    registerListModels();
    PlayerExtraScreen* screen = PlayerExtraScreen::instance();
    screen->setParent(this);
    screen->setObjectName(QStringLiteral("contentArea"));
    screen->setPlayerControl(m_control);
    connect(this, &Player::navigationItemRequested, screen, [screen](int entry, int subEntry) {
        // The navigation is looked up on each request, so one that arrives while there is none is
        // dropped.
        if (screen->navigation())
            screen->navigation()->setCurrentNavItem(entry, subEntry);
    });
    connect(this, &Player::currentModelRefreshRequested, FilterManager::instance(),
            &FilterManager::updateModel);
    m_webPanel->followScreen(screen);
    return screen;
}

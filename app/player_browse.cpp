#include "player.h"

#include "browsedialogs.h"
#include "browserdummy.h"
#include "filtermanager.h"
#include "listregistration.h"
#include "navigationview.h"
#include "playerextrascreen.h"

#include <memory>

QWidget* Player::createBrowseScreen()
{
    registerListModels();
    PlayerExtraScreen* screen = PlayerExtraScreen::instance();
    screen->setParent(this);
    screen->setObjectName(QStringLiteral("contentArea"));
    connect(this, &Player::navigationItemRequested, screen, [screen](int entry, int subEntry) {
        if (screen->navigation())
            screen->navigation()->setCurrentNavItem(entry, subEntry);
    });
    connect(this, &Player::currentModelRefreshRequested, FilterManager::instance(),
            &FilterManager::updateModel);
    // The web panel lies over the screen's lower part: it follows the screen's height and width.
    auto lastHeight = std::make_shared<int>(0);
    connect(screen, &PlayerExtraScreen::resized, this, [this, screen, lastHeight] {
        auto* panel = qobject_cast<BrowserDummy*>(browserPanel());
        if (panel && *lastHeight > 0) {
            panel->shiftBy(screen->height() - *lastHeight);
            panel->resize(screen->width(), panel->height());
        }
        *lastHeight = screen->height();
    });
    return screen;
}

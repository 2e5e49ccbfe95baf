#include "playerwebpanel.h"

#include "browserdummy.h"
#include "player.h"
#include "playerextrascreen.h"

PlayerWebPanel::PlayerWebPanel(Player* window) : m_window(window) {}

void PlayerWebPanel::replace(QWidget* previous, QWidget* panel)
{
    if (auto* old = qobject_cast<BrowserDummy*>(previous))
        old->disconnect(m_window);
    auto* web = qobject_cast<BrowserDummy*>(panel);
    if (!web)
        return;
    // The lists end where the web panel's part in view begins.
    if (auto* screen = qobject_cast<PlayerExtraScreen*>(m_window->contentArea()))
        connect(web, &BrowserDummy::shownHeightChanged, screen,
                &PlayerExtraScreen::setWebPanelHeight);
    connect(web, &BrowserDummy::MaskChanged, m_window, &Player::OnChildMaskChanged);
}

void PlayerWebPanel::followScreen(PlayerExtraScreen* screen)
{
    // The web panel lies over the screen's lower part.
    connect(screen, &PlayerExtraScreen::resized, this, [this, screen] {
        auto* panel = qobject_cast<BrowserDummy*>(m_window->browserPanel());
        if (panel && m_lastScreenHeight > 0) {
            panel->shiftBy(screen->height() - m_lastScreenHeight);
            panel->resize(screen->width(), panel->height());
        }
        m_lastScreenHeight = screen->height();
    });
}

#include "playerwebpanel.h"

#include "browserdummy.h"
#include "playerextrascreen.h"

void PlayerWebPanel::replace(QWidget* panel, PlayerExtraScreen* screen)
{
    m_panel = qobject_cast<BrowserDummy*>(panel);
    // The lists end where the web panel's part in view begins.
    if (m_panel && screen)
        connect(m_panel, &BrowserDummy::shownHeightChanged, screen,
                &PlayerExtraScreen::setWebPanelHeight);
}

void PlayerWebPanel::followScreen(PlayerExtraScreen* screen)
{
    // The web panel lies over the screen's lower part.
    connect(screen, &PlayerExtraScreen::resized, this, [this, screen] {
        if (m_panel && m_lastScreenHeight > 0) {
            m_panel->shiftBy(screen->height() - m_lastScreenHeight);
            m_panel->resize(screen->width(), m_panel->height());
        }
        m_lastScreenHeight = screen->height();
    });
}

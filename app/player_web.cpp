// The main window's tray agent and encoder check.
#include "player.h"

#include "agent.h"
#include "lamecheck.h"

bool Player::checkLameEncDll()
{
    return LameCheck::checkLameEncDll();
}

void Player::showTrayIcon()
{
    if (!m_trayAgent) {
        m_trayAgent = new QuillmereAgent(this);
        connect(m_trayAgent, &QuillmereAgent::restoreRequested, this, &Player::restoreWindow);
        // The window's own close asks about running recordings and ends the program.
        connect(m_trayAgent, &QuillmereAgent::quitRequested, this, &QWidget::close);
    }
    m_trayAgent->showIcon();
}

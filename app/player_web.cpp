// The main window's tray and encoder check.
#include "player.h"

#include "lamecheck.h"
#include "playertray.h"

bool Player::checkLameEncDll()
{
    return LameCheck::checkLameEncDll();
}

void Player::showTrayIcon()
{
    m_tray->showIcon();
}

QuillmereAgent* Player::trayAgent() const
{
    return m_tray->agent();
}

// Static, so the probe can be set without a window; it is moved on because the by-value parameter
// is not used again.
void Player::setTrayProbe(std::function<bool()> probe)
{
    PlayerTray::setTrayProbe(std::move(probe));
}

void Player::Minimize()
{
    m_tray->minimize();
}

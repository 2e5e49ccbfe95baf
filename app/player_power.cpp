// The main window's part of power and the desktop session forwards to its power window.

#include "player.h"

#include "playerpowerwindow.h"
#include "poweractions.h"
#include "powercycle.h"

PowerCycle* Player::powerCycle() const
{
    return m_power->cycle();
}

ProxyKeyring* Player::proxyKeyring() const
{
    return m_power->keyring();
}

bool Player::isShutdownInProgress() const
{
    return m_power->isShutdownInProgress();
}

// This is the flag PlayerClosing::closeRequested() consults: when it reads true, closing goes
// ahead without the question even while a recording runs.
void Player::setShutdownInProgress(bool on)
{
    m_power->setShutdownInProgress(on);
}

bool Player::allowSessionEnd()
{
    return m_power->allowSessionEnd();
}

void Player::PreventFromHypernate()
{
    m_power->cycle()->PreventFromHypernate();
}

void Player::SystemSuspend()
{
    // Suspending goes straight to a static PowerActions call and does not pass through the power
    // window, unlike SystemShutdown() below.
    PowerActions::systemSuspend();
}

void Player::SystemShutdown()
{
    m_power->shutdown();
}

void Player::setAutostart(bool on)
{
    m_power->setAutostart(on);
}

bool Player::isAutostart() const
{
    return m_power->isAutostart();
}

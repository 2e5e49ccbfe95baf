// The main window's part of power and the desktop session: keeping awake, suspend and
// power-off, the autostart entry and the question before the session ends.

#include "player.h"

#include "desktopentry.h"
#include "keyring.h"
#include "log.h"
#include "logcategories.h"
#include "poweractions.h"
#include "powercycle.h"
#include "powerwindowhost.h"
#include "recordingclock.h"

#include <QCoreApplication>

PowerWindowHost* Player::makePowerHost()
{
    return new PowerWindowHost(this);
}

PowerCycle* Player::powerCycle() const
{
    return m_powerHost->cycle();
}

ProxyKeyring* Player::proxyKeyring() const
{
    return m_powerHost->keyring();
}

bool Player::allowSessionEnd()
{
    return m_powerHost->allowSessionEnd();
}

void Player::PreventFromHypernate()
{
    m_powerHost->cycle()->PreventFromHypernate();
}

void Player::SystemSuspend()
{
    PowerActions::systemSuspend();
}

void Player::SystemShutdown()
{
    // The end of the session that follows passes without a question.
    if (PowerActions::mayPowerOff(0, RecordingClock::now()))
        setShutdownInProgress(true);
    PowerActions::systemShutdown(0);
}

void Player::setAutostart(bool on)
{
    QString error;
    if (!DesktopEntry::setAutostart(GetName(), QCoreApplication::applicationFilePath(), on, &error))
        Log::instance()->writeToFile(lcApp(), "setAutostart: " + error);
}

bool Player::isAutostart() const
{
    return DesktopEntry::isAutostart(GetName(), QCoreApplication::applicationFilePath());
}

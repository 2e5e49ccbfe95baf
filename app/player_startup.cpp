// The main window's start: its stages forward to the start-up sequence.

#include "player.h"

// Static, so it can be called before a window exists; the delays go to the PlayerStartup class and
// not to one window's sequence.
void Player::setStartupDelays(const StartupDelays& value)
{
    PlayerStartup::setDelays(value);
}

bool Player::init()
{
    return m_startup->init();
}

bool Player::loadSkin(const QString& name)
{
    return m_startup->loadSkin(name);
}

// A slot, like readyToStart(), so a timer or another signal can trigger the stage.
void Player::initStartup()
{
    m_startup->initStartup();
}

void Player::readyToStart()
{
    m_startup->readyToStart();
}

void Player::finishStartup()
{
    m_startup->finishStartup();
}

UpdateInfo* Player::offerUpdate()
{
    return m_startup->offerUpdate();
}

void Player::resetInterruptedRecordings()
{
    m_startup->resetInterruptedRecordings();
}

const VersionInfo& Player::skinVersion() const
{
    return m_startup->skinVersion();
}

// The main window's part of "qlradio" links forwards to its links window.

#include "player.h"

#include "linkshandler.h"
#include "playerlinkswindow.h"

LinksHandler* Player::linksHandler() const
{
    return m_links->handler();
}

void Player::OnExternCall(const QString& link)
{
    m_links->handler()->handle(link);
}

void Player::OnSearchTimerLink(int type)
{
    m_links->handler()->OnSearchTimerLink(type);
}

void Player::runPendingLinks()
{
    m_links->setStarted();
}

void Player::registerLinkProtocol()
{
    m_links->registerProtocol();
}

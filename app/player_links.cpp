// The main window's part of "qlradio" links: the command handler, the scheme registration
// with the desktop and the keyboard tab order.

#include "player.h"

#include "browserplugin.h"
#include "desktopentry.h"
#include "linkshandler.h"
#include "linkswindowhost.h"
#include "log.h"
#include "logcategories.h"
#include "playerview.h"
#include "volume.h"

#include <QCoreApplication>
#include <QDir>

namespace
{
const QString kScheme = QStringLiteral("qlradio");
// Element ids of the player view in tab order: help, minimise, close, pause, play, stop,
// record, back, forward, mute.
constexpr int kTabButtons[] = {SkinPicture::HelpButton,    SkinPicture::MinimiseButton,
                               SkinPicture::CloseButton,   SkinPicture::PauseButton,
                               SkinPicture::PlayButton,    SkinPicture::StopButton,
                               SkinPicture::RecordButton,  SkinPicture::BackButton,
                               SkinPicture::ForwardButton, SkinPicture::MuteButton};
} // namespace

LinksWindowHost* Player::makeLinksHost()
{
    return new LinksWindowHost(this);
}

LinksHandler* Player::linksHandler() const
{
    return m_linksHost->handler();
}

void Player::OnExternCall(const QString& link)
{
    m_linksHost->handler()->handle(link);
}

void Player::OnSearchTimerLink(int type)
{
    m_linksHost->handler()->OnSearchTimerLink(type);
}

void Player::runPendingLinks()
{
    m_linksHost->setStarted();
}

void Player::registerLinkProtocol()
{
    const QString program = QCoreApplication::applicationFilePath();
    QString error;
    switch (DesktopEntry::registerUrlScheme(kScheme, program, GetName(), &error)) {
    case DesktopEntry::Result::Unchanged:
        break;
    case DesktopEntry::Result::Written:
        Log::instance()->writeToFile(
            lcApp(), "registerLinkProtocol: " + DesktopEntry::schemeHandlerFile(kScheme) +
                         " wert: " + QDir::toNativeSeparators(program));
        break;
    case DesktopEntry::Result::Failed:
        Log::instance()->writeToFile(lcApp(), "registerLinkProtocol: unable to write " + error);
        break;
    }
    BrowserPlugin::registerBrowserPlugin();
}

void Player::buildTabOrder()
{
    m_tabOrder.clear();
    if (PlayerView* view = playerView()) {
        for (int id : kTabButtons)
            m_tabOrder.append(view->button(id));
        m_tabOrder.append(view->volume());
    }
    m_tabOrder.append(contentArea());
}

void Player::updateTabOrder()
{
    m_tabOrder.removeAll(nullptr);
    for (int i = 1; i < m_tabOrder.size(); ++i)
        QWidget::setTabOrder(m_tabOrder.at(i - 1), m_tabOrder.at(i));
}

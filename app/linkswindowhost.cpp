/*
 * Carries out on the Player window what the link handler asks for, and tells that handler when
 * start-up has ended. The first Show event of the window, seen through an event filter, leads by
 * way of the event loop to setStarted(), which runs the links that waited. The other methods pass
 * a request on to the window, the notices or the player panel.
 */
#include "linkswindowhost.h"

#include "button.h"
#include "linkshandler.h"
#include "noticehost.h"
#include "player.h"
#include "playerpanelhost.h"
#include "playerpopup.h"
#include "playerview.h"
#include "windowhost.h"

#include <QEvent>
#include <QTimer>

namespace
{
constexpr int kRecordButton = 3;
constexpr int kAnswerYes = 1;
constexpr int kAnswerNo = 0;
} // namespace

LinksWindowHost::LinksWindowHost(Player* window)
    : QObject(window), m_window(window), m_handler(new LinksHandler(*this, this))
{
    window->installEventFilter(this);
}

// The zero timer lets the window finish handling its Show event before links run. The base call
// returns false, so the event still reaches the window.
bool LinksWindowHost::eventFilter(QObject* watched, QEvent* event)
{
    // The window shows itself once start-up has finished.
    if (watched == m_window && event->type() == QEvent::Show && !m_started)
        QTimer::singleShot(0, this, &LinksWindowHost::setStarted);
    return QObject::eventFilter(watched, event);
}

void LinksWindowHost::setStarted()
{
    // Two Show events before the first timer fires queue two calls; the second ends here.
    if (m_started)
        return;
    // Set before runQueued(), so isStarted() already says true while the waiting links run.
    m_started = true;
    m_window->removeEventFilter(this);
    m_handler->runQueued();
}

void LinksWindowHost::bringToFront()
{
    // From the tray or the task bar alike.
    if (m_window->isHidden() || m_window->isMinimized())
        m_window->restoreWindow();
    m_window->raise();
    m_window->activateWindow();
}

QWidget* LinksWindowHost::popupParent() const
{
    if (QWidget* area = m_window->contentArea())
        return area;
    return m_window;
}

void LinksWindowHost::confirm(const QString& title, const QString& text,
                              const std::function<void(bool)>& done)
{
    // The lambda keeps its own copy of done, because the answer comes after this call has
    // returned. An answer other than 1 counts as no.
    NoticeHost::question(NoticeHost::OverWindow, title, text,
                         {{kAnswerYes, tr("TEXT_POPUP_JA")}, {kAnswerNo, tr("TEXT_POPUP_NEIN")}},
                         [done](int answer) { done(answer == kAnswerYes); });
}

void LinksWindowHost::notify(const QString& title, const QString& text, int kind)
{
    auto* popup = new PlayerPopup(title, text, kind, popupParent());
    // Questions' kinds stay after closing unless told otherwise.
    popup->setAttribute(Qt::WA_DeleteOnClose);
}

bool LinksWindowHost::hasNavigation() const
{
    const WindowHost* host = WindowHost::instance();
    return host && host->navigationTree();
}

void LinksWindowHost::navigate(int topId, int menuId)
{
    emit m_window->navigationItemRequested(topId, menuId);
}

void LinksWindowHost::showBroadcast(int broadcastId)
{
    m_window->setEntryToShow(broadcastId);
    m_window->switchToDetails();
}

void LinksWindowHost::setSplashTimer(int seconds)
{
    emit m_window->setSplashTimer(seconds);
}

void LinksWindowHost::pressRecordButton()
{
    PlayerView* view = m_window->playerView();
    // With no player view, or no Button at that place, the press is dropped silently.
    if (auto* button = view ? qobject_cast<Button*>(view->button(kRecordButton)) : nullptr)
        button->firePressedEvent();
}

void LinksWindowHost::podcastInserted()
{
    m_window->OnPodcastInserted();
}

void LinksWindowHost::podcastFailed()
{
    m_window->OnPodcastFailed();
}

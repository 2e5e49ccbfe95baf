/*
 * Carries out what a link asks of the main window: bringing it up, asking and telling over it,
 * pressing record, and passing navigation, broadcast and podcast requests on as signals. The link
 * handler calls in through the LinksWindow interface, and panels are looked up at the moment of
 * the call. The first show event or a call of setStarted() sets m_started once, and the links
 * queued until then run.
 */
#include "playerlinkswindow.h"

#include "browserplugin.h"
#include "button.h"
#include "desktopentry.h"
#include "linkshandler.h"
#include "log.h"
#include "logcategories.h"
#include "noticehost.h"
#include "playerpanelhost.h"
#include "playerpopup.h"
#include "playerview.h"
#include "windowhost.h"
#include "windowparts.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>

namespace
{
const QString kScheme = QStringLiteral("qlradio");
constexpr int kRecordButton = 3;
constexpr int kAnswerYes = 1;
constexpr int kAnswerNo = 0;
} // namespace

PlayerLinksWindow::PlayerLinksWindow(QWidget* window, const WindowParts* parts,
                                     const QString& playerName)
    : QObject(window), m_window(window), m_parts(parts), m_playerName(playerName),
      m_handler(new LinksHandler(*this, this))
{
    window->installEventFilter(this);
}

void PlayerLinksWindow::setPlayerControl(PlayerControl* control)
{
    m_handler->setPlayerControl(control);
}

// The zero timer lets the show event finish before waiting links run. A second show before it
// fires only queues a second call, which setStarted() ignores.
bool PlayerLinksWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The window shows itself once start-up has finished.
    if (watched == m_window && event->type() == QEvent::Show && !m_started)
        QTimer::singleShot(0, this, &PlayerLinksWindow::setStarted);
    return QObject::eventFilter(watched, event);
}

void PlayerLinksWindow::setStarted()
{
    if (m_started)
        return;
    // Set before runQueued(), so that isStarted() already answers true while the queued links run.
    m_started = true;
    m_window->removeEventFilter(this);
    m_handler->runQueued();
}

// The restore request goes out first, since raise() and activateWindow() do not show a hidden
// window.
void PlayerLinksWindow::bringToFront()
{
    // From the tray or the task bar alike.
    if (m_window->isHidden() || m_window->isMinimized())
        emit restoreRequested();
    m_window->raise();
    m_window->activateWindow();
}

QWidget* PlayerLinksWindow::popupParent() const
{
    if (QWidget* area = m_parts->contentArea())
        return area;
    return m_window;
}

void PlayerLinksWindow::confirm(const QString& title, const QString& text,
                                const std::function<void(bool)>& done)
{
    // The callback holds its own copy of done, as the caller's reference may be gone when the
    // answer comes. An answer of 1 gives done(true), any other number done(false).
    NoticeHost::question(NoticeHost::OverWindow, title, text,
                         {{kAnswerYes, tr("TEXT_POPUP_JA")}, {kAnswerNo, tr("TEXT_POPUP_NEIN")}},
                         [done](int answer) { done(answer == kAnswerYes); });
}

void PlayerLinksWindow::notify(const QString& title, const QString& text, int kind)
{
    auto* popup = new PlayerPopup(title, text, kind, popupParent());
    // Questions' kinds stay after closing unless told otherwise.
    popup->setAttribute(Qt::WA_DeleteOnClose);
}

bool PlayerLinksWindow::hasNavigation() const
{
    const WindowHost* host = WindowHost::instance();
    // False as well while no window host exists.
    return host && host->navigationTree();
}

void PlayerLinksWindow::navigate(int topId, int menuId)
{
    emit navigationRequested(topId, menuId);
}

void PlayerLinksWindow::showBroadcast(int broadcastId)
{
    emit broadcastRequested(broadcastId);
}

void PlayerLinksWindow::setSplashTimer(int seconds)
{
    emit splashTimerRequested(seconds);
}

void PlayerLinksWindow::pressRecordButton()
{
    // Null until a skin has built the main panel; without a view, or with a button of another
    // class, the press is dropped.
    PlayerView* view = m_parts->playerView();
    if (auto* button = view ? qobject_cast<Button*>(view->button(kRecordButton)) : nullptr)
        button->firePressedEvent();
}

void PlayerLinksWindow::podcastInserted()
{
    emit podcastWasInserted();
}

void PlayerLinksWindow::podcastFailed()
{
    emit podcastInsertFailed();
}

void PlayerLinksWindow::registerProtocol()
{
    const QString program = QCoreApplication::applicationFilePath();
    QString error;
    switch (DesktopEntry::registerUrlScheme(kScheme, program, m_playerName, &error)) {
    case DesktopEntry::Result::Unchanged:
        break;
    case DesktopEntry::Result::Written:
        qCDebug(lcApp).noquote() << "registerLinkProtocol: " +
                                        DesktopEntry::schemeHandlerFile(kScheme) +
                                        " wert: " + QDir::toNativeSeparators(program);
        break;
    case DesktopEntry::Result::Failed:
        qCDebug(lcApp).noquote() << "registerLinkProtocol: unable to write " + error;
        break;
    }
    // Runs after each outcome above, so a failed desktop entry does not hold back the plugin's
    // registration.
    BrowserPlugin::registerBrowserPlugin();
}

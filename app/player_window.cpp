// The main window's own events; its surface, closing and keyboard forward to their parts.
// Podcast notices and the details switch stay with the window.

#include "player.h"

#include "abstractlistview.h"
#include "database.h"
#include "log.h"
#include "logcategories.h"
#include "playerclosing.h"
#include "playerextrascreen.h"
#include "playerkeys.h"
#include "playerpopup.h"
#include "playertray.h"
#include "windowsurface.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QShowEvent>

// ---- surface ------------------------------------------------------------------------------

void Player::resetBackgroundPixmaps()
{
    m_surface->resetPixmaps();
}

void Player::createBackgroundImage()
{
    m_surface->compose();
}

QPixmap Player::backgroundPixmap() const
{
    return m_surface->background();
}

void Player::OnChildMaskChanged()
{
    // A changed child mask alters the union of the panels that forms the visible window, so the
    // surface is composed anew.
    m_surface->compose();
}

// Qt can send this event from inside the child's constructor, so watchChild() may receive an
// object whose derived part does not exist yet.
void Player::childEvent(QChildEvent* event)
{
    // Children made before the surface (the links and power windows) need no watching.
    if (event->added() && m_surface)
        m_surface->watchChild(event->child());
    QWidget::childEvent(event);
}

void Player::paintEvent(QPaintEvent* event)
{
    m_surface->paint(event->rect());
}

void Player::moveEvent(QMoveEvent* event)
{
    emit windowMoved(event->pos());
    QWidget::moveEvent(event);
}

void Player::resizeEvent(QResizeEvent* event)
{
    // A size taken while the window was hidden comes without the old one: the parts are still
    // laid out for the size before.
    const QSize old = event->oldSize().isValid() ? event->oldSize() : m_laidOutSize;
    // Stored before the early return, so the first size is remembered too. Example: laid out at
    // 800x600, then resized to 1000x700 while hidden; the event has no valid old size, so 800x600
    // is used and the surface is told 800x600 to 1000x700. On the very first event both are
    // invalid, and the size is only recorded.
    m_laidOutSize = event->size();
    if (!old.isValid() || old == event->size())
        return;
    QWidget::resizeEvent(event);
    m_surface->resized(old, event->size());
}

void Player::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window already counts as visible here, so unless it is minimised this only moves the
    // focus to the play button.
    restoreWindow();
}

void Player::showNormal()
{
    QWidget::showNormal();
    restoreWindow();
}

void Player::restoreWindow()
{
    if (isMinimized() || !isVisible()) {
        // The base version is called because Player::showNormal() would come back into this
        // function. Showing a hidden window still enters it once more through showEvent(), but
        // that nested call finds the window visible.
        QWidget::showNormal();
        m_tray->restorePlace();
    }
    m_keys->focusPlayButton();
}

void Player::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // This event also comes when the window is restored or maximised, and no state is passed on,
    // so the tray part has to tell the cases apart.
    if (event->type() == QEvent::WindowStateChange)
        m_tray->minimizedByWindowManager();
}

// ---- closing ------------------------------------------------------------------------------

void Player::closeEvent(QCloseEvent* event)
{
    m_closing->closeRequested();
    // Ignored in every case: the question or the recordings may still be pending, and the program
    // ends through PlayerClosing::finish(), not through this window closing.
    event->ignore();
}

void Player::endWithoutAsking(const QString& why)
{
    m_closing->endWithoutAsking(why);
}

PlayerPopup* Player::closeQuestion() const
{
    return m_closing->question();
}

// ---- keyboard -----------------------------------------------------------------------------

void Player::buildTabOrder()
{
    m_keys->buildTabOrder();
}

void Player::updateTabOrder()
{
    m_keys->updateTabOrder();
}

void Player::OnKeyP()
{
    m_keys->play();
}

void Player::OnKeyS()
{
    m_keys->stop();
}

void Player::OnKeyR()
{
    m_keys->record();
}

void Player::OnKeyM()
{
    m_keys->mute();
}

void Player::OnKeyEscape()
{
    m_keys->escape();
}

void Player::MoveFocusToStartPosition()
{
    m_keys->focusPlayButton();
}

void Player::OpenMainHover()
{
    m_keys->openMainHover();
}

void Player::FocusToListe()
{
    m_keys->focusList();
}

// ---- podcasts and details -----------------------------------------------------------------

void Player::OnPodcastInserted()
{
    new PlayerPopup(tr("TEXT_POPUP_PODOWN_OK_TITEL"), tr("TEXT_POPUP_PODOWN_OK_TEXT"), 0,
                    m_parts.contentArea() ? m_parts.contentArea() : static_cast<QWidget*>(this));
    emit navigationItemRequested(6, 9);
    emit Database::instance()->groupModelRefreshRequested(20);
}

// Unlike the success notice, this leaves the navigation and the lists as they are.
void Player::OnPodcastFailed()
{
    new PlayerPopup(tr("TEXT_POPUP_PODCAST_ABO_FAIL_TITEL"), tr("TEXT_POPUP_PODCAST_ABO_FAIL_TEXT"),
                    0, m_parts.contentArea() ? m_parts.contentArea() : static_cast<QWidget*>(this));
}

// Looks up the id stored by setEntryToShow() in the list now on display. No browse screen, no list
// and an unknown id all end as row -1, which is logged and changes nothing.
void Player::switchToDetails()
{
    PlayerExtraScreen* screen = qobject_cast<PlayerExtraScreen*>(m_parts.contentArea());
    AbstractListView* list = screen ? screen->currentListView() : nullptr;
    const int row = list ? list->rowOfId(m_entryToShow) : -1;
    if (row < 0) {
        qCDebug(lcApp).noquote() << QStringLiteral("switchToDetails ...eintrag nicht gefunden");
        return;
    }
    qCDebug(lcApp).noquote()
        << QStringLiteral("switchToDetails schalte auf details -> %1").arg(row);
    // screen cannot be null here: a row of 0 or more needs a list, and the list comes only from
    // the screen.
    screen->showDetails(row, 0);
}

/*
 * Lets lower layers reach the main window through small host objects, which hand their calls on to
 * the window, its content area, the playback controller or the configuration wizard. Each
 * constructor puts its object in place with setInstance, so a host can be reached from the moment
 * it is built. All but the service host hold the window weakly, so a call that arrives after the
 * window's end finds null instead of a dangling pointer. The popup host also listens: it relays
 * window moves and turns resizes of the current content area into a signal.
 */
#include "shellhosts.h"

#include "cchannelplayer.h"
#include "configwizard.h"
#include "cwavoutput.h"
#include "detailview.h"
#include "log.h"
#include "logcategories.h"
#include "player.h"
#include "playercontrol.h"
#include "playerextrascreen.h"
#include "playerpopup.h"
#include "rowhoverpanels.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QTreeWidget>

namespace
{
// Popups of the screens open over the content area, or over the window without one.
QWidget* popupParent(Player* window)
{
    if (!window)
        return nullptr;
    QWidget* area = window->contentArea();
    return area ? area : window;
}

// Update notices show the skin's animated update picture.
constexpr int kUpdateAnimationPicture = 193;
} // namespace

// ---- service ------------------------------------------------------------------------------

ShellServiceHost::ShellServiceHost(Player* window) : m_window(window)
{
    setInstance(this);
}

ShellServiceHost::~ShellServiceHost() = default;

bool ShellServiceHost::GetUseTimeActive() const
{
    return m_window->GetUseTimeActive();
}

void ShellServiceHost::SetUseTimeActive(bool active)
{
    m_window->SetUseTimeActive(active);
}

// ---- recording run ------------------------------------------------------------------------

ShellRecordingHost::ShellRecordingHost(Player* window) : m_window(window)
{
    setInstance(this);
}

ShellRecordingHost::~ShellRecordingHost() = default;

void ShellRecordingHost::showMessage(const QString& titleKey, const QString& textKey)
{
    if (!m_window)
        return;
    // The keys arrive as run-time text and are looked up in the Player context. The temporary
    // UTF-8 buffers live until the full expression ends, so the char pointers stay valid for both
    // translate calls.
    new PlayerPopup(QCoreApplication::translate("Player", titleKey.toUtf8().constData()),
                    QCoreApplication::translate("Player", textKey.toUtf8().constData()), 0,
                    m_window);
}

void ShellRecordingHost::startShutdownCountdown(std::function<void()> whenElapsed)
{
    // With no window the right-hand side is skipped: the callback is neither moved nor called, and
    // only the log line remains. A window that refuses the countdown ends at the same log line.
    if (!m_window || !m_window->requestShutdownCountdown(std::move(whenElapsed)))
        Log::instance()->writeToFile(
            lcApp(),
            QStringLiteral("kein Countdown zum Herunterfahren vorhanden -> kein shutdown"));
}

void ShellRecordingHost::closeMainWindow()
{
    if (m_window)
        m_window->close();
}

// ---- screens ------------------------------------------------------------------------------

ShellScreenHost::ShellScreenHost(Player* window) : m_window(window)
{
    setInstance(this);
}

ShellScreenHost::~ShellScreenHost() = default;

void ShellScreenHost::showMessage(QObject* parent, const QString& title, const QString& text,
                                  int kind)
{
    QWidget* over = qobject_cast<QWidget*>(parent);
    if (!over)
        over = popupParent(m_window);
    new PlayerPopup(title, text, kind, over);
}

void ShellScreenHost::ask(const QString& title, const QString& text, const QList<Answer>& answers,
                          const std::function<void(int)>& done)
{
    // The call does not wait for the listener: done runs later, from the popup's closed signal.
    auto* popup = new PlayerPopup(title, text, 4, popupParent(m_window));
    for (const Answer& answer : answers)
        popup->addButton(answer.id, answer.text);
    // Kind 4 is not deleted on close: the answer is read once it has closed.
    QObject::connect(popup, &PlayerPopup::closed, popup, [popup, done] {
        // The answer is copied out first. Cutting the connections then keeps a second closed
        // signal from answering twice, and deleteLater is used because this runs inside the
        // popup's own signal, where a direct delete would pull the sender away. done comes last,
        // so it may open the next question.
        const int chosen = popup->chosenAnswer;
        popup->disconnect();
        popup->deleteLater();
        if (done)
            done(chosen);
    });
}

void ShellScreenHost::repaintList()
{
    QWidget* area = m_window ? m_window->contentArea() : nullptr;
    if (!area)
        return;
    const QList<QAbstractItemView*> views = area->findChildren<QAbstractItemView*>();
    // Item views paint their rows on the viewport, so the viewport is what has to be updated.
    // update only queues a paint; several calls before the event loop runs merge into one.
    for (QAbstractItemView* view : views)
        view->viewport()->update();
}

// ---- popups -------------------------------------------------------------------------------

ShellPopupHost::ShellPopupHost(Player* window) : m_window(window)
{
    setInstance(this);
    connect(window, &Player::windowMoved, this, &PopupHost::windowMoved);
    // The filter is placed anew whenever the window gets another content area. Events of an
    // earlier area that still carries the filter are ignored, since eventFilter compares the
    // sender with the current one.
    connect(window, &Player::contentAreaChanged, this, [this] {
        if (QWidget* area = contentArea())
            area->installEventFilter(this);
    });
    if (QWidget* area = contentArea())
        area->installEventFilter(this);
}

ShellPopupHost::~ShellPopupHost() = default;

QWidget* ShellPopupHost::mainWindow() const
{
    return m_window;
}

QWidget* ShellPopupHost::contentArea() const
{
    return m_window ? m_window->contentArea() : nullptr;
}

QTreeWidget* ShellPopupHost::navigationTree() const
{
    QWidget* area = contentArea();
    // findChild searches the whole subtree and returns the first match, so a second QTreeWidget
    // inside the content area could be returned in place of the intended one.
    return area ? area->findChild<QTreeWidget*>() : nullptr;
}

bool ShellPopupHost::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == contentArea())
        emit contentResized();
    // The filter only observes: the event goes on to the base class in either case, and its result
    // decides whether the event is held back.
    return PopupHost::eventFilter(watched, event);
}

// ---- player panel -------------------------------------------------------------------------

ShellPlayerViewHost::ShellPlayerViewHost(Player* window) : m_window(window)
{
    setInstance(this);
}

ShellPlayerViewHost::~ShellPlayerViewHost() = default;

QWidget* ShellPlayerViewHost::mainWindow() const
{
    return m_window;
}

QObject* ShellPlayerViewHost::playerControl() const
{
    return PlayerControl::instance();
}

QObject* ShellPlayerViewHost::audioOutput() const
{
    // Dereferences the controller without a test, so one must exist whenever this is asked.
    return PlayerControl::instance()->loudspeaker();
}

QObject* ShellPlayerViewHost::timeSource() const
{
    return PlayerControl::instance();
}

QWidget* ShellPlayerViewHost::contentArea() const
{
    return m_window ? m_window->contentArea() : nullptr;
}

// The shown page keeps its item and takes the id as its second value.
void ShellPlayerViewHost::setDetailId(int id)
{
    PlayerExtraScreen* screen = PlayerExtraScreen::existingInstance();
    if (DetailView* page = screen ? screen->currentDetailView() : nullptr)
        page->SetId(page->id(), id);
}

HoverWidget* ShellPlayerViewHost::createHoverWidget(int playType, int, QWidget* parent)
{
    return RowHoverPanels::createForPlayType(playType, parent);
}

// ---- playback controller ------------------------------------------------------------------

ShellPlayerControlHost::ShellPlayerControlHost(Player* window) : m_window(window)
{
    setInstance(this);
}

ShellPlayerControlHost::~ShellPlayerControlHost() = default;

PlayerView* ShellPlayerControlHost::playerView() const
{
    return m_window ? m_window->playerView() : nullptr;
}

QWidget* ShellPlayerControlHost::mainWindow() const
{
    return m_window;
}

void ShellPlayerControlHost::setChannelPlayer(cChannelPlayer* player)
{
    if (m_window)
        m_window->setChannelPlayer(player);
}

void ShellPlayerControlHost::connectApplicationClosing(cChannelPlayer* player)
{
    // The player is the receiver, so Qt drops the connection when either side is destroyed.
    // Connections are not unique: a second call for the same player would run its slot twice on
    // closing.
    if (m_window)
        QObject::connect(m_window, &Player::closingApp, player,
                         &cChannelPlayer::slotApplicationTerminates);
}

void ShellPlayerControlHost::requestChannelUpdate(int channelId)
{
    if (m_window)
        m_window->requestChannelUpdate(channelId);
}

void ShellPlayerControlHost::minimize()
{
    if (m_window)
        m_window->Minimize();
}

void ShellPlayerControlHost::closeMainWindow()
{
    if (m_window)
        m_window->close();
}

void ShellPlayerControlHost::toggleExtraScreen()
{
    QWidget* area = m_window ? m_window->contentArea() : nullptr;
    if (!area)
        return;
    area->setVisible(!area->isVisible());
    // Called after the visibility switch, so that the window sees the new state.
    m_window->OnChildMaskChanged();
}

void ShellPlayerControlHost::updateExtraScreen()
{
    if (QWidget* area = m_window ? m_window->contentArea() : nullptr)
        area->update();
}

// ---- catalogue update ---------------------------------------------------------------------

ShellUpdaterHost::ShellUpdaterHost(Player* window) : m_window(window)
{
    setInstance(this);
}

ShellUpdaterHost::~ShellUpdaterHost() = default;

bool ShellUpdaterHost::isSplashClosed() const
{
    return !m_window || m_window->isSplashClosed();
}

bool ShellUpdaterHost::isBrowseScreenVisible() const
{
    QWidget* area = m_window ? m_window->contentArea() : nullptr;
    return area && area->isVisible();
}

QObject* ShellUpdaterHost::showUpdateNotice(const QString& title, const QString& text)
{
    QWidget* area = m_window ? m_window->contentArea() : nullptr;
    if (!area)
        return nullptr;
    auto* notice = new PlayerPopupBig(title, text, 3, area);
    notice->setAnimation(kUpdateAnimationPicture);
    return notice;
}

void ShellUpdaterHost::closeUpdateNotice(QObject* notice)
{
    // Null or an object of another class is ignored. The cast reads the object, so a notice that
    // has already been deleted must not be passed.
    if (auto* popup = qobject_cast<PlayerPopup*>(notice))
        popup->closePopup();
}

bool ShellUpdaterHost::activateWizard()
{
    ConfigWizard* wizard = ConfigWizard::getInstance();
    if (!wizard)
        return false;
    wizard->activateWindow();
    return true;
}

void ShellUpdaterHost::raiseWizard()
{
    if (ConfigWizard* wizard = ConfigWizard::getInstance())
        wizard->raise();
}

// The hosts are built in the order of their declaration in the header, and each registers itself
// as it is built; all share the one window.
ShellHosts::ShellHosts(Player* window)
    : service(window), recording(window), screen(window), popup(window), playerView(window),
      playerControl(window), updater(window)
{
}

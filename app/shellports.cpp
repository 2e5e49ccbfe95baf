/*
 * Connects the lower layers' port interfaces to the main window, the recording engine, the service
 * layer and the dialogs. The adapters do not register themselves: ShellPorts owns them, and its
 * constructor passes each port through install, which sets the interface's instance and records
 * how to query and release it. A lower layer's call then runs from that instance through the
 * adapter into the window or its content area. On destruction the entries are released in reverse
 * before the adapters die.
 */
#include "shellports.h"

#include "browsedialogs.h"
#include "channelupdate.h"
#include "configwizard.h"
#include "crecordingengine.h"
#include "detailview.h"
#include "log.h"
#include "logcategories.h"
#include "player.h"
#include "playercontrol.h"
#include "playerextrascreen.h"
#include "playerpopup.h"
#include "rowhoverpanels.h"
#include "screendialoghost.h"
#include "servicetraffic.h"
#include "skinapi.h"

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

} // namespace

// ---- session ------------------------------------------------------------------------------

ShellSessionPort::ShellSessionPort(Player* window) : m_flagOwner(window), m_window(window) {}

ShellSessionPort::~ShellSessionPort() = default;

bool ShellSessionPort::GetUseTimeActive() const
{
    // Goes through the plain pointer with no null test, which relies on the window outliving the
    // ports; the QPointer serves the calls that act on the window.
    return m_flagOwner->GetUseTimeActive();
}

void ShellSessionPort::SetUseTimeActive(bool active)
{
    m_flagOwner->SetUseTimeActive(active);
}

void ShellSessionPort::startShutdownCountdown(std::function<void()> whenElapsed)
{
    if (!m_window || !m_window->requestShutdownCountdown(std::move(whenElapsed)))
        qCDebug(lcApp).noquote() << QStringLiteral(
            "kein Countdown zum Herunterfahren vorhanden -> kein shutdown");
}

void ShellSessionPort::closeMainWindow()
{
    if (m_window)
        m_window->close();
}

// ---- notices ------------------------------------------------------------------------------

ShellNoticePort::ShellNoticePort(Player* window) : m_window(window) {}

ShellNoticePort::~ShellNoticePort() = default;

QWidget* ShellNoticePort::popupParent(Place place) const
{
    // The leading :: reaches the function at the top of the file, which the member of the same
    // name would otherwise hide. data() gives both branches a plain pointer. Any place other than
    // OverWindow gets the content area, or the window when there is none.
    return place == OverWindow ? m_window.data() : ::popupParent(m_window);
}

void ShellNoticePort::showNotice(QObject* parent, Place place, const QString& title,
                                 const QString& text, int kind)
{
    // A null parent and a parent that is no widget both give null here, and place then decides.
    QWidget* over = qobject_cast<QWidget*>(parent);
    if (!over)
        over = popupParent(place);
    // Kinds that close by themselves are deleted on close.
    new PlayerPopup(title, text, kind, over);
}

void ShellNoticePort::showMessage(const QString& title, const QString& text)
{
    // Kind 0 is deleted on close; with an answer it does not close by itself.
    auto* popup = new PlayerPopup(title, text, 0, m_window);
    popup->addButton(1, QCoreApplication::translate("Player", "TEXT_POPUP_OK"));
    // Entries whose popup has been deleted are dropped before the new one is added, so the list
    // does not grow with every message ever shown.
    m_messages.removeIf([](const auto& message) { return message.second.isNull(); });
    m_messages.append({title, popup});
}

void ShellNoticePort::closeMessages(const QString& title)
{
    // Several messages may share a title, and each one still alive is closed. The entries stay in
    // the list: their pointers turn null once the popup is deleted, and the next showMessage
    // removes them.
    for (const auto& message : std::as_const(m_messages))
        if (message.first == title && message.second)
            message.second->closePopup();
}

void ShellNoticePort::ask(Place place, const QString& title, const QString& text,
                          const QList<Answer>& answers, const std::function<void(int)>& done)
{
    auto* popup = new PlayerPopup(title, text, 4, popupParent(place));
    for (const Answer& answer : answers)
        popup->addButton(answer.id, answer.text);
    // Kind 4 is not deleted on close: the answer is read once it has closed.
    QObject::connect(popup, &PlayerPopup::closed, popup, [popup, done] {
        const int chosen = popup->chosenAnswer;
        // Cut off before done runs, so that a further closed signal cannot deliver the answer
        // twice; deleteLater lets the signal now being emitted finish first.
        popup->disconnect();
        popup->deleteLater();
        if (done)
            done(chosen);
    });
}

void ShellNoticePort::repaintList()
{
    QWidget* area = m_window ? m_window->contentArea() : nullptr;
    if (!area)
        return;
    const QList<QAbstractItemView*> views = area->findChildren<QAbstractItemView*>();
    for (QAbstractItemView* view : views)
        view->viewport()->update();
}

// ---- window ---------------------------------------------------------------------------------

ShellWindowPort::ShellWindowPort(Player* window) : m_window(window)
{
    connect(window, &Player::windowMoved, this, &WindowHost::windowMoved);
    connect(window, &Player::contentAreaChanged, this, [this] {
        if (QWidget* area = contentArea())
            area->installEventFilter(this);
    });
    if (QWidget* area = contentArea())
        area->installEventFilter(this);
}

ShellWindowPort::~ShellWindowPort() = default;

QWidget* ShellWindowPort::mainWindow() const
{
    return m_window;
}

QWidget* ShellWindowPort::contentArea() const
{
    return m_window ? m_window->contentArea() : nullptr;
}

QTreeWidget* ShellWindowPort::navigationTree() const
{
    QWidget* area = contentArea();
    return area ? area->findChild<QTreeWidget*>() : nullptr;
}

bool ShellWindowPort::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == contentArea())
        emit contentResized();
    return WindowHost::eventFilter(watched, event);
}

PlayerView* ShellWindowPort::playerView() const
{
    return m_window ? m_window->playerView() : nullptr;
}

void ShellWindowPort::minimize()
{
    if (m_window)
        m_window->Minimize();
}

void ShellWindowPort::closeMainWindow()
{
    if (m_window)
        m_window->close();
}

QRect ShellWindowPort::keptClear() const
{
    // The wizard's forward link stays in sight of the notices of the start.
    const ConfigWizard* wizard = ConfigWizard::getInstance();
    // An empty rectangle means that nothing has to be kept free; a hidden wizard counts as none.
    if (!wizard || !wizard->isVisible())
        return QRect();
    // Global coordinates: with the wizard's top left corner at 200,100 on the screen and a size of
    // 600 by 400, the result is QRect(200, 100, 600, 400).
    return QRect(wizard->mapToGlobal(QPoint(0, 0)), wizard->size());
}

void ShellWindowPort::toggleExtraScreen()
{
    QWidget* area = m_window ? m_window->contentArea() : nullptr;
    if (!area)
        return;
    area->setVisible(!area->isVisible());
    m_window->OnChildMaskChanged();
}

void ShellWindowPort::updateExtraScreen()
{
    if (QWidget* area = m_window ? m_window->contentArea() : nullptr)
        area->update();
}

// ---- player panel and controller ----------------------------------------------------------

ShellPlayerPanelPort::ShellPlayerPanelPort(Player* window) : m_window(window) {}

ShellPlayerPanelPort::~ShellPlayerPanelPort() = default;

// The window's content area is the browse screen.
BrowseScreen* ShellPlayerPanelPort::browseScreen() const
{
    // Null without a window, without a content area, or when the area is of another class;
    // setDetailId tests for this, createHoverWidget passes it on.
    return m_window ? qobject_cast<PlayerExtraScreen*>(m_window->contentArea()) : nullptr;
}

// The shown page keeps its item and takes the id as its second value.
void ShellPlayerPanelPort::setDetailId(int id)
{
    BrowseScreen* screen = browseScreen();
    if (DetailView* page = screen ? screen->currentDetailView() : nullptr)
        page->SetId(page->id(), id);
}

HoverWidget* ShellPlayerPanelPort::createHoverWidget(int playType, int, QWidget* parent)
{
    return RowHoverPanels::createForPlayType(playType, parent, browseScreen());
}

// ---- catalogue update ---------------------------------------------------------------------

ShellUpdaterPort::ShellUpdaterPort(Player* window) : m_window(window) {}

ShellUpdaterPort::~ShellUpdaterPort() = default;

bool ShellUpdaterPort::isSplashClosed() const
{
    return !m_window || m_window->isSplashClosed();
}

bool ShellUpdaterPort::isBrowseScreenVisible() const
{
    QWidget* area = m_window ? m_window->contentArea() : nullptr;
    return area && area->isVisible();
}

QObject* ShellUpdaterPort::showUpdateNotice(const QString& title, const QString& text)
{
    QWidget* area = m_window ? m_window->contentArea() : nullptr;
    if (!area)
        return nullptr;
    auto* notice = new PlayerPopupBig(title, text, 3, area);
    notice->setAnimation(SkinPicture::BusyAnimation);
    return notice;
}

void ShellUpdaterPort::closeUpdateNotice(QObject* notice)
{
    if (auto* popup = qobject_cast<PlayerPopup*>(notice))
        popup->closePopup();
}

bool ShellUpdaterPort::activateWizard()
{
    ConfigWizard* wizard = ConfigWizard::getInstance();
    if (!wizard)
        return false;
    wizard->activateWindow();
    return true;
}

void ShellUpdaterPort::raiseWizard()
{
    if (ConfigWizard* wizard = ConfigWizard::getInstance())
        wizard->raise();
}

// ---- the registry -------------------------------------------------------------------------

namespace
{
ShellPorts* g_ports = nullptr;
} // namespace

template <class Port> void ShellPorts::install(const char* name, Port* implementation)
{
    // Port is deduced from the argument's type, which is why an adapter is cast to its interface
    // before it is handed in. The query below captures nothing and asks the interface for whatever
    // is registered at that time, so a replaced instance still counts. A null implementation is
    // listed too, as not registered.
    Port::setInstance(implementation);
    m_entries.push_back({QString::fromLatin1(name), [] { return Port::instance() != nullptr; },
                         [implementation] {
                             // Clears the port only while it still points at this implementation,
                             // so that an instance set later by someone else is not wiped out.
                             if (Port::instance() == implementation)
                                 Port::setInstance(nullptr);
                         }});
}

// window is dereferenced in the initializer list, before the body runs, so it must not be null.
ShellPorts::ShellPorts(Player* window, cRecordingEngine* engine)
    : m_session(window), m_notices(window), m_window(window), m_playerPanel(window),
      m_updater(window), m_options(window->powerWindow())
{
    // The recording engine runs the recordings; the service layer sends the records' reports
    // and makes their transfers; the dialogs and the browse screen serve the screens above them.
    install("RecordingHost", static_cast<RecordingHost*>(engine));
    install("ServiceTrafficHost", ServiceTraffic::shared());
    install("SessionHost", static_cast<SessionHost*>(&m_session));
    install("NoticeHost", static_cast<NoticeHost*>(&m_notices));
    install("WindowHost", static_cast<WindowHost*>(&m_window));
    install("PlayerPanelHost", static_cast<PlayerPanelHost*>(&m_playerPanel));
    install("ChannelFetchHost", static_cast<ChannelFetchHost*>(window->channelUpdate()));
    install("UpdaterHost", static_cast<UpdaterHost*>(&m_updater));
    install("OptionsHost", static_cast<OptionsHost*>(&m_options));
    // The settings pages keep what is being typed while the event loop still runs.
    QObject::connect(window, &Player::closingApp, &m_options, &OptionsHost::closing);
    install("ScreenDialogHost", browseDialogs());
    // The browse screen is the content area; a new one takes its ports over.
    auto* screen = qobject_cast<PlayerExtraScreen*>(window->contentArea());
    // screen is null when the content area is missing or of another class; the port is then listed
    // as not registered until a browse screen arrives through the connection below.
    install("ListScreenHost", static_cast<ListScreenHost*>(screen));
    // The adapter m_window is the context object because ShellPorts is no QObject: the connection
    // ends when that adapter is destroyed.
    QObject::connect(window, &Player::contentAreaChanged, &m_window, [window] {
        if (auto* area = qobject_cast<PlayerExtraScreen*>(window->contentArea()))
            ListScreenHost::setInstance(area);
    });
    // Set last, so that states finds a complete list.
    g_ports = this;
}

ShellPorts::~ShellPorts()
{
    // Runs in the destructor's body, while the members still exist, so the interfaces let go of
    // the adapters before these are destroyed. The reverse order mirrors the registration.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry)
        entry->release();
    // A registry created later may have taken the pointer over; it is left in place then.
    if (g_ports == this)
        g_ports = nullptr;
}

QList<ShellPorts::State> ShellPorts::states()
{
    QList<State> states;
    // registered is called afresh for each entry, so the answer shows the ports as they are now,
    // not as they were at installation.
    if (g_ports)
        for (const Entry& entry : g_ports->m_entries)
            states.append({entry.name, entry.registered()});
    return states;
}

/*
 * Builds the main window out of separate parts for links, power, surface, keys, start-up, closing,
 * web panel and tray, and joins them by signals. The parts report to the window, which re-emits
 * their requests or acts on them itself; the panels they share are kept in m_parts, which the
 * setters here fill. Closing runs through PlayerClosing, whose signals also stop the maintenance
 * run. Messages from a second start enter at onInstanceMessage() and either raise the window or go
 * on as links.
 */
#include "player.h"

#include "apppaths.h"
#include "browserdummy.h"
#include "cchannelplayer.h"
#include "channelupdate.h"
#include "crecordingengine.h"
#include "database.h"
#include "datareset.h"
#include "dbupdater.h"
#include "folders.h"
#include "links.h"
#include "log.h"
#include "logcategories.h"
#include "playerclosing.h"
#include "playercontrol.h"
#include "playerextrascreen.h"
#include "playerkeys.h"
#include "playerlinkswindow.h"
#include "playeroptionbrowser.h"
#include "playerpowerwindow.h"
#include "playertray.h"
#include "playerwebpanel.h"
#include "proxystyle.h"
#include "recordingcontrol.h"
#include "recordingstate.h"
#include "servicenotice.h"
#include "shellports.h"
#include "windowsurface.h"

#include <QApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QTimer>

namespace
{
// Empties itself when the window is destroyed, so instance() gives null rather than a dangling
// pointer.
QPointer<Player> g_player;
} // namespace

Player* Player::instance()
{
    return g_player;
}

Player::Player(PlayerControl* control, cRecordingEngine* engine)
    : QWidget(nullptr), m_links(new PlayerLinksWindow(this, &m_parts, AppPaths::playerName())),
      m_power(new PlayerPowerWindow(this, AppPaths::playerName())), m_control(control),
      m_recordingEngine(engine)
{
    // Set before the parts below are made, so code they run can already use instance(). m_links
    // and m_power, made in the initialiser list, come before it.
    g_player = this;
    m_links->setPlayerControl(m_control);
    connect(m_links, &PlayerLinksWindow::restoreRequested, this, &Player::restoreWindow);
    connect(m_links, &PlayerLinksWindow::navigationRequested, this,
            &Player::navigationItemRequested);
    // The entry is set first, so it is in place when the view switches to the details.
    connect(m_links, &PlayerLinksWindow::broadcastRequested, this, [this](int broadcastId) {
        setEntryToShow(broadcastId);
        switchToDetails();
    });
    connect(m_links, &PlayerLinksWindow::splashTimerRequested, this, &Player::setSplashTimer);
    connect(m_links, &PlayerLinksWindow::podcastWasInserted, this, &Player::OnPodcastInserted);
    connect(m_links, &PlayerLinksWindow::podcastInsertFailed, this, &Player::OnPodcastFailed);
    m_mode = AppPaths::modus();
    m_playerName = AppPaths::playerName();
    connect(this, &Player::shutdownCountdownRequested, m_power,
            &PlayerPowerWindow::openShutdownCountdown);
    // Surface and keys come before the start-up and closing parts, which are handed plain pointers
    // to them.
    m_surface = std::make_unique<WindowSurface>(this, &m_parts);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(QCoreApplication::applicationName());
    m_keys = std::make_unique<PlayerKeys>(this, &m_parts);
    m_startup = std::make_unique<PlayerStartup>(this, m_surface.get(), m_keys.get());
    // Each player's owner stops its players: the controller the main player and its own, the
    // engine the recordings' players.
    auto stopPlayers = [this] {
        // Both pointers are read when closing calls this, not now, and either may be null.
        if (m_control)
            m_control->applicationClosing();
        if (m_recordingEngine)
            m_recordingEngine->applicationClosing();
    };
    m_closing = std::make_unique<PlayerClosing>(this, m_playerName, m_surface.get(), m_power,
                                                engine, stopPlayers);
    connect(m_closing.get(), &PlayerClosing::closing, this, &Player::closingApp);
    // The maintenance run stops while the recordings end, not only once it is joined.
    connect(m_closing.get(), &PlayerClosing::closing, m_startup.get(),
            &PlayerStartup::stopMaintenance);
    connect(m_closing.get(), &PlayerClosing::finished, this, &Player::quitting);
    m_channelUpdate = std::make_unique<ChannelUpdate>(this);
    m_webPanel = std::make_unique<PlayerWebPanel>();
    // The tray asks through this function whether the icon signal has a receiver. The answer is
    // worked out at each call, as the connection is only made just below; isSignalConnected() is
    // protected, hence the lambda from inside the class.
    m_tray = std::make_unique<PlayerTray>(this, m_control, [this] {
        return isSignalConnected(QMetaMethod::fromSignal(&Player::trayIconRequested));
    });
    // Made while the window is built, so that minimising finds the icon's connection.
    connect(this, &Player::trayIconRequested, m_tray.get(), &PlayerTray::showIcon);
    // The tray's request makes a round trip: it leaves as the window's own trayIconRequested and
    // comes back to showIcon() through the connection above, so other receivers of the window's
    // signal hear of it too.
    connect(m_tray.get(), &PlayerTray::iconRequested, this, &Player::trayIconRequested);
    // Back from the tray the window comes to the front with the focus, as a second start brings
    // it.
    connect(m_tray.get(), &PlayerTray::restoreRequested, this, [this] {
        restoreWindow();
        raise();
        activateWindow();
    });

    // A ProxyStyle already installed, as main() does before the window is made, is kept.
    // QApplication takes ownership of the new one.
    if (qApp && !dynamic_cast<ProxyStyle*>(QApplication::style()))
        QApplication::setStyle(new ProxyStyle(ProxyStyle::baseStyleName()));
    setContentArea(createExtraScreen());
    connect(Database::instance(), &Database::currentModelRefreshRequested, this,
            &Player::currentModelRefreshRequested);
}

// Left to the base class, the children would be deleted only after the members are gone. Each
// deleted child takes itself off the list, so the loop reads the list afresh every round and ends
// when it is empty.
Player::~Player()
{
    // Emptied first, so children deleted below no longer find this window through instance(). The
    // test leaves the pointer alone if a later Player has taken it over.
    if (g_player == this)
        g_player = nullptr;
    // The children (panels, popups, the parts' objects, the updater threads) go while the
    // window's own parts, which they were handed, still exist; the last made goes first.
    while (!children().isEmpty())
        delete children().constLast();
}

// ---- folders and shared services ------------------------------------------------------------

QString Player::getPath(int kind)
{
    return Folders::getPath(kind);
}

bool Player::isRecordingRunning()
{
    return RecordingState::isRecordingRunning();
}

bool Player::hasPlannedRecordings()
{
    return RecordingState::hasPlannedRecordings();
}

bool Player::hasRecordings()
{
    return RecordingState::hasRecordings();
}

int Player::secondsToNextPlannedRecording()
{
    return RecordingState::secondsToNextPlannedRecording();
}

// ---- hosts --------------------------------------------------------------------------------

QList<Player::HostState> Player::hostStates()
{
    QList<HostState> states;
    for (const ShellPorts::State& port : ShellPorts::states())
        states.append({port.name, port.registered});
    return states;
}

// ---- panels -------------------------------------------------------------------------------

QWidget* Player::createExtraScreen()
{
    return createBrowseScreen();
}

void Player::setContentArea(QWidget* area)
{
    // Setting the same area again sends no signal.
    if (area == m_parts.contentArea())
        return;
    // Stored before the signal goes out, so receivers that ask for the content area get the new
    // one. The previous area is neither deleted nor given another parent here; null is allowed and
    // just clears the entry.
    m_parts.setContentArea(area);
    if (area && area->parentWidget() != this)
        area->setParent(this);
    emit contentAreaChanged();
}

void Player::setPlayerView(PlayerView* view)
{
    m_parts.setPlayerView(view);
}

void Player::setOptionBrowser(PlayerOptionBrowser* browser)
{
    // Cutting the old browser's connections also covers setting the same browser twice: without it
    // each mask change would then call OnChildMaskChanged() twice.
    if (PlayerOptionBrowser* old = m_parts.optionBrowser())
        old->disconnect(this);
    m_parts.setOptionBrowser(browser);
    if (browser)
        connect(browser, &PlayerOptionBrowser::MaskChanged, this, &Player::OnChildMaskChanged);
}

void Player::setBrowserPanel(QWidget* panel)
{
    // The panel may be a plain widget, which has no signals to cut or connect; only a BrowserDummy
    // is wired to the window.
    if (auto* old = qobject_cast<BrowserDummy*>(m_parts.browserPanel()))
        old->disconnect(this);
    m_parts.setBrowserPanel(panel);
    // The second argument is null when the content area is not a PlayerExtraScreen.
    m_webPanel->replace(panel, qobject_cast<PlayerExtraScreen*>(m_parts.contentArea()));
    // Its mask changes reshape the window; the links its page sends are the window's to run.
    if (auto* web = qobject_cast<BrowserDummy*>(panel)) {
        connect(web, &BrowserDummy::MaskChanged, this, &Player::OnChildMaskChanged);
        connect(web, &BrowserDummy::externCall, this, &Player::OnExternCall);
    }
}

void Player::setSizeGrip(qlSizeGrip* grip)
{
    m_parts.setSizeGrip(grip);
}

void Player::splash_closed()
{
    m_splashClosed = true;
    m_startup->splashClosed();
}

bool Player::requestShutdownCountdown(std::function<void()> whenElapsed)
{
    // False means that nobody listens and whenElapsed was not passed on, so the caller still has
    // to act. True only says that the request was sent, not that the countdown has run out.
    if (!isSignalConnected(QMetaMethod::fromSignal(&Player::shutdownCountdownRequested)))
        return false;
    emit shutdownCountdownRequested(std::move(whenElapsed));
    return true;
}

// ---- channel update -----------------------------------------------------------------------

cInternet* Player::pendingRequest() const
{
    return m_channelUpdate->pending();
}

void Player::db_cleanup()
{
    resetListenerData();
}

// Each call starts one updater and plans the next call, so a single first call keeps the updates
// going.
void Player::PeriodicalUpdateDB()
{
    auto* updater = new db_updater(this);
    // Told once a session, whether the service fails at start or later.
    connect(updater, &db_updater::serviceUnreachable, this, &showServiceUnreachable);
    // The updater deletes itself once its thread has finished.
    updater->start(QThread::InheritPriority);
    // Planned without waiting for the updater's end. With the window as context, the call is
    // dropped once the window is gone.
    QTimer::singleShot(kPeriodicUpdateMs, this, &Player::PeriodicalUpdateDB);
    startRecordTimers();
}

void Player::onInstanceMessage(const QString& message)
{
    // A second start without an argument sends an empty message, which only asks for the window.
    if (message.isEmpty()) {
        // Before the start has shown the window there is nothing to bring forward yet.
        if (m_startup->isShown()) {
            restoreWindow();
            raise();
            activateWindow();
        }
        // Leaves also when nothing was raised, so an empty message never reaches OnExternCall().
        return;
    }
    // The log gets the parsed link's forLog() text, while OnExternCall() gets the message
    // unchanged. Unlike an empty message, a link is passed on even before the window has been
    // shown.
    qCDebug(lcApp).noquote() << "Aufruf von aussen: " + Link::parse(message).forLog();
    OnExternCall(message);
}

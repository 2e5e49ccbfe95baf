#include "player.h"

#include "apppaths.h"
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
QPointer<Player> g_player;
} // namespace

Player* Player::instance()
{
    if (!g_player)
        new Player; // records itself; lives until the program ends
    return g_player;
}

Player* Player::existingInstance()
{
    return g_player;
}

Player::Player()
    : QWidget(nullptr), m_links(new PlayerLinksWindow(this)), m_power(new PlayerPowerWindow(this))
{
    g_player = this;
    m_surface = std::make_unique<WindowSurface>(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(QCoreApplication::applicationName());
    m_keys = std::make_unique<PlayerKeys>(this);
    m_startup = std::make_unique<PlayerStartup>(this, m_surface.get(), m_keys.get());
    m_closing = std::make_unique<PlayerClosing>(this, m_surface.get());
    m_channelUpdate = std::make_unique<ChannelUpdate>(this);
    m_webPanel = std::make_unique<PlayerWebPanel>(this);
    m_tray = std::make_unique<PlayerTray>(this, [this] {
        return isSignalConnected(QMetaMethod::fromSignal(&Player::trayIconRequested));
    });

    m_mode = AppPaths::modus();
    m_playerName = AppPaths::playerName();

    // The playback controller exists before the screens it is handed to.
    m_control = PlayerControl::instance();
    setContentArea(createExtraScreen());
    registerHosts();
}

Player::~Player()
{
    // The ports are unregistered before the window's members go.
    m_ports.reset();
    m_recordingEngine.reset();
    Database::instance()->deleteLater();
    if (g_player == this)
        g_player = nullptr;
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

void Player::registerHosts()
{
    if (m_ports)
        return;
    if (qApp && !dynamic_cast<ProxyStyle*>(QApplication::style()))
        QApplication::setStyle(new ProxyStyle(ProxyStyle::baseStyleName()));

    // Every port in one place: the recording engine exists first, as it serves ports of its own.
    m_recordingEngine = std::make_unique<cRecordingEngine>();
    m_ports = std::make_unique<ShellPorts>(this, m_recordingEngine.get());

    connect(Database::instance(), &Database::currentModelRefreshRequested, this,
            &Player::currentModelRefreshRequested);
}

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
    if (area == m_contentArea)
        return;
    m_contentArea = area;
    if (area && area->parentWidget() != this)
        area->setParent(this);
    emit contentAreaChanged();
}

void Player::setPlayerView(PlayerView* view)
{
    m_playerView = view;
}

void Player::setOptionBrowser(PlayerOptionBrowser* browser)
{
    if (m_optionBrowser)
        m_optionBrowser->disconnect(this);
    m_optionBrowser = browser;
    if (browser)
        connect(browser, &PlayerOptionBrowser::MaskChanged, this, &Player::OnChildMaskChanged);
}

void Player::setBrowserPanel(QWidget* panel)
{
    QWidget* previous = m_browserPanel;
    m_browserPanel = panel;
    m_webPanel->replace(previous, panel);
}

void Player::setSizeGrip(qlSizeGrip* grip)
{
    m_sizeGrip = grip;
}

void Player::splash_closed()
{
    m_splashClosed = true;
    m_startup->splashClosed();
}

bool Player::requestShutdownCountdown(std::function<void()> whenElapsed)
{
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

void Player::requestChannelUpdate(int channelId)
{
    m_channelUpdate->request(channelId);
}

void Player::db_cleanup()
{
    resetListenerData();
}

void Player::PeriodicalUpdateDB()
{
    auto* updater = new db_updater(this);
    // Told once a session, whether the service fails at start or later.
    connect(updater, &db_updater::serviceUnreachable, this, &showServiceUnreachable);
    // The updater deletes itself once its thread has finished.
    updater->start(QThread::InheritPriority);
    QTimer::singleShot(kPeriodicUpdateMs, this, &Player::PeriodicalUpdateDB);
    startRecordTimers();
}

void Player::onInstanceMessage(const QString& message)
{
    if (message.isEmpty()) {
        // Before the start has shown the window there is nothing to bring forward yet.
        if (m_startup->isShown()) {
            restoreWindow();
            raise();
            activateWindow();
        }
        return;
    }
    qCDebug(lcApp).noquote() << "Aufruf von aussen: " + Link::parse(message).forLog();
    OnExternCall(message);
}

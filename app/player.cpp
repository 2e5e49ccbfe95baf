#include "player.h"

#include "apppaths.h"
#include "browserdummy.h"
#include "cchannelplayer.h"
#include "channel.h"
#include "cinternet.h"
#include "crecordingengine.h"
#include "database.h"
#include "dbupdater.h"
#include "folders.h"
#include "log.h"
#include "playercontrol.h"
#include "playerextrascreen.h"
#include "playeroptionbrowser.h"
#include "playerpopup.h"
#include "proxystyle.h"
#include "recordingcontrol.h"
#include "recordingstate.h"
#include "servicenotice.h"
#include "shellports.h"
#include "skinapi.h"
#include "texthelpers.h"
#include "windowframehandler.h"
#include "windowshape.h"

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

Player::Player() : QWidget(nullptr)
{
    g_player = this;
    // Translucent only where a compositing manager runs; otherwise the window mask gives the
    // shape and the layer behind the panels is painted opaque.
    m_translucent = WindowShape::translucent();
    setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(QCoreApplication::applicationName());
    m_frameHandler = new WindowFrameHandler(this);

    m_mode = AppPaths::modus();
    m_playerName = AppPaths::playerName();
    m_useLocal =
        AppPaths::iniValue(QStringLiteral("player/use_local"), QStringLiteral("0")).toInt();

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

    // Every port in one place: the playback controller and the recording engine exist first,
    // as both serve ports of their own.
    PlayerControl::instance();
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
    if (auto* previous = qobject_cast<BrowserDummy*>(m_browserPanel))
        previous->disconnect(this);
    m_browserPanel = panel;
    if (auto* web = qobject_cast<BrowserDummy*>(panel)) {
        // The lists end where the web panel's part in view begins.
        if (auto* screen = qobject_cast<PlayerExtraScreen*>(m_contentArea.data()))
            connect(web, &BrowserDummy::shownHeightChanged, screen,
                    &PlayerExtraScreen::setWebPanelHeight);
        connect(web, &BrowserDummy::MaskChanged, this, &Player::OnChildMaskChanged);
    }
}

void Player::setSizeGrip(qlSizeGrip* grip)
{
    m_sizeGrip = grip;
}

void Player::splash_closed()
{
    m_splashClosed = true;
}

bool Player::requestShutdownCountdown(std::function<void()> whenElapsed)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&Player::shutdownCountdownRequested)))
        return false;
    emit shutdownCountdownRequested(std::move(whenElapsed));
    return true;
}

// ---- main channel player ------------------------------------------------------------------

void Player::setChannelPlayer(cChannelPlayer* player)
{
    // The controller owns the main player and binds its reports; the window only keeps it to
    // stop it when it closes.
    m_channelPlayer = player;
}

void Player::waitForPendingRequest()
{
    while (m_pendingRequest)
        waitMs(100);
}

void Player::requestChannelUpdate(int channelId)
{
    auto* popup = new PlayerPopupBig(QStringLiteral("Achtung"),
                                     QStringLiteral("Keine Channel-Daten gefunden, hole aktuelle "
                                                    "Daten..."),
                                     3, this);
    popup->setAnimation(SkinPicture::BusyAnimation);
    popup->setProperty("channelId", channelId);
    waitMs(50);
    waitForPendingRequest();

    auto* request = new cInternet(this);
    m_pendingRequest = request;
    m_channelPopup = popup;
    request->setProperty("channelId", channelId);
    connect(request, &cInternet::RequestComplete, this, &Player::UpdateChannelOnPlayReady);
    request->UpdateChannel(channelId);
}

void Player::UpdateChannelOnPlayReady(int)
{
    auto* request = qobject_cast<cInternet*>(sender());
    if (!request)
        return;
    const int channelId = request->property("channelId").toInt();
    request->deleteLater();
    if (m_pendingRequest == request)
        m_pendingRequest = nullptr;
    if (m_channelPopup)
        m_channelPopup->closePopup();
    m_channelPopup = nullptr;
    if (channelId >= kUserStationOffset)
        return;
    cChannel* channel = Database::instance()->getChannel(channelId);
    if (channel && !channel->getStreams().isEmpty())
        PlayerControl::instance()->playChannel(channelId);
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

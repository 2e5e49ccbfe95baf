/*
 * Takes the program from a loaded skin to a visible, working main window in stages, each arming
 * the next by a timer or a signal so that the event loop keeps running between them. init() picks
 * the skin; the splash comes up, the skinned areas are built behind it, and initStartup() starts
 * the maintenance and the updater thread. The window appears in readyToStart() once both the
 * updater and the splash have let it through. Flags such as m_areasPending, m_waitingForSplash and
 * m_shown keep a stage from running twice, and ending() stops the later ones when the program is
 * closing.
 */
#include "playerstartup.h"

#include "apppaths.h"
#include "browserdummy.h"
#include "browserview.h"
#include "channel.h"
#include "configwizard.h"
#include "ctestmaster.h"
#include "database.h"
#include "dbcore.h"
#include "dbupdater.h"
#include "fsmaintenance.h"
#include "label.h"
#include "lamecheck.h"
#include "log.h"
#include "logcategories.h"
#include "medialibrary.h"
#include "optionspanel.h"
#include "player.h"
#include "playercontrol.h"
#include "playerkeys.h"
#include "playeroptionbrowser.h"
#include "playerview.h"
#include "podcastfolge.h"
#include "preferencewidget.h"
#include "qlsizegrip.h"
#include "recordingcontrol.h"
#include "recordingsettings.h"
#include "sendung.h"
#include "servicenotice.h"
#include "skinatlas.h"
#include "skinloader.h"
#include "splash.h"
#include "startupsignals.h"
#include "timeshiftfiles.h"
#include "updateinfo.h"
#include "windowhost.h"
#include "windowsurface.h"

#include <QEvent>
#include <QPointer>
#include <QSqlQuery>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <utility>

namespace
{
const char* const kProgramVersion = "3.02.4";
constexpr int kUpdateModule = 1111111;

// Calls the slot of the receiver once the window has painted for the first time (queued, so that
// the paint reaches the screen first).
class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget* window, std::function<void()> call)
        : QObject(window), m_call(std::move(call))
    {
        window->installEventFilter(this);
    }

protected:
    // Removing the filter at the first paint makes the call happen once, and returning false still
    // delivers the paint to the window. The timer gets its own copy of m_call, so this object may
    // delete itself; with the window as context, nothing is called if the window goes first.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, parent(), m_call);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_call;
};

template <typename Receiver>
void afterFirstPaint(QWidget* window, Receiver* receiver, void (Receiver::*slot)())
{
    // The receiver may be gone by the first paint; the call is then left out.
    QPointer<Receiver> target(receiver);
    new FirstPaintWatch(window, [target, slot] {
        if (target)
            (target->*slot)();
    });
}

PlayerStartup::Delays& storedDelays()
{
    static PlayerStartup::Delays value;
    return value;
}
} // namespace

// Affects only timers armed afterwards: startStages() and initStartup() read the delays when they
// run.
void PlayerStartup::setDelays(const Delays& value)
{
    storedDelays() = value;
}

PlayerStartup::Delays PlayerStartup::delays()
{
    return storedDelays();
}

PlayerStartup::PlayerStartup(Player* window, WindowSurface* surface, PlayerKeys* keys)
    : m_window(window), m_surface(surface), m_keys(keys)
{
}

PlayerStartup::~PlayerStartup()
{
    m_maintenance.reset(); // stops and joins its thread
    delete m_splash.data();
}

void PlayerStartup::stopMaintenance()
{
    // Only asks the maintenance thread to stop; the destructor waits for it. From here on
    // initStartup(), readyToStart() and initBrowserPanel() return without doing their work.
    m_ending = true;
    if (m_maintenance)
        m_maintenance->requestStop();
}

bool PlayerStartup::ending() const
{
    return m_ending || TerminationSignals::requested();
}

void PlayerStartup::initBrowserPanel()
{
    // Looked up at the time of the call, because a new skin replaces the panel.
    auto* browser = qobject_cast<BrowserDummy*>(m_window->browserPanel());
    if (browser && !ending())
        browser->init();
}

void PlayerStartup::showSplash()
{
    // Shown; it tells the window when it has closed.
    auto* splash = new Splash(m_window->GetName());
    // Connected before setup(), so that no signal of the splash is missed.
    connect(splash, &Splash::splash_closed, m_window, &Player::splash_closed);
    connect(m_window, &Player::setSplashTimer, splash, &Splash::onSetSplashTimer);
    splash->setup();
    m_splash = splash;
}

bool PlayerStartup::init()
{
    const QString mode = m_window->GetModus();
    if (mode == "DEBUG" || mode == "debug")
        Log::instance()->enableFileLog();
    const VersionInfo programVersion{kProgramVersion, "0", "quillmere-Player"};
    Database::instance()->writeVersionInfo(programVersion, 0, QString(), QString(), QString());
    DbCore::instance()->setSysVal("PlayerVersion", kProgramVersion, true);
    qCDebug(lcApp).noquote() << "Starting new Player session";

    const QString stored = DbCore::instance()->getSysVal("skin", false);
    const QString defaultSkin = AppPaths::iniValue("player/def_skin");
    qCDebug(lcApp).noquote() << "Lade Skin :" << (stored.isEmpty() ? defaultSkin : stored);
    const SkinLoader::Choice choice = SkinLoader::choose(
        stored, defaultSkin, [this](const QString& name) { return m_window->loadSkin(name); });
    if (!choice.loaded) {
        const QString line = "fehler beim laden der skin: " + choice.name;
        qCDebug(lcApp).noquote() << line;
        qCDebug(lcApp).noquote() << line;
        return false;
    }
    // The skin that loaded instead is stored, so the next start reads it as the chosen one.
    if (choice.fallback)
        DbCore::instance()->setSysVal("skin", choice.name, false);

    // The web engine loads with the first info page shown, not before.
    UpdateInfo::setInfoViewFactory([](QWidget* parent, const QUrl& url) -> QWidget* {
        BrowserView* page = BrowserEngine::createView(parent);
        if (!page)
            return nullptr;
        page->openUrl(url);
        return page->widget();
    });

    // Loading the skin may have put the splash up already; a second one is not made.
    if (!m_splash)
        showSplash();
    // While the areas are pending, the callback in loadSkin() starts the stages after building
    // them. Starting them here too would run initStartup() twice and build the tab order before
    // the buttons exist.
    if (!m_areasPending)
        startStages();
    return true;
}

void PlayerStartup::startStages()
{
    QTimer::singleShot(delays().initStartupMs, m_window, &Player::initStartup);
    m_keys->buildTabOrder();
    m_keys->updateTabOrder();
}

bool PlayerStartup::loadSkin(const QString& name)
{
    const QString userFolder = Player::getPath(3);
    qCDebug(lcApp).noquote() << "lade skin: " + userFolder + name;
    SkinLoader loader(userFolder, Player::getPath(4) + "skins");
    SkinEntryPoints table;
    VersionInfo version;
    // Nothing has been changed up to here, so a skin that cannot be opened leaves the present one
    // in place.
    if (!loader.open(name, &table, &version)) {
        qCDebug(lcApp).noquote() << "skin " + name + ": " + loader.errorString();
        return false;
    }
    // Kept as a member because the areas may be built after this call has returned, and they need
    // the table's SetupElements().
    m_skinTable = table;
    m_skinVersion = version;
    Database::instance()->writeVersionInfo(version, 0, QString(), QString(), QString());
    DbCore::instance()->setSysVal("SkinId", version.moduleId, true);
    DbCore::instance()->setSysVal("SkinVersion", version.version, true);

    SkinAtlas::destroyInstance();
    SkinAtlas::instance()->load(&m_skinTable);
    // A table without this entry counts as loaded, but no areas are built from it.
    if (!m_skinTable.getResourceRect)
        return true;
    if (m_splash) {
        buildSkinnedAreas();
        return true;
    }
    // The splash is on screen before the skinned areas, the heaviest part of the start, are
    // built; the later stages follow them.
    showSplash();
    m_areasPending = true;
    // Two triggers share this callback: the splash reporting itself on screen, and a timeout in
    // case that report does not come. Whichever is first swaps m_areasPending to false and builds;
    // the other finds false and returns.
    const auto build = [this] {
        if (!std::exchange(m_areasPending, false))
            return;
        buildSkinnedAreas();
        startStages();
    };
    connect(m_splash, &Splash::shownOnScreen, this, build);
    QTimer::singleShot(Splash::kShowWaitMs, this, build);
    return true;
}

void PlayerStartup::buildSkinnedAreas()
{
    Player* window = m_window;
    // A new skin replaces every skinned area.
    for (QWidget* old :
         {static_cast<QWidget*>(window->optionBrowser()),
          static_cast<QWidget*>(window->playerView()), static_cast<QWidget*>(window->sizeGrip())}) {
        // The old areas go before their successors are made; deleting a null pointer on the first
        // build does nothing.
        delete old;
    }
    auto* options = new PlayerOptionBrowser(window);
    window->setOptionBrowser(options);
    BrowserDummy* browser = nullptr;
    if (!AppPaths::isScannerMode()) {
        delete window->browserPanel();
        browser = new BrowserDummy(window);
        browser->setPlayerControl(window->playerControl());
        window->setBrowserPanel(browser);
    }
    QWidget* content = window->contentArea();

    auto* view = new PlayerView(window);
    view->setPlayerControl(window->playerControl());
    view->adjustToBackground();
    m_skinTable.SetupElements(view);
    window->setPlayerView(view);

    // The skin's measures are read through the new view, so the placement cannot be worked out
    // before it exists.
    const SkinPlacement placement =
        SkinPlacement::read([view](const QString& key) { return view->getSkinValue(key); },
                            window->size(), AppPaths::isScannerMode());
    content->move(placement.contentArea.topLeft());
    content->resize(placement.contentArea.size());
    if (browser) {
        browser->setOpenTop(placement.browserPanel.y());
        browser->move(placement.browserPanel);
    }
    if (browser) {
        browser->setXPosition(placement.browserAnimation[0]);
        browser->setClosedOffset(placement.browserAnimation[1]);
        browser->setButtonDistance(placement.browserAnimation[2]);
        browser->resize(content->width(), placement.browserHeight);
        // Without a stored state the panel stays as it was made. The stored value means open, the
        // setter means collapsed: a stored true calls setCollapsed(false).
        if (const std::optional<bool> open = BrowserDummy::storedOpenState())
            browser->setCollapsed(!*open);
    }
    content->update();

    view->move(placement.mainPanel);
    // The options panel rests behind the main panel and slides out downwards.
    installOptionsPanel(options, placement, view->width());
    // The size the skin gave the panel becomes its lower limit.
    view->setMinimumSize(view->size());
    m_surface->fitTopPart();

    // The grip sits on the browser panel, or on the main panel in scanner mode, where there is no
    // browser panel.
    auto* grip = new qlSizeGrip(browser ? browser : static_cast<QWidget*>(view));
    grip->setOffset(placement.gripOffset.x(), placement.gripOffset.y());
    grip->updatePosition();
    window->setSizeGrip(grip);

    m_surface->resetPixmaps();
    m_surface->compose();
    options->setCollapsed(true);
}

void PlayerStartup::initStartup()
{
    if (ending())
        return;
    if (AppPaths::isScannerMode()) {
        QList<Label*> lines;
        for (int y : {300, 320, 340}) {
            auto* line = new Label(0, QString(), m_window);
            line->setGeometry(100, y, 600, 16);
            line->show();
            lines.append(line);
        }
        // The scanner owns its players.
        m_scanner = new cTestMaster;
        m_scanner->setParent(m_window);
        connect(m_scanner, &cTestMaster::LineChanged, m_window,
                [lines](int line, const QString& text) {
                    if (line >= 0 && line < lines.size())
                        lines.at(line)->setText(text);
                });
        m_scanner->setup();
        QTimer::singleShot(delays().scanStartMs, m_scanner, &cTestMaster::StartTest);
    } else {
        m_maintenance =
            startFsMaintenance(Player::getPath(2), &TerminationSignals::requested, m_began);
    }

    m_startUpdater = new db_updater(m_window);
    // Connected before the thread starts, so that an early signal is not lost. With the window as
    // receiver, a signal sent from the updater's thread is queued and handled on the window's own
    // thread.
    connect(m_startUpdater, &db_updater::canStartNow, m_window, &Player::readyToStart);
    connect(m_startUpdater, &db_updater::serviceUnreachable, m_window, &showServiceUnreachable);
    m_startUpdater->start(QThread::InheritPriority);

    if (PlayerView* view = m_window->playerView())
        view->setDisplayText(0, tr("TEXT_PLAYER_READY"));
    QTimer::singleShot(Player::kPeriodicUpdateMs, m_window, &Player::PeriodicalUpdateDB);
}

void PlayerStartup::readyToStart()
{
    // Two things must have happened, in either order: the updater's go-ahead and the end of the
    // splash. If the go-ahead comes first, the flag makes splashClosed() call here again; if the
    // splash ends first, splashClosed() does nothing and the go-ahead passes straight through.
    if (!m_window->isSplashClosed()) {
        // splashClosed() goes on.
        m_waitingForSplash = true;
        return;
    }
    if (m_window->isVisible() || m_shown || ending())
        return;
    m_shown = true;
    // The web engine takes a while to load: the panel makes its view once the window is on
    // the screen.
    if (qobject_cast<BrowserDummy*>(m_window->browserPanel()))
        afterFirstPaint(m_window, this, &PlayerStartup::initBrowserPanel);

    // Comes before startRecordTimers(), so that the leftovers of an earlier run are dealt with
    // before this run's record timers start.
    resetInterruptedRecordings();
    m_window->move(m_surface->openingPosition());
    // The paint watch above is installed by now; set up after this call, it could miss the first
    // paint.
    m_window->show();
    // The splash has waited for the window.
    if (m_splash)
        m_splash->closeOnceShown(m_window);
    qCDebug(lcApp).noquote() << "Hauptfenster angezeigt";
    m_surface->restoreSize();
    m_keys->installShortcuts();

    finishStartup();
    startRecordTimers();
    m_keys->focusPlayButton();
    m_window->runPendingLinks();
    emit m_window->startupFinished();
    // FFmpeg stays out of the start; it loads in the background now, before a first play
    // would have to wait for it.
    QThreadPool::globalInstance()->start([] { MediaLibrary::preload(); });
}

void PlayerStartup::splashClosed()
{
    if (!m_waitingForSplash)
        return;
    // Cleared before the call, because readyToStart() sets it again if the window does not yet
    // count the splash as closed.
    m_waitingForSplash = false;
    readyToStart();
}

void PlayerStartup::finishStartup()
{
    m_surface->resetPixmaps();
    m_surface->compose();
    m_window->update();
    m_window->playerControl()->showLastChannel();

    DbCore* db = DbCore::instance();
    // An empty value means that no start has got as far as writing the marker below.
    const bool firstStart = db->getSysVal("ErsterStart", true).isEmpty();
    if (firstStart) {
        auto* wizard = new ConfigWizard(m_window);
        wizard->resize(380, 270);
        wizard->setupUi();
        Player* window = m_window;
        connect(wizard, &ConfigWizard::preferencesChanged, window, [window] {
            // Fetched when the signal arrives, since a new skin may have replaced the options
            // panel while the wizard was open.
            PlayerOptionBrowser* options = window->optionBrowser();
            if (options && options->preferenceWidget())
                options->preferenceWidget()->Refresh();
        });
        connect(wizard, &ConfigWizard::encoderNeeded, window,
                [window] { QTimer::singleShot(1000, window, &Player::checkLameEncDll); });
        // Notices that kept clear of the wizard go back to their places once it is gone.
        if (WindowHost* host = WindowHost::instance())
            connect(wizard, &QObject::destroyed, host, &WindowHost::keptClearChanged);
        wizard->show();
        // Written as soon as the wizard is shown, not when it is finished, so a wizard closed
        // early does not come back at the next start.
        db->setSysVal("ErsterStart", "nein", true);
    } else if (db->getSysVal("CFG_General_Get_UpdateInfo", false) == "1") {
        offerUpdate();
    }

    cRecordingSettings defaults;
    // The encoder is checked only for format 0. A first start skips the check here, as the wizard
    // asks for it through encoderNeeded; otherwise a missing encoder switches recording to WAV.
    defaults.load(0);
    if (defaults.getAufnahmeFormat() == 0 && !firstStart && !LameCheck::checkLameEncDll())
        LameCheck::fallBackToWav();

    if (db->getSysVal("CFG_Channel_Play_last_Channel", false) == "1") {
        // Listener-defined stations are passed with kUserStationOffset added, which keeps their
        // ids apart from the others: id 5 is played as 5, or as kUserStationOffset + 5 when
        // user-defined. Without a recent station nothing plays.
        if (cChannel* last = getLastRecentChannel())
            m_window->playerControl()->playChannel(
                last->getId() + (last->isUserDefined() ? kUserStationOffset : 0));
    }
    m_window->registerLinkProtocol();
    m_keys->updateTabOrder();
}

UpdateInfo* PlayerStartup::offerUpdate()
{
    QSqlQuery query(DbCore::instance()->connection());
    query.prepare("select status,download_url,info_url,info_size from version_info where modul=?");
    query.addBindValue(kUpdateModule);
    if (!query.exec())
        return nullptr;
    bool found = false;
    int status = 0;
    QString downloadUrl;
    QString infoUrl;
    QString infoSize;
    // Should several rows match, the last one read decides.
    while (query.next()) {
        found = true;
        status = query.value(0).toInt();
        downloadUrl = query.value(1).toString();
        infoUrl = query.value(2).toString();
        infoSize = query.value(3).toString();
    }
    // Ends the select before the vacuum further down, which SQLite refuses while another statement
    // on the same connection is still active.
    query.finish();
    // No row, or a status of 0 or 9, means no offer; the caller gets null, as after a failed
    // query.
    if (!found || status == 0 || status == 9)
        return nullptr;
    auto* offer = new UpdateInfo(m_window);
    offer->resize(380, 190);
    offer->setup(downloadUrl, infoUrl, infoSize);
    connect(m_window, &Player::windowMoved, offer, &UpdateInfo::onParentWindowMoved);
    offer->show();
    QSqlQuery vacuum(DbCore::instance()->connection());
    vacuum.exec("vacuum;");
    return offer;
}

void PlayerStartup::resetInterruptedRecordings()
{
    // Stored recordings and podcast downloads are put in order first, then the time-shift files on
    // disk.
    cSendung::recoverInterruptedRecordings();
    cPodcastFolge::removeStaleDownloads();
    // The time-shift files of a run that ended without its clean-up.
    TimeShiftFiles::removeLeftovers(Player::getPath(2));
}

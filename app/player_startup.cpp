// The start of the main window: its stages from the first set-up to the shown window, the
// skin it is built from, and messages from later starts.

#include "player.h"

#include "apppaths.h"
#include "browserdummy.h"
#include "browserview.h"
#include "cchannelplayer.h"
#include "channel.h"
#include "configwizard.h"
#include "ctestmaster.h"
#include "database.h"
#include "dbcore.h"
#include "dbupdater.h"
#include "fsmaintenance.h"
#include "label.h"
#include "lamecheck.h"
#include "links.h"
#include "log.h"
#include "logcategories.h"
#include "optionspanel.h"
#include "playercontrol.h"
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
#include "startupgeometry.h"
#include "updateinfo.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QSqlQuery>
#include <QTimer>

namespace
{
const char* const kProgramVersion = "3.02.4";
constexpr int kUpdateModule = 1111111;

Player::StartupDelays& delays()
{
    static Player::StartupDelays value;
    return value;
}
} // namespace

namespace
{
// The splash of the start, shown; it tells the window when it has closed.
Splash* showSplash(Player* window)
{
    auto* splash = new Splash();
    QObject::connect(splash, &Splash::splash_closed, window, &Player::splash_closed);
    QObject::connect(window, &Player::setSplashTimer, splash, &Splash::onSetSplashTimer);
    splash->setup();
    return splash;
}
} // namespace

void Player::setStartupDelays(const StartupDelays& value)
{
    delays() = value;
}

Player::StartupDelays Player::startupDelays()
{
    return delays();
}

bool Player::init()
{
    if (m_mode == "DEBUG" || m_mode == "debug")
        Log::instance()->enableFileLog();
    m_programVersion = VersionInfo{kProgramVersion, "0", "quillmere-Player"};
    Database::instance()->writeVersionInfo(m_programVersion, 0, QString(), QString(), QString());
    DbCore::instance()->setSysVal("PlayerVersion", kProgramVersion, true);
    Log::instance()->writeToFile(lcApp(), "Starting new Player session");

    // The controller makes the main player and hands it over through its host.
    PlayerControl::instance();

    const QString stored = DbCore::instance()->getSysVal("skin", false);
    const QString defaultSkin = AppPaths::iniValue("player/def_skin");
    qCDebug(lcApp).noquote() << "Lade Skin :" << (stored.isEmpty() ? defaultSkin : stored);
    const SkinLoader::Choice choice = SkinLoader::choose(
        stored, defaultSkin, [this](const QString& name) { return loadSkin(name); });
    if (!choice.loaded) {
        const QString line = "fehler beim laden der skin: " + choice.name;
        Log::instance()->writeToFile(lcApp(), line);
        qCDebug(lcApp).noquote() << line;
        return false;
    }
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

    if (!m_splash)
        m_splash = showSplash(this);

    QTimer::singleShot(delays().initStartupMs, this, &Player::initStartup);
    buildTabOrder();
    updateTabOrder();
    return true;
}

bool Player::loadSkin(const QString& name)
{
    const QString userFolder = getPath(3);
    Log::instance()->writeToFile(lcApp(), "lade skin: " + userFolder + name);
    SkinLoader loader(userFolder, getPath(4) + "skins");
    SkinEntryPoints table;
    VersionInfo version;
    if (!loader.open(name, &table, &version)) {
        Log::instance()->writeToFile(lcApp(), "skin " + name + ": " + loader.errorString());
        return false;
    }
    m_skinTable = table;
    m_skinVersion = version;
    Database::instance()->writeVersionInfo(version, 0, QString(), QString(), QString());
    DbCore::instance()->setSysVal("SkinId", version.moduleId, true);
    DbCore::instance()->setSysVal("SkinVersion", version.version, true);

    SkinAtlas::destroyInstance();
    SkinAtlas::instance()->load(&m_skinTable);
    if (!m_skinTable.getResourceRect)
        return true;
    // The splash is on screen before the skinned areas, the heaviest part of the start, are
    // built.
    if (!m_splash) {
        m_splash = showSplash(this);
        m_splash->paintNow();
    }
    buildSkinnedAreas();
    return true;
}

void Player::buildSkinnedAreas()
{
    // A new skin replaces every skinned area.
    for (QWidget* old :
         {static_cast<QWidget*>(m_optionBrowser.data()), static_cast<QWidget*>(m_playerView.data()),
          static_cast<QWidget*>(m_sizeGrip.data())}) {
        delete old;
    }
    auto* options = new PlayerOptionBrowser(this);
    setOptionBrowser(options);
    BrowserDummy* browser = nullptr;
    if (!AppPaths::isScannerMode()) {
        delete browserPanel();
        browser = new BrowserDummy(this);
        setBrowserPanel(browser);
    }
    QWidget* content = contentArea();

    auto* view = new PlayerView(this);
    view->adjustToBackground();
    m_skinTable.SetupElements(view);
    setPlayerView(view);

    const SkinPlacement placement =
        SkinPlacement::read([view](const QString& key) { return view->getSkinValue(key); }, size(),
                            AppPaths::isScannerMode());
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
        if (const std::optional<bool> open = BrowserDummy::storedOpenState())
            browser->setCollapsed(!*open);
    }
    content->update();

    view->move(placement.mainPanel);
    // The options panel rests behind the main panel and slides out downwards.
    installOptionsPanel(this, options, placement, view->width());
    view->setMinimumSize(view->size());

    auto* grip = new qlSizeGrip(browser ? browser : static_cast<QWidget*>(view));
    grip->setOffset(placement.gripOffset.x(), placement.gripOffset.y());
    grip->updatePosition();
    setSizeGrip(grip);

    resetBackgroundPixmaps();
    createBackgroundImage();
    options->setCollapsed(true);
}

void Player::initStartup()
{
    if (AppPaths::isScannerMode()) {
        QList<Label*> lines;
        for (int y : {300, 320, 340}) {
            auto* line = new Label(0, QString(), this);
            line->setGeometry(100, y, 600, 16);
            line->show();
            lines.append(line);
        }
        m_scanner = new cTestMaster(PlayerControl::existingInstance());
        m_scanner->setParent(this);
        connect(m_scanner, &cTestMaster::LineChanged, this, [lines](int line, const QString& text) {
            if (line >= 0 && line < lines.size())
                lines.at(line)->setText(text);
        });
        m_scanner->setup();
        QTimer::singleShot(delays().scanStartMs, m_scanner, &cTestMaster::StartTest);
    } else {
        m_maintenance = startFsMaintenance(getPath(2));
    }

    m_startUpdater = new db_updater(this);
    connect(m_startUpdater, &db_updater::canStartNow, this, &Player::readyToStart);
    connect(m_startUpdater, &db_updater::serviceUnreachable, this, &showServiceUnreachable);
    m_startUpdater->start(QThread::InheritPriority);

    if (PlayerView* view = playerView())
        view->setDisplayText(0, tr("TEXT_PLAYER_READY"));
    QTimer::singleShot(kPeriodicUpdateMs, this, &Player::PeriodicalUpdateDB);
}

void Player::readyToStart()
{
    if (!isSplashClosed()) {
        QTimer::singleShot(delays().readyPollMs, this, &Player::readyToStart);
        return;
    }
    if (isVisible() || m_startupShown)
        return;
    m_startupShown = true;
    if (auto* browser = qobject_cast<BrowserDummy*>(browserPanel()))
        browser->init();

    DbCore* db = DbCore::instance();
    const QPoint stored(db->getSysVal("PlayerMainWindowPosX", true).toInt(),
                        db->getSysVal("PlayerMainWindowPosY", true).toInt());
    resetInterruptedRecordings();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    move(mainWindowPosition(available, stored, size()));
    show();
    Log::instance()->writeToFile(lcApp(), "Hauptfenster angezeigt");

    const QSize storedSize = storedWindowSize(db->getSysVal("PlayerMainWindowWidth", true),
                                              db->getSysVal("PlayerMainWindowHeight", true),
                                              minimumSize(), maximumSize());
    if (storedSize.isValid())
        resize(storedSize);

    const QList<QPair<QKeySequence, void (Player::*)()>> keys{
        {QKeySequence(Qt::CTRL | Qt::Key_Home), &Player::MoveFocusToStartPosition},
        {QKeySequence(Qt::CTRL | Qt::Key_O), &Player::OpenMainHover},
        {QKeySequence(Qt::CTRL | Qt::Key_L), &Player::FocusToListe},
        {QKeySequence(Qt::Key_Escape), &Player::OnKeyEscape},
        {QKeySequence(Qt::CTRL | Qt::Key_P), &Player::OnKeyP},
        {QKeySequence(Qt::CTRL | Qt::Key_S), &Player::OnKeyS},
        {QKeySequence(Qt::CTRL | Qt::Key_R), &Player::OnKeyR},
        {QKeySequence(Qt::CTRL | Qt::Key_M), &Player::OnKeyM},
    };
    for (const auto& [key, slot] : keys) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, slot);
        m_shortcuts.append(shortcut);
    }

    finishStartup();
    startRecordTimers();
    if (PlayerView* view = playerView()) {
        view->activateWindow();
        if (QWidget* play = view->button(SkinPicture::PlayButton))
            play->setFocus(Qt::OtherFocusReason);
    }
    runPendingLinks();
    emit startupFinished();
}

void Player::finishStartup()
{
    resetBackgroundPixmaps();
    createBackgroundImage();
    update();
    PlayerControl::instance()->showLastChannel();

    DbCore* db = DbCore::instance();
    const bool firstStart = db->getSysVal("ErsterStart", true).isEmpty();
    if (firstStart) {
        auto* wizard = new ConfigWizard(this);
        wizard->resize(380, 270);
        wizard->setupUi();
        connect(wizard, &ConfigWizard::preferencesChanged, this, [this] {
            if (m_optionBrowser && m_optionBrowser->preferenceWidget())
                m_optionBrowser->preferenceWidget()->Refresh();
        });
        connect(wizard, &ConfigWizard::encoderNeeded, this,
                [this] { QTimer::singleShot(1000, this, &Player::checkLameEncDll); });
        wizard->show();
        db->setSysVal("ErsterStart", "nein", true);
    } else if (db->getSysVal("CFG_General_Get_UpdateInfo", false) == "1") {
        offerUpdate();
    }

    cRecordingSettings defaults;
    defaults.load(0);
    if (defaults.getAufnahmeFormat() == 0 && !firstStart && !LameCheck::checkLameEncDll())
        LameCheck::fallBackToWav();

    if (db->getSysVal("CFG_Channel_Play_last_Channel", false) == "1") {
        if (cChannel* last = getLastRecentChannel())
            PlayerControl::instance()->playChannel(
                last->getId() + (last->isUserDefined() ? kUserStationOffset : 0));
    }
    registerLinkProtocol();
    RecordingControl::instance();
    updateTabOrder();
}

UpdateInfo* Player::offerUpdate()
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
    while (query.next()) {
        found = true;
        status = query.value(0).toInt();
        downloadUrl = query.value(1).toString();
        infoUrl = query.value(2).toString();
        infoSize = query.value(3).toString();
    }
    query.finish();
    if (!found || status == 0 || status == 9)
        return nullptr;
    auto* offer = new UpdateInfo(this);
    offer->resize(380, 190);
    offer->setup(downloadUrl, infoUrl, infoSize);
    connect(this, &Player::windowMoved, offer, &UpdateInfo::onParentWindowMoved);
    offer->show();
    QSqlQuery vacuum(DbCore::instance()->connection());
    vacuum.exec("vacuum;");
    return offer;
}

void Player::resetInterruptedRecordings()
{
    cSendung::recoverInterruptedRecordings();
    cPodcastFolge::removeStaleDownloads();
}

void Player::onInstanceMessage(const QString& message)
{
    if (message.isEmpty()) {
        // Before the start has shown the window there is nothing to bring forward yet.
        if (m_startupShown) {
            restoreWindow();
            raise();
            activateWindow();
        }
        return;
    }
    Log::instance()->writeToFile(lcApp(), "Aufruf von aussen: " + Link::parse(message).forLog());
    OnExternCall(message);
}

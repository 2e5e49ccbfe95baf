#pragma once

#include "cchannelplayer.h"
#include "cinternet.h"
#include "playeroptionbrowser.h"
#include "playerstartup.h"
#include "playerview.h"
#include "qlsizegrip.h"
#include "skinentrypoints.h"
#include "windowparts.h"

#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class ChannelUpdate;
class PlayerClosing;
class PlayerKeys;
class PlayerTray;
class PlayerWebPanel;
class QChildEvent;
class QCloseEvent;
class QMoveEvent;
class QPaintEvent;
class QResizeEvent;
class QShowEvent;
class PlayerControl;
class UpdateInfo;
class WindowSurface;
class cRecordingEngine;

// The program's main window and hub: a frameless, translucent window whose visible surface is
// the union of the skinned panels (main panel, options panel, content area, web panel). It is
// handed the playback controller and the recording engine (the program's owner, PlayerProgram,
// makes them before the window and ends them after it) and offers the shared services (folders,
// player name, recording state).
//
// Made of owned parts, each with one job: the start-up sequence (PlayerStartup), the window
// surface (WindowSurface), the keyboard (PlayerKeys), closing (PlayerClosing), the channel
// update (ChannelUpdate), the web panel's ties (PlayerWebPanel), the tray (PlayerTray), links
// (PlayerLinksWindow) and power (PlayerPowerWindow). The window keeps the panels and its slots
// forward to the parts.
class Player : public QWidget
{
    Q_OBJECT

public:
    // The window of the running program (PlayerProgram makes it); null when none lives.
    static Player* instance();

    // control and engine outlive the window.
    Player(PlayerControl* control, cRecordingEngine* engine);
    // Its children go first, while the parts they were handed still exist.
    ~Player() override;

    // --- Folders and shared services ---
    // Folder of a kind: 0 user data, 1 podcasts, 2 recordings, 3 user skins, 4 program folder,
    // other kinds the base folder. Created, native separators, ending with a separator.
    static QString getPath(int kind);
    // ini player/name.
    QString GetName() const { return m_playerName; }
    // The recording state of the broadcast table.
    static bool isRecordingRunning();
    static bool hasPlannedRecordings();
    static bool hasRecordings();
    // Seconds from now to the earliest planned recording (negative when it lies in the past),
    // -1 when none is planned.
    static int secondsToNextPlannedRecording();

    // --- Host registration ---
    struct HostState {
        QString name;
        bool registered = false;
    };
    // Every port the program registers for the window, and whether one is registered now: the
    // same list ShellPorts registers from.
    static QList<HostState> hostStates();

    // --- Panels ---
    PlayerView* playerView() const { return m_parts.playerView(); }
    PlayerOptionBrowser* optionBrowser() const { return m_parts.optionBrowser(); }
    // The content area: the browse screen once it exists, until then a plain container.
    QWidget* contentArea() const { return m_parts.contentArea(); }
    // The web panel; null without one.
    QWidget* browserPanel() const { return m_parts.browserPanel(); }
    qlSizeGrip* sizeGrip() const { return m_parts.sizeGrip(); }
    void setPlayerView(PlayerView* view);
    void setOptionBrowser(PlayerOptionBrowser* browser);
    void setContentArea(QWidget* area);
    void setBrowserPanel(QWidget* panel);
    void setSizeGrip(qlSizeGrip* grip);

    // --- Background ---
    void createBackgroundImage();
    void resetBackgroundPixmaps();
    QPixmap backgroundPixmap() const;

    // --- Playback and recording ---
    // The playback controller, owner of the main player.
    PlayerControl* playerControl() const { return m_control; }
    cRecordingEngine* recordingEngine() const { return m_recordingEngine; }
    // Asks the web service for a channel's data (the playback controller's port).
    ChannelUpdate* channelUpdate() const { return m_channelUpdate.get(); }
    // The pending web-service request (channel update, timer search, encoder list); null when
    // none. Later requests wait until it is gone.
    cInternet* pendingRequest() const;

    void restoreWindow();
    // Hands the shutdown countdown on; false when nothing provides one.
    bool requestShutdownCountdown(std::function<void()> whenElapsed);
    bool isSplashClosed() const { return m_splashClosed; }
    bool isShutdownInProgress() const;
    void setShutdownInProgress(bool on);
    void setEntryToShow(int id) { m_entryToShow = id; }

    // The tray probe: whether the desktop shows tray icons (tests; else the system's answer).
    static void setTrayProbe(std::function<bool()> probe);

    // Ends the program as closing does, without the question while recording: a termination
    // signal or the end of the session asks it (why goes to the log).
    void endWithoutAsking(const QString& why);
    // The open question whether to quit while recording; null when none is open.
    class PlayerPopup* closeQuestion() const;

    static constexpr int kPeriodicUpdateMs = 43200000;

    // --- Start-up ---
    using StartupDelays = PlayerStartup::Delays;
    static void setStartupDelays(const StartupDelays& delays);

    // First stage of the start, called once by main: the file log in debug mode, the version
    // rows, the main channel player with its sink, the skin (the stored one, else the ini's
    // default, else "quillmereSkin"), the splash and the timer of the second stage. False when
    // no skin loads; the program then ends with exit code 1.
    bool init();
    // Loads the skin library of that name from the user's skins folder (replaced first by the
    // program's copy when that is newer) and builds the skinned areas from it.
    bool loadSkin(const QString& name);
    // The checks that run once the window is shown.
    void finishStartup();
    // Broadcasts an earlier run left in "recording now" (3) become "recorded" (2).
    void resetInterruptedRecordings();
    // Offers a newer program version when its version row announces one (status neither 0 nor
    // 9); returns the offer shown, else null.
    UpdateInfo* offerUpdate();
    const VersionInfo& skinVersion() const;

    // --- Links and power ---
    // Makes this program the desktop's handler of "qlradio:" links; writes only what changed.
    void registerLinkProtocol();
    // The desktop session's autostart entry (the settings pages).
    void setAutostart(bool on);
    bool isAutostart() const;
    class LinksHandler* linksHandler() const;
    class PowerCycle* powerCycle() const;
    class PlayerPowerWindow* powerWindow() const { return m_power; }
    // The proxy password in the desktop keyring (loaded when the window is made).
    class ProxyKeyring* proxyKeyring() const;
    // The desktop session is about to end: it may, without a question; the end that follows
    // stops the recordings in order.
    bool allowSessionEnd();

    // --- Keyboard ---
    // The main window's keyboard tab order.
    void buildTabOrder();
    void updateTabOrder();

    // --- Tray ---
    // The tray agent; null until the first minimise to the tray.
    class QuillmereAgent* trayAgent() const;

    // --- Browse screen ---
    // Creates the browse screen as the content area: registers the list groups' models and
    // the dialogs it opens, and follows the window's navigation requests. The screen builds
    // its widgets once the skin is loaded.
    QWidget* createBrowseScreen();

Q_SIGNALS:
    // The window is shown and its start-up checks have run.
    void startupFinished();

public Q_SLOTS:
    void initStartup();
    void readyToStart();
    // A message of a later start: a link goes to the link handler, an empty message brings
    // the window to the front.
    void onInstanceMessage(const QString& message);

    // A "qlradio" link from a second start, the command line or a web page. Links that come
    // before the window was first shown wait for it (or for runPendingLinks()).
    void OnExternCall(const QString& link);
    void OnSearchTimerLink(int type);
    // Start-up has finished: links that came during it run now.
    void runPendingLinks();
    // One check of the keep-awake cycle (it runs every 10 s once the window was shown).
    void PreventFromHypernate();
    void SystemSuspend();
    void SystemShutdown();

    // True when the MP3 encoder library loads; otherwise says so and makes WAV the default
    // recording format.
    bool checkLameEncDll();
    // Shows the tray icon, creating the agent on first use (connected to trayIconRequested()).
    void showTrayIcon();

signals:
    void windowMoved(QPoint position);
    void closingApp();
    void setSplashTimer(int seconds);
    // The visible result list must rebuild its query (the list manager connects it).
    void currentModelRefreshRequested();
    // The content area was replaced.
    void contentAreaChanged();
    // Minimising to the tray: the tray part shows its icon.
    void trayIconRequested();
    // A timed recording asks to power off: the power part's countdown runs whenElapsed unless
    // cancelled.
    void shutdownCountdownRequested(std::function<void()> whenElapsed);
    // The content area's navigation selects an entry and sub-entry (connected by the browse
    // screen).
    void navigationItemRequested(int entry, int subEntry);
    // Closing has finished; the application quits 100 ms later.
    void quitting();

public slots:
    void MoveFocusToStartPosition();
    void OpenMainHover();
    void OnKeyEscape();
    void OnKeyP();
    void OnKeyS();
    void OnKeyR();
    void OnKeyM();
    void FocusToListe();
    // The full reset of the listener's data; the process ends with it.
    void db_cleanup();
    void splash_closed();
    void OnChildMaskChanged();
    void OnPodcastInserted();
    void OnPodcastFailed();
    void showNormal();
    void switchToDetails();
    void Minimize();
    QString GetModus() const { return m_mode; }
    void PeriodicalUpdateDB();
    bool GetUseTimeActive() const { return m_useTimeActive.load(); }
    void SetUseTimeActive(bool active) { m_useTimeActive.store(active); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Minimised by the window manager (its button, a key, the task bar): to the tray as well.
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    // Creates the plain content area until the browse screen takes its place.
    QWidget* createExtraScreen();

    // Before the first child: childEvent() looks at it from the first child's creation on.
    std::unique_ptr<WindowSurface> m_surface;
    // Links and power come first: they watch the window's first show.
    class PlayerLinksWindow* m_links;
    class PlayerPowerWindow* m_power;
    WindowParts m_parts;
    bool m_splashClosed = false;
    PlayerControl* m_control = nullptr;
    QString m_playerName;
    QString m_mode;
    int m_entryToShow = 0;
    std::atomic<bool> m_useTimeActive{false};
    std::unique_ptr<PlayerKeys> m_keys;
    std::unique_ptr<PlayerStartup> m_startup;
    std::unique_ptr<PlayerClosing> m_closing;
    std::unique_ptr<ChannelUpdate> m_channelUpdate;
    std::unique_ptr<PlayerWebPanel> m_webPanel;
    std::unique_ptr<PlayerTray> m_tray;
    // The size the window's parts were laid out for.
    QSize m_laidOutSize;
    cRecordingEngine* m_recordingEngine;
};

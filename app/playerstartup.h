#pragma once

#include "skinentrypoints.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class PlayerKeys;
class Player;
class Splash;
class UpdateInfo;
class WindowSurface;
class cTestMaster;
class db_updater;
class fs_maintenance;

// The start of the main window, stage by stage: the version rows, the skin (with the splash
// shown before the skinned areas are built), the start updater, the file maintenance or the
// stream scanner, showing the window once the splash has closed and the checks of the first
// shown window (first run, update offer, encoder, last channel).
class PlayerStartup : public QObject
{
    Q_OBJECT
public:
    // Delays of the stages; tests and the start-up benchmark shorten them.
    struct Delays {
        int initStartupMs = 3000; // from init() to initStartup()
        int scanStartMs = 15000;  // stream-scanner mode: from initStartup() to the scan
    };
    static void setDelays(const Delays& delays);
    static Delays delays();

    PlayerStartup(Player* window, WindowSurface* surface, PlayerKeys* keys);
    // Ends what the start began and the window does not own: the file maintenance's thread and a
    // splash still shown.
    ~PlayerStartup() override;

    // The first stage: false when no skin loads. The skinned areas are built, and the later
    // stages armed, once the splash shows (at once when the splash showed before).
    bool init();
    bool loadSkin(const QString& name);
    // The second stage: maintenance or scanner, the start updater.
    void initStartup();
    // Shows the window once the start updater allows it and the splash has closed.
    void readyToStart();
    // The splash has closed: the window shows now when the start updater has allowed it.
    void splashClosed();
    void finishStartup();
    // What a run that ended without its clean-up left: recordings marked running, partial
    // downloads, time-shift files.
    void resetInterruptedRecordings();
    UpdateInfo* offerUpdate();

    // The program ends: the file maintenance is asked to stop now, before the end waits for it,
    // and the start's later stages (the maintenance, the window, the web panel) do not begin.
    void stopMaintenance();

    // The window was shown by the start.
    bool isShown() const { return m_shown; }
    const VersionInfo& skinVersion() const { return m_skinVersion; }

private:
    void showSplash();
    void buildSkinnedAreas();
    // Arms the second stage and builds the keyboard order of the built areas.
    void startStages();
    // The program ends: asked for by a signal (seen at once, even before the window's thread
    // has handled it) or by the window.
    bool ending() const;
    // The web panel loads its engine once the window is on the screen, unless the program ends.
    void initBrowserPanel();

    // The maintenance plans the regular recordings from here on.
    const QDateTime m_began = QDateTime::currentDateTime();
    Player* m_window;
    WindowSurface* m_surface;
    PlayerKeys* m_keys;
    // The loaded skin's entry points; the picture atlas keeps a pointer to them.
    SkinEntryPoints m_skinTable;
    VersionInfo m_skinVersion;
    QPointer<Splash> m_splash;
    QPointer<db_updater> m_startUpdater;
    std::unique_ptr<fs_maintenance> m_maintenance;
    QPointer<cTestMaster> m_scanner;
    bool m_shown = false;
    bool m_ending = false;
    // The skinned areas wait for the splash to show.
    bool m_areasPending = false;
    bool m_waitingForSplash = false; // the start updater allowed the start before the splash closed
};

/*
 * Declares one adapter for each host interface, plus ShellHosts, which builds them all for a
 * single window. Callers work through the interfaces and need no knowledge of Player; the adapters
 * answer by forwarding or by looking into the window's content area. Six of them keep the window
 * in a QPointer, which turns null when the window is destroyed, while the service host keeps a
 * plain pointer.
 */
#pragma once

#include "playercontrolhost.h"
#include "playerviewhost.h"
#include "popuphost.h"
#include "recordingshellhost.h"
#include "screenhost.h"
#include "servicehost.h"
#include "updaterhost.h"

#include <QObject>
#include <QPointer>

class Player;

// The main window's side of the lower layers' host interfaces. Each class forwards to the
// main window (or the playback controller) and registers itself while it lives.

class ShellServiceHost : public ServiceHost
{
public:
    explicit ShellServiceHost(Player* window);
    ~ShellServiceHost() override;
    bool GetUseTimeActive() const override;
    void SetUseTimeActive(bool active) override;

private:
    // Used without a null test, so the window must outlive this host.
    Player* m_window;
};

class ShellRecordingHost : public RecordingShellHost
{
public:
    explicit ShellRecordingHost(Player* window);
    ~ShellRecordingHost() override;
    void showMessage(const QString& titleKey, const QString& textKey) override;
    // Takes the callback by value and passes it on by move; without a window it is dropped
    // uncalled.
    void startShutdownCountdown(std::function<void()> whenElapsed) override;
    void closeMainWindow() override;

private:
    QPointer<Player> m_window;
};

class ShellScreenHost : public ScreenHost
{
public:
    explicit ShellScreenHost(Player* window);
    ~ShellScreenHost() override;
    void showMessage(QObject* parent, const QString& title, const QString& text, int kind) override;
    // done receives the popup's chosenAnswer once the popup has closed; an empty function is
    // accepted.
    void ask(const QString& title, const QString& text, const QList<Answer>& answers,
             const std::function<void(int)>& done) override;
    void repaintList() override;

private:
    QPointer<Player> m_window;
};

class ShellPopupHost : public PopupHost
{
    Q_OBJECT
public:
    explicit ShellPopupHost(Player* window);
    ~ShellPopupHost() override;
    QWidget* mainWindow() const override;
    QWidget* contentArea() const override;
    QTreeWidget* navigationTree() const override;

protected:
    // Installed on the content area, to turn its resizes into contentResized.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<Player> m_window;
};

class ShellPlayerViewHost : public PlayerViewHost
{
    Q_OBJECT
public:
    explicit ShellPlayerViewHost(Player* window);
    ~ShellPlayerViewHost() override;
    QWidget* mainWindow() const override;
    QObject* playerControl() const override;
    QObject* audioOutput() const override;
    QObject* timeSource() const override;
    QWidget* contentArea() const override;
    void setDetailId(int id) override;
    // The id plays no part in the choice of the widget.
    HoverWidget* createHoverWidget(int playType, int id, QWidget* parent) override;

private:
    QPointer<Player> m_window;
};

class ShellPlayerControlHost : public PlayerControlHost
{
public:
    explicit ShellPlayerControlHost(Player* window);
    ~ShellPlayerControlHost() override;
    PlayerView* playerView() const override;
    QWidget* mainWindow() const override;
    void setChannelPlayer(cChannelPlayer* player) override;
    // To be called once per player: each call adds a further connection.
    void connectApplicationClosing(cChannelPlayer* player) override;
    void requestChannelUpdate(int channelId) override;
    void minimize() override;
    void closeMainWindow() override;
    void toggleExtraScreen() override;
    void updateExtraScreen() override;

private:
    QPointer<Player> m_window;
};

class ShellUpdaterHost : public UpdaterHost
{
public:
    explicit ShellUpdaterHost(Player* window);
    ~ShellUpdaterHost() override;
    bool isSplashClosed() const override;
    bool isBrowseScreenVisible() const override;
    // Null when the window has no content area to show the notice over; otherwise the result is
    // the handle for closeUpdateNotice.
    QObject* showUpdateNotice(const QString& title, const QString& text) override;
    void closeUpdateNotice(QObject* notice) override;
    bool activateWizard() override;
    void raiseWizard() override;

private:
    QPointer<Player> m_window;
};

// Every host of the main window, registered for as long as it lives.
class ShellHosts
{
public:
    explicit ShellHosts(Player* window);

    // The members are built from top to bottom and destroyed from bottom to top, so service is
    // registered first and destroyed last.
    ShellServiceHost service;
    ShellRecordingHost recording;
    ShellScreenHost screen;
    ShellPopupHost popup;
    ShellPlayerViewHost playerView;
    ShellPlayerControlHost playerControl;
    ShellUpdaterHost updater;
};

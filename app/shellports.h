#pragma once

#include "noticehost.h"
#include "optionspanel.h"
#include "playerpanelhost.h"
#include "sessionhost.h"
#include "updaterhost.h"
#include "windowhost.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class BrowseScreen;
class Player;
class PlayerControl;
class PlayerPopup;
class PlayerPowerWindow;
class cRecordingEngine;

// The main window's side of the lower layers' ports. Each class forwards to the main window (or
// the playback controller); ShellPorts registers them.

class ShellSessionPort : public SessionHost
{
public:
    explicit ShellSessionPort(Player* window);
    ~ShellSessionPort() override;
    bool GetUseTimeActive() const override;
    void SetUseTimeActive(bool active) override;
    void startShutdownCountdown(std::function<void()> whenElapsed) override;
    void closeMainWindow() override;

private:
    Player* m_flagOwner; // read on any thread: the ports die with the window
    QPointer<Player> m_window;
};

class ShellNoticePort : public NoticeHost
{
public:
    explicit ShellNoticePort(Player* window);
    ~ShellNoticePort() override;
    void showNotice(QObject* parent, Place place, const QString& title, const QString& text,
                    int kind) override;
    void showMessage(const QString& title, const QString& text) override;
    void closeMessages(const QString& title) override;
    void ask(Place place, const QString& title, const QString& text, const QList<Answer>& answers,
             const std::function<void(int)>& done) override;
    void repaintList() override;

private:
    QWidget* popupParent(Place place) const;

    QPointer<Player> m_window;
    // The messages shown, by title (closed ones are null).
    QList<QPair<QString, QPointer<PlayerPopup>>> m_messages;
};

class ShellWindowPort : public WindowHost
{
    Q_OBJECT
public:
    explicit ShellWindowPort(Player* window);
    ~ShellWindowPort() override;
    QWidget* mainWindow() const override;
    QWidget* contentArea() const override;
    QTreeWidget* navigationTree() const override;
    QRect keptClear() const override;
    PlayerView* playerView() const override;
    void minimize() override;
    void closeMainWindow() override;
    void toggleExtraScreen() override;
    void updateExtraScreen() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<Player> m_window;
};

class ShellPlayerPanelPort : public PlayerPanelHost
{
    Q_OBJECT
public:
    explicit ShellPlayerPanelPort(Player* window);
    ~ShellPlayerPanelPort() override;
    void setDetailId(int id) override;
    HoverWidget* createHoverWidget(int playType, int id, QWidget* parent) override;

private:
    BrowseScreen* browseScreen() const;

    QPointer<Player> m_window;
};

class ShellUpdaterPort : public UpdaterHost
{
public:
    explicit ShellUpdaterPort(Player* window);
    ~ShellUpdaterPort() override;
    bool isSplashClosed() const override;
    bool isBrowseScreenVisible() const override;
    QObject* showUpdateNotice(const QString& title, const QString& text) override;
    void closeUpdateNotice(QObject* notice) override;
    bool activateWizard() override;
    void raiseWizard() override;

private:
    QPointer<Player> m_window;
};

// Every port the lower layers call up through, registered in one place for as long as this
// object lives: the main window's adapters above, the recording engine, the service layer's
// traffic, the dialogs and the browse screen. The port states are read from the same list, so
// no port is registered without being listed or the reverse.
class ShellPorts
{
public:
    struct State {
        QString name;
        bool registered = false;
    };

    // window and engine outlive the ports.
    ShellPorts(Player* window, cRecordingEngine* engine);
    ~ShellPorts();
    ShellPorts(const ShellPorts&) = delete;
    ShellPorts& operator=(const ShellPorts&) = delete;

    // The ports of the living registry in registration order; empty without one.
    static QList<State> states();

private:
    struct Entry {
        QString name;
        std::function<bool()> registered;
        std::function<void()> release;
    };
    template <class Port> void install(const char* name, Port* implementation);

    ShellSessionPort m_session;
    ShellNoticePort m_notices;
    ShellWindowPort m_window;
    ShellPlayerPanelPort m_playerPanel;
    ShellUpdaterPort m_updater;
    ShellOptionsPort m_options;
    std::vector<Entry> m_entries;
};

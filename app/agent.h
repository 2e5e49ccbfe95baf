#pragma once

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

class QAction;
class QMenu;
class PlayerControl;

// The notification-area icon that stands in for the hidden main window, with its menu:
// mute, unmute, play, stop, quit, restore. Never shown itself. What the menu offers follows
// the playback controller each time the menu is about to open. Restoring and quitting go to
// the main window through signals.
class QuillmereAgent : public QWidget
{
    Q_OBJECT
public:
    explicit QuillmereAgent(QWidget* parent = nullptr);
    ~QuillmereAgent() override;

    void showIcon();
    void hideIcon();

    // The playback controller whose state and buttons the menu uses; without one the menu's
    // player entries do nothing.
    void setPlayerControl(PlayerControl* control);

    QSystemTrayIcon* trayIcon() const { return m_icon; }
    QMenu* menu() const { return m_menu; }
    QAction* muteAction() const { return m_mute; }
    QAction* unmuteAction() const { return m_unmute; }
    QAction* playAction() const { return m_play; }
    QAction* stopAction() const { return m_stop; }
    QAction* quitAction() const { return m_quit; }
    QAction* restoreAction() const { return m_restore; }

signals:
    // The main window comes back.
    void restoreRequested();
    // The program ends through the main window's close, once it is back.
    void quitRequested();

public slots:
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void slotMuteAction();
    void slotUnMuteAction();
    void slotPlayAction();
    void slotStopAction();
    void slotQuitPlayerAction();
    void slotRestoreAction();

private:
    PlayerControl* control() const;
    // Shows and enables the actions for the playback state.
    void updateActions();

    QSystemTrayIcon* m_icon = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_mute = nullptr;
    QAction* m_unmute = nullptr;
    QAction* m_play = nullptr;
    QAction* m_stop = nullptr;
    QAction* m_quit = nullptr;
    QAction* m_restore = nullptr;
    QPointer<PlayerControl> m_control;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class PlayerControl;
class QWidget;
class QuillmereAgent;

// The main window's tray icon: minimising hides the window behind the icon when the listener
// wants it, an icon is connected and the desktop shows tray icons; otherwise the window is
// minimised the ordinary way. The window's owner connects iconRequested() to showIcon() (through
// whatever else shows an icon) and restoreRequested() to restoring the window.
class PlayerTray : public QObject
{
    Q_OBJECT
public:
    // iconConnected: whether anything shows an icon for iconRequested().
    // control: what the tray icon's menu plays, stops and mutes.
    PlayerTray(QWidget* window, PlayerControl* control, std::function<bool()> iconConnected);

    // The tray agent; null until the icon was first shown.
    QuillmereAgent* agent() const { return m_agent; }
    // Shows the icon, creating the agent on first use.
    void showIcon();
    bool minimisesToTray() const;
    // The minimise button and key.
    void minimize();
    // The window manager minimised the window (its button, a key, the task bar).
    void minimizedByWindowManager();
    // The window is shown again: back from the tray, it takes the place and size it had. Until
    // the window manager has put it on the screen, a minimised state reported from before (the
    // window manager has not yet told it is shown) does not send it back to the tray.
    void restorePlace();

    // Whether the desktop shows tray icons; the system's answer unless a probe is set (tests).
    static bool isTrayAvailable();
    static void setTrayProbe(std::function<bool()> probe);

signals:
    // The window goes to the tray: an icon must show.
    void iconRequested();
    // The tray icon's menu asks for the window back.
    void restoreRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // To the tray: the icon shows and the window hides.
    void hideWindow();

    QWidget* m_window;
    QPointer<PlayerControl> m_control;
    std::function<bool()> m_iconConnected;
    QuillmereAgent* m_agent = nullptr; // a child of the window
    QRect m_placeBeforeTray;
    bool m_awaitingScreen = false; // shown again, not yet on the screen
};

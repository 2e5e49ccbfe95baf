#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

// One window on the root as the X server has it: a window manager's frame with the client
// inside, or an override-redirect window (menus, tooltips) that is its own client.
struct TopWindow {
    xcb_window_t frame = 0;  // the child of the root
    xcb_window_t client = 0; // the application's window (the frame itself when unmanaged)
    int stackIndex = -1;     // place among the root's children, the bottom one first
    bool viewable = false;
    bool overrideRedirect = false;
    QRect geometry; // of the client, in root coordinates
    quint32 pid = 0;
    xcb_window_t transientFor = 0;
    QStringList types;  // _NET_WM_WINDOW_TYPE without its prefix: "NORMAL", "TOOLTIP", ...
    QStringList states; // _NET_WM_STATE without its prefix: "HIDDEN", ...
    QString name;
    QString windowClass;

    // A real popup by its kind: a menu, tooltip, notification, splash or unmanaged window.
    bool isPopupKind() const;
    QString describe() const;
};

// A connection to the X server of DISPLAY for the desktop test: the windows, their stacking and
// properties, selection owners, and the root window's picture.
// Connects to $DISPLAY and finds its default screen; the connection is null when that fails.
xcb_connection_t* connectToDisplay(xcb_screen_t** screen);

class XDisplay
{
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool isOpen() const { return m_connection != nullptr; }
    QSize screenSize() const;

    // Every child of the root, bottom first; only the viewable ones come with their client and
    // its properties.
    QList<TopWindow> topWindows();
    // The viewable windows of a process, bottom first.
    QList<TopWindow> viewableWindowsOf(quint32 pid);
    // The client windows the window manager lists, bottom first (_NET_CLIENT_LIST_STACKING).
    QList<xcb_window_t> clientStacking();

    bool selectionHasOwner(const QByteArray& selection);
    // Another client holds the pointer, as a window manager does while it moves a window.
    bool pointerGrabbed();
    // A window manager that follows the EWMH announced itself on the root.
    bool hasWindowManager();
    // The root's background, painted at once.
    void setRootColour(QRgb colour);
    // A left click at root coordinates through XTest, sent from this connection: the pointer
    // moves there, the button goes down and up. Returns once the requests are sent (not
    // waiting for anything after them, as xdotool does); false without the XTEST extension.
    bool click(const QPoint& at);
    // The screen as shown, composited where a compositing manager runs.
    QImage grab();
    // A part of it (inside the screen).
    QImage grab(const QRect& area);

private:
    xcb_atom_t atom(const QByteArray& name);
    QString atomName(xcb_atom_t atom);
    QByteArray property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                        quint32 maxLongs = 1024);
    QList<quint32> cardinals(xcb_window_t window, const QByteArray& property, xcb_atom_t type);
    QList<xcb_window_t> children(xcb_window_t window);
    xcb_window_t findClient(xcb_window_t window, int depth);
    QStringList atomNames(xcb_window_t window, const QByteArray& property,
                          const QByteArray& prefix);

    QHash<QByteArray, xcb_atom_t> m_atoms;
    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
};

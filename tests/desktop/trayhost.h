#pragma once

#include <QRect>

#include <xcb/xcb.h>

// A system tray of the X server as a desktop's panel offers one (the XEmbed tray protocol): it
// owns the tray selection of the screen and shows each icon docked to it in a small window of
// its own at the top or the bottom right corner of the screen.
class TrayHost
{
public:
    enum class Corner { TopRight, BottomRight };

    TrayHost();
    ~TrayHost();
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    // Takes the tray selection; false when the server has no room for it.
    bool start(Corner corner = Corner::TopRight);
    // Gives the selection up; an icon docked is handed back to the root window.
    void stop();
    // Docks the icons that asked for it since the last call.
    void serve();
    // Where the icon docked last is shown; empty while none docked.
    QRect iconPlace() const { return m_icon ? m_place : QRect(); }

private:
    xcb_atom_t atom(const char* name);

    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_window = 0;
    xcb_window_t m_icon = 0;
    QRect m_place;
};

/*
 * Finds out by two round trips to the X server whether someone owns the selection that belongs to
 * the program's screen. DISPLAY gives the screen number, which completes the selection's name; the
 * name is turned into an atom and the atom's owner is asked for. A step that yields nothing (no
 * X11 connection, no atom, no reply) answers false.
 */
#include "compositor.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace
{
// The screen number of DISPLAY ("host:display.screen"); 0 when it names none.
int screenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    // The search starts at the last colon, so dots in the host name do not count: "a.b:1.2" finds
    // the dot at 5 and gives screen 2, while ":0" finds none and gives 0.
    const int dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (dot < 0)
        return 0;
    bool ok = false;
    const int screen = display.mid(dot + 1).toInt(&ok);
    return ok && screen >= 0 ? screen : 0;
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
} // namespace

bool Compositor::isRunning()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = app ? app->connection() : nullptr;
    if (!connection)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber());
    // The 1 asks for an existing atom only: a name that nobody has interned comes back as
    // XCB_ATOM_NONE, and so has no owner.
    const xcb_intern_atom_cookie_t atomCookie =
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData());
    std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> atom(
        xcb_intern_atom_reply(connection, atomCookie, nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, FreeDeleter> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                      nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

/*
 * Plays the tray's side of the docking protocol on an X connection of its own. start makes the
 * host window, claims the selection and announces it; clients then send their dock requests to
 * that window. There is no thread, so requests wait in the event queue until serve is called, and
 * iconPlace changes only then or in stop.
 */
#include "trayhost.h"

#include "xdisplay.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr int kIconSize = 32;
constexpr uint32_t kRequestDock = 0;
} // namespace

TrayHost::TrayHost()
{
    m_connection = connectToDisplay(&m_screen);
}

// The tray must be taken down first, as stop still needs the connection.
TrayHost::~TrayHost()
{
    stop();
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Waits for the server's answer, and creates the atom if the name is new. Callers must have
// checked the connection.
xcb_atom_t TrayHost::atom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}

bool TrayHost::start(Corner corner)
{
    if (!m_connection || !m_screen)
        return false;
    // The icons' home: unmanaged, in a corner on the right.
    const int top = corner == Corner::TopRight ? 8 : m_screen->height_in_pixels - kIconSize - 8;
    // On a screen of 1920 by 1080 this gives x 1880, and y 8 at the top or 1040 at the bottom.
    m_place = QRect(m_screen->width_in_pixels - kIconSize - 8, top, kIconSize, kIconSize);
    m_window = xcb_generate_id(m_connection);
    // The values must follow the order of the mask bits: background, override-redirect, events.
    // Override-redirect keeps the window manager from framing or moving the window; the
    // substructure events report the end of a docked icon.
    const uint32_t values[] = {m_screen->white_pixel, 1,
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                                   XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_screen->root,
                      int16_t(m_place.x()), int16_t(m_place.y()), kIconSize, kIconSize, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(m_connection, m_window);
    const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
    xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
    // Setting an owner brings no reply, so asking back is how a refusal shows.
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, selection), nullptr);
    const bool owned = owner && owner->owner == m_window;
    free(owner);
    if (!owned)
        return false;
    // Clients that wait for a tray learn of it from the manager message on the root.
    xcb_client_message_event_t manager;
    memset(&manager, 0, sizeof(manager));
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = m_screen->root;
    manager.type = atom("MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = m_window;
    xcb_send_event(m_connection, 0, m_screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&manager));
    xcb_flush(m_connection);
    return true;
}

void TrayHost::stop()
{
    if (!m_connection || !m_window)
        return;
    // Handles what is still queued first, so that an icon destroyed meanwhile is forgotten rather
    // than reparented.
    serve();
    if (m_icon) {
        xcb_unmap_window(m_connection, m_icon);
        // Destroying a window destroys its children too, so the client's icon has to leave before
        // the host window goes. The selection falls free with its owner window.
        xcb_reparent_window(m_connection, m_icon, m_screen->root, 0, 0);
        m_icon = 0;
    }
    xcb_destroy_window(m_connection, m_window);
    xcb_flush(m_connection);
    m_window = 0;
}

void TrayHost::serve()
{
    if (!m_connection)
        return;
    const xcb_atom_t opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The high bit marks events sent by another client, as dock requests are: type 33 then
        // arrives as 161. Errors come through this queue as type 0 and are dropped.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == opcode && message->data.data32[1] == kRequestDock) {
                m_icon = message->data.data32[2];
                xcb_reparent_window(m_connection, m_icon, m_window, 0, 0);
                const uint32_t size[] = {kIconSize, kIconSize};
                xcb_configure_window(m_connection, m_icon,
                                     XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
                xcb_map_window(m_connection, m_icon);
            }
        } else if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY) {
            if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == m_icon)
                m_icon = 0;
        }
        free(event);
    }
    xcb_flush(m_connection);
}

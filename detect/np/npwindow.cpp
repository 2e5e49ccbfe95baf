/*
 * Paints a framed line of text on a window that belongs to another client and keeps it painted
 * from a thread of its own. watch opens the connection, selects the events and creates the stop
 * eventfd before the object exists, so the constructor can start the thread at once. run then
 * sleeps on the X socket and the eventfd and repaints as events arrive. The destructor signals the
 * eventfd and joins the thread before it closes anything the thread uses.
 */
#include "npwindow.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace
{
const char kNoObject[] = "Error occurred";
const char kFont[] = "fixed";
// A text item of a PolyText8 request holds at most 254 characters.
constexpr size_t kTextChunk = 254;

struct Geometry {
    uint16_t width = 0;
    uint16_t height = 0;
};

// Waits for the server's answer. False when no reply comes, for instance because the window is
// gone; geometry then keeps its old values.
bool windowGeometry(xcb_connection_t* connection, uint32_t window, Geometry* geometry)
{
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!reply)
        return false;
    geometry->width = reply->width;
    geometry->height = reply->height;
    free(reply);
    return true;
}

// Finds the screen by comparing the root of the window's tree with the root of each screen. The
// result points into the connection's setup data, so callers must not free it; it is null when the
// window is gone.
xcb_screen_t* screenOf(xcb_connection_t* connection, uint32_t window)
{
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (!tree)
        return nullptr;
    xcb_screen_t* found = nullptr;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
         xcb_screen_next(&it)) {
        if (it.data->root == tree->root)
            found = it.data;
    }
    free(tree);
    return found;
}

// Width of text in font, and the font's ascent and descent.
struct TextMetrics {
    int width = 0;
    int ascent = 0;
    int descent = 0;
};

// The server holds the font, so it is asked for the extents. The request takes two-byte
// characters, hence the zero high byte. Without a reply all metrics stay 0 and the text starts at
// the middle of the window.
TextMetrics measure(xcb_connection_t* connection, xcb_font_t font, const std::string& text)
{
    std::vector<xcb_char2b_t> chars;
    chars.reserve(text.size());
    for (unsigned char c : text)
        chars.push_back(xcb_char2b_t{0, c});
    TextMetrics metrics;
    xcb_query_text_extents_reply_t* reply = xcb_query_text_extents_reply(
        connection,
        xcb_query_text_extents(connection, font, static_cast<uint32_t>(chars.size()), chars.data()),
        nullptr);
    if (reply) {
        metrics.width = reply->overall_width;
        metrics.ascent = reply->font_ascent;
        metrics.descent = reply->font_descent;
        free(reply);
    }
    return metrics;
}

// One PolyText8 request; the server moves on by each item's width, so long lines go out as
// several items of a length byte, a delta byte and the characters.
void drawText(xcb_connection_t* connection, uint32_t window, xcb_gcontext_t gc, int x, int y,
              const std::string& text)
{
    std::vector<uint8_t> items;
    // A text of 300 bytes becomes one item of 254 characters and one of 46. A length byte of 255
    // would announce a font change instead of text.
    for (size_t start = 0; start < text.size(); start += kTextChunk) {
        const std::string part = text.substr(start, kTextChunk);
        items.push_back(static_cast<uint8_t>(part.size()));
        items.push_back(0);
        items.insert(items.end(), part.begin(), part.end());
    }
    xcb_poly_text_8(connection, window, gc, static_cast<int16_t>(x), static_cast<int16_t>(y),
                    static_cast<uint32_t>(items.size()), items.data());
}
} // namespace

void paintPluginWindow(xcb_connection_t* connection, uint32_t window, const char* text)
{
    Geometry geometry;
    xcb_screen_t* screen = screenOf(connection, window);
    // The window can vanish between an event and this paint. A size of 0 has to stop here too,
    // since 0 - 1 would wrap to 65535 in the frame below.
    if (!screen || !windowGeometry(connection, window, &geometry) || geometry.width == 0 ||
        geometry.height == 0)
        return;
    const std::string line = text ? text : kNoObject;

    const xcb_font_t font = xcb_generate_id(connection);
    xcb_open_font(connection, font, static_cast<uint16_t>(strlen(kFont)), kFont);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    const uint32_t values[] = {screen->black_pixel, font};
    xcb_create_gc(connection, gc, window, XCB_GC_FOREGROUND | XCB_GC_FONT, values);

    // Width and height 0 reach to the window's far edges. The first 0 asks for no exposure events,
    // which would otherwise make run paint again and again.
    xcb_clear_area(connection, 0, window, 0, 0, 0, 0);
    // A rectangle outline covers one pixel more than its width and height, so 1 is taken off to
    // keep the right and bottom lines visible.
    const xcb_rectangle_t frame = {0, 0, static_cast<uint16_t>(geometry.width - 1),
                                   static_cast<uint16_t>(geometry.height - 1)};
    xcb_poly_rectangle(connection, window, gc, 1, &frame);

    const TextMetrics metrics = measure(connection, font, line);
    const int x = (geometry.width - metrics.width) / 2;
    // y is the baseline, not the top: with height 100, ascent 11 and descent 2 the line starts at
    // 87 / 2 = 43 and the baseline lies at 54.
    const int y = (geometry.height - metrics.ascent - metrics.descent) / 2 + metrics.ascent;
    drawText(connection, window, gc, x, y, line);

    xcb_free_gc(connection, gc);
    xcb_close_font(connection, font);
    // Without the flush the requests could stay in the client's buffer while run sleeps in poll.
    xcb_flush(connection);
}

std::unique_ptr<PluginWindow> PluginWindow::watch(uint32_t window, std::string text)
{
    if (window == 0)
        return nullptr;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        // xcb_connect returns an object even when it fails, and that object still has to be
        // released.
        xcb_disconnect(connection);
        return nullptr;
    }
    // Our own event selection on the window: exposures and size changes.
    const uint32_t mask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // The checked form waits for the server's verdict, so an unknown window id is noticed here and
    // not later in the thread.
    xcb_generic_error_t* error = xcb_request_check(
        connection,
        xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask));
    const int stopFd = error ? -1 : eventfd(0, EFD_CLOEXEC);
    free(error);
    if (stopFd < 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<PluginWindow>(
        new PluginWindow(connection, window, std::move(text), stopFd));
}

// m_thread is declared last in the class, so every member that run reads is already set when the
// thread starts.
PluginWindow::PluginWindow(xcb_connection_t* connection, uint32_t window, std::string text,
                           int stopFd)
    : m_connection(connection), m_window(window), m_text(std::move(text)), m_stopFd(stopFd),
      m_thread(&PluginWindow::run, this)
{
}

PluginWindow::~PluginWindow()
{
    const uint64_t one = 1;
    // Makes the eventfd readable, which wakes poll in run. The join has to follow before the
    // descriptor and the connection go away, as run uses both until it returns.
    [[maybe_unused]] const ssize_t written = write(m_stopFd, &one, sizeof one);
    m_thread.join();
    close(m_stopFd);
    xcb_disconnect(m_connection);
}

void PluginWindow::run()
{
    paintPluginWindow(m_connection, m_window, m_text.c_str());
    pollfd fds[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_stopFd, POLLIN, 0}};
    for (;;) {
        bool repaint = false;
        // Emptying the whole queue first turns a burst of events into a single repaint.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // The top bit marks events that a client sent with SendEvent; without the mask those
            // would match no type.
            const uint8_t type = event->response_type & 0x7f;
            // count tells how many exposures of the same series still follow, so only the last one
            // asks for a paint.
            if (type == XCB_EXPOSE && reinterpret_cast<xcb_expose_event_t*>(event)->count == 0)
                repaint = true;
            else if (type == XCB_CONFIGURE_NOTIFY)
                repaint = true;
            free(event);
        }
        // xcb_poll_for_event also returns null on a broken connection, which must be told apart
        // from an empty queue.
        if (xcb_connection_has_error(m_connection))
            return;
        if (repaint) {
            paintPluginWindow(m_connection, m_window, m_text.c_str());
            continue; // events read while painting wait in the queue, not on the socket
        }
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents != 0)
            return;
    }
}

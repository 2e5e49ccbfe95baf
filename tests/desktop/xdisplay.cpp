/*
 * Queries an X screen through xcb, and can also click on it, paint its root window and grab its
 * pixels. Properties are read as raw bytes by one function, on which the readers for numbers and
 * atom names build; topWindows combines them into one record per child of the root. Most queries
 * wait for the server's reply. Entry points such as topWindows, click and grab check for a
 * connection first, while atom, property and children use it unchecked, so a new caller of those
 * must check it itself.
 */
#include "xdisplay.h"

#include <QHash>

#include <sys/uio.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <memory>

namespace
{
// Replies of xcb are malloc'ed.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
// A failed request gives a null pointer, which the holder accepts, so callers test the result
// before they read it.
template <typename T> Reply<T> reply(T* pointer)
{
    return Reply<T>(pointer, &std::free);
}

// Spelled without the _NET_WM_WINDOW_TYPE_ prefix, which topWindows strips from the types it
// stores.
const QStringList kPopupTypes = {"TOOLTIP",      "POPUP_MENU", "DROPDOWN_MENU", "MENU",
                                 "NOTIFICATION", "SPLASH",     "COMBO"};
} // namespace

// One matching type is enough. Windows that are not viewable have no types read, so for them
// override-redirect alone decides.
bool TopWindow::isPopupKind() const
{
    if (overrideRedirect)
        return true;
    for (const QString& type : types) {
        if (kPopupTypes.contains(type))
            return true;
    }
    return false;
}

// Gives for example: 0x2a00007 "Player" class player Player type NORMAL at 10,20 275x116. The last
// two parts bring their own leading space, so they vanish without trace when they do not apply.
QString TopWindow::describe() const
{
    return QStringLiteral("0x%1 \"%2\" class %3 type %4 at %5,%6 %7x%8%9%10")
        .arg(client, 0, 16)
        .arg(name, windowClass, types.isEmpty() ? QStringLiteral("-") : types.join('|'))
        .arg(geometry.x())
        .arg(geometry.y())
        .arg(geometry.width())
        .arg(geometry.height())
        .arg(overrideRedirect ? QStringLiteral(" override-redirect") : QString())
        .arg(transientFor ? QStringLiteral(" transient for 0x%1").arg(transientFor, 0, 16)
                          : QString());
}

// Connects to the display named by the environment. The caller owns the connection and must
// disconnect it; screen is written only on success.
xcb_connection_t* connectToDisplay(xcb_screen_t** screen)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, so the error has to be asked for and the
    // object still released.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    *screen = it.data;
    return connection;
}

XDisplay::XDisplay()
{
    m_connection = connectToDisplay(&m_screen);
}

XDisplay::~XDisplay()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

QSize XDisplay::screenSize() const
{
    // The invalid size given without a screen makes the full grab's area empty, which ends in a
    // null image.
    return m_screen ? QSize(m_screen->width_in_pixels, m_screen->height_in_pixels) : QSize();
}

// Atoms keep their number while the server runs, so each name costs one round trip at most. A name
// the server does not know yet is created.
xcb_atom_t XDisplay::atom(const QByteArray& name)
{
    if (m_atoms.contains(name))
        return m_atoms.value(name);
    auto answer = reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, name.size(), name.constData()), nullptr));
    const xcb_atom_t value = answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
    m_atoms.insert(name, value);
    return value;
}

QString XDisplay::atomName(xcb_atom_t value)
{
    // Shared by the XDisplay objects of the process, which therefore have to talk to the same
    // server, as atom numbers mean nothing on another one.
    static QHash<xcb_atom_t, QString> names;
    if (names.contains(value))
        return names.value(value);
    auto answer = reply(
        xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, value), nullptr));
    QString name;
    // The name in the reply has no closing zero, so its length must be passed.
    if (answer)
        name = QString::fromLatin1(xcb_get_atom_name_name(answer.get()),
                                   xcb_get_atom_name_name_length(answer.get()));
    names.insert(value, name);
    return name;
}

// The bytes are copied, as the reply is freed on return. A missing property, one of another type,
// a window already gone and an empty value look the same here: no bytes. maxLongs counts units of
// 4 bytes, so 2 reads at most 8 bytes.
QByteArray XDisplay::property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                              quint32 maxLongs)
{
    auto answer = reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, maxLongs), nullptr));
    if (!answer || answer->type == XCB_ATOM_NONE)
        return QByteArray();
    return QByteArray(static_cast<const char*>(xcb_get_property_value(answer.get())),
                      xcb_get_property_value_length(answer.get()));
}

// Suits properties of 32-bit items, be they numbers, windows or atoms. Bytes that do not fill an
// item are left out: 10 bytes give 2 values.
QList<quint32> XDisplay::cardinals(xcb_window_t window, const QByteArray& name, xcb_atom_t type)
{
    const QByteArray data = property(window, atom(name), type);
    QList<quint32> values;
    const auto* words = reinterpret_cast<const quint32*>(data.constData());
    for (qsizetype i = 0; i < data.size() / qsizetype(sizeof(quint32)); ++i)
        values.append(words[i]);
    return values;
}

QStringList XDisplay::atomNames(xcb_window_t window, const QByteArray& name,
                                const QByteArray& prefix)
{
    QStringList names;
    for (quint32 value : cardinals(window, name, XCB_ATOM_ATOM)) {
        QString text = atomName(value);
        // With the prefix _NET_WM_STATE_, the atom _NET_WM_STATE_ABOVE becomes ABOVE; a name that
        // starts otherwise stays whole.
        if (text.startsWith(QLatin1String(prefix)))
            text = text.mid(prefix.size());
        names.append(text);
    }
    return names;
}

// The server lists children from the bottom of the stack to the top, and topWindows relies on that
// order for stackIndex. A window that is gone has none.
QList<xcb_window_t> XDisplay::children(xcb_window_t window)
{
    QList<xcb_window_t> list;
    auto answer =
        reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    if (!answer)
        return list;
    const xcb_window_t* ids = xcb_query_tree_children(answer.get());
    for (int i = 0; i < xcb_query_tree_children_length(answer.get()); ++i)
        list.append(ids[i]);
    return list;
}

// Window managers put a client's window inside frames of their own and mark the client with
// WM_STATE. The search goes depth first and returns the first window marked, or 0; a depth of 3
// covers the window itself and three levels below it.
xcb_window_t XDisplay::findClient(xcb_window_t window, int depth)
{
    static const xcb_atom_t wmState = atom("WM_STATE");
    if (!property(window, wmState, XCB_ATOM_ANY, 2).isEmpty())
        return window;
    if (depth == 0)
        return 0;
    for (xcb_window_t child : children(window)) {
        if (xcb_window_t client = findClient(child, depth - 1))
            return client;
    }
    return 0;
}

QList<TopWindow> XDisplay::topWindows()
{
    QList<TopWindow> windows;
    if (!m_connection)
        return windows;
    const QList<xcb_window_t> frames = children(m_screen->root);
    // Every window's attributes in one round; details only for the viewable ones.
    QList<xcb_get_window_attributes_cookie_t> cookies;
    // The requests go out together before the first reply is read, so the wait does not grow by a
    // round trip per window.
    for (xcb_window_t frame : frames)
        cookies.append(xcb_get_window_attributes(m_connection, frame));
    for (int i = 0; i < frames.size(); ++i) {
        TopWindow window;
        window.frame = frames.at(i);
        window.client = window.frame;
        window.stackIndex = i;
        auto attributes =
            reply(xcb_get_window_attributes_reply(m_connection, cookies.at(i), nullptr));
        // A window can vanish between the listing and this reply. It is skipped, which leaves a
        // gap in stackIndex but keeps the order.
        if (!attributes)
            continue;
        window.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        window.overrideRedirect = attributes->override_redirect;
        // Hidden windows are still listed, but with only their ids, stack place and flags set;
        // callers must not count on the rest.
        if (!window.viewable) {
            windows.append(window);
            continue;
        }
        // Window managers leave override-redirect windows alone, so there is no client to look for
        // inside them.
        if (!window.overrideRedirect) {
            if (xcb_window_t client = findClient(window.frame, 3))
                window.client = client;
        }
        // A frame can be on the screen while its client is unmapped, so the client's own state
        // decides.
        if (window.client != window.frame) {
            auto clientAttributes = reply(xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, window.client), nullptr));
            window.viewable =
                clientAttributes && clientAttributes->map_state == XCB_MAP_STATE_VIEWABLE;
        }
        auto geometry = reply(xcb_get_geometry_reply(
            m_connection, xcb_get_geometry(m_connection, window.client), nullptr));
        // The geometry's position is relative to the parent. For a client 30 below the top of a
        // frame at y 100 it says 30, while translating the client's corner to the root gives 130.
        auto origin = reply(xcb_translate_coordinates_reply(
            m_connection,
            xcb_translate_coordinates(m_connection, window.client, m_screen->root, 0, 0), nullptr));
        if (geometry && origin)
            window.geometry =
                QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        const QList<quint32> pid = cardinals(window.client, "_NET_WM_PID", XCB_ATOM_CARDINAL);
        window.pid = pid.isEmpty() ? 0 : pid.first();
        const QList<quint32> transient =
            cardinals(window.client, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW);
        window.transientFor = transient.isEmpty() ? 0 : transient.first();
        window.types = atomNames(window.client, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_");
        window.states = atomNames(window.client, "_NET_WM_STATE", "_NET_WM_STATE_");
        QByteArray name = property(window.client, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
        // Older clients set only WM_NAME, whose type varies, hence the read with any type.
        if (name.isEmpty())
            name = property(window.client, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
        window.name = QString::fromUtf8(name);
        // WM_CLASS holds two strings, each closed by a zero byte. Turning the zeros into spaces
        // and trimming makes "player Player" of them.
        window.windowClass =
            QString::fromLatin1(
                property(window.client, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).replace('\0', ' '))
                .trimmed();
        windows.append(window);
    }
    return windows;
}

// Goes by the process id that the client itself put on its window; a window without one has pid 0
// and matches no real process. The order stays bottom to top.
QList<TopWindow> XDisplay::viewableWindowsOf(quint32 pid)
{
    QList<TopWindow> windows;
    for (const TopWindow& window : topWindows()) {
        if (window.viewable && window.pid == pid)
            windows.append(window);
    }
    return windows;
}

// The list is kept on the root by the window manager, bottom window first; without one that sets
// it, the result is empty.
QList<xcb_window_t> XDisplay::clientStacking()
{
    QList<xcb_window_t> list;
    if (!m_connection)
        return list;
    for (quint32 id : cardinals(m_screen->root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW))
        list.append(id);
    return list;
}

bool XDisplay::selectionHasOwner(const QByteArray& selection)
{
    if (!m_connection)
        return false;
    auto answer = reply(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, atom(selection)), nullptr));
    return answer && answer->owner != XCB_WINDOW_NONE;
}

// The core protocol has no question for this, so it tries a grab of its own: success means that
// nobody held the pointer. Refusals for other reasons, such as a frozen pointer, count as not
// grabbed.
bool XDisplay::pointerGrabbed()
{
    if (!m_connection)
        return false;
    auto answer = reply(xcb_grab_pointer_reply(
        m_connection,
        xcb_grab_pointer(m_connection, 0, m_screen->root, 0, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
        nullptr));
    if (!answer)
        return false;
    if (answer->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
        // Without the flush the release could stay in xcb's buffer, and this connection would go
        // on holding the pointer.
        xcb_flush(m_connection);
        return false;
    }
    return answer->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

namespace
{
// The XTEST extension's FakeInput request (its protocol header is not needed for this one).
xcb_extension_t xtestExtension = {"XTEST", 0};
constexpr quint8 kFakeInput = 2;

// Sent byte for byte, so the order and width of the fields are the wire format. The pad fields put
// each member on its natural boundary, which keeps the compiler from adding gaps: 9 units of 4
// bytes are the 36 checked below.
struct FakeInputRequest {
    quint8 major = 0; // filled in by xcb
    quint8 minor = kFakeInput;
    quint16 length = 9; // in 4-byte units
    quint8 type = 0;    // an X event type: 4 button press, 5 release, 6 motion
    quint8 detail = 0;  // the button; for a motion 0 = absolute
    quint16 pad0 = 0;
    quint32 time = 0; // 0 = at once
    quint32 root = 0;
    quint32 pad1 = 0;
    quint32 pad2 = 0;
    qint16 rootX = 0;
    qint16 rootY = 0;
    quint32 pad3 = 0;
    quint16 pad4 = 0;
    quint8 pad5 = 0;
    quint8 deviceId = 0;
};
static_assert(sizeof(FakeInputRequest) == 36, "the protocol's request size");
} // namespace

// Moves the real pointer and leaves it there. True means that the requests were written out, not
// that a window took the click.
bool XDisplay::click(const QPoint& at)
{
    if (!m_connection)
        return false;
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(m_connection, &xtestExtension);
    if (!extension || !extension->present)
        return false;
    const auto send = [this](quint8 type, quint8 detail, const QPoint& place) {
        FakeInputRequest request;
        request.type = type;
        request.detail = detail;
        request.root = m_screen->root;
        request.rootX = qint16(place.x());
        request.rootY = qint16(place.y());
        // xcb may use the two parts before the request for its own.
        iovec parts[3] = {{nullptr, 0}, {nullptr, 0}, {&request, sizeof request}};
        // One part, the extension whose major number xcb writes into the request, the request's
        // number, and a mark that no reply follows.
        const xcb_protocol_request_t info = {1, &xtestExtension, kFakeInput, 1};
        xcb_send_request(m_connection, 0, parts + 2, &info);
    };
    // A faked button acts where the pointer is, so the motion has to come first.
    send(XCB_MOTION_NOTIFY, 0, at);
    send(XCB_BUTTON_PRESS, 1, at);
    send(XCB_BUTTON_RELEASE, 1, at);
    return xcb_flush(m_connection) > 0;
}

// A window manager that follows the EWMH names a window of its own in this property; a missing
// property or a 0 counts as none.
bool XDisplay::hasWindowManager()
{
    if (!m_connection)
        return false;
    const QList<quint32> check =
        cardinals(m_screen->root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    return !check.isEmpty() && check.first() != 0;
}

void XDisplay::setRootColour(QRgb colour)
{
    if (!m_connection)
        return;
    // A root picture as desktop setters leave it: a compositing manager paints the root's
    // background from the pixmap named by _XROOTPMAP_ID (else its own grey), the X server from
    // the root's background. The pixmap lives as long as this connection.
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    // A small tile is enough, as the server repeats a background pixmap over the whole window.
    xcb_create_pixmap(m_connection, m_screen->root_depth, pixmap, m_screen->root, 8, 8);
    const xcb_gcontext_t gc = xcb_generate_id(m_connection);
    // A true-colour visual of depth 24 takes the pixel as 0xRRGGBB.
    const quint32 pixel = colour & 0xffffff;
    xcb_create_gc(m_connection, gc, pixmap, XCB_GC_FOREGROUND, &pixel);
    const xcb_rectangle_t all{0, 0, 8, 8};
    xcb_poly_fill_rectangle(m_connection, pixmap, gc, 1, &all);
    // The context is needed for the fill alone. The pixmap must stay, since the properties set
    // below name it to other clients.
    xcb_free_gc(m_connection, gc);
    xcb_change_window_attributes(m_connection, m_screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
    for (const char* name : {"_XROOTPMAP_ID", "_XSETROOT_ID"})
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_screen->root, atom(name),
                            XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    // A width and height of 0 reach to the window's far edges, so the whole root is repainted; a
    // new background does not show by itself.
    xcb_clear_area(m_connection, 0, m_screen->root, 0, 0, 0, 0);
    xcb_flush(m_connection);
}

QImage XDisplay::grab()
{
    return grab(QRect(QPoint(0, 0), screenSize()));
}

// The area must lie on the screen: the server refuses a rectangle that reaches past the root, and
// the result is then a null image, as it is for depths other than 24.
QImage XDisplay::grab(const QRect& area)
{
    if (!m_connection || area.isEmpty())
        return QImage();
    const QSize size = area.size();
    auto answer = reply(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, qint16(area.x()),
                      qint16(area.y()), quint16(size.width()), quint16(size.height()), ~0u),
        nullptr));
    if (!answer || answer->depth != 24)
        return QImage();
    const int bytes = xcb_get_image_data_length(answer.get());
    // The image below trusts the sizes it is given, so a shorter reply must stop here: 100 by 50
    // pixels need 20000 bytes.
    if (bytes < size.width() * size.height() * 4)
        return QImage();
    // Depth 24 comes as 32 bits per pixel, 0xXXRRGGBB in the machine's order.
    QImage image(xcb_get_image_data(answer.get()), size.width(), size.height(), size.width() * 4,
                 QImage::Format_RGB32);
    // The image only refers to the reply's memory, which is freed on return, so the caller needs a
    // deep copy.
    return image.copy();
}

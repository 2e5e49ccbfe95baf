// The Netscape-style detection plug-in, loaded the way a browser loads it: the test plays the
// browser's part with its own tables and, under a private Xvfb, hands the plug-in a real X
// window whose pixels it reads back.

#include "npapi.h"
#include "npwindow.h"
#include "xserver.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>

#include <cstring>
#include <dlfcn.h>
#include <xcb/xcb.h>

namespace
{
// The fake browser's table: as long as the caller says, the entries we fill at the front.
struct BrowserTable {
    // The bytes are used as an NPNetscapeFuncs, so they need its alignment. They start at zero,
    // which leaves every entry that fillBrowser does not set null.
    alignas(NPNetscapeFuncs) unsigned char bytes[512] = {};
    NPNetscapeFuncs* funcs() { return reinterpret_cast<NPNetscapeFuncs*>(bytes); }
};

// Holds the instance given in the latest userAgent call. paintsTheWindow clears it first and then
// checks that the plug-in asked on behalf of the right instance.
NPP g_agentAskedFor = nullptr;
// This text serves twice: it identifies the table the plug-in keeps, and it is the line expected
// inside the painted frame.
const char* g_agent = "Testbrowser/1.0 (X11; quillmere)";
const char* userAgent(NPP instance)
{
    g_agentAskedFor = instance;
    return g_agent;
}
const char* otherAgent(NPP)
{
    // An answer different from g_agent shows that the plug-in has switched to the second table.
    return "other";
}
NPError getUrlNotify(NPP, const char*, const char*, void*)
{
    // Like the other stubs, this only reports success. A result of 0 therefore means that the
    // wrapper forwarded the call, and an error must come from the wrapper itself.
    return NPERR_NO_ERROR;
}
NPError postUrlNotify(NPP, const char*, const char*, uint32_t, const char*, NPBool, void*)
{
    return NPERR_NO_ERROR;
}
NPError newStream(NPP, NPMIMEType, const char*, NPStream**)
{
    return NPERR_NO_ERROR;
}
int32_t writeStream(NPP, NPStream*, int32_t len, void*)
{
    // Returning the length makes a forwarded write of 5 bytes visible as 5, apart from the -1 of a
    // refused one.
    return len;
}
NPError destroyStream(NPP, NPStream*, NPReason)
{
    return NPERR_NO_ERROR;
}

// The size is what the browser claims, not the length of the storage behind it. A test can thus
// announce 223 bytes while the entries are all in place.
void fillBrowser(BrowserTable* table, uint16_t size, uint16_t version)
{
    NPNetscapeFuncs* funcs = table->funcs();
    funcs->size = size;
    funcs->version = version;
    funcs->uagent = userAgent;
    funcs->geturlnotify = getUrlNotify;
    funcs->posturlnotify = postUrlNotify;
    funcs->newstream = newStream;
    funcs->write = writeStream;
    funcs->destroystream = destroyStream;
}

// The plug-in library and the entry points a browser looks up.
struct Library {
    void* handle = nullptr;
    template <typename T> T entry(const char* name)
    {
        // dlsym gives null for an unknown name, and nothing checks that T matches the exported
        // signature. exportsUnixEntryPoints looks for the main NP_ names; the other callers use
        // the result directly.
        return reinterpret_cast<T>(dlsym(handle, name));
    }
};

using GetEntryPoints = NPError (*)(NPPluginFuncs*);
using Initialize = NPError (*)(NPNetscapeFuncs*, NPPluginFuncs*);
using Shutdown = NPError (*)();
using GetMimeDescription = const char* (*)();
using GetValue = NPError (*)(void*, NPPVariable, void*);
using UserAgent = const char* (*)(NPP);
using Version = void (*)(int*, int*, int*, int*);

// Black pixels of an X window, read back with GetImage.
struct Pixels {
    int width = 0;
    int height = 0;
    // Stored row by row from the top left. In a window 360 wide the pixel (5, 2) has the index 2 *
    // 360 + 5 = 725.
    std::vector<bool> black;
    // There is no range check: x and y have to lie within width and height.
    bool at(int x, int y) const { return black[size_t(y) * width + x]; }
};
} // namespace

// Loads the plug-in library once and then drives it as a browser would. initBrowser hands over the
// browser's table and gets the plug-in's table back, through which the tests create, feed and
// destroy instances. The painting tests first call needX and then look at real windows through a
// connection of their own, separate from the plug-in's calls. Checks inside the helper methods
// leave only the helper when they fail: the test is marked as failed, but its function runs on.
class TestDetectPlugin : public QObject
{
    Q_OBJECT

    Library m_lib;
    // Filled by NP_Initialize in initBrowser; the instance calls go through it, so initBrowser has
    // to come first in a test that uses them.
    NPPluginFuncs m_plugin = {};
    BrowserTable m_browser;
    XServer m_xserver;
    // Null until needX has run, which is also how needX and cleanupTestCase tell whether there is
    // a connection.
    xcb_connection_t* m_x = nullptr;
    // Points into the setup data of the connection, so it is valid only while m_x is open.
    xcb_screen_t* m_screen = nullptr;

    void initBrowser(uint16_t version = NP_VERSION_MINOR)
    {
        // 224 is the smallest size that the rows of initializeChecksTheBrowserTable show as
        // accepted; 223 is refused.
        fillBrowser(&m_browser, 224, version);
        // The table is emptied before each initialization, so its entries can't be left over from
        // an earlier test.
        m_plugin = {};
        m_plugin.size = sizeof m_plugin;
        QCOMPARE(m_lib.entry<Initialize>("NP_Initialize")(m_browser.funcs(), &m_plugin),
                 NPERR_NO_ERROR);
    }

    // The X server for the pixel checks, started on first use.
    void needX()
    {
        if (m_x)
            return;
        QString error;
        QVERIFY2(m_xserver.start(&error), qPrintable(error));
        // The variable has to be set before the connection below, which takes its display from it,
        // and it stays set so that the plug-in can reach the same server.
        qputenv("DISPLAY", m_xserver.display().toLatin1());
        m_x = xcb_connect(nullptr, nullptr);
        // xcb_connect returns an object even when it fails, so the error has to be asked for and a
        // null check would not find it.
        QVERIFY(!xcb_connection_has_error(m_x));
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
    }

    // A white window at (0, y); windows of one test must not overlap, or their pixels mix.
    uint32_t createWindow(int16_t y, uint16_t width, uint16_t height)
    {
        const uint32_t window = xcb_generate_id(m_x);
        // With white as the background, a cleared or newly exposed area reads as not black until
        // something is painted there.
        const uint32_t values[] = {m_screen->white_pixel};
        xcb_create_window(m_x, XCB_COPY_FROM_PARENT, window, m_screen->root, 0, y, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, XCB_CW_BACK_PIXEL,
                          values);
        xcb_map_window(m_x, window);
        // The reply arrives only after the server has handled the earlier requests of this
        // connection. Waiting for it ensures that the window exists and has been mapped before the
        // plug-in uses it from elsewhere.
        free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr));
        return window;
    }

    // Takes the picture in the window's present size, asked from the server each time, so it stays
    // right after a resize. The window has to be viewable and on the screen, or GetImage fails.
    Pixels read(uint32_t window)
    {
        Pixels pixels;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_x, xcb_get_geometry(m_x, window), nullptr);
        pixels.width = geometry->width;
        pixels.height = geometry->height;
        free(geometry);
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(m_x,
                                xcb_get_image(m_x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              pixels.width, pixels.height, ~0u),
                                nullptr);
        // The image is read as one 32-bit value per pixel with no gap between rows, so the screen
        // needs a format of that layout, as is usual for a depth of 24.
        const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
        // The mask drops the top byte, which carries no colour at a depth of 24 and may differ
        // between the image and black_pixel.
        for (int i = 0; i < pixels.width * pixels.height; ++i)
            pixels.black.push_back((data[i] & 0xffffff) == (m_screen->black_pixel & 0xffffff));
        free(image);
        return pixels;
    }

    // Waits (generously, the machine may be loaded) until the window shows the frame or, with
    // framed false, until it is plain.
    bool waitFor(uint32_t window, bool framed)
    {
        const QDeadlineTimer deadline(10000);
        // The window is read at least once, even if the machine stalls past the deadline before
        // the loop starts.
        do {
            const Pixels pixels = read(window);
            // Two opposite corners stand for the whole frame. The far corner is computed from the
            // current size, so a frame painted for an older, larger size does not pass as the new
            // one.
            if (pixels.at(0, 0) == framed &&
                pixels.at(pixels.width - 1, pixels.height - 1) == framed) {
                // The corners may turn black before the text is drawn, and checkFace looks at the
                // face only once.
                QThread::msleep(100); // the rest of the same paint
                return true;
            }
            QThread::msleep(20);
        } while (!deadline.hasExpired());
        return false;
    }

    // Asks the server for the advance width of the text in the font "fixed". The comparison in
    // checkFace holds only while the plug-in paints in a font of the same widths.
    int textWidth(const char* text)
    {
        const xcb_font_t font = xcb_generate_id(m_x);
        xcb_open_font(m_x, font, 5, "fixed");
        std::vector<xcb_char2b_t> chars;
        // Each character becomes a two-byte code with a zero first byte, which suits the plain
        // ASCII texts used here.
        for (const char* c = text; *c; ++c)
            chars.push_back(xcb_char2b_t{0, static_cast<uint8_t>(*c)});
        xcb_query_text_extents_reply_t* reply = xcb_query_text_extents_reply(
            m_x, xcb_query_text_extents(m_x, font, chars.size(), chars.data()), nullptr);
        const int width = reply->overall_width;
        free(reply);
        xcb_close_font(m_x, font);
        return width;
    }

    // The frame runs all round the window; the ink of the one text line inside is centred
    // both ways and about as wide as the text.
    void checkFace(uint32_t window, const char* text)
    {
        // All checks work on this one picture, so the caller has to wait for the painting with
        // waitFor first.
        const Pixels pixels = read(window);
        for (int x = 0; x < pixels.width; ++x)
            QVERIFY(pixels.at(x, 0) && pixels.at(x, pixels.height - 1));
        for (int y = 0; y < pixels.height; ++y)
            QVERIFY(pixels.at(0, y) && pixels.at(pixels.width - 1, y));
        // The box starts inside out, so the first ink pixel sets all four sides. If there is none,
        // right stays at -1, which the check after the loop catches.
        int left = pixels.width, right = -1, top = pixels.height, bottom = -1;
        // The outermost row and column on each side belong to the frame and are left out, or they
        // would count as ink.
        for (int y = 1; y < pixels.height - 1; ++y) {
            for (int x = 1; x < pixels.width - 1; ++x) {
                if (pixels.at(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        QVERIFY2(right >= 0, "no text inside the frame");
        const int width = textWidth(text);
        // The advance width includes the blank space around the first and last letters, so the ink
        // may be narrower but not wider. For a text of 84 px, ink from 76 to 84 px passes.
        QVERIFY2(
            right - left + 1 <= width && right - left + 1 >= width - 8,
            qPrintable(QString("ink %1 px wide, text %2 px").arg(right - left + 1).arg(width)));
        // Compares the free space on the two sides. In a window 300 wide, ink from column 110 to
        // 189 leaves 110 on the left and 299 - 189 = 110 on the right. The tolerance of 3 absorbs
        // rounding and the blank edges of letters.
        QVERIFY(qAbs(left - (pixels.width - 1 - right)) <= 3);
        QVERIFY(qAbs(top - (pixels.height - 1 - bottom)) <= 3);
        QVERIFY(bottom - top < 20); // one line
    }

private slots:
    void initTestCase()
    {
        // RTLD_NOW resolves the functions at once, so an unresolved one fails here and not in the
        // middle of a later test. RTLD_LOCAL keeps the library's names out of the global scope, so
        // they are reached through this handle.
        m_lib.handle = dlopen(QL_DETECT_NP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(m_lib.handle, dlerror());
    }

    void cleanupTestCase()
    {
        // The library stays loaded: a failed check may leave an instance watching its window.
        if (m_x)
            xcb_disconnect(m_x);
    }

    void exportsUnixEntryPoints()
    {
        // Only the presence of the names matters here, so they are looked up as plain pointers;
        // the name is the failure message.
        for (const char* name : {"NP_GetEntryPoints", "NP_Initialize", "NP_Shutdown",
                                 "NP_GetMIMEDescription", "NP_GetValue"})
            QVERIFY2(m_lib.entry<void*>(name), name);
        QCOMPARE(m_lib.entry<GetMimeDescription>("NP_GetMIMEDescription")(),
                 "application/basic-plugin:bic:quillmereDetectNP");
        const char* text = nullptr;
        auto value = m_lib.entry<GetValue>("NP_GetValue");
        // NP_Initialize has not been called at this point: a browser can ask for the name and
        // description before it starts the plug-in.
        QCOMPARE(value(nullptr, NPPVpluginNameString, &text), NPERR_NO_ERROR);
        QCOMPARE(text, "quillmere Detector");
        QCOMPARE(value(nullptr, NPPVpluginDescriptionString, &text), NPERR_NO_ERROR);
        QCOMPARE(text, "quillmereDetectNP");
        // A known variable is still refused when there is nowhere to store the answer.
        QCOMPARE(value(nullptr, NPPVpluginNameString, nullptr), NPERR_INVALID_PARAM);
        // Shutting down is accepted even though this test never initialized the plug-in.
        QCOMPARE(m_lib.entry<Shutdown>("NP_Shutdown")(), NPERR_NO_ERROR);
    }

    void entryPointsFillTheTable()
    {
        auto getEntryPoints = m_lib.entry<GetEntryPoints>("NP_GetEntryPoints");
        QCOMPARE(getEntryPoints(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);

        NPPluginFuncs table = {};
        table.size = sizeof table;
        // An arbitrary version, so that the 27 found afterwards must have been written by the
        // plug-in.
        table.version = 0x1234;
        void* const browsersEntry = &table;
        // Any recognizable non-null pointer would do. The plug-in must leave this field as the
        // browser set it.
        table.javaClass = browsersEntry;
        QCOMPARE(getEntryPoints(&table), NPERR_NO_ERROR);
        QCOMPARE(table.size, uint16_t(sizeof table));
        QCOMPARE(table.version, uint16_t(27));
        QCOMPARE(table.javaClass, browsersEntry);
        // The entries have different function types, so they are turned into plain pointers to be
        // checked in one loop.
        const void* entries[] = {
            reinterpret_cast<void*>(table.newp),          reinterpret_cast<void*>(table.destroy),
            reinterpret_cast<void*>(table.setwindow),     reinterpret_cast<void*>(table.newstream),
            reinterpret_cast<void*>(table.destroystream), reinterpret_cast<void*>(table.asfile),
            reinterpret_cast<void*>(table.writeready),    reinterpret_cast<void*>(table.write),
            reinterpret_cast<void*>(table.print),         reinterpret_cast<void*>(table.event),
            reinterpret_cast<void*>(table.urlnotify),     reinterpret_cast<void*>(table.getvalue),
            reinterpret_cast<void*>(table.setvalue)};
        for (const void* entry : entries)
            QVERIFY(entry);

        // A table too short for the entries is not written past its end.
        NPPluginFuncs shortTable = {};
        // The size ends exactly where the last entry, setvalue, begins, so the table is just one
        // entry short.
        shortTable.size = offsetof(NPPluginFuncs, setvalue);
        QCOMPARE(getEntryPoints(&shortTable), NPERR_INVALID_FUNCTABLE_ERROR);
        // The first entry would have fitted. That it is still null shows that the size is checked
        // before anything is written.
        QVERIFY(!shortTable.newp);
    }

    void initializeChecksTheBrowserTable_data()
    {
        QTest::addColumn<bool>("table");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("result");
        QTest::newRow("no table") << false << 224 << 27 << int(NPERR_INVALID_FUNCTABLE_ERROR);
        // The high byte is the major version and the low byte the minor one: 0x0100 is 1.0 and
        // 0x011b is 1.27, while a plain 27 is 0.27.
        QTest::newRow("major 1") << true << 224 << 0x0100 << int(NPERR_INCOMPATIBLE_VERSION_ERROR);
        // Two things are wrong in this row, and the version error is the one expected, so the
        // version has to be checked before the size.
        QTest::newRow("major 1, short table")
            << true << 223 << 0x011b << int(NPERR_INCOMPATIBLE_VERSION_ERROR);
        QTest::newRow("223 bytes") << true << 223 << 27 << int(NPERR_INVALID_FUNCTABLE_ERROR);
        QTest::newRow("224 bytes") << true << 224 << 27 << int(NPERR_NO_ERROR);
        // A low minor version does not stop the initialization. It limits the single browser calls
        // instead, which browserCallsCheckTheMinorVersion covers.
        QTest::newRow("minor 0") << true << 224 << 0 << int(NPERR_NO_ERROR);
    }

    void initializeChecksTheBrowserTable()
    {
        QFETCH(bool, table);
        QFETCH(int, size);
        QFETCH(int, version);
        QFETCH(int, result);
        // A known table is accepted first, so there is a kept one that a refused call could
        // damage.
        initBrowser();
        // The wrapper passes the question on to whichever browser table the plug-in keeps, so its
        // answer reveals which one that is.
        auto agent = m_lib.entry<UserAgent>("NPN_UserAgent");
        QCOMPARE(agent(nullptr), g_agent);

        // A refused table leaves the kept one and the plug-in table untouched.
        BrowserTable other;
        fillBrowser(&other, uint16_t(size), uint16_t(version));
        other.funcs()->uagent = otherAgent;
        NPPluginFuncs plugin = {};
        plugin.size = sizeof plugin;
        // The row "no table" passes null here; for it the filled table stays unused.
        QCOMPARE(
            int(m_lib.entry<Initialize>("NP_Initialize")(table ? other.funcs() : nullptr, &plugin)),
            result);
        QCOMPARE(agent(nullptr), result == NPERR_NO_ERROR ? "other" : g_agent);
        // The plug-in's own table is filled only on success, so a refused browser finds no entries
        // to call.
        QCOMPARE(plugin.newp != nullptr, result == NPERR_NO_ERROR);
    }

    // NPN_Version and the minor-version gates of the wrappers.
    void browserCallsCheckTheMinorVersion_data()
    {
        // Write returns a byte count, so its refusal is -1, while the others return the error 8,
        // NPERR_INCOMPATIBLE_VERSION_ERROR. The URL notifications need minor 9, the three stream
        // calls minor 8.
        QTest::addColumn<int>("minor");
        QTest::addColumn<QList<int>>("results"); // GetURLNotify, PostURLNotify, NewStream,
                                                 // Write, DestroyStream
        QTest::newRow("minor 7") << 7 << QList<int>{8, 8, 8, -1, 8};
        QTest::newRow("minor 8") << 8 << QList<int>{8, 8, 0, 5, 0};
        QTest::newRow("minor 9") << 9 << QList<int>{0, 0, 0, 5, 0};
    }

    void browserCallsCheckTheMinorVersion()
    {
        QFETCH(int, minor);
        QFETCH(QList<int>, results);
        initBrowser(uint16_t(minor));
        NPP_t instance = {};
        char buffer[5] = {};
        NPStream* stream = nullptr;
        // The elements of a braced list are evaluated from left to right, so the calls run in the
        // order of the expected results. The types of the stubs serve as the signatures of the
        // wrappers. The newStream stub leaves stream null, and the later calls pass that on.
        const QList<int> got = {
            m_lib.entry<decltype(&getUrlNotify)>("NPN_GetURLNotify")(&instance, "u", "t", nullptr),
            m_lib.entry<decltype(&postUrlNotify)>("NPN_PostURLNotify")(&instance, "u", "t", 0, "",
                                                                       0, nullptr),
            m_lib.entry<decltype(&newStream)>("NPN_NewStream")(&instance, nullptr, "t", &stream),
            m_lib.entry<decltype(&writeStream)>("NPN_Write")(&instance, stream, 5, buffer),
            m_lib.entry<decltype(&destroyStream)>("NPN_DestroyStream")(&instance, stream, 0)};
        QCOMPARE(got, results);

        // Starting at -1 shows that each of the four values is really written, as 0 is an expected
        // result.
        int pluginMajor = -1, pluginMinor = -1, browserMajor = -1, browserMinor = -1;
        m_lib.entry<Version>("NPN_Version")(&pluginMajor, &pluginMinor, &browserMajor,
                                            &browserMinor);
        // The first pair is the plug-in's own version, 0.27; the second comes from the browser's
        // table, here 0 and the minor version of the row.
        QCOMPARE(QList<int>({pluginMajor, pluginMinor, browserMajor, browserMinor}),
                 QList<int>({0, 27, 0, minor}));
    }

    // The instance calls for a null instance handle and for an instance without object.
    void instanceCallsWithoutInstanceOrObject()
    {
        initBrowser();
        char buffer[16] = {};
        uint16_t type = 0;
        // The first pass uses a null handle, the second a record whose pdata is null. Most calls
        // answer the same way in both passes apart from the error code held in "missing".
        for (bool nullInstance : {true, false}) {
            NPP_t record = {};
            NPP instance = nullInstance ? nullptr : &record;
            const NPError missing =
                nullInstance ? NPERR_INVALID_INSTANCE_ERROR : NPERR_GENERIC_ERROR;
            NPWindow window = {};
            // Creation is tried with the null handle only; with a valid record it would make an
            // object, and the second pass needs the record without one.
            if (nullInstance)
                QCOMPARE(m_plugin.newp(nullptr, nullptr, 1, 0, nullptr, nullptr, nullptr),
                         NPERR_INVALID_INSTANCE_ERROR);
            // Destroying a record that has no object is no error, unlike the other calls on it.
            QCOMPARE(m_plugin.destroy(instance, nullptr),
                     nullInstance ? NPERR_INVALID_INSTANCE_ERROR : NPERR_NO_ERROR);
            QCOMPARE(m_plugin.setwindow(instance, &window), missing);
            QCOMPARE(m_plugin.newstream(instance, nullptr, nullptr, 0, &type), missing);
            QCOMPARE(m_plugin.destroystream(instance, nullptr, 0), missing);
            // asfile, print and urlnotify return nothing, so the check is simply that they come
            // back.
            m_plugin.asfile(instance, nullptr, "file");
            // The stream calls have no error to give here: any amount is welcome, and write
            // reports the 11 offered bytes as taken, even without an instance.
            QCOMPARE(m_plugin.writeready(instance, nullptr), 0x0FFFFFFF);
            QCOMPARE(m_plugin.write(instance, nullptr, 0, 11, buffer), 11);
            m_plugin.print(instance, nullptr);
            QCOMPARE(m_plugin.event(instance, buffer), int16_t(0));
            m_plugin.urlnotify(instance, "u", 0, nullptr);
            QCOMPARE(m_plugin.getvalue(instance, NPPVpluginNameString, buffer), missing);
            QCOMPARE(m_plugin.setvalue(instance, NPNVxDisplay, buffer), missing);
        }
    }

    void instanceCallsWithObject()
    {
        initBrowser();
        NPP_t instance = {};
        QCOMPARE(m_plugin.newp(nullptr, &instance, 1, 0, nullptr, nullptr, nullptr),
                 NPERR_NO_ERROR);
        QVERIFY(instance.pdata);
        char buffer[16] = {};
        // The address of the buffer serves as a marker: getvalue gets a pointer holding it and
        // must leave it as it is, although it reports success.
        const char* untouched = buffer;
        uint16_t type = 0;
        NPWindow noHandle = {};
        // Before the window exists: forwarded, nothing watched.
        QCOMPARE(m_plugin.setwindow(&instance, &noHandle), NPERR_NO_ERROR);
        // A null window record is refused, but the object survives, as the successful calls after
        // it show.
        QCOMPARE(m_plugin.setwindow(&instance, nullptr), NPERR_GENERIC_ERROR);
        QCOMPARE(m_plugin.newstream(&instance, nullptr, nullptr, 0, &type), NPERR_NO_ERROR);
        QCOMPARE(m_plugin.destroystream(&instance, nullptr, 0), NPERR_NO_ERROR);
        m_plugin.asfile(&instance, nullptr, "file");
        QCOMPARE(m_plugin.writeready(&instance, nullptr), 0x0FFFFFFF);
        QCOMPARE(m_plugin.write(&instance, nullptr, 0, 7, buffer), 7);
        m_plugin.print(&instance, nullptr);
        QCOMPARE(m_plugin.event(&instance, buffer), int16_t(0));
        m_plugin.urlnotify(&instance, "u", 0, nullptr);
        // Nothing is filled in: the plug-in offers nothing scriptable.
        const char* value = untouched;
        QCOMPARE(m_plugin.getvalue(&instance, NPPVpluginNameString, &value), NPERR_NO_ERROR);
        QCOMPARE(value, untouched);
        QCOMPARE(m_plugin.setvalue(&instance, NPNVxDisplay, buffer), NPERR_NO_ERROR);
        QCOMPARE(m_plugin.destroy(&instance, nullptr), NPERR_NO_ERROR);
        // The browser's record must not keep pointing at the object that destroy has removed.
        QVERIFY(!instance.pdata);
    }

    // A window that cannot be watched (no display to reach it on) fails the instance; the
    // browser's record no longer points at the deleted object.
    void failedWindowDropsTheObject()
    {
        initBrowser();
        // The display is saved and put back at the end, because the painting tests depend on the
        // variable.
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":no-such-display");
        NPP_t instance = {};
        QCOMPARE(m_plugin.newp(nullptr, &instance, 1, 0, nullptr, nullptr, nullptr),
                 NPERR_NO_ERROR);
        NPWindow window = {};
        // The number only has to be non-zero, so that it counts as a window handle. The display
        // can't be opened, so the window is never looked up.
        window.window = reinterpret_cast<void*>(uintptr_t(0x400001));
        QCOMPARE(m_plugin.setwindow(&instance, &window), NPERR_MODULE_LOAD_FAILED_ERROR);
        QVERIFY(!instance.pdata);
        // The first failure removed the object, so the same call now gives the error of an
        // instance without one, and destroy still succeeds.
        QCOMPARE(m_plugin.setwindow(&instance, &window), NPERR_GENERIC_ERROR);
        QCOMPARE(m_plugin.destroy(&instance, nullptr), NPERR_NO_ERROR);
        qputenv("DISPLAY", display);
    }

    // Under X: the frame and the browser's user agent centred in it, painted again after an
    // exposure, and no longer once the instance is destroyed. Two instances keep their own
    // windows.
    void paintsTheWindow()
    {
        needX();
        initBrowser();
        // The first window covers the rows 0 to 47 and the second 100 to 129, so neither hides
        // pixels of the other.
        const uint32_t first = createWindow(0, 360, 48);
        const uint32_t second = createWindow(100, 200, 30);
        NPP_t one = {}, two = {};
        QCOMPARE(m_plugin.newp(nullptr, &one, 1, 0, nullptr, nullptr, nullptr), NPERR_NO_ERROR);
        QCOMPARE(m_plugin.newp(nullptr, &two, 1, 0, nullptr, nullptr, nullptr), NPERR_NO_ERROR);

        NPWindow noHandle = {};
        // A browser may call setwindow before it has a window. The instance must accept that and
        // still take the real handle later.
        QCOMPARE(m_plugin.setwindow(&one, &noHandle), NPERR_NO_ERROR);
        NPWindow window = {};
        window.window = reinterpret_cast<void*>(uintptr_t(first));
        window.width = 360;
        window.height = 48;
        // Cleared so that the check below can be met only by a question asked during setwindow,
        // for this very instance.
        g_agentAskedFor = nullptr;
        QCOMPARE(m_plugin.setwindow(&one, &window), NPERR_NO_ERROR);
        QCOMPARE(g_agentAskedFor, &one);
        // Neither the same window given again nor a call without a handle may disturb the
        // watching; the paint checks below would show it.
        QCOMPARE(m_plugin.setwindow(&one, &window), NPERR_NO_ERROR);
        QCOMPARE(m_plugin.setwindow(&one, &noHandle), NPERR_NO_ERROR);
        // The copy keeps the size 360 by 48, though the second window is 200 by 30. waitFor looks
        // for the frame at that window's real corner (199, 29), so the plug-in has to go by the
        // actual size and not by this record.
        NPWindow other = window;
        other.window = reinterpret_cast<void*>(uintptr_t(second));
        QCOMPARE(m_plugin.setwindow(&two, &other), NPERR_NO_ERROR);

        QVERIFY(waitFor(first, true));
        checkFace(first, g_agent);
        QVERIFY(waitFor(second, true));

        // An exposure (the area cleared to its background) brings the face back.
        xcb_clear_area(m_x, 1, first, 0, 0, 0, 0);
        // The clear and the reads in waitFor use the same connection, so the server clears the
        // window before it answers the first read. The old frame can't satisfy the wait. A width
        // and height of 0 in the clear reach to the window's edges.
        xcb_flush(m_x);
        QVERIFY(waitFor(first, true));
        checkFace(first, g_agent);

        // Made smaller (no exposure then): the frame follows the new size.
        const uint32_t smaller[] = {300, 40};
        // The values have to follow the order of the mask bits, width before height.
        xcb_configure_window(m_x, first, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             smaller);
        xcb_flush(m_x);
        // The new corner (299, 39) lay inside the old frame, so it is white until the plug-in
        // paints for the new size.
        QVERIFY(waitFor(first, true));
        checkFace(first, g_agent);

        // Destroyed: the window is no longer painted; the other instance still is.
        QCOMPARE(m_plugin.destroy(&one, nullptr), NPERR_NO_ERROR);
        xcb_clear_area(m_x, 1, first, 0, 0, 0, 0);
        xcb_clear_area(m_x, 1, second, 0, 0, 0, 0);
        xcb_flush(m_x);
        // The second window is awaited first: its new frame shows that the plug-in has had time to
        // react to exposures, so a first window that is still plain is a meaningful result.
        QVERIFY(waitFor(second, true));
        QVERIFY(waitFor(first, false));
        // A late paint from the destroyed instance would still arrive in this pause, and the read
        // after it would find the frame.
        QThread::msleep(200);
        QVERIFY(!read(first).at(0, 0));
        QCOMPARE(m_plugin.destroy(&two, nullptr), NPERR_NO_ERROR);
    }

    // Painting without a plug-in object shows "Error occurred" inside the frame.
    void paintsErrorWithoutObject()
    {
        needX();
        // Row 200 lies below both windows of paintsTheWindow, which are never closed and remain on
        // the screen.
        const uint32_t window = createWindow(200, 300, 40);
        // Called directly and with the test's own connection, not through the plug-in's table,
        // since an instance without an object never gets as far as painting.
        paintPluginWindow(m_x, window, nullptr);
        QVERIFY(waitFor(window, true));
        checkFace(window, "Error occurred");
    }
};

// Qt itself needs no display here: the windows are handled through xcb alone, and needX starts
// their server only when a painting test asks for it.
QTEST_GUILESS_MAIN(TestDetectPlugin)
#include "tst_detectplugin.moc"

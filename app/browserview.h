#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QObject;
class QWidget;

// A web view as the shell sees it. The web engine behind it lives in a library of its own,
// loaded when the first view is made (BrowserEngine): until then the program neither maps the
// engine nor the OpenGL stack it pulls in, and the window does not compose through OpenGL.
class BrowserView
{
public:
    virtual ~BrowserView() = default;

    // The view itself; its parent owns it.
    virtual QWidget* widget() = 0;
    virtual void openUrl(const QUrl& url) = 0;
    virtual void stopLoading() = 0;
    // "qlradio" links are taken only from pages of this host; none while it is empty.
    virtual void setLinkHost(const QString& host) = 0;
    // A "qlradio" link the user clicked goes to the receiver while context lives.
    virtual void onExternCall(QObject* context,
                              const std::function<void(const QString&)>& receiver) = 0;
};

// What a view of the engine's library needs of the program.
struct BrowserSetup {
    // Cookies with an expiry date and the cache.
    QString storagePath;
    // The program's own page shown when a page cannot be loaded.
    QUrl unavailablePage;
};

// The entry of the engine's library.
using CreateBrowserViewFunction = BrowserView* (*)(QWidget* parent, const BrowserSetup& setup);
#define QL_BROWSER_ENTRY "qlCreateBrowserView"

// Loads the engine's library from the program folder on first use and makes its views.
class BrowserEngine
{
public:
    // The library's file name.
    static QString libraryName();
    // A new view using the proxy of the settings, or none (logged) when the library cannot be
    // loaded. The first one loads the library.
    static BrowserView* createView(QWidget* parent);
    // Whether the library was loaded by this program.
    static bool isLoaded();
    // Sets the application proxy from the proxy settings (nothing when no proxy is set).
    static void applyProxySettings();
    // Before the application object: the views draw in software unless QT_QUICK_BACKEND says
    // otherwise. Their OpenGL path needs Mesa's software rasteriser where there is no GPU (some
    // 50 MiB resident) and costs no less CPU than Qt Quick's own software renderer; the web
    // engine then draws in software too. Nothing draws through OpenGL, so the check of the
    // driver for threaded use, which would load the driver all the same, is left out.
    static void drawInSoftware();
    // Before the engine starts: adds the flags of engineFlags() to QTWEBENGINE_CHROMIUM_FLAGS.
    static void addEngineFlags();
    // The user's engine flags followed by the program's, which lower what the engine keeps
    // resident: V8's lite mode (no optimising compiler, little of its code and memory; the
    // panel's pages are light) and, where the sandbox is off (sandboxDisabled, or the user's
    // "--no-sandbox"), renderers started without the two zygote processes, which would only
    // save a little time at the start of one. A switch the user's flags name already is left
    // as the user set it.
    static QByteArray engineFlags(const QByteArray& userFlags, bool sandboxDisabled);
};

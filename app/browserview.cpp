#include "browserview.h"

#include "apppaths.h"
#include "logcategories.h"
#include "proxysettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>
#include <QNetworkProxy>
#include <QOpenGLContext>
#include <QSet>

QT_BEGIN_NAMESPACE
// Qt's own hook for the context every OpenGL user of the program shares with (exported by
// Qt GUI, declared in its private headers).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace
{
struct Library {
    bool tried = false;
    CreateBrowserViewFunction create = nullptr;
};

Library& library()
{
    static Library value;
    return value;
}

// The web engine draws through OpenGL contexts shared with the widgets'. A program that links
// the engine gets that shared context made at its start; loaded later, the engine finds it
// made here first, so it draws as it would have. As there, the engine needs the context object
// even where no OpenGL context could be made (then it draws in software). When Qt Quick draws
// in software the engine does too and leaves the context alone: it is not made, which keeps
// the OpenGL driver out of the process.
void provideSharedContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    if (qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software"))
        qCDebug(lcApp) << "BrowserEngine: Qt Quick draws in software, no OpenGL context";
    else if (!context->create())
        qCInfo(lcApp)
            << "BrowserEngine: no OpenGL context to share, the web engine draws in software";
    qt_gl_set_global_share_context(context);
}

// The switch a flag sets: "--js-flags" of "--js-flags=--lite-mode".
QByteArray switchName(const QByteArray& flag)
{
    const qsizetype equals = flag.indexOf('=');
    return equals < 0 ? flag : flag.left(equals);
}

CreateBrowserViewFunction load()
{
    Library& lib = library();
    if (lib.tried)
        return lib.create;
    lib.tried = true;
    provideSharedContext();
    QLibrary file(
        QDir(QCoreApplication::applicationDirPath()).filePath(BrowserEngine::libraryName()));
    if (!file.load()) {
        qCWarning(lcApp).noquote() << "BrowserEngine: library not loaded:" << file.errorString();
        return nullptr;
    }
    lib.create = reinterpret_cast<CreateBrowserViewFunction>(file.resolve(QL_BROWSER_ENTRY));
    if (!lib.create)
        qCWarning(lcApp).noquote() << "BrowserEngine: no entry in" << file.fileName();
    return lib.create;
}
} // namespace

QString BrowserEngine::libraryName()
{
    return QStringLiteral("libquillmere_web.so");
}

BrowserView* BrowserEngine::createView(QWidget* parent)
{
    const CreateBrowserViewFunction create = load();
    if (!create)
        return nullptr;
    applyProxySettings();
    BrowserSetup setup;
    setup.storagePath = AppPaths::folder(0) + QStringLiteral("browser");
    setup.unavailablePage =
        QUrl::fromLocalFile(AppPaths::programFolder() + QStringLiteral("webpanel.html"));
    return create(parent, setup);
}

bool BrowserEngine::isLoaded()
{
    return library().create != nullptr;
}

void BrowserEngine::drawInSoftware()
{
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        return;
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QT_OPENGL_NO_SANITY_CHECK", "1");
}

QByteArray BrowserEngine::engineFlags(const QByteArray& userFlags, bool sandboxDisabled)
{
    QByteArray flags = userFlags.simplified();
    QSet<QByteArray> named;
    for (const QByteArray& flag : flags.split(' '))
        named.insert(switchName(flag));
    QList<QByteArray> ours{"--js-flags=--lite-mode"};
    // With its sandbox on, the engine cannot start a renderer without the zygote.
    if (sandboxDisabled || named.contains("--no-sandbox"))
        ours.append("--no-zygote");
    for (const QByteArray& flag : ours) {
        if (!named.contains(switchName(flag)))
            flags += (flags.isEmpty() ? "" : " ") + flag;
    }
    return flags;
}

void BrowserEngine::addEngineFlags()
{
    // The engine takes any value of the variable for its sandbox switched off.
    const bool sandboxDisabled = !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            engineFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), sandboxDisabled));
}

void BrowserEngine::applyProxySettings()
{
    const QNetworkProxy proxy = ProxySettings::current();
    if (proxy.type() == QNetworkProxy::NoProxy)
        return;
    QNetworkProxy::setApplicationProxy(proxy);
}

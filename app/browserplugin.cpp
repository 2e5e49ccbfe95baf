/*
 * Keeps a symbolic link to the detection library in the user's plug-in folder, and leaves it alone
 * when it already points there. The overload with arguments does the file work and tells the
 * outcome as a Result. The one without arguments feeds it the running program's folder and the
 * home folder, and logs only Written and Failed.
 */
#include "browserplugin.h"

#include "log.h"
#include "logcategories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString BrowserPlugin::libraryName()
{
    return QStringLiteral("libquillmereDetectNP.so");
}

QString BrowserPlugin::linkPath(const QString& home)
{
    return QDir(home).filePath(QStringLiteral(".mozilla/plugins/") + libraryName());
}

BrowserPlugin::Result BrowserPlugin::registerBrowserPlugin(const QString& programFolder,
                                                           const QString& home, QString* error)
{
    if (!QFileInfo(QDir(home).filePath(QStringLiteral(".mozilla"))).isDir())
        return Result::NoBrowser;
    const QString library = QDir(programFolder).absoluteFilePath(libraryName());
    const QString link = linkPath(home);
    const QFileInfo existing(link);
    // The link test must come before exists(), which follows links: a link whose target is gone
    // counts as not existing, yet its name would still make QFile::link() fail.
    if (existing.isSymLink()) {
        if (existing.symLinkTarget() == QFileInfo(library).absoluteFilePath())
            return Result::Unchanged;
        if (!QFile::remove(link)) {
            if (error)
                *error = link;
            return Result::Failed;
        }
    } else if (existing.exists()) {
        // A real file or folder of that name is kept, never overwritten.
        return Result::Unchanged;
    }
    if (!QDir().mkpath(existing.absolutePath()) || !QFile::link(library, link)) {
        if (error)
            *error = link;
        return Result::Failed;
    }
    return Result::Written;
}

void BrowserPlugin::registerBrowserPlugin()
{
    const QString program = QCoreApplication::applicationDirPath();
    QString error;
    switch (registerBrowserPlugin(program, QDir::homePath(), &error)) {
    case Result::Written:
        qCDebug(lcApp).noquote() << "registerBrowserPlugin: " + linkPath(QDir::homePath()) +
                                        " wert: " + QDir(program).filePath(libraryName());
        break;
    case Result::Failed:
        qCDebug(lcApp).noquote() << "registerBrowserPlugin: unable to write " + error;
        break;
    case Result::Unchanged:
    case Result::NoBrowser:
        break;
    }
}

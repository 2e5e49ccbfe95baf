#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>

namespace
{
QMutex overrideLock;
QString programFolderOverride;
} // namespace

QString AppPaths::programFolder()
{
    {
        QMutexLocker locker(&overrideLock);
        if (!programFolderOverride.isEmpty())
            return programFolderOverride;
    }
    // Before the application object exists (a later start looks for the running instance
    // first) the folder comes from the link to the running program file, as Qt's does.
    const QString folder = QCoreApplication::instance()
                               ? QCoreApplication::applicationDirPath()
                               : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return QDir::toNativeSeparators(folder + "/");
}

void AppPaths::setProgramFolder(const QString& folder)
{
    QMutexLocker locker(&overrideLock);
    programFolderOverride = folder.isEmpty() ? QString() : ensureFolder(folder);
}

QString AppPaths::iniFile()
{
    return programFolder() + "quillmere.ini";
}

QString AppPaths::iniValue(const QString& key, const QString& defaultValue)
{
    const QSettings ini(iniFile(), QSettings::IniFormat);
    return ini.value(key, defaultValue).toString();
}

QString AppPaths::playerName()
{
    return iniValue("player/name");
}

QString AppPaths::modus()
{
    return iniValue("player/modus");
}

bool AppPaths::isScannerMode()
{
    return modus() == QLatin1String("STREAMSCANNER");
}

QString AppPaths::baseFolder()
{
    // The local and the roaming application-data folder are the same on Linux, so
    // player/use_local selects the same place.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data + "/quillmere GmbH";
}

QString AppPaths::folder(int kind)
{
    switch (kind) {
    case 0:
        return ensureFolder(baseFolder() + "/" + playerName() + "/");
    case 3:
        return ensureFolder(baseFolder() + "/" + playerName() + "/skins/");
    case 4:
        return ensureFolder(programFolder());
    default:
        return ensureFolder(baseFolder());
    }
}

QString AppPaths::ensureFolder(const QString& path)
{
    QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    QDir().mkpath(clean);
    if (!clean.endsWith('/'))
        clean += '/';
    return QDir::toNativeSeparators(clean);
}

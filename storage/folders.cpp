/*
 * Turns a folder kind into a path: kinds 1 and 2 read a setting and fall back to a folder under
 * the documents location, while getPath() hands other kinds to AppPaths.
 */
#include "folders.h"

#include "apppaths.h"
#include "dbcore.h"

#include <QDir>
#include <QStandardPaths>

namespace
{
QString defaultFolder(const QString& name)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return AppPaths::ensureFolder(documents + "/" + name + "/");
}

// Podcast and recordings folders: the stored setting, or a folder in the documents folder
// that is then stored.
QString settingFolder(const QString& key, const QString& defaultName)
{
    DbCore* db = DbCore::instance();
    const QString stored = db->getSysVal(key, false);
    // Fewer than two characters count as unset, so a stored "/" also gives the default.
    if (stored.size() < 2) {
        const QString folder = defaultFolder(defaultName);
        db->setSysVal(key, QDir::fromNativeSeparators(folder), false);
        return folder;
    }
    return AppPaths::ensureFolder(stored);
}
} // namespace

QString Folders::getPath(int kind)
{
    switch (kind) {
    case 1:
        return settingFolder("PODCAST_ORDNER", "Podcasts");
    case 2:
        return settingFolder("AUFNAHME_ORDNER", "Aufnahmen");
    default:
        return AppPaths::folder(kind);
    }
}

QString Folders::defaultPath(int kind)
{
    // Any kind but 1 gives "Aufnahmen", also 0 or 3.
    return defaultFolder(kind == 1 ? "Podcasts" : "Aufnahmen");
}

/*
 * Fills a user's data folder before first use, either from the program folder or from a folder
 * with an earlier name. Both functions take ql_db.db as the mark of a folder in use and leave such
 * a folder alone. For the same folder, adoption therefore has to run before the copying, since a
 * copied template would block it.
 */
#include "startupfirstrun.h"

#include "apppaths.h"
#include "log.h"
#include "logcategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void copyFirstRunFiles()
{
    const QDir userData(AppPaths::folder(0));
    const QDir program(AppPaths::folder(4));
    if (userData.exists("ql_db.db"))
        return;
    if (program.exists("ql_db.db"))
        QFile::copy(program.filePath("ql_db.db"), userData.filePath("ql_db.db"));
    const QDir userSkins(AppPaths::folder(3));
    const QDir programSkins(program.filePath("skins"));
    // Subfolders are not entered, and a missing skins folder gives an empty list.
    const QFileInfoList files =
        programSkins.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        const QString target = userSkins.filePath(file.fileName());
        qCDebug(lcApp).noquote() << "kopiere " + file.absoluteFilePath() + " " + target;
        QFile::copy(file.absoluteFilePath(), target);
    }
}

bool adoptEarlierDataFolder(const QString& base, const QString& earlierName, const QString& name)
{
    // An empty name would make the path the base folder itself.
    if (earlierName.isEmpty() || name.isEmpty() || earlierName == name)
        return false;
    const QDir earlier(base + "/" + earlierName);
    const QDir current(base + "/" + name);
    if (!earlier.exists("ql_db.db") || current.exists("ql_db.db"))
        return false;
    if (!current.exists())
        return QDir().rename(earlier.absolutePath(), current.absolutePath());
    // The player's folder was made already (empty, or with its skins): the earlier entries
    // move into it, one by one.
    const QFileInfoList entries = earlier.entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                        QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString target = current.filePath(entry.fileName());
        // A folder present on both sides is skipped whole, not merged: with skins in both, the
        // earlier one stays where it was.
        if (!QFileInfo::exists(target))
            QDir().rename(entry.absoluteFilePath(), target);
    }
    QDir().rmdir(earlier.absolutePath()); // only when it was emptied
    // Single renames may fail unnoticed, so the result is read from the disk.
    return current.exists("ql_db.db");
}

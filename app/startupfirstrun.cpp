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
    const QFileInfoList files =
        programSkins.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        const QString target = userSkins.filePath(file.fileName());
        Log::instance()->writeToFile(lcApp(), "kopiere " + file.absoluteFilePath() + " " + target);
        QFile::copy(file.absoluteFilePath(), target);
    }
}

#pragma once

#include "apppaths.h"
#include "database.h"
#include "skinfixture.h"
#include "testenv.h"

#include <QSqlQuery>

// The browse screen's tests: their own database in the test's home and a build of the skin.
namespace ScreenFixture
{

// Opens a fresh database under a program folder whose service host never resolves.
inline bool openDatabase()
{
    AppPaths::setProgramFolder(
        TestEnvironment::makeProgramFolder("testplayer", "[service]\nhost=service.test.invalid\n"));
    return Database::instance()->isOpen();
}

inline void clearSetting(const QString& key)
{
    QSqlQuery query(Database::instance()->connection());
    query.prepare(QStringLiteral("delete from sys_val where key = ?"));
    query.addBindValue(key);
    query.exec();
    DbCore::instance()->forgetCachedSettings();
}

inline QString setting(const QString& key)
{
    return Database::instance()->getSysVal(key, true);
}

} // namespace ScreenFixture

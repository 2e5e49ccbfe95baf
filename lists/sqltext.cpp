#include "sqltext.h"

#include "database.h"

QSqlQuery runQuery(const QString& statement)
{
    QSqlQuery query(Database::instance()->connection());
    query.setForwardOnly(true);
    query.exec(statement);
    return query;
}

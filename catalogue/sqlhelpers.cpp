/*
 * Runs prepared statements on the connection that Database provides and hands back a query, a
 * success flag, a value or a list. The positional helpers all go through run(). Success is read
 * from isActive(), so a failed prepare and a failed execution look the same to them.
 */
#include "sqlhelpers.h"

#include "database.h"

QSqlQuery Sql::run(const QString& statement, const QVariantList& binds)
{
    QSqlQuery query(Database::instance()->connection());
    // A query that was not executed is inactive, which callers take as failure.
    if (!query.prepare(statement))
        return query;
    for (const QVariant& value : binds)
        query.addBindValue(value);
    query.exec();
    return query;
}

QSqlQuery Sql::runNamed(const QString& statement, const QVariantMap& binds)
{
    QSqlQuery query(Database::instance()->connection());
    if (!query.prepare(statement))
        return query;
    for (auto it = binds.constBegin(); it != binds.constEnd(); ++it)
        query.bindValue(it.key(), it.value());
    query.exec();
    return query;
}

bool Sql::exec(const QString& statement, const QVariantList& binds)
{
    return run(statement, binds).isActive();
}

QVariant Sql::firstValue(const QString& statement, const QVariantList& binds)
{
    QSqlQuery query = run(statement, binds);
    if (!query.isActive() || !query.next())
        return QVariant();
    return query.value(0);
}

bool Sql::fetchFirst(const QString& statement, const QVariantList& binds, QVariant* value)
{
    QSqlQuery query = run(statement, binds);
    *value = QVariant();
    if (!query.isActive())
        return false;
    if (query.next())
        *value = query.value(0);
    return true;
}

QVariantList Sql::column(const QString& statement, const QVariantList& binds)
{
    QSqlQuery query = run(statement, binds);
    QVariantList values;
    // A failed statement gives an empty list, just like one without rows.
    while (query.isActive() && query.next())
        values.append(query.value(0));
    return values;
}

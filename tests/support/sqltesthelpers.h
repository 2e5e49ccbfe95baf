#pragma once

#include "dbcore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

// Checks on the test's database, on this thread's connection.
namespace SqlTest
{
// The rows of a statement, each as its fields joined by "|".
inline QStringList rows(const QString& statement)
{
    QSqlQuery query(DbCore::instance()->connection());
    if (!query.exec(statement))
        qFatal("statement failed: %s: %s", qPrintable(statement),
               qPrintable(query.lastError().text()));
    QStringList result;
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.record().count(); ++i)
            fields.append(query.value(i).toString());
        result.append(fields.join('|'));
    }
    return result;
}

// Runs a statement with positional binds; a failure ends the test program.
inline void exec(const QString& statement, const QVariantList& binds = {})
{
    QSqlQuery query(DbCore::instance()->connection());
    query.prepare(statement);
    for (const QVariant& value : binds)
        query.addBindValue(value);
    if (!query.exec())
        qFatal("statement failed: %s: %s", qPrintable(statement),
               qPrintable(query.lastError().text()));
}

// While the guard lives, statements of this thread's connection that match the event
// ("insert", "update", "delete") on the table and the condition (on new. or old.) fail.
class RefuseGuard
{
public:
    RefuseGuard(const QString& event, const QString& table, const QString& condition)
    {
        rows(QString("create temp trigger refuse before %1 on main.%2 when %3 begin select "
                     "raise(abort, 'refused by the test'); end")
                 .arg(event, table, condition));
    }
    ~RefuseGuard() { rows("drop trigger temp.refuse"); }
    RefuseGuard(const RefuseGuard&) = delete;
    RefuseGuard& operator=(const RefuseGuard&) = delete;
};
} // namespace SqlTest

#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Statements of the records with positional binds, on the calling thread's connection.
namespace Sql
{
// Prepares, binds and executes; the query is active when it succeeded.
QSqlQuery run(const QString& statement, const QVariantList& binds = {});
bool exec(const QString& statement, const QVariantList& binds = {});
// The same with named binds (":name" keys).
QSqlQuery runNamed(const QString& statement, const QVariantMap& binds);
// First column of the first row; invalid without a row.
QVariant firstValue(const QString& statement, const QVariantList& binds = {});
// First column of the first row into *value (invalid without a row); false when the statement
// failed, so that a failure is not taken for a missing row.
bool fetchFirst(const QString& statement, const QVariantList& binds, QVariant* value);
// First column of every row.
QVariantList column(const QString& statement, const QVariantList& binds = {});
} // namespace Sql

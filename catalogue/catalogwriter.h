#pragma once

#include "dbtransaction.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// One call of a catalogue writer of Database: its unit of work on this thread's connection and
// whether every statement of it succeeded. The first failure is logged with the statement's
// error; finish() commits only when nothing failed, otherwise the unit is rolled back.
class WriterUnit
{
public:
    explicit WriterUnit(const QString& writerName);
    WriterUnit(const WriterUnit&) = delete;
    WriterUnit& operator=(const WriterUnit&) = delete;

    // A statement prepared on the unit's connection.
    QSqlQuery prepare(const QString& statement);
    // Executes a prepared statement.
    bool exec(QSqlQuery& query);
    // Prepares and executes a statement without binds.
    bool exec(const QString& statement);
    // Runs the bound insert; when it is refused (as a rule because the id is stored), runs the
    // bound update, which must then change a row.
    bool insertOrUpdate(QSqlQuery& insert, QSqlQuery& update);
    // Runs the delete statement (one positional placeholder) once per id of the comma list.
    bool deleteIds(const QString& statement, const QString& ids);

    bool ok() const { return m_ok; }
    // Commits when every statement succeeded; the writer's result.
    bool finish();

private:
    void fail(const QSqlQuery& query);

    DbTransaction m_transaction;
    QString m_name;
    bool m_ok;
};

namespace CatalogValue
{
// The ids of a comma list in their order; empty parts and parts that are not numbers are
// left out.
QList<quint32> ids(const QString& commaList);
// A text bound as it is; a missing text is bound as the empty text, not as NULL.
inline QVariant text(const QString& value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}
} // namespace CatalogValue

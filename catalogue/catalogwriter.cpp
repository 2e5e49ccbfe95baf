/*
 * Runs the statements of one catalogue write in a single transaction and remembers whether one
 * failed. A writer prepares and executes through its WriterUnit and ends with finish(), which
 * commits or rolls back. A failure does not block later calls; it clears m_ok for the rest of the
 * unit's life.
 */
#include "catalogwriter.h"

#include "log.h"
#include "logcategories.h"

#include <QSqlError>
#include <QStringList>
#include <QVariantList>

WriterUnit::WriterUnit(const QString& writerName) : m_name(writerName), m_ok(true)
{
    // Without a transaction the unit starts as failed, so finish() cannot commit.
    if (!m_transaction.isActive()) {
        m_ok = false;
        qCDebug(lcCatalogue).noquote()
            << QString("%1: keine Transaktion: %2").arg(m_name, m_transaction.lastError());
    }
}

QSqlQuery WriterUnit::prepare(const QString& statement)
{
    QSqlQuery query(m_transaction.connection());
    if (!query.prepare(statement))
        fail(query);
    return query;
}

bool WriterUnit::exec(QSqlQuery& query)
{
    if (query.exec())
        return true;
    fail(query);
    return false;
}

bool WriterUnit::exec(const QString& statement)
{
    QSqlQuery query(m_transaction.connection());
    if (query.exec(statement))
        return true;
    fail(query);
    return false;
}

bool WriterUnit::insertOrUpdate(QSqlQuery& insert, QSqlQuery& update)
{
    if (insert.exec())
        return true;
    // An update that runs but matches no row counts as a failure. It has no error of its own then,
    // so the insert's error is logged.
    if (update.exec() && update.numRowsAffected() > 0)
        return true;
    fail(update.lastError().isValid() ? update : insert);
    return false;
}

bool WriterUnit::deleteIds(const QString& statement, const QString& ids)
{
    const QList<quint32> list = CatalogValue::ids(ids);
    if (list.isEmpty())
        return true;
    QSqlQuery query = prepare(statement);
    QVariantList values;
    values.reserve(list.size());
    for (const quint32 id : list)
        values.append(id);
    // A list bound to the one placeholder makes execBatch() run the statement once per element.
    query.addBindValue(values);
    if (query.execBatch())
        return true;
    fail(query);
    return false;
}

bool WriterUnit::finish()
{
    if (m_ok && m_transaction.commit())
        return true;
    if (m_ok)
        qCDebug(lcCatalogue).noquote()
            << QString("%1: Abschluss fehlgeschlagen: %2").arg(m_name, m_transaction.lastError());
    // Reached after a failed statement as well as after a failed commit.
    m_transaction.rollback();
    return false;
}

void WriterUnit::fail(const QSqlQuery& query)
{
    // Later failures are often consequences of the first, so only that one is logged.
    if (m_ok)
        qCDebug(lcCatalogue).noquote()
            << QString("%1 nicht gespeichert: %2 (%3)")
                   .arg(m_name, query.lastError().text(), query.lastQuery());
    m_ok = false;
}

namespace CatalogValue
{
QList<quint32> ids(const QString& commaList)
{
    QList<quint32> result;
    const QStringList parts = commaList.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        // "4, x,,7" gives 4 and 7; a negative number or one beyond 32 bits is left out as well.
        const quint32 id = part.trimmed().toUInt(&ok);
        if (ok)
            result.append(id);
    }
    return result;
}
} // namespace CatalogValue

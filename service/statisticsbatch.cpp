/*
 * Collects usage rows as request text and later deletes just those rows. load() fills the text and
 * the row id lists together, and removeSent() works from these lists, so it belongs after a load()
 * whose text has reached the service.
 */
#include "statisticsbatch.h"

#include "database.h"
#include "dbtransaction.h"
#include "log.h"
#include "logcategories.h"
#include "requestdocument.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace
{
// Stops at the first failure and leaves undoing the earlier deletes to the caller's transaction.
// The table name goes into the text because a placeholder cannot stand for one.
bool deleteRows(const QSqlDatabase& db, const QString& table, const QList<qint64>& rowIds)
{
    QSqlQuery query(db);
    if (!query.prepare(QString("delete from %1 where rowid=?").arg(table)))
        return false;
    for (const qint64 id : rowIds) {
        query.addBindValue(id);
        if (!query.exec())
            return false;
    }
    return true;
}
} // namespace

void StatisticsBatch::load()
{
    // A repeated load() starts afresh instead of adding to the previous batch.
    m_listenRows.clear();
    m_recordingRows.clear();
    m_podcastRows.clear();
    m_elements.clear();
    // One read transaction gives the four groups from the same state of the tables.
    QSqlDatabase db = Database::instance()->connection();
    // If this fails, the groups are still read, only without a common state, and the commit below
    // is left out.
    const bool snapshot = db.transaction();
    m_elements += readGroup("select rowid,stream_id,von,bis,durationconnect from listen_time "
                            "where stream_id != 0 limit 100",
                            "Sender", {"streamId", "von", "bis", "durationConnect"}, &m_listenRows);
    m_elements +=
        readGroup("select rowid,url,von,bis,durationconnect from listen_time "
                  "where stream_id = 0 limit 100",
                  "userdefined", {"streamUrl", "von", "bis", "durationConnect"}, &m_listenRows);
    m_elements += readGroup("select rowid,stream_id,von,bis from recording_time", "recordings",
                            {"streamId", "von", "bis"}, &m_recordingRows);
    m_elements += readGroup("select group_concat(rowid),podcast_id,count(*) from podcast_usage "
                            "group by podcast_id",
                            "podcasts", {"id", "count"}, &m_podcastRows);
    if (snapshot)
        db.commit();
}

QString StatisticsBatch::readGroup(const QString& sql, const QString& group,
                                   const QStringList& children, QList<qint64>* rowIds)
{
    // The first column holds the row id (for podcasts a comma list of them), the others the
    // values of the children in order.
    QSqlQuery query(Database::instance()->connection());
    query.setForwardOnly(true);
    if (!query.exec(sql)) {
        qCDebug(lcService).noquote()
            << QString("Statistik nicht lesbar: %1").arg(query.lastError().text());
        // A failed group adds neither text nor ids, so the other groups still go out and its rows
        // are not deleted.
        return QString();
    }
    QString text;
    while (query.next()) {
        // A plain id gives a list of one. Three podcast rows 4, 7 and 9 arrive as "4,7,9" and add
        // three ids for one element.
        const QStringList ids = query.value(0).toString().split(',', Qt::SkipEmptyParts);
        for (const QString& id : ids)
            rowIds->append(id.toLongLong());
        QString row;
        // Column 0 holds the ids, so child i takes column i + 1; each select must list its columns
        // in the order of the child names.
        for (int i = 0; i < children.size(); ++i)
            row += RequestDocument::element(children.at(i), query.value(i + 1).toString());
        text += QString("<%1>%2</%1>").arg(group, row);
    }
    return text;
}

bool StatisticsBatch::removeSent() const
{
    DbTransaction transaction;
    const QSqlDatabase db = transaction.connection();
    // The chain stops at the first failure, so the commit is reached only after all three tables
    // were handled.
    const bool ok = transaction.isActive() && deleteRows(db, "listen_time", m_listenRows) &&
                    deleteRows(db, "recording_time", m_recordingRows) &&
                    deleteRows(db, "podcast_usage", m_podcastRows) && transaction.commit();
    if (!ok)
        qCDebug(lcService).noquote()
            << QString("Gesendete Statistik nicht gelöscht: %1").arg(db.lastError().text());
    return ok;
}

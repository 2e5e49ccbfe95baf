// The purge of past broadcasts, a writer of Database: short steps, each its own transaction, so
// that the other connections' writes get the file between them.
#include "database.h"

#include "dbtransaction.h"
#include "listrefresh.h"
#include "sendung.h"
#include "sqlhelpers.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>

namespace
{
// A step holds the write lock about this long, then leaves it to the other connections for as
// long: SQLite's busy handler looks again every 25 to 50 ms, so a waiting write gets in within
// about 0.1 s.
constexpr int kStepMs = 20;
constexpr int kPauseMs = 20;
constexpr qsizetype kFirstStepSize = 100;

// Start plus duration against the given time, both as wall-clock texts.
const char* const kPast = "status in ( ?, ? ) AND  ? > datetime( strftime( '%s', datum ) + "
                          "dauer, 'unixepoch' )";

// One step: the past broadcasts among the ids from first to last (in id order) with their
// settings, group and wish-list rows, on the calling thread's connection.
class PurgeStep
{
public:
    explicit PurgeStep(const QString& now) : m_now(now) {}

    // The broadcasts deleted; false when a statement failed (the caller rolls back).
    bool run(int first, int last, QList<int>* deleted)
    {
        const QVariantList binds = {first, last, cSendung::Programme, cSendung::Planned, m_now};
        const QVariantList ids = Sql::column(kSelect + QString(kPast), binds);
        for (const QVariant& id : ids)
            deleted->append(id.toInt());
        if (ids.isEmpty())
            return true;
        for (const char* dependent :
             {"pdb_recording_settings", "pdb_group_recording", "relation_sendung_wishlist"}) {
            if (!Sql::exec(QString("DELETE FROM %1 WHERE sendungen_id IN ( ").arg(dependent) +
                               kSelect + kPast + " )",
                           binds))
                return false;
        }
        return Sql::exec(QString("DELETE FROM pdb_sendungen WHERE id BETWEEN ? AND ? AND ") + kPast,
                         binds);
    }

private:
    static constexpr const char* kSelect =
        "SELECT id FROM pdb_sendungen WHERE id BETWEEN ? AND ? AND ";
    const QString m_now;
};
} // namespace

bool Database::purgeOldSendungen(const QDateTime& now, const std::function<bool()>& stopRequested)
{
    const QString current =
        (now.isValid() ? now : QDateTime::currentDateTime()).toString("yyyy-MM-dd HH:mm:ss");
    // Read without a lock; each step looks again which of its broadcasts are past.
    const QVariantList ids =
        Sql::column(QString("SELECT id FROM pdb_sendungen WHERE ") + kPast + " ORDER BY id",
                    {cSendung::Programme, cSendung::Planned, current});
    PurgeStep purge(current);
    bool ok = true;
    bool anyDeleted = false;
    qsizetype size = kFirstStepSize; // broadcasts per step, adapted to the step's time
    for (qsizetype next = 0; next < ids.size();) {
        if (next > 0) {
            if (stopRequested && stopRequested()) {
                ok = false;
                break;
            }
            QThread::msleep(kPauseMs);
        }
        const qsizetype count = qMin(size, ids.size() - next);
        QList<int> deleted;
        QElapsedTimer clock; // from the lock on: a wait for another writer does not count
        {
            DbTransaction step;
            clock.start();
            if (!step.isActive() ||
                !purge.run(ids.at(next).toInt(), ids.at(next + count - 1).toInt(), &deleted) ||
                !step.commit()) {
                ok = false; // the step is rolled back whole
                break;
            }
        }
        next += count;
        for (int id : deleted)
            removeSendung(id);
        anyDeleted = anyDeleted || !deleted.isEmpty();
        if (clock.elapsed() > kStepMs)
            size = qMax<qsizetype>(1, size / 2);
        else if (clock.elapsed() < kStepMs / 2 && size < ids.size())
            size *= 2;
    }
    if (anyDeleted)
        requestListRefresh();
    return ok;
}

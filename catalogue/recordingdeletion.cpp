/*
 * Deletes in two stages. run() first checks the files, then in one transaction moves the rows of
 * those on disk to the negated id and removes the broadcast's own rows; after the commit it
 * deletes each file and then its row. Because a row is dropped only after its file, an interrupted
 * run leaves something leftovers() can list and finishLeftover() can complete by path.
 */
#include "recordingdeletion.h"

#include "broadcaststatus.h"
#include "dbtransaction.h"
#include "fileremoval.h"
#include "logcategories.h"
#include "sqlhelpers.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace
{
// The owner of a leftover row: no broadcast has a negative id.
int leftoverOwner(int broadcastId)
{
    // The files of broadcast 42 wait under -42, where leftovers() finds them by an id below zero.
    return -broadcastId;
}

// First column of every row; false in *ok when the statement failed or was cut short.
QStringList paths(const QString& statement, const QVariantList& binds, bool* ok)
{
    // next() returns false both at the end and on an error, so lastError() is asked after the
    // loop. On failure the rows read so far are still returned; callers must look at *ok.
    QSqlQuery query = Sql::run(statement, binds);
    QStringList result;
    while (query.isActive() && query.next())
        result.append(query.value(0).toString());
    *ok = query.isActive() && query.lastError().type() == QSqlError::NoError;
    return result;
}

// The quota deletes only what is still unprotected and not recording when it takes the lock.
bool quotaMayDelete(int broadcastId)
{
    QSqlQuery query =
        Sql::run("select geschuetzt,status from pdb_sendungen where id=?", {broadcastId});
    return query.isActive() && query.next() && query.value(0).toInt() == 0 &&
           query.value(1).toInt() != BroadcastStatus::Recording;
}

bool unregister(int owner, const QString& path)
{
    return Sql::exec("delete from rel_sendungen_dateien where sendungen_id=? and dateiname=?",
                     {owner, path});
}
} // namespace

RecordingDeletion::Outcome RecordingDeletion::run(int broadcastId, DeletionRule rule)
{
    const int owner = leftoverOwner(broadcastId);
    QStringList going;
    {
        // The block ends the transaction before any file is touched. The early returns inside it
        // leave without a commit, and their Outcome has changed and whole false.
        DbTransaction unit;
        if (!unit.isActive() ||
            (rule == DeletionRule::UnlessProtected && !quotaMayDelete(broadcastId)))
            return {};
        bool listed = false;
        const QStringList files = paths("select dateiname from rel_sendungen_dateien where "
                                        "sendungen_id=? order by index_nr",
                                        {broadcastId}, &listed);
        if (!listed)
            return {};
        // All files are checked before the first row changes. A file already absent is no
        // obstacle.
        for (const QString& path : files) {
            const FileRemoval::Obstacle cause = FileRemoval::present(path)
                                                    ? FileRemoval::obstacle(path)
                                                    : FileRemoval::Obstacle::None;
            if (cause != FileRemoval::Obstacle::None) {
                Outcome kept;
                kept.refusal = {path, cause};
                qCDebug(lcCatalogue).noquote()
                    << QString("Aufnahme %1 bleibt ganz: %2 lässt sich nicht löschen (%3)")
                           .arg(broadcastId)
                           .arg(path, kept.refusal.causeText());
                return kept;
            }
        }
        // For broadcast 7 with a.mp3 on disk and b.mp3 absent, the row of a.mp3 moves to -7 and
        // its path joins going, while the row of b.mp3 is deleted.
        for (const QString& path : files) {
            const bool onDisk = FileRemoval::present(path);
            const bool ok = onDisk ? Sql::exec("update rel_sendungen_dateien set sendungen_id=? "
                                               "where sendungen_id=? and dateiname=?",
                                               {owner, broadcastId, path})
                                   : unregister(broadcastId, path);
            if (!ok)
                return {};
            if (onDisk)
                going.append(path);
        }
        for (const char* statement : {"delete from relation_sendung_wishlist where sendungen_id=?",
                                      "delete from pdb_sendungen where id = ?",
                                      "delete from pdb_recording_settings where sendungen_id=?"}) {
            if (!Sql::exec(statement, {broadcastId}))
                return {};
        }
        if (!unit.commit()) {
            qCDebug(lcCatalogue).noquote()
                << QString("Löschen von %1 abgebrochen: %2").arg(broadcastId).arg(unit.lastError());
            return {};
        }
    }

    Outcome outcome{true, true, {}};
    for (const QString& path : going) {
        // A failed remove counts only if the file is still there. The first such file gives the
        // refusal, later ones only the log line.
        if (!QFile::remove(path) && FileRemoval::present(path)) {
            if (outcome.whole)
                outcome.refusal = {path, FileRemoval::obstacle(path)};
            outcome.whole = false;
            qCDebug(lcCatalogue).noquote() << "Datei bleibt zum späteren Löschen:" << path;
        } else if (!unregister(owner, path)) {
            // The file is gone, so whole stays true; finishLeftover() can still clear the row
            // later.
            qCDebug(lcCatalogue).noquote() << "Eintrag bleibt zum späteren Löschen:" << path;
        }
    }
    return outcome;
}

QStringList RecordingDeletion::leftovers(bool* ok)
{
    bool listed = false;
    // One path may wait under several ids, and finishLeftover() clears them all at once.
    const QStringList result = paths(
        "select distinct dateiname from rel_sendungen_dateien where sendungen_id < 0", {}, &listed);
    if (ok)
        *ok = listed;
    return result;
}

bool RecordingDeletion::finishLeftover(const QString& path)
{
    DbTransaction unit;
    QVariant registered;
    if (!unit.isActive() ||
        !Sql::fetchFirst(
            "select 1 from rel_sendungen_dateien where sendungen_id > 0 and dateiname=?", {path},
            &registered))
        return false;
    // A recording that took the free name again keeps its file.
    if (!registered.isValid() && !QFile::remove(path) && FileRemoval::present(path))
        return false;
    // If this or the commit fails after the file went, the row stays; a repeated call then finds
    // no file and gets here again.
    return Sql::exec("delete from rel_sendungen_dateien where sendungen_id < 0 and dateiname=?",
                     {path}) &&
           unit.commit();
}

#include "recordingdeletion.h"

#include "dbtransaction.h"
#include "logcategories.h"
#include "sendung.h"
#include "sqlhelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The owner of a leftover row: no broadcast has a negative id.
int leftoverOwner(int broadcastId)
{
    return -broadcastId;
}

// Whether something is at the path (a link counts, even one that leads nowhere); a path that
// cannot be looked at counts as there.
bool present(const QString& path)
{
    struct stat info;
    return lstat(QFile::encodeName(path).constData(), &info) == 0 ||
           (errno != ENOENT && errno != ENOTDIR);
}

// Whether the file at the path can be deleted: no folder, in a folder this process may write,
// and, in a folder with the sticky bit, owned by it (or the folder is).
bool deletable(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat fileInfo;
    struct stat folderInfo;
    if (lstat(file.constData(), &fileInfo) != 0 || S_ISDIR(fileInfo.st_mode) ||
        stat(folder.constData(), &folderInfo) != 0 || access(folder.constData(), W_OK | X_OK) != 0)
        return false;
    const uid_t self = geteuid();
    return !(folderInfo.st_mode & S_ISVTX) || self == 0 || fileInfo.st_uid == self ||
           folderInfo.st_uid == self;
}

// First column of every row; false in *ok when the statement failed or was cut short.
QStringList paths(const QString& statement, const QVariantList& binds, bool* ok)
{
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
           query.value(1).toInt() != cSendung::Recording;
}

bool unregister(int owner, const QString& path)
{
    return Sql::exec("delete from rel_sendungen_dateien where sendungen_id=? and dateiname=?",
                     {owner, path});
}
} // namespace

RecordingDeletion::Outcome RecordingDeletion::run(int broadcastId, Rule rule)
{
    const int owner = leftoverOwner(broadcastId);
    QStringList going;
    bool filesStay = false;
    {
        DbTransaction unit;
        if (!unit.isActive() || (rule == UnlessProtected && !quotaMayDelete(broadcastId)))
            return {};
        bool listed = false;
        const QStringList files = paths("select dateiname from rel_sendungen_dateien where "
                                        "sendungen_id=? order by index_nr",
                                        {broadcastId}, &listed);
        if (!listed)
            return {};
        for (const QString& path : files) {
            bool ok = true;
            if (!present(path)) {
                ok = unregister(broadcastId, path);
            } else if (deletable(path)) {
                ok = Sql::exec("update rel_sendungen_dateien set sendungen_id=? where "
                               "sendungen_id=? and dateiname=?",
                               {owner, broadcastId, path});
                going.append(path);
            } else {
                filesStay = true;
            }
            if (!ok)
                return {};
        }
        if (!filesStay) {
            for (const char* statement :
                 {"delete from relation_sendung_wishlist where sendungen_id=?",
                  "delete from pdb_sendungen where id = ?",
                  "delete from pdb_recording_settings where sendungen_id=?"}) {
                if (!Sql::exec(statement, {broadcastId}))
                    return {};
            }
        }
        if (!unit.commit()) {
            qCDebug(lcCatalogue).noquote()
                << QString("Löschen von %1 abgebrochen: %2").arg(broadcastId).arg(unit.lastError());
            return {};
        }
    }

    bool allGone = !filesStay;
    for (const QString& path : going) {
        if (!QFile::remove(path) && present(path)) {
            allGone = false;
            qCDebug(lcCatalogue).noquote() << "Datei bleibt zum späteren Löschen:" << path;
        } else if (!unregister(owner, path)) {
            qCDebug(lcCatalogue).noquote() << "Eintrag bleibt zum späteren Löschen:" << path;
        }
    }
    return {true, allGone};
}

QStringList RecordingDeletion::leftovers(bool* ok)
{
    bool listed = false;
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
    if (!registered.isValid() && !QFile::remove(path) && present(path))
        return false;
    return Sql::exec("delete from rel_sendungen_dateien where sendungen_id < 0 and dateiname=?",
                     {path}) &&
           unit.commit();
}

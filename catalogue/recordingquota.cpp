#include "recordingquota.h"

#include "database.h"
#include "fileremoval.h"
#include "listrefresh.h"
#include "logcategories.h"
#include "recordingdeletion.h"
#include "sendung.h"
#include "sqlhelpers.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace
{
const char* const kTrace = "             FS maintenance: ";

// What the quota needs to know of the broadcast a file is registered to.
struct Owner {
    int id = 0;
    int status = 0;
    bool heard = false;
    bool isProtected = false;
    bool leftover = false; // the rest of a deletion: its broadcast is gone
};

struct RecordedFile {
    QString path;
    qint64 kb = 0;
    QDateTime modified;
    Owner owner;
    bool gone = false;
};

QDebug trace()
{
    return QMessageLogger(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC)
               .debug(lcCatalogue())
               .noquote()
           << kTrace;
}

// Registered files by canonical path (files that exist only), the rests of deletions
// included.
QHash<QString, Owner> registeredFiles()
{
    QHash<QString, Owner> owners;
    for (const QString& path : RecordingDeletion::leftovers()) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty())
            owners.insert(canonical, {0, 0, false, false, true});
    }
    QSqlQuery query =
        Sql::run("select rel_sendungen_dateien.dateiname,pdb_sendungen.id,pdb_sendungen.status,"
                 "pdb_sendungen.schon_gehoert,pdb_sendungen.geschuetzt from rel_sendungen_dateien,"
                 "pdb_sendungen where pdb_sendungen.id = rel_sendungen_dateien.sendungen_id");
    while (query.isActive() && query.next()) {
        const QString path = QFileInfo(query.value(0).toString()).canonicalFilePath();
        if (path.isEmpty())
            continue;
        owners.insert(path, {query.value(1).toInt(), query.value(2).toInt(),
                             query.value(3).toInt() != 0, query.value(4).toInt() != 0});
    }
    return owners;
}

// The registered files under the folder, oldest first; none when the walk was stopped.
std::vector<RecordedFile> recordedFiles(const QString& folder, const std::function<bool()>& stop)
{
    const QHash<QString, Owner> owners = registeredFiles();
    std::vector<RecordedFile> files;
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty() || owners.isEmpty())
        return files;
    // Under a canonical root, without following links, every path found is canonical.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (stop())
            return {};
        it.next();
        const auto owner = owners.constFind(it.filePath());
        if (owner == owners.constEnd())
            continue;
        const QFileInfo info = it.fileInfo();
        files.push_back({it.filePath(), info.size() / 1024, info.lastModified(), *owner});
    }
    std::stable_sort(files.begin(), files.end(), [](const RecordedFile& a, const RecordedFile& b) {
        return a.modified < b.modified;
    });
    return files;
}

class Pass
{
public:
    Pass(std::vector<RecordedFile>& files, qint64 limitKb, qint64& totalKb, int& deleted,
         const std::function<bool()>& stop)
        : m_files(files), m_limitKb(limitKb), m_totalKb(totalKb), m_deleted(deleted), m_stop(stop)
    {
    }

    // Deletes the recordings the rule allows, oldest first, until the total is below the
    // limit. True when a file was passed over only because it was not heard yet.
    bool run(bool unheardToo)
    {
        bool metUnheard = false;
        for (RecordedFile& file : m_files) {
            if (m_totalKb < m_limitKb || m_stop())
                break;
            const Owner& owner = file.owner;
            if (file.gone || owner.leftover || owner.isProtected ||
                owner.status == cSendung::Recording || m_tried.contains(owner.id))
                continue;
            if (!owner.heard && !unheardToo) {
                metUnheard = true;
                continue;
            }
            remove(file);
        }
        return metUnheard;
    }

    // Whether a deletion was tried, so that the views may have to show a change.
    bool triedAny() const { return !m_tried.isEmpty(); }

private:
    // A recording is tried once a walk, whichever of its files comes first; one that cannot
    // be deleted stays for the next start.
    void remove(RecordedFile& file)
    {
        m_tried.insert(file.owner.id);
        cSendung sendung;
        if (!sendung.load(cSendung::ById, file.owner.id) || !sendung.removeUnprotected()) {
            // A file that cannot be deleted was logged with its cause already.
            if (sendung.removalRefusal().isNull())
                trace() << "ERROR: Could not remove file" << file.path;
            return;
        }
        trace() << "successfully removed file" << QFileInfo(file.path).fileName();
        ++m_deleted;
        // All files of the recording went with it.
        for (RecordedFile& other : m_files) {
            if (!other.gone && other.owner.id == file.owner.id && !QFile::exists(other.path)) {
                other.gone = true;
                m_totalKb -= other.kb;
            }
        }
    }

    std::vector<RecordedFile>& m_files;
    const qint64 m_limitKb;
    qint64& m_totalKb;
    int& m_deleted;
    const std::function<bool()>& m_stop;
    QSet<int> m_tried; // recordings whose deletion was tried
};

// The rests of earlier deletions go first: their broadcasts are gone already. Rows of rests
// anywhere go too, and those of rests no longer on disk are forgotten. files may be empty (no
// walk without a limit).
void finishLeftovers(std::vector<RecordedFile>& files, qint64& totalKb,
                     const std::function<bool()>& stop)
{
    QHash<QString, RecordedFile*> found;
    for (RecordedFile& file : files) {
        if (file.owner.leftover)
            found.insert(file.path, &file);
    }
    for (const QString& path : RecordingDeletion::leftovers()) {
        if (stop())
            return;
        if (!FileRemoval::present(path)) {
            RecordingDeletion::finishLeftover(path);
            continue;
        }
        RecordedFile* file = found.value(QFileInfo(path).canonicalFilePath());
        if (!RecordingDeletion::finishLeftover(path)) {
            trace() << "ERROR: Could not remove file" << path;
            continue;
        }
        // A recording that took the path again keeps its file.
        if (FileRemoval::present(path))
            continue;
        trace() << "removed the rest of a deleted recording" << QFileInfo(path).fileName();
        if (file) {
            file->gone = true;
            totalKb -= file->kb;
        }
    }
}

// One notice of a walk's deletions, however many there were.
void announceDeletions()
{
    Database::instance()->emitUpdateRecording();
    requestListRefresh();
}
} // namespace

int RecordingQuota::limitGb(const QString& stored)
{
    bool ok = false;
    const int value = stored.trimmed().toInt(&ok);
    static const int limits[] = {5, 10, 20, 40, 60, 80};
    return ok && value >= 1 && value <= 6 ? limits[value - 1] : -1;
}

RecordingQuota::Result RecordingQuota::enforce(const QString& folder, int limitGb,
                                               const std::function<bool()>& stopRequested)
{
    const std::function<bool()> stop =
        stopRequested ? stopRequested : std::function<bool()>([] { return false; });
    Result result;
    trace() << "max allowed FS space =" << limitGb << "GB";
    trace() << "path =" << ('"' + folder + '"');
    if (limitGb < 0) {
        trace() << "keine BEgrenzung angegeben";
        std::vector<RecordedFile> notWalked;
        qint64 notCounted = 0;
        finishLeftovers(notWalked, notCounted, stop);
        return result;
    }
    result.limitKb = qint64(limitGb) * 1048576;
    std::vector<RecordedFile> files = recordedFiles(folder, stop);
    if (stop())
        return result;
    for (const RecordedFile& file : files)
        result.totalKb += file.kb;
    finishLeftovers(files, result.totalKb, stop);

    if (result.totalKb > result.limitKb) {
        trace() << "status ="
                << QString("too much space occupied (allowed %1 MB, used more than %2 MB)")
                       .arg(qint64(limitGb) * 1024)
                       .arg(result.totalKb / 1024);
        trace() << "trying to automatically remove the oldest files now ...";
        Pass pass(files, result.limitKb, result.totalKb, result.deleted, stop);
        if (pass.run(false) && result.totalKb > result.limitKb && !stop()) {
            trace() << "SORRY: To free enough space some more files must be deleted even if "
                       "they were not listened to yet.";
            pass.run(true);
        }
        if (pass.triedAny())
            announceDeletions();
    }
    trace() << "result ="
            << QString("%1 files deleted.")
                   .arg(result.deleted > 0 ? QString::number(result.deleted) : QString("No"));
    if (result.totalKb > result.limitKb && !stop())
        trace() << "PROBLEM: Even after deleting files there is still too much space occupied "
                   "but the remaining files are 'protected'.";
    return result;
}

// Recordings that a crash or kill interrupted: their files made readable, their rows resumed or
// closed on the next start.
#include "sendung.h"

#include "database.h"
#include "listrefresh.h"
#include "log.h"
#include "logcategories.h"
#include "recordedfile.h"
#include "recordingclock.h"
#include "sqlhelpers.h"

double cSendung::recordedSeconds(const QString& path)
{
    return RecordedFile::seconds(path);
}

void cSendung::recoverInterruptedRecordings()
{
    const QVariantList ids =
        Sql::column("select id from pdb_sendungen where status = ?", {cSendung::Recording});
    const QDateTime now = RecordingClock::now();
    for (const QVariant& id : ids) {
        // Loading the row recovers it; a record cached before is recovered here.
        cSendung* sendung = Database::instance()->getSendung(id.toInt());
        if (sendung && sendung->isInterrupted())
            sendung->recoverInterrupted(now);
    }
}

void cSendung::recoverInterrupted(const QDateTime& now)
{
    const QStringList files = getDateien();
    double seconds = 0;
    for (const QString& path : files)
        seconds += recordedSeconds(path);
    m_settings.load(m_id);
    computeRecordWindow(false);
    if (m_recordEnd.isValid() && now < m_recordEnd) {
        // The window is still open: armed again, the recording goes on in a new file part.
        qCDebug(lcCatalogue).noquote()
            << QString("Unterbrochene Aufnahme wird fortgesetzt, id %1 (%2 Teile, %3 s)")
                   .arg(m_id)
                   .arg(files.size())
                   .arg(qRound(seconds));
        m_status = Planned;
        m_filePart = int(files.size());
        m_earlierSeconds = qRound64(seconds);
        Sql::exec("update pdb_sendungen set status=? where id=?", {m_status, m_id});
        return;
    }
    qCDebug(lcCatalogue).noquote()
        << QString("Unterbrochene Aufnahme beendet, id %1 (%2 s)").arg(m_id).arg(qRound(seconds));
    m_status = Recorded;
    m_dauer = int(qRound(seconds));
    Sql::exec("update pdb_sendungen set status=?,dauer=? where id=?", {m_status, m_dauer, m_id});
    Database::instance()->emitUpdateRecording();
    requestListRefresh();
}

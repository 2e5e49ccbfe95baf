/*
 * Keeps a regular recording supplied with upcoming broadcasts. The planner counts the linked
 * broadcasts still ahead, then creates the lacking ones one after another, each date starting from
 * the one before. Everything happens in one transaction, and listeners are told only after its
 * commit and only when something was added. The copy of recording options is a separate helper
 * that works on keys alone.
 */
#include "periodicalrecording.h"

#include "database.h"
#include "dbtransaction.h"
#include "listrefresh.h"
#include "log.h"
#include "logcategories.h"
#include "sendung.h"
#include "sqlhelpers.h"
#include "texthelpers.h"

#include <QDebug>
#include <QSqlQuery>

namespace
{
// The LIMIT 4 in the query below has to match this number. With a larger value here alone, the
// count would stop at 4 and each call would plan more broadcasts.
const int kPlannedAhead = 4;

// The form of SQLite's datetime( 'now', 'localtime' ).
QString sqliteNow(const QDateTime& now)
{
    return now.toString("yyyy-MM-dd HH:mm:ss");
}
} // namespace

bool copyRecordingSettings(int fromKey, int toKey)
{
    // An existing row of the target key is replaced. The first placeholder is the new key put in
    // place of the selected one, so toKey is bound before fromKey. Without a source row the result
    // is still true.
    return Sql::exec("insert or replace into pdb_recording_settings (sendungen_id,runterfahren,"
                     "anfang_verlaengern,ende_verlaengern,aufnahme_format,format_setting,"
                     "schneiden) select ?,runterfahren,anfang_verlaengern,ende_verlaengern,"
                     "aufnahme_format,format_setting,schneiden from pdb_recording_settings where "
                     "sendungen_id=?",
                     {toKey, fromKey});
}

bool createNextPeriodicalRecording(int orderId, const QDateTime& now)
{
    const QDateTime current = now.isValid() ? now : QDateTime::currentDateTime();
    DbTransaction transaction;
    if (!transaction.isActive())
        return false;

    // Members count by their real start time (the stored text and SQLite's own form differ
    // in the separator, so a text comparison would count every member of today).
    int upcoming = 0;
    // Stays at the current time when no linked broadcast lies ahead, so planning then starts from
    // now.
    QDateTime startPoint = current;
    {
        // The descending order brings the latest broadcast first, and that one becomes the start
        // point.
        QSqlQuery query = Sql::run(
            "select pdb_sendungen.id,pdb_sendungen.datum from pdb_group_recording,pdb_sendungen "
            "where pdb_group_recording.periodical_recording_id =? AND pdb_sendungen.id = "
            "pdb_group_recording.sendungen_id AND datetime(pdb_sendungen.datum) > ? ORDER BY "
            "pdb_sendungen.datum DESC LIMIT 4",
            {orderId, sqliteNow(current)});
        if (!query.isActive())
            return false;
        while (query.next()) {
            if (upcoming == 0) // the latest one
                startPoint = dateTimeFromString(query.value(1).toString());
            ++upcoming;
        }
    }

    int planned = 0;
    // With broadcasts ahead on the 10th and the 17th, upcoming is 2 and startPoint the 17th, so
    // two passes follow, the first looking for a date after the 17th.
    for (int i = upcoming; i < kPlannedAhead; ++i) {
        cSendung broadcast;
        {
            QSqlQuery order = Sql::runNamed(
                "select channel_id,sendung_name,datum,dauer,genre_id,wiederholungs_art,"
                "wiederholungs_art_details,wiederholung_tage from pdb_periodical_recording where "
                "id = :periodical_id",
                {{":periodical_id", orderId}});
            if (!order.isActive())
                return false;
            // An unknown order or one without a channel is no failure: the loop ends and the call
            // still returns true.
            if (!order.next() || order.value(0).toInt() == 0)
                break;
            broadcast.setChannelId(order.value(0).toInt());
            broadcast.setSendungName(order.value(1).toString());
            broadcast.setDatum(order.value(2).toString());
            broadcast.setDauer(order.value(3).toInt());
            broadcast.setGenre(order.value(4).toInt());
            broadcast.setStatus(cSendung::Planned);
            broadcast.setWiederholungsArt(order.value(5).toInt());
            broadcast.setWiederholungsArtDetails(order.value(6).toInt());
            broadcast.setWiederholungTage(cSendung::weekdaysFromText(order.value(7).toString()));
        }

        qCDebug(lcCatalogue) << "von datum: " << startPoint;
        const QDateTime next = broadcast.getNextRepeatDate(startPoint, current);
        qCDebug(lcCatalogue) << "next datum: " << next;
        // A rule that has run out ends the planning, but broadcasts created in earlier passes are
        // kept and committed.
        if (!next.isValid()) {
            qCDebug(lcCatalogue).noquote()
                << QString("Regelmäßige Aufnahme %1 hat keinen nächsten Termin").arg(orderId);
            break;
        }
        broadcast.setDatum(dateTimeToString(next));
        startPoint = next;

        // Success is judged by the id: the new broadcast needs one before it can be linked to the
        // order.
        broadcast.save(false);
        if (broadcast.getId() < 1)
            return false;
        if (!Sql::runNamed(
                 "insert into pdb_group_recording (periodical_recording_id,sendungen_id "
                 ")values (:periodical_recording_id, :sendungen_id )",
                 {{":periodical_recording_id", orderId}, {":sendungen_id", broadcast.getId()}})
                 .isActive() ||
            !broadcast.ensureRecordingSettings())
            return false;
        ++planned;
    }

    if (!transaction.commit())
        return false;
    if (planned > 0) {
        Database::instance()->emitUpdateRecording();
        requestListRefresh();
    }
    return true;
}

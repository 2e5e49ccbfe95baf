// Housekeeping writers of Database: module versions, podcast usage and the creation of
// recording orders.
#include "database.h"

#include "dbtransaction.h"
#include "listrefresh.h"
#include "periodicalrecording.h"
#include "sendung.h"
#include "sqlhelpers.h"

#include <QSqlQuery>

namespace
{
// Entry type 4 is the one savePeriodicalRecording treats specially: it is unique per broadcast and
// plans further dates. Orders of other types are only stored and linked.
const int kRegularRecording = 4;
} // namespace

// Replaces the module's row by a delete and an insert in one transaction, so a failed insert
// cannot leave the module without its old entry. For a module not yet stored the delete simply
// matches nothing.
bool Database::writeVersionInfo(const VersionInfo& info, int status, const QString& downloadUrl,
                                const QString& infoUrl, const QString& infoSize)
{
    DbTransaction transaction;
    // The module id comes from the skin plug-in as well: bound, never part of the statement.
    const bool ok =
        Sql::exec("delete from version_info where modul=?", {info.moduleId}) &&
        Sql::exec("insert into version_info (modul,version,status,download_url,info_url,"
                  "info_size) values (?,?,?,?,?,?)",
                  {info.moduleId, info.version, status, downloadUrl, infoUrl, infoSize});
    return ok && transaction.commit();
}

bool Database::addPodcastUsage(int podcastId)
{
    return Sql::exec("insert into podcast_usage (podcast_id) values(?)", {podcastId});
}

// Returns the order's id, or 0 when a step failed. The early returns leave before the commit, so
// an order without its settings, link or planned dates is not kept.
int Database::savePeriodicalRecording(int sendungenId, int eintragTyp, int sendungId,
                                      int anzahlTeil, const QString& stichwort, int genreId)
{
    DbTransaction transaction;
    if (!transaction.isActive())
        return 0;
    // A second regular order for the same broadcast is answered with the id of the first. Nothing
    // is written then and the other arguments are ignored.
    if (eintragTyp == kRegularRecording) {
        QVariant existing;
        if (!Sql::fetchFirst("select id from pdb_periodical_recording where sendungen_id=? AND "
                             "eintrag_typ=?",
                             {sendungenId, kRegularRecording}, &existing))
            return 0;
        if (existing.isValid())
            return existing.toInt();
    }

    int id = 0;
    {
        // A null stichwort would be bound as SQL NULL, so an empty text takes its place. The block
        // ends the statement once the new id has been read.
        const QSqlQuery insert = Sql::runNamed(
            "insert into pdb_periodical_recording (sendungen_id,eintrag_typ ,sendung_id,"
            "anzahl_teil,stichwort,genre_id) values (:sendungen_id,:eintrag_typ ,:sendung_id,"
            ":anzahl_teil,:stichwort,:genre_id)",
            {{":sendungen_id", sendungenId},
             {":eintrag_typ", eintragTyp},
             {":sendung_id", sendungId},
             {":anzahl_teil", anzahlTeil},
             {":stichwort", stichwort.isNull() ? QString("") : stichwort},
             {":genre_id", genreId}});
        if (!insert.isActive())
            return 0;
        id = insert.lastInsertId().toInt();
    }
    if (id == 0)
        return 0;

    // The broadcast's own recording options become the order's (row 0 holds the defaults).
    QVariant ownSettings;
    // A failed query ends the call, while a missing row only leaves ownSettings invalid and skips
    // the copy. The order's options are stored under its negative id, so order 12 uses key -12 and
    // cannot collide with broadcast 12.
    if (sendungenId != 0 &&
        !Sql::fetchFirst("select 1 from pdb_recording_settings where sendungen_id=?", {sendungenId},
                         &ownSettings))
        return 0;
    if (ownSettings.isValid() && !copyRecordingSettings(sendungenId, -id))
        return 0;

    // This link must exist before the planning below, which counts linked broadcasts. If this one
    // is still to come it is the first of four, and three more are planned.
    if (!Sql::runNamed("insert into pdb_group_recording (periodical_recording_id,sendungen_id "
                       ")values (:periodical_recording_id, :sendungen_id )",
                       {{":periodical_recording_id", id}, {":sendungen_id", sendungenId}})
             .isActive())
        return 0;

    // The repeat rule and title have to be in the order's row first, because
    // createNextPeriodicalRecording reads them from there and not from the broadcast.
    if (eintragTyp == kRegularRecording) {
        cSendung broadcast;
        if (broadcast.load(cSendung::ById, sendungenId) &&
            !Sql::runNamed(
                 "update pdb_periodical_recording set channel_id = :channel_id,sendung_name = "
                 ":sendung_name,datum = :datum,dauer = :dauer,wiederholungs_art = "
                 ":wiederholungs_art,wiederholungs_art_details = :wiederholungs_art_details,"
                 "wiederholung_tage = :wiederholung_tage where id = :periodical_id",
                 {{":channel_id", broadcast.getChannelId()},
                  {":sendung_name", broadcast.getSendungName()},
                  {":datum", broadcast.getDatum()},
                  {":dauer", broadcast.getDauer()},
                  {":wiederholungs_art", broadcast.getWiederholungsArt()},
                  {":wiederholungs_art_details", broadcast.getWiederholungsArtDetails()},
                  {":wiederholung_tage", cSendung::weekdaysToText(broadcast.getWiederholungTage())},
                  {":periodical_id", id}})
                 .isActive())
            return 0;
        if (!createNextPeriodicalRecording(id))
            return 0;
    }
    if (!transaction.commit())
        return 0;
    // Asked for only after the commit, so that the rebuilt list can see the new rows.
    requestListRefresh();
    return id;
}

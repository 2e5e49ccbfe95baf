// Step-wise migration of database files written by older versions of the player.
#include "dbcore.h"

#include "dbtransaction.h"
#include "log.h"
#include "logcategories.h"
#include "schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <functional>

namespace
{
// Settings re-stored from the legacy form: enciphered keys, then plain keys.
const char* const kLegacyEnciphered[] = {"ExtraScreenBrowserExpanded",
                                         "DB_Genre_Time",
                                         "DB_SendungGenre_Time",
                                         "DB_Sprachen_Time",
                                         "DB_Laender_Time",
                                         "DB_Typen_Time",
                                         "DB_Formate_Time",
                                         "SystemTimeDiff",
                                         "PlayerId",
                                         "DB_PodcastFolgen_Time",
                                         "DB_Sendungen_Time",
                                         "DB_Topsender_Time",
                                         "DB_Toppodcasts_Time",
                                         "DB_Time",
                                         "SenderLogoBaseUrl",
                                         "SendungLogoBaseUrl",
                                         "MyRecommendEmailAddress",
                                         "EQ_BUTTON",
                                         "EQ_VALUES",
                                         "CFG_Internet_proxy_server",
                                         "CFG_Internet_proxy_port",
                                         "CFG_Internet_auth_user",
                                         "CFG_Internet_auth_pw",
                                         "CFG_Podcasts_Download_Folder",
                                         "MaxFileSystemSpace",
                                         "lastVolume",
                                         "NavigationView",
                                         "NavigationViewOption",
                                         "PlayerVersion",
                                         "PlayerMainWindowWidth",
                                         "PlayerMainWindowHeight",
                                         "PlayerMainWindowPosX",
                                         "PlayerMainWindowPosY"};
// These keys are read and written with the flag false, the ones above with true; a key moved to
// the other list would be read in the wrong form.
const char* const kLegacyPlain[] = {"CFG_Channel_Play_last_Channel",
                                    "CFG_Channel_Use_Big_Cache",
                                    "CFG_Channel_Use_HTTP_Stream",
                                    "CFG_General_Player_in_SystemTray",
                                    "CFG_General_Get_UpdateInfo",
                                    "CFG_Internet_use_auth",
                                    "CFG_Internet_use_proxy",
                                    "CFG_Podcasts_Always_Download_Podcasts",
                                    "CFG_Podcasts_Not_Download_All_Podcasts",
                                    "CFG_Podcasts_Download_No_Podcasts",
                                    "AUFNAHME_ORDNER",
                                    "skin"};

// Columns that regular recordings carry from their template broadcast.
const char* const kPeriodicalColumns[][2] = {{"channel_id", "int(4)"},
                                             {"sendung_name", "varchar(255)"},
                                             {"datum", "timestamp"},
                                             {"dauer", "int(4)"},
                                             {"wiederholungs_art", "int"},
                                             {"wiederholungs_art_details", "int"},
                                             {"wiederholung_tage", "varchar(20)"}};

bool exec(QSqlDatabase db, const QString& statement)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    // Both texts go in with a single arg() call: a "%1" inside the statement is then left alone
    // instead of being replaced by the error text.
    qCDebug(lcStorage).noquote() << QString("Migration: %1 fehlgeschlagen: %2")
                                        .arg(statement.simplified(), query.lastError().text());
    return false;
}

// Adds a column unless the table has it already (new files are created with it).
bool addColumn(QSqlDatabase db, const QString& table, const QString& column, const QString& type)
{
    // SQLite refuses to add a column name twice, so this check lets a step run on a table that
    // already has it. An unknown table gives an empty record and then fails in the ALTER
    // statement.
    if (db.record(table).contains(column))
        return true;
    return exec(db, QString("ALTER TABLE %1 ADD %2 %3").arg(table, column, type));
}

// The weekday list as cSendung reads and writes it: numbers joined by ",", empty parts dropped.
QString normalisedWeekdays(const QString& stored)
{
    // For example "1,,03" gives "1,3", and a part that is no number becomes "0", because toInt()
    // returns 0 on failure.
    QStringList days;
    for (const QString& part : stored.split(',', Qt::SkipEmptyParts))
        days.append(QString::number(part.toInt()));
    return days.join(',');
}
} // namespace

// Reads the version in both storage forms, picks the starting step and climbs one version at a
// time, each step in a transaction of its own. False means that a step or the final write of the
// number failed; steps committed before it stay, so the next call starts at the version they
// reached.
bool DbCore::migrate()
{
    QSqlDatabase db = connection();
    const QString legacy = getSysValLegacy("DB_VERSION", true);
    const QString current = getSysVal("DB_VERSION", true);

    bool isNumber = false;
    const int currentNumber = current.toInt(&isNumber);
    // A file with a higher number is left untouched and counts as success; with kDbVersion at 8, a
    // stored "9" ends here.
    if (isNumber && currentNumber > kDbVersion) {
        qCDebug(lcStorage).noquote()
            << QString("Datenbank-Version %1 ist neuer als %2, keine Migration")
                   .arg(current)
                   .arg(kDbVersion);
        return true;
    }

    // A current number from 3 up decides alone. Otherwise "2" or an empty text in either form
    // starts at step 2, so a file whose number is readable only in the legacy form still gets its
    // settings converted.
    int version = -1;
    if (isNumber && currentNumber >= 3)
        version = currentNumber; // a current file: its legacy reading means nothing
    else if (current == "2" || current.isEmpty() || legacy == "2" || legacy.isEmpty())
        version = 2;

    // The drop must come first: podcastTableStatement() says "if not exists" and would otherwise
    // keep the old table. The stored podcast rows are lost, and DB_Podcast_Time is emptied along
    // with them.
    auto restorePodcasts = [this, db]() {
        return exec(db, "drop table pdb_podcasts ") && setSysVal("DB_Podcast_Time", "", true) &&
               exec(db, podcastTableStatement());
    };

    // The step for version n sits at index n - 2, so the order is fixed and a raised kDbVersion
    // needs one more entry at the end; without it the loop would index past the array.
    const std::function<bool()> steps[] = {
        // 2 to 3: settings in the current forms, podcast table rebuilt.
        [this, restorePodcasts]() {
            for (const char* key : kLegacyEnciphered) {
                // The legacy reading is written back under the same key; the first failed write
                // ends the step, and the rollback undoes the keys written before it.
                if (!setSysVal(key, getSysValLegacy(key, true), true))
                    return false;
            }
            for (const char* key : kLegacyPlain) {
                if (!setSysVal(key, getSysValLegacy(key, false), false))
                    return false;
            }
            // A file starting at 2 rebuilds the podcast table here and again in the next step,
            // whose drop relies on the table made here.
            return restorePodcasts();
        },
        // 3 to 4
        restorePodcasts,
        // 4 to 5 and 5 to 6: version_info gains its information columns.
        [db]() {
            return addColumn(db, "version_info", "info_url", "char(255)") &&
                   addColumn(db, "version_info", "info_size", "char(255)");
        },
        [db]() {
            // A file coming from 4 has both columns by now and passes unchanged; one that starts
            // at 5 gets whichever is missing.
            return addColumn(db, "version_info", "info_url", "char(255)") &&
                   addColumn(db, "version_info", "info_size", "char(255)");
        },
        // 6 to 7: regular recordings carry their own copy of the template broadcast.
        [db]() {
            // The columns have to exist before the update below names them; where one is newly
            // added, existing rows hold NULL in it until then.
            for (const auto& column : kPeriodicalColumns) {
                if (!addColumn(db, "pdb_periodical_recording", column[0], column[1]))
                    return false;
            }
            QSqlQuery orders(db);
            orders.prepare(
                "select id,sendungen_id from pdb_periodical_recording where eintrag_typ =?");
            orders.addBindValue(4);
            if (!orders.exec())
                return false;
            // The rows are collected and the query finished before anything changes, since the
            // loop below updates and deletes in the very table being read.
            QList<QPair<int, int>> rows;
            while (orders.next())
                rows.append({orders.value(0).toInt(), orders.value(1).toInt()});
            orders.finish();
            for (const auto& [orderId, templateId] : rows) {
                QSqlQuery broadcast(db);
                broadcast.prepare("select channel_id,sendung_name,datum,dauer,wiederholungs_art,"
                                  "wiederholungs_art_details,wiederholung_tage from pdb_sendungen "
                                  "where id = ?");
                broadcast.addBindValue(templateId);
                if (!broadcast.exec())
                    return false;
                QSqlQuery change(db);
                // An order whose template broadcast no longer exists has nothing to copy and is
                // deleted.
                if (broadcast.next()) {
                    change.prepare(
                        "update pdb_periodical_recording set channel_id = :channel_id,sendung_name "
                        "= "
                        ":sendung_name,datum = :datum,dauer = :dauer,wiederholungs_art = "
                        ":wiederholungs_art,wiederholungs_art_details = "
                        ":wiederholungs_art_details,wiederholung_tage = :wiederholung_tage where "
                        "id "
                        "= :periodical_id");
                    change.bindValue(":channel_id", broadcast.value(0).toInt());
                    change.bindValue(":sendung_name", broadcast.value(1).toString());
                    change.bindValue(":datum", broadcast.value(2).toString());
                    change.bindValue(":dauer", broadcast.value(3).toInt());
                    change.bindValue(":wiederholungs_art", broadcast.value(4).toInt());
                    change.bindValue(":wiederholungs_art_details", broadcast.value(5).toInt());
                    change.bindValue(":wiederholung_tage",
                                     normalisedWeekdays(broadcast.value(6).toString()));
                } else {
                    change.prepare(
                        "delete from pdb_periodical_recording where id = :periodical_id");
                }
                change.bindValue(":periodical_id", orderId);
                broadcast.finish();
                if (!change.exec())
                    return false;
            }
            return true;
        },
        // 7 to 8: regular recordings without a channel and broadcasts of no channel go.
        [db]() {
            // Orders go by a NULL channel and type 4, broadcasts by the channel value 0; deleting
            // no row at all still counts as success.
            QSqlQuery orders(db);
            orders.prepare("delete from pdb_periodical_recording where channel_id IS NULL AND "
                           "eintrag_typ = :typ");
            orders.bindValue(":typ", 4);
            return orders.exec() && exec(db, "delete from pdb_sendungen where channel_id = 0");
        },
    };

    // From version 6, the rounds 2 to 5 are skipped, round 6 runs steps[4] and sets version to 7,
    // and round 7 then runs steps[5].
    for (int from = 2; from < kDbVersion; ++from) {
        if (version != from)
            continue;
        DbTransaction unit;
        // The new number is stored in the same transaction as the step's changes, so both are kept
        // or undone together and a step cut off halfway runs again from its start.
        const bool ok = unit.isActive() && steps[from - 2]() &&
                        setSysVal("DB_VERSION", QString::number(from + 1), true) && unit.commit();
        if (!ok) {
            unit.rollback(); // its end drops the cached values of the undone step
            qCDebug(lcStorage).noquote()
                << QString("Migration von Version %1 fehlgeschlagen").arg(from);
            return false;
        }
        version = from + 1;
    }
    // The variable current still holds the text read at the start, so after any step the number is
    // written once more; with kDbVersion at 8, a stored "08" is also rewritten, as "8".
    if (version == kDbVersion && current == QString::number(kDbVersion))
        return true;
    return setSysVal("DB_VERSION", QString::number(kDbVersion), true);
}

#pragma once

// A programme guide of many stations left alone for some weeks, written fast into a database
// file: many broadcasts that ended before a time, some of them with their dependent rows, and
// the checks that a purge, whole or cut short, left the file consistent; and a streamed channel
// with a planned recording for the program's start to record.

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace PastGuide
{
inline const QString kName = QStringLiteral("Vergangen");
// Every this many past broadcasts one has a settings, a group and a wish-list row.
constexpr int kLinkedEvery = 100;

inline bool exec(const QSqlDatabase& db, const QString& statement, const QVariantList& binds = {})
{
    QSqlQuery query(db);
    query.prepare(statement);
    for (const QVariant& value : binds)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning().noquote() << statement << query.lastError().text();
        return false;
    }
    return true;
}

inline qint64 value(const QSqlDatabase& db, const QString& statement)
{
    QSqlQuery query(db);
    return query.exec(statement) && query.next() ? query.value(0).toLongLong() : -1;
}

// Writes `count` programme entries (status 0) of an hour each that ended one to 28 days before
// `now`, in one transaction (onto any guide already there); true when all are stored.
inline bool write(QSqlDatabase db, int count, const QDateTime& now)
{
    if (!db.transaction())
        return false;
    // Only the rows written now get dependent rows: a guide may be written onto an earlier one.
    const QString linked =
        " from pdb_sendungen where sendung_name=? and id % " + QString::number(kLinkedEvery) +
        " = 0 and id > " +
        QString::number(value(db, "select coalesce(max(id),0) from pdb_sendungen"));
    const bool written =
        exec(db,
             "with recursive n(i) as (select 1 union all select i+1 from n where i < ?) "
             "insert into pdb_sendungen (channel_id,sendung_id,datum,dauer,status,sendung_name,"
             "sendung_beschreibung) select i % 400 + 1, i, strftime('%Y-%m-%dT%H:%M:%S', ?, "
             "'-' || (i % 28 + 1) || ' days', '-' || (i % 1440) || ' minutes'), 3600, 0, ?, "
             "'Eine Sendung der vergangenen Wochen' from n",
             {count, now.toString("yyyy-MM-dd HH:mm:ss"), kName}) &&
        exec(db, "insert into pdb_recording_settings (sendungen_id,schneiden) select id,1" + linked,
             {kName}) &&
        exec(db,
             "insert into pdb_group_recording (periodical_recording_id,sendungen_id) select "
             "7,id" +
                 linked,
             {kName}) &&
        exec(db,
             "insert into relation_sendung_wishlist (pdb_periodical_recording_id,sendungen_id) "
             "select 8,id" +
                 linked,
             {kName});
    if (!written)
        db.rollback();
    return written && db.commit();
}

// Dependent rows whose broadcast is gone: none after any step of a purge. (Settings rows of id
// 0 and below are the defaults and those of regular recordings.)
inline qint64 orphans(const QSqlDatabase& db)
{
    qint64 rows = 0;
    for (const char* table :
         {"pdb_recording_settings", "pdb_group_recording", "relation_sendung_wishlist"})
        rows += value(db, QString("select count(*) from %1 where sendungen_id > 0 and "
                                  "sendungen_id not in (select id from pdb_sendungen)")
                              .arg(table));
    return rows;
}

// A station with one channel whose stream is at url.
inline bool addStreamedChannel(const QSqlDatabase& db, int channel, const QString& url)
{
    return exec(db, "insert into rdb_stations (id,name) values (?,?)", {channel, "Station"}) &&
           exec(db, "insert into rdb_channels (id,station_id,name,changetime) values (?,?,?,?)",
                {channel, channel, "Channel", "2024-01-01T00:00:00"}) &&
           exec(
               db,
               "insert into rdb_streams (id,channel_id,url,format_id,quality) values (?,?,?,3,100)",
               {channel * 10, channel, url});
}

// A recording of the channel planned at the given time (to the second), ten minutes long, in
// MP3 without widening.
inline bool addPlannedRecording(const QSqlDatabase& db, int id, int channel,
                                const QDateTime& planned)
{
    return exec(db,
                "insert into pdb_sendungen (id,channel_id,datum,dauer,status,sendung_name) "
                "values (?,?,?,600,1,'Abendkonzert')",
                {id, channel, planned.toString("yyyy-MM-ddTHH:mm:ss")}) &&
           exec(db,
                "insert into pdb_recording_settings (sendungen_id,runterfahren,"
                "anfang_verlaengern,ende_verlaengern,aufnahme_format,format_setting,schneiden) "
                "values (?,0,0,0,1,4,0)",
                {id});
}

// True when SQLite finds the file whole.
inline bool intact(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    return query.exec("PRAGMA integrity_check") && query.next() &&
           query.value(0).toString() == "ok";
}
} // namespace PastGuide

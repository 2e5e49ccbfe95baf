#pragma once

#include "apppaths.h"
#include "database.h"
#include "recordingcontrol.h"
#include "sendung.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtTest>

// Rows for the catalogue tests, written straight into the test's own database file.
namespace Fixture
{

// The broadcasts and the tables of orders, settings and wish lists linked to them.
inline const QStringList kGuideTables = {"pdb_sendungen", "pdb_recording_settings",
                                         "relation_sendung_wishlist", "pdb_periodical_recording",
                                         "pdb_group_recording"};

// Points the program folder at a fresh one whose service host never resolves; true when the
// test's database is open.
// Whether the recording schedule holds a start or a stop of the broadcast.
inline bool hasTimer(int broadcastId)
{
    const RecordingControl* control = RecordingControl::instance();
    for (const QList<RecordingTimerEntry>& list : {control->startList(), control->stopList()})
        for (const RecordingTimerEntry& entry : list)
            if (entry.broadcastId == broadcastId)
                return true;
    return false;
}

inline bool openDatabase()
{
    AppPaths::setProgramFolder(
        TestEnvironment::makeProgramFolder("testplayer", "[service]\nhost=service.test.invalid\n"));
    return Database::instance()->isOpen();
}

inline QSqlQuery exec(const QString& statement, const QVariantList& binds = {})
{
    QSqlQuery query(Database::instance()->connection());
    if (!query.prepare(statement))
        qFatal("prepare failed: %s", qPrintable(query.lastError().text()));
    for (const QVariant& value : binds)
        query.addBindValue(value);
    if (!query.exec())
        qFatal("exec failed: %s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    return query;
}

inline QVariant value(const QString& statement, const QVariantList& binds = {})
{
    QSqlQuery query = exec(statement, binds);
    return query.next() ? query.value(0) : QVariant();
}

inline QVariantList column(const QString& statement, const QVariantList& binds = {})
{
    QSqlQuery query = exec(statement, binds);
    QVariantList values;
    while (query.next())
        values.append(query.value(0));
    return values;
}

inline int count(const QString& table, const QString& where = QString(),
                 const QVariantList& binds = {})
{
    const QString statement =
        "select count(*) from " + table + (where.isEmpty() ? QString() : " where " + where);
    return value(statement, binds).toInt();
}

inline void clear(const QStringList& tables)
{
    for (const QString& table : tables)
        exec("delete from " + table);
}

inline void station(int id, const QString& name, const QString& logo = QString(), int type = 0,
                    int country = 0, const QString& homepage = QString())
{
    exec("insert into rdb_stations (id,name,homepage,typ_id,land_id,logo60) values (?,?,?,?,?,?)",
         {id, name, homepage, type, country, logo});
}

inline void channel(int id, int stationId, const QString& name, int ratingSum = 0,
                    int ratingCount = 0)
{
    exec("insert into rdb_channels (id,station_id,name,description,changetime,ratingsum,"
         "ratingcount) values (?,?,?,?,?,?,?)",
         {id, stationId, name, name + " description", "2024-01-01T00:00:00", ratingSum,
          ratingCount});
}

inline void stream(int id, int channelId, const QString& url, int format, int quality)
{
    exec("insert into rdb_streams (id,channel_id,url,format_id,quality) values (?,?,?,?,?)",
         {id, channelId, url, format, quality});
}

inline void userStation(int id, const QString& name, const QString& url, int genre = 0,
                        int format = 0, const QString& homepage = QString())
{
    exec("insert into rdb_user_stations (id,name,homepage,genre_id,format_id,stream_url) values "
         "(?,?,?,?,?,?)",
         {id, name, homepage, genre, format, url});
}

// A broadcast row with the given start text, duration and status; returns its id.
inline int sendung(int channelId, const QString& datum, int dauer, int status,
                   const QString& name = "Sendung")
{
    QSqlQuery query = exec("insert into pdb_sendungen (channel_id,datum,dauer,status,sendung_name) "
                           "values (?,?,?,?,?)",
                           {channelId, datum, dauer, status, name});
    return query.lastInsertId().toInt();
}

inline void file(int sendungId, const QString& path, int index)
{
    exec("insert into rel_sendungen_dateien (sendungen_id,dateiname,index_nr) values (?,?,?)",
         {sendungId, path, index});
}

// A recorded broadcast with the given files, a settings row and a wish-list link; returns its id.
inline int recordedWithFiles(const QStringList& paths)
{
    const int id = sendung(3, "2030-01-01T10:00:00", 600, cSendung::Recorded);
    for (int i = 0; i < paths.size(); ++i)
        file(id, paths.at(i), i);
    exec("insert into pdb_recording_settings (sendungen_id,schneiden) values (?,1)", {id});
    exec("insert into relation_sendung_wishlist values (9,?)", {id});
    return id;
}

// Writes a small file (and its folder); returns the path.
inline QString writeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write("audio");
    return path;
}

// Rows of the table that link to the broadcast.
inline int links(const QString& table, int sendungId)
{
    return count(table, "sendungen_id=?", {sendungId});
}

// The broadcast's own row and the rows of the given tables that link to it.
inline int rowsOf(int sendungId, const QStringList& linkTables)
{
    int rows = count("pdb_sendungen", "id=?", {sendungId});
    for (const QString& table : linkTables)
        rows += links(table, sendungId);
    return rows;
}

} // namespace Fixture

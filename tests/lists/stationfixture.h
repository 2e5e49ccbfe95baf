/*
 * Fills a test database with a small fixed catalogue of stations, channels, genres, countries and
 * languages, so that list tests can compare results with known ids. open() sets the program
 * folder, checks the database and then writes rows through small helpers, which hand their SQL to
 * exec(). State lives in the connection of Database::instance(), shared by the helpers, so open()
 * has to succeed before the others are of use. Tests read results back with ids() and can empty
 * the listener's tables without touching the catalogue.
 */
#pragma once

#include "apppaths.h"
#include "database.h"
#include "testenv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>
#include <QtTest>

// A small station catalogue in the test's own database file, for the list tests.
//
// Main genres 1 Rock, 2 Jazz; genres 11 Hard Rock, 12 Punk, 13 Rock (under 1), 21 Bebop (2).
// Regions 100 Europa, 200 Amerika; countries 101 Deutschland, 102 Österreich (100), 201 USA
// (200). Languages 1 Deutsch, 2 English; station types 1 Public, 2 Private.
//
// channel  station                 type country genres  languages
// 10       Rock Antenne - Live     2    101     11      1
// 11       Rock Antenne - Heavy    2    101     11      1
// 20       Jazz Radio              2    201     21      2
// 30       Bayern Klassik          1    101     21      1
// 40       Rock'n'Roll Oldies      2    102     12, 13  2
// 50       100% Hits               2    201     12      2
// 60       My_Station              1    201     21      2
// 70       MyXStation              1    201     21      2
// 80       100 Hits                2    201     12      2
namespace StationFixture
{
// Binds go to the question marks by position, so their order must follow the column list. A
// failure ends the whole test program through qFatal, which is why callers don't check the
// returned query.
inline QSqlQuery exec(const QString& statement, const QVariantList& binds = {})
{
    QSqlQuery query(Database::instance()->connection());
    if (!query.prepare(statement))
        qFatal("prepare failed: %s: %s", qPrintable(statement),
               qPrintable(query.lastError().text()));
    for (const QVariant& value : binds)
        query.addBindValue(value);
    if (!query.exec())
        qFatal("exec failed: %s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    return query;
}

// The first column of every row of a statement as ints; a failing statement fails the test.
inline QList<int> ids(const QString& statement)
{
    QSqlQuery query(Database::instance()->connection());
    if (!query.exec(statement)) {
        qWarning("statement failed: %s: %s", qPrintable(statement),
                 qPrintable(query.lastError().text()));
        // No catalogue row has the id -1, so a comparison with the expected ids fails. An empty
        // list could pass for a correct empty result.
        return {-1};
    }
    QList<int> result;
    // Rows keep the order the statement gives them, and a null or non-numeric first column becomes
    // 0.
    while (query.next())
        result.append(query.value(0).toInt());
    return result;
}

// The same text goes into name and name_en, so a list reads alike in either language.
inline void define(const QString& table, int id, const QString& name, int sequence = 0)
{
    // A placeholder can stand only for a value, so the table name is joined into the text.
    exec("insert into " + table + " (id,name,name_en,sequence) values (?,?,?,?)",
         {id, name, name, sequence});
}

// id is the sub-entry and mainId the entry above it: (11, 1) puts Hard Rock under Rock.
inline void relate(const QString& table, int id, int mainId)
{
    exec("insert into " + table + " (id,main_id) values (?,?)", {id, mainId});
}

// station is the id of a row written by station(), not a name. Equal default change times and zero
// ratings leave channels tied when sorted by these.
inline void channel(int id, int station, const QString& name, QList<int> genres,
                    QList<int> languages, const QString& changetime = "2024-01-01T00:00:00")
{
    exec("insert into rdb_channels (id,station_id,name,changetime,ratingsum,ratingcount) values "
         "(?,?,?,?,0,0)",
         {id, station, name, changetime});
    // One row per genre: channel 40 gets rows for 12 and 13, both under main genre 1, so a join
    // over genres can meet it twice.
    for (int genre : genres)
        exec("insert into relation_channel_genre (channel_id,genre_id) values (?,?)", {id, genre});
    for (int language : languages) {
        exec("insert into relation_channel_sprachen (channel_id,sprachen_id) values (?,?)",
             {id, language});
    }
}

inline void station(int id, const QString& name, int type, int country)
{
    exec("insert into rdb_stations (id,name,typ_id,land_id) values (?,?,?,?)",
         {id, name, type, country});
}

// Opens the test's database and writes the catalogue above.
inline bool open()
{
    // The folder is set before the first call here to Database::instance(); keep this order.
    AppPaths::setProgramFolder(
        TestEnvironment::makeProgramFolder("testplayer", "[service]\nhost=service.test.invalid\n"));
    if (!Database::instance()->isOpen())
        return false;
    define("define_genre", 1, "Rock", 1);
    define("define_genre", 2, "Jazz", 2);
    define("define_genre", 11, "Hard Rock", 3);
    define("define_genre", 12, "Punk", 4);
    // Shares its name with main genre 1, so only the id tells the two apart.
    define("define_genre", 13, "Rock", 5);
    define("define_genre", 21, "Bebop", 6);
    relate("relation_genre_genre", 11, 1);
    relate("relation_genre_genre", 12, 1);
    relate("relation_genre_genre", 13, 1);
    relate("relation_genre_genre", 21, 2);
    define("define_land", 100, "Europa", 1);
    define("define_land", 200, "Amerika", 2);
    define("define_land", 101, "Deutschland", 3);
    define("define_land", 102, QString::fromUtf8("Österreich"), 4);
    define("define_land", 201, "USA", 5);
    relate("relation_land_land", 101, 100);
    relate("relation_land_land", 102, 100);
    relate("relation_land_land", 201, 200);
    define("define_sprache", 1, "Deutsch");
    define("define_sprache", 2, "English");
    exec("insert into define_stationtyp (id,name,name_en) values (1,'Public','Public'),"
         "(2,'Private','Private')");
    station(1, "Rock Antenne", 2, 101);
    station(2, "Jazz Radio", 2, 201);
    station(3, "Bayern Klassik", 1, 101);
    // The apostrophes would end a quoted SQL literal if the name were pasted into a statement;
    // here it is bound.
    station(4, "Rock'n'Roll Oldies", 2, 102);
    // The percent sign is a LIKE wildcard: unescaped, "100% Hits" also matches station 8, "100
    // Hits". Likewise the underscore in "My_Station" matches the X of station 7.
    station(5, "100% Hits", 2, 201);
    station(6, "My_Station", 1, 201);
    station(7, "MyXStation", 1, 201);
    station(8, "100 Hits", 2, 201);
    channel(10, 1, "Live", {11}, {1});
    channel(11, 1, "Heavy", {11}, {1});
    channel(20, 2, "Live", {21}, {2});
    channel(30, 3, "Live", {21}, {1});
    channel(40, 4, "Live", {12, 13}, {2});
    channel(50, 5, "Live", {12}, {2});
    channel(60, 6, "Live", {21}, {2});
    channel(70, 7, "Live", {21}, {2});
    channel(80, 8, "Live", {12}, {2});
    return true;
}

// Empties the listener's tables the list tests fill.
inline void clearListenerTables()
{
    for (const char* table : {"rdb_favoriten", "rdb_user_stations", "define_user_genre",
                              "relation_channel_user_genre", "rdb_topsender", "rdb_recent_sender"})
        exec(QString("delete from ") + table);
}
} // namespace StationFixture

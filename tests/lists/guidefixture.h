#pragma once

#include "recordingclock.h"
#include "stationfixture.h"

#include <QDateTime>

// A small programme guide over the station catalogue of StationFixture, seen from Sunday
// 13.12.2026 20:30 (the recording clock is set to that time by open()).
//
// Broadcast genres: main 1 Musik, 2 Wort; 11 Jazz, 12 Klassik (under 1), 21 Hörspiel (2).
//
// id     channel  name                 genre  datum (local)        dauer  status  tip
// 1..5   20       Jazz Nacht (part n)  11     13.12. 21:00, 22:00, 23:00; 14.12. 21:00, 22:00
//                                                                  3600   1       0
// 6      10       Abendkonzert         12     13.12. 20:00         3600   3       1
// 7      10       Hörspielzeit         21     14.12. 10:00         3600   0       1
// 8      10       Alte Aufnahme        12     12.12. 18:00         3600   2       1
// 9      20       Lange Nacht          21     12.12. 23:00         86400  1       1
// 10     20       Jazz am Morgen       11     15.12. 08:00         3600   0       0
// 11     99       Verwaiste Sendung    21     16.12. 12:00         3600   1       1
// 12     20       Jazz gestern         11     12.12. 08:00         3600   2       0
//
// Broadcasts 1-5 are the regular recording 50 (a series of five parts). Wish list 60
// ("Jazz", genre 11) found 10 and 12; wish list 61 (no keyword, genre 21) found nothing.
// Channel 99 is no longer in the catalogue.
namespace GuideFixture
{
inline const QDateTime kNow(QDate(2026, 12, 13), QTime(20, 30));

inline QString at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute)).toString(Qt::ISODate);
}

inline void broadcast(int id, int channel, const QString& name, int genre, const QString& datum,
                      int dauer, int status, int tip, int part = 0, int parts = 0)
{
    StationFixture::exec(
        "insert into pdb_sendungen (id,channel_id,sendung_name,genre,datum,dauer,status,"
        "vorschau_istipp,vorschau_aktuellerteil,vorschau_anzahlteile,vorschau_headline,"
        "schon_gehoert,geschuetzt) values (?,?,?,?,?,?,?,?,?,?,?,0,0)",
        {id, channel, name, genre, datum, dauer, status, tip, part, parts, name + " headline"});
}

inline void clearGuide()
{
    for (const char* table :
         {"pdb_sendungen", "pdb_group_recording", "pdb_periodical_recording",
          "relation_sendung_wishlist", "define_sendung_genre", "relation_sendung_genre_genre"})
        StationFixture::exec(QString("delete from ") + table);
}

// Writes the guide above into the database opened by StationFixture::open().
inline void writeGuide()
{
    using StationFixture::exec;
    clearGuide();
    StationFixture::define("define_sendung_genre", 1, "Musik", 1);
    StationFixture::define("define_sendung_genre", 2, "Wort", 2);
    StationFixture::define("define_sendung_genre", 11, "Jazz", 3);
    StationFixture::define("define_sendung_genre", 12, "Klassik", 4);
    StationFixture::define("define_sendung_genre", 21, QString::fromUtf8("Hörspiel"), 5);
    StationFixture::relate("relation_sendung_genre_genre", 11, 1);
    StationFixture::relate("relation_sendung_genre_genre", 12, 1);
    StationFixture::relate("relation_sendung_genre_genre", 21, 2);
    const QList<QString> series = {at(13, 21), at(13, 22), at(13, 23), at(14, 21), at(14, 22)};
    for (int part = 1; part <= 5; ++part) {
        broadcast(part, 20, "Jazz Nacht", 11, series.at(part - 1), 3600, 1, 0, part, 5);
        exec("insert into pdb_group_recording (periodical_recording_id,sendungen_id) values "
             "(50,?)",
             {part});
    }
    broadcast(6, 10, "Abendkonzert", 12, at(13, 20), 3600, 3, 1);
    broadcast(7, 10, QString::fromUtf8("Hörspielzeit"), 21, at(14, 10), 3600, 0, 1);
    broadcast(8, 10, "Alte Aufnahme", 12, at(12, 18), 3600, 2, 1);
    broadcast(9, 20, "Lange Nacht", 21, at(12, 23), 86400, 1, 1);
    broadcast(10, 20, "Jazz am Morgen", 11, at(15, 8), 3600, 0, 0);
    broadcast(11, 99, "Verwaiste Sendung", 21, at(16, 12), 3600, 1, 1);
    broadcast(12, 20, "Jazz gestern", 11, at(12, 8), 3600, 2, 0);
    exec("insert into pdb_periodical_recording (id,eintrag_typ,sendung_name,channel_id) values "
         "(50,1,'Jazz Nacht',20)");
    exec("insert into pdb_periodical_recording (id,eintrag_typ,stichwort,genre_id) values "
         "(60,3,'Jazz',11),(61,3,'',21)");
    exec("insert into relation_sendung_wishlist (pdb_periodical_recording_id,sendungen_id) values "
         "(60,10),(60,12)");
}

// Opens the test database with the stations and the guide, the clock at kNow.
inline bool open()
{
    if (!StationFixture::open())
        return false;
    RecordingClock::setSource([] { return kNow; });
    writeGuide();
    return true;
}
} // namespace GuideFixture

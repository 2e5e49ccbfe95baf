// Catalogue writers of Database: the station and podcast charts with their placings.

#include "database.h"

#include "catalogwriter.h"
#include "feedrecords.h"

#include <QSet>

namespace
{
// Placings are numbered from 1 up to this many per main genre.
const int kPlacings = 100;

// The statements of one chart and its placings.
struct ChartTable {
    const char* entryInsert;
    const char* valueColumn; // placeholder of the entry's value
    const char* mainGenres;
    const char* wholeChart;
    const char* genreChart;
    const char* placingInsert;
};

const char* const kMainStationGenres =
    "SELECT define_genre.id FROM define_genre LEFT JOIN relation_genre_genre ON define_genre.id = "
    "relation_genre_genre.id WHERE relation_genre_genre.id IS NULL ORDER BY define_genre.sequence";

const ChartTable kStationChart{
    "insert into rdb_topsender (id,time) values (:id,:time)",
    ":time",
    kMainStationGenres,
    "SELECT id from rdb_topsender ORDER BY rdb_topsender.time DESC LIMIT 100",
    "SELECT id from rdb_topsender JOIN relation_channel_genre as channelGenre WHERE "
    "rdb_topsender.id = channelGenre.channel_id AND channelGenre.genre_id IN (SELECT id from "
    "relation_genre_genre where main_id = :main UNION SELECT :main) GROUP BY rdb_topsender.id "
    "ORDER BY rdb_topsender.time DESC LIMIT 100",
    "INSERT INTO rdb_topsender_platzierung (channel_id,main_genre_id,platzierung) values(?,?,?)"};

const ChartTable kPreviousStationChart{
    nullptr,
    nullptr,
    kMainStationGenres,
    "SELECT id from rdb_topsender_last_entry ORDER BY rdb_topsender_last_entry.time DESC LIMIT "
    "100",
    "SELECT id from rdb_topsender_last_entry JOIN relation_channel_genre as channelGenre WHERE "
    "rdb_topsender_last_entry.id = channelGenre.channel_id AND channelGenre.genre_id IN (SELECT "
    "id from relation_genre_genre where main_id = :main UNION SELECT :main) GROUP BY "
    "rdb_topsender_last_entry.id ORDER BY rdb_topsender_last_entry.time DESC LIMIT 100",
    "INSERT INTO rdb_topsender_last_entry_platzierung (channel_id,main_genre_id,platzierung) "
    "values(?,?,?)"};

const ChartTable kPodcastChart{
    "insert into pdb_toppodcasts (id,count) values (:id,:count)",
    ":count",
    "SELECT define_podcast_genre.id FROM define_podcast_genre LEFT JOIN "
    "relation_podcast_genre_genre ON define_podcast_genre.id = relation_podcast_genre_genre.id "
    "WHERE relation_podcast_genre_genre.id IS NULL ORDER BY define_podcast_genre.sequence",
    "SELECT id from pdb_toppodcasts ORDER BY pdb_toppodcasts.count DESC LIMIT 100",
    "SELECT id from pdb_toppodcasts JOIN relation_podcast_genre as Genre WHERE "
    "pdb_toppodcasts.id = Genre.podcast_id AND Genre.genre_id IN (SELECT id from "
    "relation_podcast_genre_genre where main_id = :main UNION SELECT :main) GROUP BY "
    "pdb_toppodcasts.id ORDER BY pdb_toppodcasts.count DESC LIMIT 100",
    "INSERT INTO pdb_toppodcast_platzierung (podcast_id,main_genre_id,platzierung) values(?,?,?)"};

// First column of every row of a statement, as ints.
QList<int> readIds(WriterUnit& unit, QSqlQuery& query)
{
    QList<int> ids;
    if (!unit.exec(query))
        return ids;
    while (query.next())
        ids.append(query.value(0).toInt());
    query.finish();
    return ids;
}

// Stores the chart's entries in list order; a repeated id keeps its first entry.
void insertEntries(WriterUnit& unit, const QList<TopsenderRecord*>& list, const ChartTable& chart)
{
    QSqlQuery insert = unit.prepare(chart.entryInsert);
    QSet<int> stored;
    const QList<TopsenderRecord*> entries = list;
    for (const TopsenderRecord* entry : entries) {
        if (!unit.ok())
            return;
        if (stored.contains(entry->id))
            continue;
        stored.insert(entry->id);
        insert.bindValue(":id", quint32(entry->id));
        insert.bindValue(chart.valueColumn, quint64(entry->t));
        unit.exec(insert);
    }
}

// Main genre 0 (the whole chart), then the chart's main genres in their order.
QList<int> placingGenres(WriterUnit& unit, const ChartTable& chart)
{
    QSqlQuery query = unit.prepare(chart.mainGenres);
    return QList<int>{0} + readIds(unit, query);
}

// Numbers the first entries of the chart per main genre from 1; a main genre's chart holds the
// entries of its sub-genres and of the main genre itself, as its list does.
void writePlacings(WriterUnit& unit, const ChartTable& chart, const QList<int>& genres)
{
    QSqlQuery whole = unit.prepare(chart.wholeChart);
    QSqlQuery byGenre = unit.prepare(chart.genreChart);
    QSqlQuery insert = unit.prepare(chart.placingInsert);
    for (const int genre : genres) {
        QSqlQuery& chartQuery = genre < 1 ? whole : byGenre;
        if (genre >= 1)
            byGenre.bindValue(QStringLiteral(":main"), qint32(genre));
        const QList<int> ids = readIds(unit, chartQuery);
        for (int k = 1; k <= ids.size() && k <= kPlacings && unit.ok(); ++k) {
            insert.bindValue(0, qint32(ids.at(k - 1)));
            insert.bindValue(1, qint32(genre));
            insert.bindValue(2, qint32(k));
            unit.exec(insert);
        }
    }
}
// The placings of the current and the previous station chart against the genres stored now.
void placeStations(WriterUnit& unit)
{
    unit.exec("delete from rdb_topsender_platzierung");
    unit.exec("delete from rdb_topsender_last_entry_platzierung");
    const QList<int> genres = placingGenres(unit, kStationChart);
    writePlacings(unit, kStationChart, genres);
    writePlacings(unit, kPreviousStationChart, genres);
}
} // namespace

bool Database::writeTopStations(const QList<TopsenderRecord*>& list)
{
    WriterUnit unit("writeTopStations");
    unit.exec("delete from rdb_topsender_last_entry");
    unit.exec("insert into rdb_topsender_last_entry select * from rdb_topsender");
    unit.exec("delete from rdb_topsender");
    insertEntries(unit, list, kStationChart);
    placeStations(unit);
    return unit.finish();
}

bool Database::placeTopStations()
{
    WriterUnit unit("placeTopStations");
    placeStations(unit);
    return unit.finish();
}

bool Database::writeTopPodcasts(const QList<TopsenderRecord*>& list)
{
    WriterUnit unit("writeTopPodcasts");
    unit.exec("delete from pdb_toppodcasts");
    insertEntries(unit, list, kPodcastChart);
    unit.exec("delete from pdb_toppodcast_platzierung");
    writePlacings(unit, kPodcastChart, placingGenres(unit, kPodcastChart));
    return unit.finish();
}

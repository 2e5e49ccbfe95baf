/*
 * Builds the channel selects for three ranked lists (top, last heard, newest) and the genre rows
 * beside them. Row 0 stands for the whole list and a higher row for one main genre; a click or a
 * search updates that state, and buildQuery() turns row and search clause into one statement for
 * announceQuery(). The lists differ in where the row limit sits: top and newest cut before the
 * search applies, last heard cuts after it. The genre rows of last heard and newest follow the
 * search, those of the top list do not.
 */
#include "channeltopfiltermodels.h"

#include "searchclause.h"
#include "sqltext.h"

#include <QMutexLocker>

namespace
{
constexpr int kFirstRowType = 0;
// The first row of the top list has the same type as its genre rows, so the type does not tell
// them apart; the code here goes by row number.
constexpr int kTopFirstRowType = 1;
constexpr int kGenreRowType = 1;
const QString kGenreRelation = QStringLiteral("relation_genre_genre");

// Gives a bare select that callers put inside "in ( ... )". It covers the genres under the main
// genre, so a channel filed under a subgenre is found too.
QString genreChannels(int mainGenre)
{
    return "select channel_id from relation_channel_genre where genre_id in ( " +
           genresOfMain(kGenreRelation, mainGenre) + " )";
}

// The genre rows: the main genres of the genres of the channels a statement lists.
QString genreRowsOf(const QString& genres)
{
    return "select define_genre.id, define_genre.name from define_genre where " +
           isMainGenreOf("define_genre.id", kGenreRelation, genres) + " order by sequence";
}
} // namespace

ChannelTopFilterModel::ChannelTopFilterModel(QObject* parent) : StationFilterModel(parent)
{
    // A virtual call in a constructor reaches no further than the class being constructed, so each
    // list fills its rows in its own constructor. Each direct updateFilterItems() call in these
    // models is followed by endTreeChange().
    updateFilterItems();
    endTreeChange();
}

void ChannelTopFilterModel::updateFilterItems()
{
    // The rows depend on neither the search nor the list, so setSearchString() need not refill
    // them, and a genre row can lead to an empty list.
    fillRows(tr("TEXT_FILTER_TOPALL"), kTopFirstRowType, -1,
             "select define_genre.id, define_genre.name from define_genre where " +
                 isMainGenre("define_genre.id", kGenreRelation) + " order by sequence",
             kGenreRowType);
}

void ChannelTopFilterModel::selectIndex(const QModelIndex& index)
{
    // An invalid index has row -1 and falls back to row 0, the whole list.
    setCurrentRow(index.row() > 0 ? index.row() : 0);
    if (forceFlag()) {
        updateFilterItems();
        endTreeChange();
    }
    buildQuery();
    Q_EMIT itemExpanded(currentIndex());
    reset();
}

void ChannelTopFilterModel::setSearchString(const QString& text)
{
    applySearchText(text);
    buildQuery();
    Q_EMIT itemExpanded(currentIndex());
}

void ChannelTopFilterModel::buildQuery()
{
    QMutexLocker locker(&mutex());
    QString query;
    if (currentRow() <= 0) {
        // The signal goes out while the mutex is held, so a directly connected slot runs under it.
        Q_EMIT genreChanged(0);
        query = "select rdb_channels.id from rdb_channels join ( select rdb_topsender.id as id, "
                "rdb_topsender.time as time from rdb_topsender order by rdb_topsender.time desc "
                "limit 100 ) as top on rdb_channels.id = top.id";
    } else {
        // The genre condition sits inside the limited select, so a genre shows its own 100 latest
        // entries, not its share of the overall 100. If 8 of the overall 100 belong to it, older
        // entries of the genre fill up the rest.
        const int genre = currentGenreId();
        Q_EMIT genreChanged(genre);
        query = "select rdb_channels.id from rdb_channels join ( select rdb_topsender.id as id, "
                "rdb_topsender.time as time from rdb_topsender where id in ( " +
                genreChannels(genre) +
                " ) order by rdb_topsender.time desc limit 100 ) as top on rdb_channels.id = "
                "top.id";
    }
    // The inner order picks the 100 rows but does not bind the outer select, so the order is
    // stated again. The search applies after the limit: if 7 of the 100 match, 7 rows remain.
    if (searchClause().isEmpty()) {
        announceQuery(query + " order by top.time desc");
        return;
    }
    // A station named exactly as searched comes first.
    announceQuery(query + " join rdb_stations on rdb_channels.station_id = rdb_stations.id where " +
                  searchClause() + " order by " + exactNameRank(searchString()) +
                  ", top.time desc");
}

void ChannelRecentFilterModel::selectIndex(const QModelIndex& index)
{
    setCurrentRow(index.row() > 0 ? index.row() : 0);
    if (forceFlag())
        refreshFilterItems(false);
    // Built after the refresh, which may move the chosen row.
    buildQuery();
    Q_EMIT itemExpanded(currentIndex());
}

void ChannelRecentFilterModel::setSearchString(const QString& text)
{
    applySearchText(text);
    buildQuery();
    refreshFilterItems(false);
    // The refresh may have moved the chosen row; the list follows the row now shown.
    buildQuery();
}

QString ChannelRecentFilterModel::searchedChannels() const
{
    // The result starts with "and" because it continues a where clause on channel_id; without a
    // search the empty string leaves that statement as it is.
    if (searchClause().isEmpty())
        return {};
    return "and channel_id in ( select rdb_channels.id as id from rdb_channels join rdb_stations "
           "on rdb_channels.station_id = rdb_stations.id where " +
           searchClause() + " )";
}

ChannelLastHeardFilterModel::ChannelLastHeardFilterModel(QObject* parent)
    : ChannelRecentFilterModel(parent)
{
    updateFilterItems();
    endTreeChange();
}

void ChannelLastHeardFilterModel::updateFilterItems()
{
    const QString search = searchClause().isEmpty() ? QString() : searchedChannels() + " ";
    // The genres come from the whole table, not from the latest 50. That matches buildQuery(),
    // which limits after the genre condition, so an older channel can still show up under its
    // genre.
    fillRows(tr("TEXT_FILTER_STATIONALL"), kFirstRowType, -1,
             genreRowsOf("select genre_id from relation_channel_genre where channel_id in ( "
                         "select id from rdb_recent_sender ) " +
                         search),
             kGenreRowType);
}

void ChannelLastHeardFilterModel::buildQuery()
{
    QMutexLocker locker(&mutex());
    const FilterItem* genreRow = currentRow() > 0 ? currentItem() : nullptr;
    QString query;
    if (!genreRow && searchClause().isEmpty()) {
        query = "select id from rdb_recent_sender order by position desc";
    } else {
        QString condition;
        if (genreRow)
            condition = "where rdb_channels.id in ( " + genreChannels(genreRow->id()) + " )";
        // The first condition brings "where", a second one "and": genre plus search gives "where
        // rdb_channels.id in ( ... ) and" followed by the clause.
        if (!searchClause().isEmpty()) {
            condition += condition.isEmpty() ? "where " + searchClause() : " and " + searchClause();
        }
        // rdb_stations is joined just for the search clause; a genre alone is matched on the
        // channel id.
        const QString join =
            searchClause().isEmpty()
                ? condition
                : "join rdb_stations on rdb_channels.station_id = rdb_stations.id " + condition +
                      " ";
        query = "select rdb_channels.id from rdb_channels join rdb_recent_sender on "
                "rdb_channels.id = rdb_recent_sender.id " +
                join + " order by rdb_recent_sender.position desc";
    }
    // The limit is part of the stored query, so a refresh of the list is limited too.
    announceQuery(query + " Limit 50");
}

ChannelNewFilterModel::ChannelNewFilterModel(QObject* parent) : ChannelRecentFilterModel(parent)
{
    updateFilterItems();
    endTreeChange();
}

void ChannelNewFilterModel::updateFilterItems()
{
    // The limited select here must stay the same as in buildQuery(); with different limits a genre
    // could be offered that has no channel in the list.
    fillRows(tr("TEXT_FILTER_STATIONALL"), kFirstRowType, -1,
             genreRowsOf("select genre_id from relation_channel_genre where channel_id in ( "
                         "select id from rdb_channels order by changetime desc limit 50 ) " +
                         searchedChannels()),
             kGenreRowType);
}

void ChannelNewFilterModel::buildQuery()
{
    QMutexLocker locker(&mutex());
    // The 50 newest are fixed first, and genre and search narrow them afterwards. If 4 of them
    // belong to the chosen genre, 4 rows remain and no older channel moves up, unlike in the
    // last-heard list.
    QString query = "select id from rdb_channels where id in ( select id from rdb_channels order "
                    "by changetime desc limit 50 )";
    if (currentRow() > 0)
        query += " and id in ( " + genreChannels(currentGenreId()) + " )";
    if (!searchClause().isEmpty())
        query += " and id in ( select rdb_channels.id as id from rdb_channels join rdb_stations "
                 "on rdb_channels.station_id = rdb_stations.id where " +
                 searchClause() + " )";
    // Newest change first, with or without a search.
    announceQuery(query + " order by changetime desc");
}

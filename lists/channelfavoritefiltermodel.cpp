/*
 * Builds the filter rows and list statements for favourite channels, together with the user's own
 * stations. updateFilterItems creates rows for everything, own stations, user categories and main
 * genres; buildQuery then picks a statement by the type of the current row. Own stations live in a
 * separate table and join the channels through an id shifted by a fixed offset. The skin form
 * takes its channels from the skin's statement and offers just the first row and the genres.
 */
#include "channelfavoritefiltermodel.h"

#include "filtermanager.h"
#include "searchclause.h"
#include "sqltext.h"

#include "channel.h"

#include <QMutexLocker>

namespace
{
// The list id of an own station row.
QString ownStationId()
{
    // This is an SQL expression, not a value: the station with id 3 is listed as 3 plus the
    // offset. relation_channel_user_genre is compared with the same shifted id, so both places
    // must use the same offset.
    return QStringLiteral("id+%1").arg(kUserStationOffset);
}

// Every word must occur in the own station's name or the name of its genre.
QString ownStationWords(const QString& text)
{
    // Inside the bracketed select "name" is the genre's name, outside it the station's. The result
    // brings its own " where ", so it can only follow a statement that has none yet.
    QStringList conditions;
    for (const QString& word : searchWords(text)) {
        conditions.append("(" + likeCondition("name", word) +
                          " or genre_id in ( select id from define_genre where " +
                          likeCondition("name", word) + " ))");
    }
    return conditions.isEmpty() ? QString() : " where " + conditions.join(" and ");
}

// Every word must occur in the name of the own category.
QString categoryWords(const QString& text)
{
    // Needs at least one word, since an empty list would leave "where" without a condition;
    // buildQuery therefore calls it only while a search clause is set.
    QStringList conditions;
    for (const QString& word : searchWords(text))
        conditions.append(likeCondition("name", word));
    return "and genre_id in ( select id from define_user_genre where " + conditions.join(" and ") +
           " )";
}
} // namespace

ChannelFavoriteFilterModel::ChannelFavoriteFilterModel(QObject* parent)
    : ChannelFavoriteFilterModel(parent, true)
{
}

// A virtual call in a constructor runs this class's version, not the subclass's. The skin form
// therefore passes false and fills the tree in its own constructor, which avoids building these
// rows first.
ChannelFavoriteFilterModel::ChannelFavoriteFilterModel(QObject* parent, bool fill)
    : StationFilterModel(parent)
{
    if (fill) {
        updateFilterItems();
        endTreeChange();
    }
}

QString ChannelFavoriteFilterModel::searchPart() const
{
    return searchClause().isEmpty() ? QString() : " and " + searchClause();
}

QString ChannelFavoriteFilterModel::mainGenreCondition(int mainGenre)
{
    // Genre rows carry main genres, so a channel is matched through the genres that genresOfMain
    // selects for that row.
    return "rdb_channels.id in ( select channel_id from relation_channel_genre where genre_id in "
           "( " +
           genresOfMain(QStringLiteral("relation_genre_genre"), mainGenre) + " ) )";
}

QString ChannelFavoriteFilterModel::genreRowsQuery(const QString& channels) const
{
    // The clause is set in a select over the same two joined tables as in buildQuery, so the
    // columns it names can be found here as well.
    const QString search = searchClause().isEmpty()
                               ? QString()
                               : "and channel_id in ( select rdb_channels.id as id from "
                                 "rdb_channels join rdb_stations on rdb_channels.station_id = "
                                 "rdb_stations.id where " +
                                     searchClause() + " ) ";
    // The channels argument is a statement that yields one column of channel ids; it is placed in
    // brackets as it is.
    return "select define_genre.id, define_genre.name from define_genre where " +
           isMainGenreOf(QStringLiteral("define_genre.id"), QStringLiteral("relation_genre_genre"),
                         "select genre_id from relation_channel_genre where channel_id in ( " +
                             channels + " ) " + search) +
           " order by sequence";
}

void ChannelFavoriteFilterModel::updateFilterItems()
{
    QMutexLocker locker(&mutex());
    beginTreeChange();
    FilterItem* root = rootItem();
    root->clearChildren();
    // The two fixed rows use negative ids. Category and genre ids come from different tables and
    // may be equal, so a row is identified by its type together with its id.
    newItem(root, tr("TEXT_FILTER_STATIONALL"), AllRow, -1, 0);
    QSqlQuery own = runQuery("select count(1) from rdb_user_stations");
    if (own.next() && own.value(0).toInt() != 0)
        newItem(root, tr("TEXT_FILTER_ADDOWN"), OwnStationsRow, -2, 0);
    // A count other than 0 holds as true, so a category gets a row only when at least one
    // favourite channel belongs to it.
    QSqlQuery categories =
        runQuery("select id, name from define_user_genre where (select count(1) from "
                 "relation_channel_user_genre,rdb_favoriten where genre_id=define_user_genre.id "
                 "AND rdb_favoriten.id = channel_id)");
    while (categories.next())
        newItem(root, categories.value(1).toString(), CategoryRow, categories.value(0).toInt(), 0);
    QSqlQuery genres = runQuery(genreRowsQuery("select id from rdb_favoriten"));
    while (genres.next())
        newItem(root, genres.value(1).toString(), GenreRow, genres.value(0).toInt(), 0);
}

void ChannelFavoriteFilterModel::selectIndex(const QModelIndex& index)
{
    // An index that names no row means a fresh start: the first row is chosen and the force flag
    // makes the rows be rebuilt before the query.
    if (index.row() < 0 || index.column() < 0 || !index.model()) {
        setForceFlag(true);
        setCurrentRow(0);
    } else {
        setCurrentRow(index.row());
    }
    if (forceFlag())
        refreshFilterItems();
    buildQuery();
    Q_EMIT itemExpanded(currentIndex());
}

void ChannelFavoriteFilterModel::setSearchString(const QString& text)
{
    applySearchText(text);
    buildQuery();
    refreshFilterItems();
    // The refresh may have moved the chosen row; the list follows the row now shown.
    buildQuery();
}

void ChannelFavoriteFilterModel::buildQuery()
{
    QMutexLocker locker(&mutex());
    const FilterItem* item = currentItem();
    // Without a current item the type is AllRow, which ends in the default case; the cases that
    // read item->id() are thus reached only with an item.
    const int type = item ? item->type() : AllRow;
    const QString own = searchClause().isEmpty() ? QString() : ownStationWords(searchString());
    QString query;
    switch (type) {
    case OwnStationsRow:
        query = "select " + ownStationId() + " from rdb_user_stations" + own + " order by name";
        break;
    case CategoryRow: {
        const QString n = QString::number(item->id());
        // In a category row the words are compared with the category's name, not with the names of
        // its channels.
        const QString words = searchClause().isEmpty() ? QString() : categoryWords(searchString());
        const QString channels =
            "select rdb_channels.id as id, rdb_stations.name as stat_name, rdb_channels.name as "
            "ch_name from rdb_channels join rdb_stations on rdb_channels.station_id = "
            "rdb_stations.id join rdb_favoriten on rdb_favoriten.id = rdb_channels.id where "
            "rdb_channels.id in ( select channel_id from relation_channel_user_genre where "
            "genre_id = " +
            n + " " + words + " )";
        // A union matches columns by position, so the station's name is given twice, once as
        // stat_name and once as ch_name; this sorts own stations among the channels by name.
        const QString stations = "select " + ownStationId() +
                                 ", name, name from rdb_user_stations where " + ownStationId() +
                                 " in ( select channel_id from relation_channel_user_genre where "
                                 "genre_id = " +
                                 n + "  )";
        query = "select id from ( " + channels + " union " + stations +
                " ) as my_table order by stat_name, ch_name";
        break;
    }
    case GenreRow:
        // Selects the names as well, for sorting by station and then channel; the id stays the
        // first column, as in the other statements.
        query = "select rdb_channels.id as id, rdb_stations.name as stat_name, rdb_channels.name "
                "as ch_name from rdb_channels join rdb_stations on rdb_channels.station_id = "
                "rdb_stations.id where rdb_channels.id in ( select id from rdb_favoriten ) and " +
                mainGenreCondition(item->id()) + searchPart() + " order by 2, 3";
        break;
    default:
        // The search narrows both halves separately, as channels and own stations sit in different
        // tables: searchPart for the first, the own-station words for the second.
        query = "select id from ( select rdb_channels.id as id, rdb_channels.name as ch_name, "
                "rdb_stations.name as stat_name from rdb_channels join rdb_stations on "
                "rdb_channels.station_id = rdb_stations.id where rdb_channels.id in ( select id "
                "from rdb_favoriten )" +
                searchPart() + " union select " + ownStationId() +
                ", name, name from rdb_user_stations " + own +
                " ) as rdb_ch order by stat_name, ch_name";
        break;
    }
    announceQuery(query);
}

SkinDependChannelFavoriteFilterModel::SkinDependChannelFavoriteFilterModel(QObject* parent)
    : ChannelFavoriteFilterModel(parent, false)
{
    // Called here, where the object already is of this class, so that the skin's version of the
    // rows is built.
    updateFilterItems();
    endTreeChange();
}

QString SkinDependChannelFavoriteFilterModel::skinQuery() const
{
    return ListScreenHost::skinNaviValueOf(FilterManager::SkinDependChannelFavorite);
}

void SkinDependChannelFavoriteFilterModel::updateFilterItems()
{
    QMutexLocker locker(&mutex());
    beginTreeChange();
    FilterItem* root = rootItem();
    root->clearChildren();
    newItem(root, tr("TEXT_FILTER_STATIONALL"), AllRow, -1, 0);
    // The skin's statement is used as an inner table here and must therefore supply a column named
    // id.
    QSqlQuery genres = runQuery(genreRowsQuery("select id from (" + skinQuery() + ")"));
    while (genres.next())
        newItem(root, genres.value(1).toString(), GenreRow, genres.value(0).toInt(), 0);
}

void SkinDependChannelFavoriteFilterModel::buildQuery()
{
    QMutexLocker locker(&mutex());
    const FilterItem* item = currentItem();
    // The statement must come without a "where" of its own and supply seq, stat_name and ch_name
    // for the order. Outside a genre row "where 1" holds for every row and gives the search part,
    // which starts with " and ", something to follow.
    QString query = skinQuery();
    if (item && item->type() == GenreRow)
        query += "where " + mainGenreCondition(item->id()) + searchPart();
    else
        query += " where 1 " + searchPart();
    announceQuery(query + " order by seq,upper(stat_name), upper(ch_name)");
}

/*
 * Builds the list, genre, day and station statements of the listener's own broadcasts. The
 * statements start from baseQuery or its table and add the conditions of the rows chosen in the
 * other branches plus the search clause. Because baseQuery leaves a bracket open, each user of it
 * must close that bracket in the right place. The skin form replaces baseQuery and adds the
 * station branch, while the rest of the path stays the same.
 */
#include "broadcastmyfiltermodel.h"

#include "filtermanager.h"

#include <QMutexLocker>

namespace
{
// Planned, being recorded, or a programme entry a wish list found.
const QString kMine = "( status in ( 1, 3 ) or id in ( select sendungen_id from "
                      "relation_sendung_wishlist,pdb_sendungen where pdb_sendungen.id = "
                      "sendungen_id and pdb_sendungen.status=0) ) ";
} // namespace

BroadcastMyFilterModel::BroadcastMyFilterModel(QObject* parent)
    : BroadcastAbstractFilterModel(parent)
{
}

QString BroadcastMyFilterModel::baseQuery() const
{
    // A regular recording's key is its negated id, so it never equals the id of a broadcast
    // outside any regular recording.
    return "select id from ( select id,datum,IFNULL(-my_group.periodical_recording_id,id) as "
           "die_gruppe from pdb_sendungen left join pdb_group_recording as my_group on "
           "sendungen_id = id where  " +
           kMine;
}

QString BroadcastMyFilterModel::stationCondition() const
{
    const FilterItem* station = chosenNode(StationBranch);
    return station ? " and channel_id = " + QString::number(station->id()) : QString();
}

void BroadcastMyFilterModel::buildQuery()
{
    QMutexLocker locker(&mutex());
    // Goes inside the open inner selection, so broadcasts are filtered before they are grouped;
    // the bracket after "desc" then closes that selection.
    const QString filter = genreFilter() + dayFilter() + stationCondition() + searchFilter();
    announceQuery(baseQuery() + filter +
                      " order by datum desc) group by die_gruppe order by datum asc",
                  relatedQuery(kMine + filter));
}

void BroadcastMyFilterModel::updateGenreItems()
{
    QMutexLocker locker(&mutex());
    // The genre condition is left out here, as setGenreTreeQuery itself decides between main
    // genres and sub-genres.
    const QString narrow = dayFilter() + stationCondition() + searchFilter();
    setGenreTreeQuery("select genre from pdb_sendungen where ( id in (" + baseQuery() + ")) " +
                      narrow + ")");
}

void BroadcastMyFilterModel::updateDayItems()
{
    QMutexLocker locker(&mutex());
    // The chosen day is left out, otherwise the branch could offer no other day. Offsets 0, 0, 1
    // and 3 give the rows 0, 1 and 3: the limit counts days that have broadcasts, not calendar
    // days.
    const QString narrow = genreFilter() + stationCondition() + searchFilter();
    setTreeQuery("select " + dayOffset() + " from pdb_sendungen where id in (" + baseQuery() +
                 ")) " + narrow + " group by 1 order by 1 limit 7");
}

SkinDependBroadcastMyFilterModel::SkinDependBroadcastMyFilterModel(QObject* parent)
    : BroadcastMyFilterModel(parent)
{
    if (skinChannels().size() > 1)
        insertBranch(0, tr("TEXT_FILTER_BROADCAST_STATIONS"), StationBranch);
}

QList<int> SkinDependBroadcastMyFilterModel::skinChannels()
{
    QList<int> channels;
    const QStringList entries =
        ListScreenHost::skinValueOf(QStringLiteral("channel_list")).split(QLatin1Char(','));
    for (const QString& entry : entries) {
        // The flag tells a real 0 from a failed conversion, which also returns 0. "3,x,7" gives 3
        // and 7, and an empty skin value gives an empty list, hence no station branch.
        bool number = false;
        const int id = entry.trimmed().toInt(&number);
        if (number)
            channels.append(id);
    }
    return channels;
}

QString SkinDependBroadcastMyFilterModel::baseQuery() const
{
    // The skin's statement must also leave its inner selection open after a condition and supply
    // die_gruppe and datum, because the inherited methods append " and " parts, close the bracket
    // and group by that column.
    return ListScreenHost::skinNaviValueOf(FilterManager::SkinDependBroadcastMy);
}

void SkinDependBroadcastMyFilterModel::updateStationFilter()
{
    QMutexLocker locker(&mutex());
    QStringList channels;
    for (int id : skinChannels())
        channels.append(QString::number(id));
    // pdb_sendungen is joined so that the search, genre and day conditions have their columns;
    // "distinct" folds the resulting row per broadcast back into one per channel.
    const QString query = "select distinct rdb_channels.id, rdb_stations.name || ' - ' || "
                          "rdb_channels.name from rdb_channels join rdb_stations on "
                          "rdb_stations.id = rdb_channels.station_id join pdb_sendungen on "
                          "pdb_sendungen.channel_id = rdb_channels.id where rdb_channels.id in (" +
                          channels.join(',') + ") ";
    setTreeQuery(query + searchFilter() + genreFilter() + dayFilter());
}

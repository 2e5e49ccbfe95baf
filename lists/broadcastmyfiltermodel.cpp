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
    QString filter = genreFilter() + dayFilter() + stationCondition();
    if (!searchClause().isEmpty())
        filter += " and " + searchClause();
    const QString related =
        "select id from pdb_sendungen where id in ( select sendungen_id from pdb_group_recording "
        "where periodical_recording_id in ( select periodical_recording_id from "
        "pdb_group_recording where sendungen_id = ? ) ) and " +
        kMine + filter + " order by datum";
    announceQuery(baseQuery() + filter +
                      " order by datum desc) group by die_gruppe order by datum asc",
                  related);
}

void BroadcastMyFilterModel::updateGenreItems()
{
    QMutexLocker locker(&mutex());
    const FilterItem* genre = branchNode(GenreBranch);
    if (!genre || genre->level() >= 2) {
        setTreeQuery(QString());
        return;
    }
    QString narrow = dayFilter() + stationCondition();
    if (!searchClause().isEmpty())
        narrow += " and " + searchClause();
    const QString listed =
        "select genre from pdb_sendungen where ( id in (" + baseQuery() + ")) " + narrow + ")";
    const QString genres =
        genre->level() == 0
            ? "( select main_id from relation_sendung_genre_genre where id in ( " + listed + "))"
            : "( select id from relation_sendung_genre_genre where main_id = " +
                  QString::number(genre->id()) + " ) and id in ( " + listed + ")";
    setTreeQuery("select id, name from define_sendung_genre where id in " + genres +
                 " order by sequence");
}

void BroadcastMyFilterModel::updateDayItems()
{
    QMutexLocker locker(&mutex());
    QString narrow = genreFilter() + stationCondition();
    if (!searchClause().isEmpty())
        narrow += " and " + searchClause();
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
        bool number = false;
        const int id = entry.trimmed().toInt(&number);
        if (number)
            channels.append(id);
    }
    return channels;
}

QString SkinDependBroadcastMyFilterModel::baseQuery() const
{
    return ListScreenHost::skinNaviValueOf(FilterManager::SkinDependBroadcastMy);
}

void SkinDependBroadcastMyFilterModel::updateStationFilter()
{
    QMutexLocker locker(&mutex());
    QStringList channels;
    for (int id : skinChannels())
        channels.append(QString::number(id));
    QString query = "select distinct rdb_channels.id, rdb_stations.name || ' - ' || "
                    "rdb_channels.name from rdb_channels join rdb_stations on rdb_stations.id = "
                    "rdb_channels.station_id join pdb_sendungen on pdb_sendungen.channel_id = "
                    "rdb_channels.id where rdb_channels.id in (" +
                    channels.join(',') + ") ";
    if (!searchClause().isEmpty())
        query += " and " + searchClause();
    setTreeQuery(query + genreFilter() + dayFilter());
}

/*
 * Fills station and stream records from their database rows, looked up by id with a bound
 * parameter. A failed query and a missing row are treated alike in both loaders, and neither
 * reports which of them happened.
 */
#include "feedrecords.h"

#include "database.h"

#include <QSqlQuery>
#include <QVariant>

void StationRecord::load(int stationId)
{
    QSqlQuery query(Database::instance()->connection());
    query.prepare("SELECT rdb_stations.name, rdb_stations.logo60, rdb_stations.land_id, "
                  "rdb_stations.homepage, rdb_stations.typ_id FROM rdb_stations WHERE "
                  "rdb_stations.id = ?");
    query.addBindValue(stationId);
    if (!query.exec() || !query.next())
        return;
    // Set only once a row is there, so a failed load cannot pair the new id with the old texts.
    id = stationId;
    m_name = query.value(0).toString();
    m_logo = query.value(1).toString();
    countryId = query.value(2).toInt();
    m_homepage = query.value(3).toString();
    typeId = query.value(4).toInt();
}

void StreamRecord::load(int streamId)
{
    QSqlQuery query(Database::instance()->connection());
    query.prepare("SELECT channel_id,url,format_id,quality FROM rdb_streams WHERE id = ?");
    query.addBindValue(streamId);
    const bool found = query.exec() && query.next();
    // Taken even when nothing was found, so a set id does not prove that the stream exists.
    id = streamId;
    channelId = found ? query.value(0).toInt() : 0;
    m_url = found ? query.value(1).toString() : QString();
    formatId = found ? query.value(2).toInt() : 0;
    quality = found ? query.value(3).toInt() : 0;
}

/*
 * Puts a channel into the catalogue tables for the benchmarks: one row each for its station, the
 * channel and its stream, all three under the given id.
 */
#pragma once

#include "sqlhelpers.h"

#include <QString>
#include <QVariant>

// A catalogue channel "Bench" whose one stream is the given address.
inline bool addBenchChannel(int id, const QString& url)
{
    // The && stops at the first insert that fails.
    return Sql::exec(QStringLiteral("insert into rdb_stations (id,name) values (?,?)"),
                     {id, "Bench"}) &&
           Sql::exec(QStringLiteral("insert into rdb_channels (id,station_id,name,changetime) "
                                    "values (?,?,?,?)"),
                     {id, id, "Bench", "2024-01-01T00:00:00"}) &&
           Sql::exec(QStringLiteral("insert into rdb_streams (id,channel_id,url,format_id,quality) "
                                    "values (?,?,?,?,?)"),
                     {id, id, url, 3, 100});
}

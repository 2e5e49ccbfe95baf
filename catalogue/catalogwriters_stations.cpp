// Catalogue writers of Database: stations, channels and streams.

#include "database.h"

#include "catalogwriter.h"
#include "channel.h"
#include "feedrecords.h"

#include <QHash>

namespace
{
enum Phase { StationPhase = 0, ChannelPhase = 1, StreamPhase = 2 };

// One statement per record: a new id is inserted, a stored one updated in place. The values
// bind by position, in the order of the placeholders.
const char* const kStationUpsert =
    "insert into rdb_stations (id,name,homepage,typ_id,land_id,region_id,logo60,logo190) values "
    "(?,?,?,?,?,0,?,'logo190') on conflict(id) do update set name=excluded.name,"
    "homepage=excluded.homepage,typ_id=excluded.typ_id,land_id=excluded.land_id,"
    "region_id=excluded.region_id,logo60=excluded.logo60";
// A new channel: creation time 0, the feed's creation time as its change time, on air, no
// ratings. A stored one takes both times and the on-air text of the feed; its ratings come from
// the rating replies alone and stay.
const char* const kChannelUpsert =
    "insert into rdb_channels (id,station_id,name,description,description_en,ql_meta_url,"
    "creationtime,changetime,on_air_anytime,ratingsum,ratingcount) values (?,?,?,?,?,?,0,?,1,0,"
    "0) on conflict(id) do update set station_id=excluded.station_id,name=excluded.name,"
    "description=excluded.description,description_en=excluded.description_en,"
    "ql_meta_url=excluded.ql_meta_url,creationtime=?,changetime=?,on_air_anytime=?";
// A stored stream keeps its connect duration and times.
const char* const kStreamUpsert =
    "insert into rdb_streams (id,channel_id,url,format_id,quality,durationconnect,creationtime,"
    "changetime) values (?,?,?,?,?,0,0,0) on conflict(id) do update set "
    "channel_id=excluded.channel_id,url=excluded.url,format_id=excluded.format_id,"
    "quality=excluded.quality";

using CatalogValue::text;

void bindStation(QSqlQuery& query, const StationRecord& station)
{
    query.bindValue(0, quint32(station.id));
    query.bindValue(1, text(station.getName()));
    query.bindValue(2, text(station.getHomepage()));
    query.bindValue(3, qint32(station.typeId));
    query.bindValue(4, qint32(station.countryId));
    query.bindValue(5, text(station.getLogo()));
}

void bindChannel(QSqlQuery& query, const cChannel& channel)
{
    query.bindValue(0, quint32(channel.getId()));
    query.bindValue(1, quint32(channel.getStationId()));
    query.bindValue(2, text(channel.getName()));
    query.bindValue(3, text(channel.getDescription()));
    query.bindValue(4, text(channel.getDescriptionEn()));
    query.bindValue(5, text(channel.getMetaUrl()));
    query.bindValue(6, text(channel.getCreationTime()));
    query.bindValue(7, text(channel.getCreationTime()));
    query.bindValue(8, text(channel.getChangeTime()));
    query.bindValue(9, text(channel.getOnAirAnytime()));
}

void bindStream(QSqlQuery& query, const StreamRecord& stream)
{
    query.bindValue(0, quint32(stream.id));
    query.bindValue(1, quint32(stream.channelId));
    query.bindValue(2, text(stream.getUrl()));
    query.bindValue(3, qint32(stream.formatId));
    query.bindValue(4, qint32(stream.quality));
}

// Rebuilds the genre and language links of the channels of one merge: the links of every
// delivered channel go, then each channel gets the links of its record (of its last record when
// the list names it twice). The links are removed in one pass over each link table: the tables
// have no index by channel, so one delete per channel would read them once per channel.
void rebuildLinks(WriterUnit& unit, const QList<cChannel*>& records)
{
    unit.exec("create temp table if not exists merged_channels (id integer primary key)");
    unit.exec("delete from temp.merged_channels");
    QSqlQuery note = unit.prepare("insert or ignore into temp.merged_channels (id) values (?)");
    QHash<int, const cChannel*> lastRecord;
    for (const cChannel* channel : records) {
        lastRecord.insert(channel->getId(), channel);
        note.bindValue(0, quint32(channel->getId()));
        unit.exec(note);
    }
    unit.exec("delete from relation_channel_genre where channel_id in "
              "(select id from temp.merged_channels)");
    unit.exec("delete from relation_channel_sprachen where channel_id in "
              "(select id from temp.merged_channels)");
    QSqlQuery genre = unit.prepare("insert into relation_channel_genre (channel_id,genre_id) "
                                   "values (:channel_id,:genre_id)");
    QSqlQuery language = unit.prepare("insert into relation_channel_sprachen "
                                      "(channel_id,sprachen_id) values (:channel_id,:sprachen_id)");
    for (const cChannel* channel : records) {
        if (!unit.ok())
            break;
        if (lastRecord.value(channel->getId()) != channel)
            continue;
        const quint32 id = quint32(channel->getId());
        for (const int genreId : channel->getGenreIds()) {
            genre.bindValue(":channel_id", id);
            genre.bindValue(":genre_id", qint32(genreId));
            unit.exec(genre);
        }
        for (const int languageId : channel->getSprachenIds()) {
            language.bindValue(":channel_id", id);
            language.bindValue(":sprachen_id", qint32(languageId));
            unit.exec(language);
        }
    }
    unit.exec("delete from temp.merged_channels");
}

// Every tenth record the progress goes out. The merge lets no events of its thread run: a
// queued call would join its transaction (and be rolled back with it).
void reportProgress(Database* db, int phase, int position, int size)
{
    if (position % 10 != 0 || size <= 0)
        return;
    Q_EMIT db->updateProgress(phase, position * 100 / size);
}

} // namespace

bool Database::writeStations(const QList<StationRecord*>& list, const QString& deletedIds)
{
    WriterUnit unit("writeStations");
    unit.deleteIds("delete from rdb_stations where id =?", deletedIds);
    QSqlQuery upsert = unit.prepare(kStationUpsert);
    const QList<StationRecord*> records = list;
    for (int n = 1; n <= records.size() && unit.ok(); ++n) {
        reportProgress(this, StationPhase, n, records.size());
        const StationRecord& station = *records.at(n - 1);
        bindStation(upsert, station);
        unit.exec(upsert);
    }
    return unit.finish();
}

bool Database::writeChannels(const QList<cChannel*>& list, const QString& deletedIds)
{
    WriterUnit unit("writeChannels");
    unit.deleteIds("delete from rdb_channels where id =?", deletedIds);
    QSqlQuery upsert = unit.prepare(kChannelUpsert);
    const QList<cChannel*> records = list;
    for (int n = 1; n <= records.size() && unit.ok(); ++n) {
        reportProgress(this, ChannelPhase, n, records.size());
        const cChannel& channel = *records.at(n - 1);
        bindChannel(upsert, channel);
        unit.exec(upsert);
    }
    // After the records: no events run from here on, so a merge nested in the loop above has
    // finished with the helper table.
    if (unit.ok())
        rebuildLinks(unit, records);
    return unit.finish() && placeTopStations();
}

bool Database::writeStreams(const QList<StreamRecord*>& list, const QString& deletedIds)
{
    WriterUnit unit("writeStreams");
    unit.deleteIds("delete from rdb_streams where id =?", deletedIds);
    QSqlQuery upsert = unit.prepare(kStreamUpsert);
    const QList<StreamRecord*> records = list;
    for (int n = 1; n <= records.size() && unit.ok(); ++n) {
        const StreamRecord& stream = *records.at(n - 1);
        bindStream(upsert, stream);
        unit.exec(upsert);
        reportProgress(this, StreamPhase, n, records.size());
    }
    return unit.finish();
}

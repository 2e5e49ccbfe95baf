// Catalogue writers of Database: stations, channels and streams.

#include "database.h"

#include "catalogwriter.h"
#include "channel.h"
#include "feedrecords.h"

#include <QHash>

namespace
{
enum Phase { StationPhase = 0, ChannelPhase = 1, StreamPhase = 2 };

const char* const kStationInsert =
    "insert into rdb_stations (id,name,homepage,typ_id,land_id,region_id,logo60,logo190) values "
    "(:id,:name,:homepage,:typ_id,:land_id,:region_id,:logo60,:logo190)";
const char* const kStationUpdate =
    "update rdb_stations set name=:name,homepage=:homepage,typ_id=:typ_id,land_id=:land_id,"
    "region_id=:region_id,logo60=:logo60  where id = :id";
const char* const kChannelInsert =
    "insert into rdb_channels (id,station_id,name,description,description_en,ql_meta_url,"
    "creationtime,changetime,on_air_anytime,ratingsum,ratingcount) values (:id,:station_id,:name,"
    ":description,:description_en,:ql_meta_url,:creationtime,:changetime,:on_air_anytime,"
    ":ratingsum,:ratingcount)";
// The ratings of a stored channel come from the rating replies alone and stay.
const char* const kChannelUpdate =
    "update rdb_channels set station_id=:station_id,name=:name,description=:description,"
    "description_en=:description_en,ql_meta_url=:ql_meta_url,creationtime=:creationtime,"
    "changetime=:changetime,on_air_anytime=:on_air_anytime where id=:id";
const char* const kStreamInsert =
    "insert into rdb_streams (id,channel_id,url,format_id,quality,durationconnect,creationtime,"
    "changetime) values (:id,:channel_id,:url,:format_id,:quality,:durationconnect,"
    ":creationtime,:changetime)";
const char* const kStreamUpdate = "update rdb_streams set channel_id=:channel_id,url=:url,"
                                  "format_id=:format_id,quality=:quality where id=:id";

using CatalogValue::text;

void bindStation(QSqlQuery& query, const StationRecord& station, bool insert)
{
    query.bindValue(":id", quint32(station.id));
    query.bindValue(":name", text(station.getName()));
    query.bindValue(":homepage", text(station.getHomepage()));
    query.bindValue(":typ_id", qint32(station.typeId));
    query.bindValue(":land_id", qint32(station.countryId));
    query.bindValue(":region_id", qint32(0));
    query.bindValue(":logo60", text(station.getLogo()));
    if (insert)
        query.bindValue(":logo190", QStringLiteral("logo190"));
}

void bindChannel(QSqlQuery& query, const cChannel& channel, bool insert)
{
    query.bindValue(":id", quint32(channel.getId()));
    query.bindValue(":station_id", quint32(channel.getStationId()));
    query.bindValue(":name", text(channel.getName()));
    query.bindValue(":description", text(channel.getDescription()));
    query.bindValue(":description_en", text(channel.getDescriptionEn()));
    query.bindValue(":ql_meta_url", text(channel.getMetaUrl()));
    if (insert) {
        query.bindValue(":creationtime", qint32(0));
        query.bindValue(":changetime", text(channel.getCreationTime()));
        query.bindValue(":on_air_anytime", qint32(1));
        query.bindValue(":ratingsum", qint32(0));
        query.bindValue(":ratingcount", qint32(0));
    } else {
        query.bindValue(":creationtime", text(channel.getCreationTime()));
        query.bindValue(":changetime", text(channel.getChangeTime()));
        query.bindValue(":on_air_anytime", text(channel.getOnAirAnytime()));
    }
}

void bindStream(QSqlQuery& query, const StreamRecord& stream, bool insert)
{
    query.bindValue(":id", quint32(stream.id));
    query.bindValue(":channel_id", quint32(stream.channelId));
    query.bindValue(":url", text(stream.getUrl()));
    query.bindValue(":format_id", qint32(stream.formatId));
    query.bindValue(":quality", qint32(stream.quality));
    if (insert) {
        query.bindValue(":durationconnect", qint32(0));
        query.bindValue(":creationtime", qint32(0));
        query.bindValue(":changetime", qint32(0));
    }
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
    QSqlQuery insert = unit.prepare(kStationInsert);
    QSqlQuery update = unit.prepare(kStationUpdate);
    const QList<StationRecord*> records = list;
    for (int n = 1; n <= records.size() && unit.ok(); ++n) {
        reportProgress(this, StationPhase, n, records.size());
        const StationRecord& station = *records.at(n - 1);
        bindStation(insert, station, true);
        bindStation(update, station, false);
        unit.insertOrUpdate(insert, update);
    }
    return unit.finish();
}

bool Database::writeChannels(const QList<cChannel*>& list, const QString& deletedIds)
{
    WriterUnit unit("writeChannels");
    unit.deleteIds("delete from rdb_channels where id =?", deletedIds);
    QSqlQuery insert = unit.prepare(kChannelInsert);
    QSqlQuery update = unit.prepare(kChannelUpdate);
    const QList<cChannel*> records = list;
    for (int n = 1; n <= records.size() && unit.ok(); ++n) {
        reportProgress(this, ChannelPhase, n, records.size());
        const cChannel& channel = *records.at(n - 1);
        bindChannel(insert, channel, true);
        bindChannel(update, channel, false);
        unit.insertOrUpdate(insert, update);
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
    QSqlQuery insert = unit.prepare(kStreamInsert);
    QSqlQuery update = unit.prepare(kStreamUpdate);
    const QList<StreamRecord*> records = list;
    for (int n = 1; n <= records.size() && unit.ok(); ++n) {
        const StreamRecord& stream = *records.at(n - 1);
        bindStream(insert, stream, true);
        bindStream(update, stream, false);
        unit.insertOrUpdate(insert, update);
        reportProgress(this, StreamPhase, n, records.size());
    }
    return unit.finish();
}

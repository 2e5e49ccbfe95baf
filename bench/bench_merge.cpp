// Merges a generated station catalogue (10,000 stations, 15,000 channels, 40,000 streams) into
// emptied tables through the catalogue writers, then the same catalogue again (every row stored
// already, so each one goes through the update), and writes the same rows straight through
// SQLite into a file of the same schema: the bound. Five rounds; prints records per second
// (min, median, max) and the writers' share of the bound.
#include "benchfigures.h"
#include "channel.h"
#include "database.h"
#include "feedrecords.h"
#include "schema.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{
// These counts fix the ratios between the tables, and the generator wraps its ids with them, so a
// change here keeps every reference valid. kRecords is 65,000 and counts main rows only. The link
// rows are extra work inside the timed span: two genres and one language per channel, 45,000 rows
// for the bound.
const int kStations = 10000;
const int kChannels = 15000;
const int kStreams = 40000;
const int kRecords = kStations + kChannels + kStreams;
const int kRounds = 5;

// The generated catalogue; the records are freed with it.
struct Catalogue {
    // Owns its records through raw pointers. It is built once before the rounds and passed on by
    // const reference, so generating the rows costs nothing in the measured times.
    QList<StationRecord*> stations;
    QList<cChannel*> channels;
    QList<StreamRecord*> streams;

    Catalogue()
    {
        for (int i = 1; i <= kStations; ++i) {
            auto* station = new StationRecord;
            station->id = i;
            station->setName(QString("Station %1").arg(i));
            station->setHomepage(QString("http://station%1.example/").arg(i));
            station->setLogo(QString("logo%1.png").arg(i));
            station->typeId = i % 7;
            station->countryId = i % 60;
            stations.append(station);
        }
        for (int i = 1; i <= kChannels; ++i) {
            auto* channel = new cChannel;
            channel->setId(i);
            // Wraps into 1 to kStations, so every channel points at a generated station: channel
            // 10000 gets station 1, channel 15000 gets station 5001. Stations 2 to 5001 end up
            // with two channels, the others with one.
            channel->setStationId(1 + i % kStations);
            channel->setName(QString("Channel %1").arg(i));
            channel->setDescription(
                QString("Music and talk around the clock on channel %1").arg(i));
            channel->setDescriptionEn(QString("Channel %1 in English").arg(i));
            channel->setMetaUrl(QString("http://meta.example/%1").arg(i));
            channel->setCreationTime("2024-01-01 00:00:00");
            channel->setChangeTime("2024-06-01 00:00:00");
            channel->setOnAirAnytime("1");
            // The first id lies in 1 to 40 and the second in 41 to 60, so the two can't be equal
            // and no channel has a duplicate genre link. Channel 45 gets "6,46".
            channel->setGenreIds(QString("%1,%2").arg(1 + i % 40).arg(41 + i % 20));
            channel->setSprachenIds(QString::number(1 + i % 12));
            channels.append(channel);
        }
        for (int i = 1; i <= kStreams; ++i) {
            auto* stream = new StreamRecord;
            stream->id = i;
            // The same wrap over the channels: stream 15000 goes to channel 1, stream 15001 to
            // channel 2. Each channel has two or three streams.
            stream->channelId = 1 + i % kChannels;
            stream->setUrl(QString("http://stream%1.example:8000/live").arg(i));
            stream->formatId = 1 + i % 4;
            // Cycles through 64, 128 and 32 as i runs 1, 2, 3.
            stream->quality = 32 << (i % 3);
            streams.append(stream);
        }
    }
    ~Catalogue()
    {
        qDeleteAll(stations);
        qDeleteAll(channels);
        qDeleteAll(streams);
    }
};

void printSpread(const char* label, const QList<double>& recordsPerSecond)
{
    BenchFigures::printSpread(label, recordsPerSecond, 0, "records/s");
}

// Reads the timer without stopping it. Nanoseconds keep the fraction that whole milliseconds would
// lose on a short run.
double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// One merge of the catalogue through the writers; records per second, 0 when a writer failed.
double mergeCatalogue(const Catalogue& catalogue)
{
    Database* db = Database::instance();
    QElapsedTimer timer;
    timer.start();
    // Stations go first, then the channels that refer to them, then the streams that refer to the
    // channels. The && chain skips the remaining writers after a failure, and the 0 returned then
    // is the marker main() looks for.
    const bool ok = db->writeStations(catalogue.stations, {}) &&
                    db->writeChannels(catalogue.channels, {}) &&
                    db->writeStreams(catalogue.streams, {});
    return ok ? kRecords / seconds(timer) : 0;
}

// Runs outside the timed span. The link tables are emptied by name along with the main ones, so
// that the next merge starts with no rows of the catalogue left over.
void clearCatalogue(QSqlDatabase db)
{
    QSqlQuery query(db);
    for (const char* table : {"rdb_stations", "rdb_channels", "rdb_streams",
                              "relation_channel_genre", "relation_channel_sprachen"})
        query.exec(QString("delete from ") + table);
}

// The bound: the same rows written into a file of the same schema straight through SQLite's
// own interface (a prepared statement per table, positional binds, one transaction per table).
class SqliteBound
{
public:
    // When the file can't be opened the constructor leaves without a schema. The failure shows up
    // later: the first prepare in table() fails and write() returns 0.
    explicit SqliteBound(const QString& file)
    {
        if (sqlite3_open(file.toUtf8().constData(), &m_db) != SQLITE_OK)
            return;
        // The pragmas the program's connection runs with.
        exec("pragma journal_mode=wal");
        exec("pragma synchronous=normal");
        QStringList statements = schemaStatements();
        // Everything is created before the first row goes in, so the timed inserts also pay for
        // keeping the indexes up to date.
        statements.append(indexStatements());
        for (const QString& statement : statements)
            exec(statement.toUtf8());
    }
    // Closing works only because table() finalizes each statement it prepares; sqlite3_close
    // refuses a connection with statements still open. A null handle is accepted and does nothing.
    ~SqliteBound() { sqlite3_close(m_db); }

    // Returns records per second, or 0 as soon as one table fails. The file is kept between
    // rounds, so the rows of the round before are deleted first, ahead of the timer; otherwise the
    // same ids would be inserted twice. Preparing the statements and committing the transactions
    // are part of the measured time.
    double write(const Catalogue& catalogue)
    {
        for (const char* table : {"rdb_stations", "rdb_channels", "rdb_streams",
                                  "relation_channel_genre", "relation_channel_sprachen"})
            exec(QByteArray("delete from ") + table);
        QElapsedTimer timer;
        timer.start();
        // Placeholder numbers are not column numbers: region_id and logo190 are literals in the
        // SQL, so the logo, seventh column, is parameter 6.
        bool ok = table("insert into rdb_stations (id,name,homepage,typ_id,land_id,region_id,"
                        "logo60,logo190) values (?,?,?,?,?,0,?,'logo190')",
                        [&](sqlite3_stmt* s, const std::function<bool()>& step) {
                            for (const StationRecord* r : catalogue.stations) {
                                sqlite3_bind_int(s, 1, r->id);
                                text(s, 2, r->getName());
                                text(s, 3, r->getHomepage());
                                sqlite3_bind_int(s, 4, r->typeId);
                                sqlite3_bind_int(s, 5, r->countryId);
                                text(s, 6, r->getLogo());
                                if (!step())
                                    return false;
                            }
                            return true;
                        });
        ok = ok && table("insert into rdb_channels (id,station_id,name,description,"
                         "description_en,ql_meta_url,creationtime,changetime,on_air_anytime,"
                         "ratingsum,ratingcount) values (?,?,?,?,?,?,0,?,1,0,0)",
                         [&](sqlite3_stmt* s, const std::function<bool()>& step) {
                             for (const cChannel* c : catalogue.channels) {
                                 sqlite3_bind_int(s, 1, c->getId());
                                 sqlite3_bind_int(s, 2, c->getStationId());
                                 text(s, 3, c->getName());
                                 text(s, 4, c->getDescription());
                                 text(s, 5, c->getDescriptionEn());
                                 text(s, 6, c->getMetaUrl());
                                 text(s, 7, c->getCreationTime());
                                 if (!step())
                                     return false;
                             }
                             return true;
                         });
        // The genre and language links differ only in their SQL and in the getter that yields the
        // ids, so the getter is passed as a member pointer.
        ok = ok && links("insert into relation_channel_genre (channel_id,genre_id) values (?,?)",
                         catalogue, &cChannel::getGenreIds);
        ok = ok && links("insert into relation_channel_sprachen (channel_id,sprachen_id) values "
                         "(?,?)",
                         catalogue, &cChannel::getSprachenIds);
        ok = ok && table("insert into rdb_streams (id,channel_id,url,format_id,quality,"
                         "durationconnect,creationtime,changetime) values (?,?,?,?,?,0,0,0)",
                         [&](sqlite3_stmt* s, const std::function<bool()>& step) {
                             for (const StreamRecord* r : catalogue.streams) {
                                 sqlite3_bind_int(s, 1, r->id);
                                 sqlite3_bind_int(s, 2, r->channelId);
                                 text(s, 3, r->getUrl());
                                 sqlite3_bind_int(s, 4, r->formatId);
                                 sqlite3_bind_int(s, 5, r->quality);
                                 if (!step())
                                     return false;
                             }
                             return true;
                         });
        return ok ? kRecords / seconds(timer) : 0;
    }

private:
    using Rows = std::function<bool(sqlite3_stmt*, const std::function<bool()>&)>;

    // Errors are not reported here. A table that could not be created makes the later prepare in
    // table() fail instead.
    void exec(const QByteArray& sql)
    {
        sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
    }

    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. This is needed because utf8 is gone
    // when this function returns, before the row is stepped. The length is in bytes, which for
    // non-ASCII text is more than the number of characters.
    static void text(sqlite3_stmt* s, int index, const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

    // Prepares the statement once, then lets the callback bind and step each row inside a single
    // transaction; without it SQLite would commit after every insert. Preparing comes before
    // "begin", so a failed prepare leaves no transaction open.
    bool table(const char* sql, const Rows& rows)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return false;
        exec("begin");
        // An insert is complete when the step returns SQLITE_DONE; any other result, such as a
        // constraint error, ends the callback and leads to the rollback. The reset is needed on
        // both paths: a statement can't take new bindings until it is reset. Old bindings survive
        // a reset, so callbacks set every parameter for each row.
        const bool ok = rows(statement, [statement] {
            const bool done = sqlite3_step(statement) == SQLITE_DONE;
            sqlite3_reset(statement);
            return done;
        });
        exec(ok ? "commit" : "rollback");
        sqlite3_finalize(statement);
        return ok;
    }

    // Writes one row per id in each channel's list; a channel with an empty list adds none. For
    // the generated genres that makes 30,000 rows.
    bool links(const char* sql, const Catalogue& catalogue, QList<int> (cChannel::*ids)() const)
    {
        return table(sql, [&](sqlite3_stmt* s, const std::function<bool()>& step) {
            for (const cChannel* c : catalogue.channels) {
                for (const int id : (c->*ids)()) {
                    sqlite3_bind_int(s, 1, c->getId());
                    sqlite3_bind_int(s, 2, id);
                    if (!step())
                        return false;
                }
            }
            return true;
        });
    }

    sqlite3* m_db = nullptr;
};
} // namespace

using BenchFigures::spreadOf;

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QCoreApplication app(argc, argv);
    if (!BenchFigures::openDatabase())
        return 1;

    QElapsedTimer build;
    build.start();
    const Catalogue catalogue;
    std::printf("generated %d stations, %d channels, %d streams in %.3f s\n", kStations, kChannels,
                kStreams, seconds(build));

    const QTemporaryDir boundFolder;
    // Declared after the folder and therefore destroyed before it, so the database is closed by
    // the time its directory is removed.
    SqliteBound bound(boundFolder.filePath("bound.db"));
    QList<double> fresh;
    QList<double> again;
    QList<double> floor;
    // The order within a round matters: the second merge measures updates only because the first
    // has just stored the same rows. Running the bound in every round spreads slow phases of the
    // machine over all three series.
    for (int round = 0; round < kRounds; ++round) {
        clearCatalogue(Database::instance()->connection());
        fresh << mergeCatalogue(catalogue);
        again << mergeCatalogue(catalogue);
        floor << bound.write(catalogue);
    }
    std::printf("%d rounds of %d records (min, median, max):\n", kRounds, kRecords);
    printSpread("SQLite bound (fresh tables)", floor);
    printSpread("writers, fresh tables (every row inserted)", fresh);
    printSpread("writers, same catalogue again (every row updated)", again);
    // A failed run returns exactly 0 and a successful one a positive rate, so comparing with 0.0
    // is exact here.
    const bool ok = !fresh.contains(0.0) && !again.contains(0.0) && !floor.contains(0.0);
    // A share of the bound: medians of 60,000 for the writers and 100,000 for SQLite would print
    // 0.60.
    std::printf("writers / bound, medians: %.2f fresh, %.2f again%s\n",
                spreadOf(fresh).median / spreadOf(floor).median,
                spreadOf(again).median / spreadOf(floor).median, ok ? "" : "  (A WRITE FAILED)");

    // Counts what the last repeated merge left behind. The catalogue itself holds 10,000 stations,
    // 15,000 channels, 40,000 streams and 30,000 genre links; higher figures would mean that the
    // repeat added rows instead of updating them. The counts are only printed and don't affect the
    // exit code.
    QSqlQuery check(Database::instance()->connection());
    check.exec("select (select count(*) from rdb_stations), (select count(*) from rdb_channels), "
               "(select count(*) from rdb_streams), (select count(*) from relation_channel_genre)");
    if (check.next())
        std::printf("stored: %d stations, %d channels, %d streams, %d genre links\n",
                    check.value(0).toInt(), check.value(1).toInt(), check.value(2).toInt(),
                    check.value(3).toInt());
    return ok ? 0 : 1;
}

/*
 * Feeds hand-made records to the catalogue writers of Database and reads the SQLite tables back as
 * text rows joined with "|". A test seeds rows through Fixture::exec, builds records in Owned
 * lists, calls a writer and compares what was inserted, updated, kept or undone. RefuseGuard makes
 * a chosen statement fail, so the tests can check that a call which returns false has changed
 * nothing. The tests share one open database, whose catalogue tables are emptied before each run,
 * so none may rely on rows another one left. Two tests also write from a second thread, to see how
 * a long merge gets on with other writers.
 */
#include "apppaths.h"
#include "catalogfixture.h"
#include "channel.h"
#include "feedrecords.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QThread>

#include <functional>

using SqlTest::RefuseGuard;
using SqlTest::rows;

namespace
{
// Records made by a test; freed with the list.
template <class Record> struct Owned {
    // The writers take this list of plain pointers, so the records have to outlive the call.
    // Copying is deleted because two copies would each delete the same records.
    QList<Record*> list;
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { qDeleteAll(list); }
    Record* add()
    {
        list.append(new Record);
        return list.last();
    }
};

// The relation text is a comma-separated list of genre or country ids, written as the feed
// delivers it, so a test can put empty parts and repeated ids into it. The defaults give a record
// with no English name, sequence 0 and no relations.
DefineRecord* define(Owned<DefineRecord>& owned, int id, const QString& name,
                     const QString& nameEn = QString(), int sequence = 0,
                     const QString& rel = QString())
{
    DefineRecord* item = owned.add();
    item->id = id;
    item->setName(name);
    item->setNameEng(nameEn);
    item->sequence = sequence;
    item->setRel(rel);
    return item;
}

StationRecord* station(Owned<StationRecord>& owned, int id, const QString& name)
{
    StationRecord* record = owned.add();
    record->id = id;
    record->setName(name);
    record->setHomepage("http://" + name.toLower() + ".example");
    record->setLogo(name.toLower() + ".png");
    record->typeId = 2;
    record->countryId = 49;
    return record;
}

// Creation and change time differ on purpose, so that a test can tell which of the two ended up in
// which column. The record is returned so that a caller can set further fields before writing it.
cChannel* channel(Owned<cChannel>& owned, int id, int stationId, const QString& name,
                  const QString& genres = QString(), const QString& languages = QString())
{
    cChannel* record = owned.add();
    record->setId(id);
    record->setStationId(stationId);
    record->setName(name);
    record->setDescription(name + " text");
    record->setCreationTime("2024-01-01 10:00:00");
    record->setChangeTime("2024-02-02 10:00:00");
    record->setOnAirAnytime("0");
    record->setGenreIds(genres);
    record->setSprachenIds(languages);
    return record;
}

// Format 2 and quality 128 are the same for each stream. The rows expected in
// streamsInsertAndUpdate() rely on them.
StreamRecord* stream(Owned<StreamRecord>& owned, int id, int channelId, const QString& url)
{
    StreamRecord* record = owned.add();
    record->id = id;
    record->channelId = channelId;
    record->setUrl(url);
    record->formatId = 2;
    record->quality = 128;
    return record;
}

// The value decides the place in the chart, the highest coming first. It is read back from the
// column "time" for stations and from "count" for podcasts.
void top(Owned<TopsenderRecord>& owned, int id, qint64 value)
{
    TopsenderRecord* entry = owned.add();
    entry->id = id;
    entry->t = value;
}

// The tables init() empties. Favourites and settings are not among them, so a test that writes
// those has to set its own starting state. A catalogue table that a new test fills belongs in this
// list, or its rows stay for the tests after it.
const QStringList kCatalogueTables = {"define_genre",
                                      "define_sendung_genre",
                                      "define_podcast_genre",
                                      "define_land",
                                      "define_sprache",
                                      "define_stationtyp",
                                      "define_streamformat",
                                      "relation_genre_genre",
                                      "relation_sendung_genre_genre",
                                      "relation_land_land",
                                      "relation_podcast_genre_genre",
                                      "rdb_stations",
                                      "rdb_channels",
                                      "rdb_streams",
                                      "relation_channel_genre",
                                      "relation_channel_sprachen",
                                      "rdb_topsender",
                                      "rdb_topsender_last_entry",
                                      "rdb_topsender_platzierung",
                                      "rdb_topsender_last_entry_platzierung",
                                      "pdb_toppodcasts",
                                      "pdb_toppodcast_platzierung",
                                      "pdb_podcasts",
                                      "relation_podcast_genre"};

using DefineWriter = std::function<bool(const QList<DefineRecord*>&)>;

// A station catalogue merged on a thread of its own.
class CatalogueThread : public QThread
{
public:
    // The test sets count and rounds before start() and reads ok after wait(), so these plain
    // members need no lock. Until run() gets to the merges, ok stays false.
    int count = 0;
    int rounds = 1;
    bool ok = false;

    void run() override
    {
        // The records are built and freed on the worker thread. Their ids start at 50001, which
        // keeps them apart from channel 9, merged by the other thread at the same time.
        Owned<StationRecord> stations;
        Owned<cChannel> channels;
        Owned<StreamRecord> streams;
        for (int i = 1; i <= count; ++i) {
            station(stations, 50000 + i, QString("S%1").arg(i));
            channel(channels, 50000 + i, 50000 + i, QString("C%1").arg(i), "1", "2");
            stream(streams, 50000 + i, 50000 + i, QString("http://s/%1").arg(i));
        }
        Database* db = Database::instance();
        ok = true;
        // Later rounds write the same ids again, so they update rows and add none. Because ok
        // stands last in the chain, a failed round does not stop the next one from running, yet
        // its failure is kept. Within a round, a failed writer skips those after it.
        for (int round = 0; round < rounds; ++round)
            ok = db->writeStations(stations.list, QString()) &&
                 db->writeChannels(channels.list, QString()) &&
                 db->writeStreams(streams.list, QString()) && ok;
    }
};
} // namespace
// QTest keeps the column values in QVariant, which needs the type declared. The macro has to stand
// at global scope, after the alias and before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(DefineWriter)

// The catalogue writers of Database merge the feed records into the catalogue tables, each call
// all or nothing.
class TestCatalogWriters : public QObject
{
    Q_OBJECT

    Database* db = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // The folder is set before the first call of Database::instance(), so that the database
        // opened here is the test's own.
        AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder("testplayer"));
        db = Database::instance();
        QVERIFY(db->isOpen());
    }

    // QTest calls this before each test function and again before each row of a data-driven one,
    // so the rows of defineLists() or refusedStatements() do not see each other's records.
    void init() { Fixture::clear(kCatalogueTables); }

    // Every define list: insert, replacement through the update, relation rows rebuilt from
    // the relation text; entries no longer delivered stay.
    void defineLists_data()
    {
        QTest::addColumn<DefineWriter>("writer");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("relationTable");

        // QTest runs the data function after initTestCase(), so the database is already open when
        // its pointer is bound into the writers.
        Database* d = Database::instance();
        using namespace std::placeholders;
        // Binding the member function to the database gives the seven writers one signature, so
        // that a single test body can run them all. The columns named here also set how much of
        // each expected row is compared.
        QTest::newRow("genres") << DefineWriter(std::bind(&Database::writeGenres, d, _1))
                                << "define_genre"
                                << "id,name,name_en,sequence"
                                << "relation_genre_genre";
        QTest::newRow("broadcast genres")
            << DefineWriter(std::bind(&Database::writeSendungGenres, d, _1))
            << "define_sendung_genre"
            << "id,name,name_en,sequence"
            << "relation_sendung_genre_genre";
        QTest::newRow("podcast genres")
            << DefineWriter(std::bind(&Database::writePodcastGenres, d, _1))
            << "define_podcast_genre"
            << "id,name,name_en,sequence"
            << "relation_podcast_genre_genre";
        QTest::newRow("countries")
            << DefineWriter(std::bind(&Database::writeCountries, d, _1)) << "define_land"
            << "id,name,name_en,sequence"
            << "relation_land_land";
        // An empty relation table means that this list has none, and defineLists() then skips the
        // checks of the links. The relation text is still set on the records.
        QTest::newRow("languages")
            << DefineWriter(std::bind(&Database::writeLanguages, d, _1)) << "define_sprache"
            << "id,name,name_en,sequence"
            << "";
        QTest::newRow("station types")
            << DefineWriter(std::bind(&Database::writeStationTypes, d, _1)) << "define_stationtyp"
            << "id,name,name_en"
            << "";
        QTest::newRow("stream formats")
            << DefineWriter(std::bind(&Database::writeStreamFormats, d, _1))
            << "define_streamformat"
            << "id,name"
            << "";
    }

    void defineLists()
    {
        QFETCH(DefineWriter, writer);
        QFETCH(QString, table);
        QFETCH(QString, columns);
        QFETCH(QString, relationTable);
        const QString select = "select " + columns + " from " + table + " order by id";
        auto expected = [&](const QStringList& full) {
            // Each full row is id|name|name_en|sequence; keep the columns the table has.
            const int count = columns.count(',') + 1;
            // The number of columns is the number of commas plus one. For stream formats "id,name"
            // gives 2, so "1|Pop|Pop en|2" is cut to "1|Pop"; for station types three parts
            // remain.
            QStringList result;
            for (const QString& row : full)
                result.append(row.split('|').mid(0, count).join('|'));
            return result;
        };

        {
            Owned<DefineRecord> first;
            // The empty parts of "3,,5," give no links, so entry 1 is linked to 3 and 5. A
            // repeated id is not merged: "3,3" gives two equal rows for entry 2.
            define(first, 1, "Pop", "Pop en", 2, "3,,5,");
            define(first, 2, "Rock", "Rock en", 1, "3,3");
            define(first, 3, "Indie");
            QVERIFY(writer(first.list));
        }
        QCOMPARE(rows(select), expected({"1|Pop|Pop en|2", "2|Rock|Rock en|1", "3|Indie||0"}));
        if (!relationTable.isEmpty())
            QCOMPARE(rows("select main_id,id from " + relationTable + " order by main_id,id"),
                     QStringList({"1|3", "1|5", "2|3", "2|3"}));

        {
            Owned<DefineRecord> second;
            // An empty relation text removes the links entry 1 had. Entry 2 is missing from this
            // delivery and keeps both of its links, so rebuilding must clear the links of the
            // delivered entries and not the whole table.
            define(second, 1, "Pop 2", "Pop en 2", 7, "");
            define(second, 4, "Jazz", "Jazz en", 4, "6");
            QVERIFY(writer(second.list));
        }
        QCOMPARE(rows(select), expected({"1|Pop 2|Pop en 2|7", "2|Rock|Rock en|1", "3|Indie||0",
                                         "4|Jazz|Jazz en|4"}));
        if (!relationTable.isEmpty())
            QCOMPARE(rows("select main_id,id from " + relationTable + " order by main_id,id"),
                     QStringList({"2|3", "2|3", "4|6"}));

        // An empty delivery counts as success and must not be taken for an order to empty the
        // table: the four entries stay.
        Owned<DefineRecord> none;
        QVERIFY(writer(none.list));
        QCOMPARE(rows(select).size(), 4);
    }

    // A call is all or nothing: one refused statement makes it false and leaves the tables as
    // they were.
    void defineListFailureLeavesNothing()
    {
        Owned<DefineRecord> items;
        define(items, 1, "Pop", "", 0, "2");
        define(items, 3, "Rock", "", 0, "4");
        {
            // The refused link belongs to the second record, so the first one and its link have to
            // be undone as well. The refusal ends with this block, and the same list then goes
            // through in full, which shows that the failed call left no open transaction behind.
            RefuseGuard guard("insert", "relation_genre_genre", "new.id = 4");
            QVERIFY(!db->writeGenres(items.list));
        }
        QCOMPARE(Fixture::count("define_genre"), 0);
        QCOMPARE(Fixture::count("relation_genre_genre"), 0);
        QVERIFY(db->writeGenres(items.list));
        QCOMPARE(Fixture::count("relation_genre_genre"), 2);
    }

    void stationsInsertAndUpdate()
    {
        // The stored row has values in region_id and logo190, which the record built by station()
        // does not set. After the update logo190 is still there, while region_id has gone from 5
        // to 0.
        Fixture::exec("insert into rdb_stations (id,name,region_id,logo190) values "
                      "(1,'Old',5,'kept.png')");
        Owned<StationRecord> stations;
        station(stations, 1, "Eins");
        station(stations, 2, "Zwei");
        QVERIFY(db->writeStations(stations.list, QString()));
        QCOMPARE(rows("select id,name,homepage,typ_id,land_id,region_id,logo60,logo190 from "
                      "rdb_stations order by id"),
                 QStringList({"1|Eins|http://eins.example|2|49|0|eins.png|kept.png",
                              "2|Zwei|http://zwei.example|2|49|0|zwei.png|logo190"}));
    }

    // New channels: creation time 0, change time = the feed's creation time, on air 1, no
    // ratings. Stored channels take the feed's texts and keep their ratings.
    void channelsInsertAndUpdate()
    {
        // The rating of 4 from 15 votes is the part of the stored row that the feed must not
        // touch. Name, description and times are replaced.
        Fixture::channel(10, 1, "Old", 4, 15);
        Owned<cChannel> channels;
        channel(channels, 10, 1, "Jazz");
        channel(channels, 11, 1, "Rock")->setMetaUrl("http://meta");
        QVERIFY(db->writeChannels(channels.list, QString()));
        // Channel 10 exists and takes both times from the record. For the new channel 11 the
        // record's change time of 2024-02-02 appears nowhere: its changetime column gets
        // 2024-01-01, the creation time.
        QCOMPARE(rows("select id,station_id,name,description,ql_meta_url,creationtime,changetime,"
                      "on_air_anytime,ratingsum,ratingcount from rdb_channels order by id"),
                 QStringList({"10|1|Jazz|Jazz text||2024-01-01 10:00:00|2024-02-02 10:00:00|0|4|15",
                              "11|1|Rock|Rock text|http://meta|0|2024-01-01 10:00:00|1|0|0"}));
    }

    // A channel without time texts is stored all the same (the change time may not be null).
    void channelWithoutTimesIsStored()
    {
        Owned<cChannel> channels;
        cChannel* bare = channels.add();
        bare->setId(12);
        // The first call inserts the channel and the second one updates it, so both ways of
        // storing have to cope with the missing times. The change time reads back as empty text.
        QVERIFY(db->writeChannels(channels.list, QString()));
        QVERIFY(db->writeChannels(channels.list, QString()));
        QCOMPARE(rows("select id,changetime from rdb_channels"), QStringList({"12|"}));
    }

    void channelLinksAreRebuilt()
    {
        // Both channels start with links. Channel 21 is delivered without genres and languages and
        // so ends with none; channel 20 ends with genres 3 and 4 and language 8, with nothing left
        // from the stored links or from its first record.
        Fixture::exec("insert into relation_channel_genre values (20,1),(20,2),(21,1)");
        Fixture::exec("insert into relation_channel_sprachen values (20,7),(21,7)");
        Owned<cChannel> channels;
        channel(channels, 20, 1, "A", "1", "9");
        channel(channels, 21, 1, "B");
        channel(channels, 20, 1, "A", "3,4", "8"); // named twice: the last record counts
        QVERIFY(db->writeChannels(channels.list, QString()));
        QCOMPARE(rows("select channel_id,genre_id from relation_channel_genre order by 1,2"),
                 QStringList({"20|3", "20|4"}));
        QCOMPARE(rows("select channel_id,sprachen_id from relation_channel_sprachen"),
                 QStringList({"20|8"}));
    }

    void streamsInsertAndUpdate()
    {
        // Connect duration and the two times are not part of what stream() fills in. The update
        // has to leave 5, c and d in place, while the new stream gets 0 in those columns.
        Fixture::exec("insert into rdb_streams (id,channel_id,url,format_id,quality,"
                      "durationconnect,creationtime,changetime) values (1,9,'old',1,1,5,'c','d')");
        Owned<StreamRecord> streams;
        stream(streams, 1, 10, "http://s/1");
        stream(streams, 2, 10, "http://s/2");
        QVERIFY(db->writeStreams(streams.list, QString()));
        QCOMPARE(rows("select id,channel_id,url,format_id,quality,durationconnect,creationtime,"
                      "changetime from rdb_streams order by id"),
                 QStringList({"1|10|http://s/1|2|128|5|c|d", "2|10|http://s/2|2|128|0|0|0"}));
    }

    // The deleted ids go before the records of the same call.
    void deletedIds_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QStringList>("remaining");

        for (const QString table : {"rdb_stations", "rdb_channels", "rdb_streams"}) {
            QTest::addRow("%s none", qPrintable(table))
                << table << "" << QStringList{"12", "13", "14"};
            // The empty part between the commas must neither stop the parsing nor delete anything:
            // 12 and 13 go, 14 stays.
            QTest::addRow("%s empty part", qPrintable(table))
                << table << "12,,13" << QStringList{"14"};
            // Blanks around an id are ignored, so " 14 " deletes 14, and "x" is passed over
            // without making the call fail.
            QTest::addRow("%s blanks and junk", qPrintable(table))
                << table << " 14 ,x," << QStringList{"12", "13"};
            // Id 99 is in no table. It serves as the mark by which deletedIds() knows that it
            // should deliver 12 again.
            QTest::addRow("%s deleted and delivered again", qPrintable(table))
                << table << "12,99" << QStringList{"12", "13", "14"};
        }
    }

    void deletedIds()
    {
        QFETCH(QString, table);
        QFETCH(QString, deleted);
        QFETCH(QStringList, remaining);
        // Channels need a change time even in a bare row, because that column may not be null. The
        // other two tables accept a row with nothing but an id.
        for (const int id : {12, 13, 14})
            Fixture::exec(
                "insert into " + table + " (id" +
                    (table == "rdb_channels" ? ",changetime) values (?,'')" : ") values (?)"),
                {id});

        Owned<StationRecord> stations;
        Owned<cChannel> channels;
        Owned<StreamRecord> streams;
        bool ok = false;
        const bool again = deleted.contains("99");
        if (table == "rdb_stations") {
            if (again)
                station(stations, 12, "Back");
            ok = db->writeStations(stations.list, deleted);
        } else if (table == "rdb_channels") {
            if (again)
                channel(channels, 12, 1, "Back");
            ok = db->writeChannels(channels.list, deleted);
        } else {
            if (again)
                stream(streams, 12, 1, "http://back");
            ok = db->writeStreams(streams.list, deleted);
        }
        QVERIFY(ok);
        // With 12 both deleted and delivered, the order of the steps decides the result: deleting
        // first leaves 12, 13 and 14, while deleting last would leave just 13 and 14.
        QCOMPARE(rows("select id from " + table + " order by id"), remaining);
    }

    void deletedIdsTakeNoDependents()
    {
        Fixture::exec("insert into rdb_channels (id,station_id,changetime) values (30,3,'')");
        Fixture::exec("insert into relation_channel_genre values (30,1)");
        Fixture::exec("insert into rdb_streams (id,channel_id) values (300,30)");
        Owned<cChannel> none;
        // The deleted id takes away the channel's own row and nothing else. Its genre link and its
        // stream stay stored, so code that reads those tables can meet a channel id without a
        // channel.
        QVERIFY(db->writeChannels(none.list, "30"));
        QCOMPARE(Fixture::count("rdb_channels"), 0);
        QCOMPARE(Fixture::count("relation_channel_genre"), 1);
        QCOMPARE(Fixture::count("rdb_streams"), 1);
    }

    // Every tenth record the progress goes out; stations and channels before the record is
    // written, streams after it. A call queued to the merging thread runs after the merge.
    void progress_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("reports"); // percent@rows stored when reported

        // The percentage is the record's number against the total: record 10 of 25 gives 40 and
        // record 20 gives 80. The last five records bring no report, so a listener cannot count on
        // seeing 100. The numbers after "@" are 9 and 19 because the tenth and twentieth stations
        // are not yet written at that moment.
        QTest::newRow("25 stations") << 0 << 25 << "0:40@9 0:80@19";
        QTest::newRow("9 stations") << 0 << 9 << "";
        QTest::newRow("20 channels") << 1 << 20 << "1:50@9 1:100@19";
        QTest::newRow("10 streams") << 2 << 10 << "2:100@10";
    }

    void progress()
    {
        QFETCH(int, phase);
        QFETCH(int, records);
        QFETCH(QString, reports);
        static const char* const tables[] = {"rdb_stations", "rdb_channels", "rdb_streams"};
        QStringList seen;
        // The signal comes from this same thread, so the lambda runs inside the merge and counts
        // on the merge's own connection. That is why it sees rows that are not committed yet.
        const QMetaObject::Connection connection =
            connect(db, &Database::updateProgress, this, [&](int p, int percent) {
                seen << QString("%1:%2@%3").arg(p).arg(percent).arg(Fixture::count(tables[p]));
            });
        // The value -1 means that the queued call has not run. It is posted before the merge, so a
        // writer that processed events on the way would change it before the check below.
        int rowsWhenEventsRan = -1;
        QMetaObject::invokeMethod(
            this, [&] { rowsWhenEventsRan = Fixture::count(tables[phase]); }, Qt::QueuedConnection);

        Owned<StationRecord> stations;
        Owned<cChannel> channels;
        Owned<StreamRecord> streams;
        for (int i = 1; i <= records; ++i) {
            station(stations, i, "S");
            channel(channels, i, 1, "C");
            stream(streams, i, i, "http://s");
        }
        const bool ok = phase == 0   ? db->writeStations(stations.list, QString())
                        : phase == 1 ? db->writeChannels(channels.list, QString())
                                     : db->writeStreams(streams.list, QString());
        // The connection goes before the first check, because a failed check leaves the function
        // at once. The lambda refers to the local list, and the database object lives on into the
        // next rows.
        disconnect(connection);
        QVERIFY(ok);
        QCOMPARE(seen.join(' '), reports);
        QCOMPARE(rowsWhenEventsRan, -1);
        QCoreApplication::processEvents();
        QCOMPARE(rowsWhenEventsRan, records);
    }

    // A merge lets no events of its thread run: a favourite and a setting written by a queued
    // call are not part of a merge that fails, and a write of another thread waits only for
    // the merge, not for the busy time-out.
    void userWritesOutliveAFailingMerge()
    {
        // Favourites are not emptied by init(). The volume starts at 10 so that the 70 written
        // later can be told from the old value.
        Fixture::exec("delete from rdb_favoriten");
        QVERIFY(db->setSysVal("Volume", "10", false));
        Owned<StationRecord> stations;
        // The refused record is the last of 2000, so the merge has done nearly all of its work
        // when it fails. This leaves time for the other thread to run into the merge's lock.
        for (int i = 1; i <= 2000; ++i)
            station(stations, i, "S");

        bool queuedWritesOk = false;
        bool otherThreadOk = false;
        qint64 otherThreadMs = -1;
        QThread* other = nullptr;
        bool mergeOk = true;
        {
            RefuseGuard guard("insert", "rdb_stations", "new.id = 2000");
            // This call waits in the event queue of the merging thread. If the writer let events
            // run, both writes would join its transaction on the shared connection and vanish with
            // the rollback.
            QMetaObject::invokeMethod(
                this,
                [&] {
                    queuedWritesOk =
                        db->setSysVal("Volume", "70", false) &&
                        Fixture::exec("insert into rdb_favoriten (id) values (4)").isActive();
                },
                Qt::QueuedConnection);
            // SQLite admits one writer at a time, so this write has to wait until the merge has
            // ended. The clock starts on the new thread, which makes the measured time cover that
            // wait.
            other = QThread::create([&] {
                QElapsedTimer clock;
                clock.start();
                otherThreadOk = db->setSysVal("Equalizer", "on", false);
                otherThreadMs = clock.elapsed();
            });
            // Ten percent is reached at record 200 of 2000, when the merge is well under way. The
            // QThread object belongs to the thread that created it, so the slot runs directly
            // inside the merge and is not queued. Should 10 be reported twice, start() does
            // nothing on a running thread.
            connect(db, &Database::updateProgress, other, [other](int, int percent) {
                if (percent == 10)
                    other->start();
            });
            mergeOk = db->writeStations(stations.list, QString());
            disconnect(db, &Database::updateProgress, other, nullptr);
        }
        QVERIFY(!mergeOk);
        QCOMPARE(Fixture::count("rdb_stations"), 0);
        // The thread must have ended before it is deleted, since destroying a running QThread
        // aborts the program. The wait also has to come before reading the two results it writes.
        QVERIFY(other->wait(20000));
        delete other;
        QVERIFY(otherThreadOk);
        QVERIFY2(otherThreadMs < 9000, qPrintable(QString::number(otherThreadMs)));

        // The queued writes run here, after the rollback, and therefore last. If they had run
        // during the merge, the volume would read 10 again and the favourite would be gone.
        QCoreApplication::processEvents();
        QVERIFY(queuedWritesOk);
        QCOMPARE(db->getSysVal("Volume", false), QString("70"));
        QCOMPARE(rows("select id from rdb_favoriten"), QStringList({"4"}));
        QCOMPARE(db->getSysVal("Equalizer", false), QString("on"));
    }

    // The log names the statement that failed and SQLite's reason.
    void failureLogShowsTheFailedStatement()
    {
        Owned<StationRecord> stations;
        station(stations, 1, "S");
        // SQLite does not nest transactions, so the writer's own BEGIN IMMEDIATE on this
        // connection fails before any record is touched.
        Fixture::exec("BEGIN"); // a transaction the writer cannot start inside
        LogCapture log;
        QVERIFY(!db->writeStations(stations.list, QString()));
        // The transaction is ended before the log is checked, because a failed check would leave
        // the function with it still open and disturb the tests that follow.
        Fixture::exec("ROLLBACK");
        QVERIFY2(log.contains("writeStations: keine Transaktion: BEGIN IMMEDIATE: cannot start a "
                              "transaction within a transaction"),
                 qPrintable(log.lines().join('\n')));
    }

    // Honest results: a refused statement anywhere makes the call false and undoes it; a new
    // row whose insert fails does not count as stored because an update found nothing.
    void refusedStatements_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("phase");

        // Id 1 is stored beforehand and id 2 is not, so the conditions pick the way the record
        // takes: id 1 reaches the update and id 2 the insert. The language link fails later, when
        // channel rows have already been written.
        QTest::newRow("station update") << "update"
                                        << "rdb_stations"
                                        << "new.id = 1" << 0;
        QTest::newRow("station insert of a new row") << "insert"
                                                     << "rdb_stations"
                                                     << "new.id = 2" << 0;
        QTest::newRow("channel language link") << "insert"
                                               << "relation_channel_sprachen"
                                               << "new.channel_id = 2" << 1;
        QTest::newRow("deleted stream") << "delete"
                                        << "rdb_streams"
                                        << "old.id = 1" << 2;
    }

    void refusedStatements()
    {
        QFETCH(QString, event);
        QFETCH(QString, table);
        QFETCH(QString, condition);
        QFETCH(int, phase);
        Fixture::exec("insert into rdb_stations (id,name) values (1,'Old')");
        Fixture::exec("insert into rdb_channels (id,name,changetime) values (1,'Old','')");
        Fixture::exec("insert into rdb_streams (id,url) values (1,'old')");
        // The snapshot covers the three tables whatever the phase, so a change in a table the call
        // should not touch would show up as well.
        const QStringList before = rows("select id,name from rdb_stations") +
                                   rows("select id,name from rdb_channels") +
                                   rows("select id,url from rdb_streams");

        Owned<StationRecord> stations;
        Owned<cChannel> channels;
        Owned<StreamRecord> streams;
        for (int id : {1, 2}) {
            station(stations, id, "New");
            channel(channels, id, 1, "New", "1", "1");
            stream(streams, id, 1, "new");
        }
        RefuseGuard guard(event, table, condition);
        // The stream call alone passes a deleted id. It needs one, since the refused statement in
        // that phase is the deletion of stream 1.
        const bool ok = phase == 0   ? db->writeStations(stations.list, QString())
                        : phase == 1 ? db->writeChannels(channels.list, QString())
                                     : db->writeStreams(streams.list, "1");
        QVERIFY(!ok);
        QCOMPARE(rows("select id,name from rdb_stations") +
                     rows("select id,name from rdb_channels") +
                     rows("select id,url from rdb_streams"),
                 before);
        // In the channel phase the genre links come with the same records as the refused language
        // link, so any left here would show that the call was undone only in part.
        QCOMPARE(Fixture::count("relation_channel_genre"), 0);
    }

    // Placings per main genre: a channel counts once per main genre, through the main genre's
    // children or the main genre itself (as the genre's chart list shows it); main genres
    // without channels get no rows.
    void stationPlacings()
    {
        // Genres 100 to 400 have a sequence above 0 and act as main genres. The children 101, 102
        // and 201 have sequence 0 and get no placings of their own, although channels are linked
        // to them.
        Fixture::exec("insert into define_genre (id,sequence) values (100,2),(200,1),(300,3),"
                      "(400,4),(101,0),(102,0),(201,0)");
        Fixture::exec("insert into relation_genre_genre (main_id,id) values (100,101),(100,102),"
                      "(200,201)");
        // Channel 1 is linked to two children of 100 and must still appear there once. Channel 2
        // is linked to 100 itself, and 400 has no channel at all.
        Fixture::exec("insert into relation_channel_genre values (1,101),(1,102),(2,100),(3,201),"
                      "(4,300)");
        Owned<TopsenderRecord> chart;
        top(chart, 1, 40);
        top(chart, 2, 30);
        top(chart, 3, 20);
        top(chart, 4, 10);
        QVERIFY(db->writeTopStations(chart.list));
        // Main genre 0 stands for the chart as a whole. Within a genre the places are counted
        // afresh: channel 3 is third overall but first in 200.
        QCOMPARE(rows("select main_genre_id,channel_id,platzierung from rdb_topsender_platzierung "
                      "order by main_genre_id,platzierung"),
                 QStringList({"0|1|1", "0|2|2", "0|3|3", "0|4|4", "100|1|1", "100|2|2", "200|3|1",
                              "300|4|1"}));
    }

    // At a start the chart may be stored before the genres and the channels: each of them places
    // the stored charts again, so that a chosen genre shows its places.
    void stationPlacingsFollowGenresAndChannelsStoredLater()
    {
        Owned<TopsenderRecord> chart;
        top(chart, 1, 40);
        top(chart, 2, 30);
        QVERIFY(db->writeTopStations(chart.list));
        const QString placings = "select main_genre_id,channel_id,platzierung from "
                                 "rdb_topsender_platzierung order by main_genre_id,platzierung";
        QCOMPARE(rows(placings), QStringList({"0|1|1", "0|2|2"}));

        Owned<DefineRecord> genres;
        // Genre 100 now has its child 101, but no channel is linked to either yet, so this write
        // leaves the placings as they were.
        define(genres, 100, "Rock", "Rock", 1, "101");
        define(genres, 101, "Indie");
        QVERIFY(db->writeGenres(genres.list));
        QCOMPARE(rows(placings), QStringList({"0|1|1", "0|2|2"}));

        Owned<cChannel> channels;
        channel(channels, 1, 1, "Eins", "101");
        channel(channels, 2, 1, "Zwei", "101");
        QVERIFY(db->writeChannels(channels.list, QString()));
        QCOMPARE(rows(placings), QStringList({"0|1|1", "0|2|2", "100|1|1", "100|2|2"}));

        // Genres stored after the channels place them too.
        Fixture::exec("delete from relation_genre_genre");
        // With the relations and the placings gone, the rows expected next can come from the
        // coming call alone. It has to find the chart and the channel links still stored.
        Fixture::exec("delete from rdb_topsender_platzierung");
        QVERIFY(db->writeGenres(genres.list));
        QCOMPARE(rows(placings), QStringList({"0|1|1", "0|2|2", "100|1|1", "100|2|2"}));
    }

    // Two updates: the chart stored before becomes the previous chart, placed against today's
    // genres; 150 entries give 100 placings; a repeated id keeps its first entry.
    void stationChartGenerations()
    {
        Fixture::exec("insert into define_genre (id,sequence) values (100,1),(101,0)");
        Fixture::exec("insert into relation_genre_genre (main_id,id) values (100,101)");
        Fixture::exec("insert into relation_channel_genre values (1,101),(2,101)");
        Owned<TopsenderRecord> a;
        top(a, 1, 10);
        top(a, 2, 20);
        // Were this second entry for channel 1 to count, its 99 would put it ahead of channel 2.
        // With the first value of 10 it comes second.
        top(a, 1, 99);
        QVERIFY(db->writeTopStations(a.list));
        QCOMPARE(rows("select id,time from rdb_topsender order by id"),
                 QStringList({"1|10", "2|20"}));

        Owned<TopsenderRecord> b;
        // The values exceed a signed 32-bit number, so they must be carried as 64-bit throughout.
        // They fall as i rises: channel 1 gets 4294967294 and leads the chart.
        for (int i = 1; i <= 150; ++i)
            top(b, i, 4294967295LL - i);
        QVERIFY(db->writeTopStations(b.list));
        QCOMPARE(Fixture::count("rdb_topsender"), 150);
        QCOMPARE(Fixture::value("select time from rdb_topsender where id=1").toLongLong(),
                 4294967294LL);
        QCOMPARE(rows("select id,time from rdb_topsender_last_entry order by id"),
                 QStringList({"1|10", "2|20"}));
        // The limit of 100 applies to the placings and not to the chart, which keeps its 150
        // entries.
        QCOMPARE(Fixture::count("rdb_topsender_platzierung", "main_genre_id=0"), 100);
        QCOMPARE(rows("select channel_id,platzierung from rdb_topsender_platzierung where "
                      "main_genre_id=100 order by platzierung"),
                 QStringList({"1|1", "2|2"}));
        // The previous chart had 20 for channel 2 and 10 for channel 1, so channel 2 leads here,
        // both overall and in genre 100, while the new chart has them the other way round.
        QCOMPARE(rows("select main_genre_id,channel_id,platzierung from "
                      "rdb_topsender_last_entry_platzierung order by 1,3"),
                 QStringList({"0|2|1", "0|1|2", "100|2|1", "100|1|2"}));
    }

    void stationChartFailureKeepsTheStoredCharts()
    {
        Owned<TopsenderRecord> a;
        top(a, 1, 10);
        QVERIFY(db->writeTopStations(a.list));
        Owned<TopsenderRecord> b;
        top(b, 2, 20);
        // The placing is refused once the new chart has been worked on, so undoing it must bring
        // back channel 1 and also clear the copy made for the previous chart. That table was empty
        // after the first call and has to be empty again.
        RefuseGuard guard("insert", "rdb_topsender_platzierung", "new.channel_id = 2");
        QVERIFY(!db->writeTopStations(b.list));
        QCOMPARE(rows("select id from rdb_topsender"), QStringList({"1"}));
        QCOMPARE(Fixture::count("rdb_topsender_last_entry"), 0);
        QCOMPARE(rows("select channel_id from rdb_topsender_platzierung"), QStringList({"1"}));
    }

    void podcastChartIsReplaced()
    {
        Fixture::exec("insert into define_podcast_genre (id,sequence) values (10,1),(11,0)");
        Fixture::exec("insert into relation_podcast_genre_genre (main_id,id) values (10,11)");
        Fixture::exec("insert into relation_podcast_genre (podcast_id,genre_id) values (5,11),"
                      "(6,11)");
        Owned<TopsenderRecord> first;
        top(first, 5, 3);
        top(first, 6, 7);
        // Podcast 6 leads with 7 against 3, overall and in main genre 10, which both podcasts
        // reach through its child 11.
        QVERIFY(db->writeTopPodcasts(first.list));
        QCOMPARE(rows("select main_genre_id,podcast_id,platzierung from "
                      "pdb_toppodcast_platzierung order by 1,3"),
                 QStringList({"0|6|1", "0|5|2", "10|6|1", "10|5|2"}));
        Owned<TopsenderRecord> second;
        top(second, 5, 9);
        QVERIFY(db->writeTopPodcasts(second.list));
        // The second chart names podcast 5 alone, and podcast 6 disappears from the chart and from
        // both sets of placings.
        QCOMPARE(rows("select id,count from pdb_toppodcasts"), QStringList({"5|9"}));
        QCOMPARE(rows("select main_genre_id,podcast_id from pdb_toppodcast_platzierung order by 1"),
                 QStringList({"0|5", "10|5"}));
    }

    // Ratings only update, take the records and empty the list; the later of two entries with
    // one id wins.
    void ratings()
    {
        Fixture::channel(1, 1, "A", 1, 1);
        Fixture::channel(2, 1, "B", 2, 2);
        Fixture::exec("insert into pdb_podcasts (id,ratingsum,ratingcount) values (3,0,0)");
        // A plain list is used here because the writer takes over the records. They must not be
        // used or deleted after the call, not even when it fails.
        QList<RatingRecord*> list;
        auto rate = [&](int id, int sum, int count) {
            auto* rating = new RatingRecord;
            rating->id = id;
            rating->sum = sum;
            rating->count = count;
            list.append(rating);
        };
        // The fillers put the two entries for channel 2 at places 19 and 20 and those for channel
        // 1 at 39 and 40, so each pair ends on a multiple of ten. Their unknown ids must neither
        // fail the call nor add channels.
        for (int i = 0; i < 18; ++i)
            rate(1000 + i, 1, 1); // no such channel
        rate(2, 7, 7);
        rate(2, 2, 2); // the 20th entry
        for (int i = 0; i < 18; ++i)
            rate(2000 + i, 1, 1);
        rate(1, 10, 3);
        rate(1, 12, 4);

        QVERIFY(db->writeChannelRatings(list));
        QVERIFY(list.isEmpty());
        QCOMPARE(rows("select id,ratingsum,ratingcount from rdb_channels order by id"),
                 QStringList({"1|12|4", "2|2|2"}));
        QCOMPARE(Fixture::count("rdb_channels"), 2);

        // The list is empty after the first call, and writing it again counts as success.
        QVERIFY(db->writeChannelRatings(list));
        rate(3, 9, 2);
        QVERIFY(db->writePodcastRatings(list));
        QVERIFY(list.isEmpty());
        QCOMPARE(rows("select ratingsum,ratingcount from pdb_podcasts"), QStringList({"9|2"}));

        // Channel 1 could take its new rating, but the refused update of channel 2 undoes it: the
        // sums stay 12 and 2. The list is emptied all the same, so a caller cannot simply pass it
        // in again.
        rate(1, 1, 1);
        rate(2, 5, 5);
        RefuseGuard guard("update", "rdb_channels", "new.id = 2");
        QVERIFY(!db->writeChannelRatings(list));
        QVERIFY(list.isEmpty());
        QCOMPARE(rows("select ratingsum from rdb_channels order by id"), QStringList({"12", "2"}));
    }

    // A catalogue merge on a worker thread and single-channel merges on this thread write at
    // the same time, each on its own connection.
    void mergesOnTwoThreads()
    {
        ThreadWarningGuard warnings;
        CatalogueThread worker;
        worker.count = 3000;
        worker.rounds = 5;
        int mergesWhileRunning = 0;
        bool channelsOk = true;
        worker.start();
        // This thread keeps merging channel 9 for as long as the worker runs. Each pass replaces
        // the same row and its links, so one channel and one genre link remain, however many
        // passes there were.
        for (int merge = 0; !worker.isFinished(); ++merge) {
            Owned<cChannel> one;
            channel(one, 9, 1, QString("Refresh %1").arg(merge), "4", "5");
            // A merge counts as simultaneous only if the worker was running both before and after
            // it. One that overlaps the worker's start or end would prove nothing.
            const bool running = worker.isRunning();
            channelsOk = db->writeChannels(one.list, QString()) && channelsOk;
            if (running && worker.isRunning())
                ++mergesWhileRunning;
            // The short pause gives the worker a chance to take the write lock between two merges.
            QThread::msleep(1);
        }
        QVERIFY(worker.wait(20000));
        QVERIFY(worker.ok);
        QVERIFY(channelsOk);
        QVERIFY(mergesWhileRunning >= 2);
        QCOMPARE(Fixture::count("rdb_streams"), 3000);
        // The worker's 3000 channels and channel 9 make 3001, so neither thread has lost or undone
        // the other's rows.
        QCOMPARE(Fixture::count("rdb_channels"), 3001);
        QCOMPARE(rows("select genre_id from relation_channel_genre where channel_id=9"),
                 QStringList({"4"}));
    }
};

QL_TEST_MAIN(TestCatalogWriters)

#include "tst_catalogwriters.moc"

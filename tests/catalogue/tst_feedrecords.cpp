/*
 * Checks how StationRecord and StreamRecord fill themselves from their table rows through load().
 * The tables are emptied before a test, which then writes at most one row and compares the
 * record's fields with it. The two types part ways when the id has no row: a station keeps all it
 * held, while a stream is reset and takes over the requested id.
 */
#include "catalogfixture.h"
#include "feedrecords.h"
#include "testenv.h"

class TestFeedRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Fixture::clear({"rdb_stations", "rdb_streams"}); }

    void stationLoadsItsRow()
    {
        Fixture::station(4, "Radio Vier", "vier.png", 2, 3, "http://vier.example/");
        StationRecord station;
        station.load(4);
        QCOMPARE(station.id, 4);
        QCOMPARE(station.getName(), QString("Radio Vier"));
        QCOMPARE(station.getLogo(), QString("vier.png"));
        QCOMPARE(station.typeId, 2);
        QCOMPARE(station.countryId, 3);
        QCOMPARE(station.getHomepage(), QString("http://vier.example/"));
    }

    void stationWithoutRowStaysAsItWas()
    {
        StationRecord fresh;
        fresh.load(99);
        QCOMPARE(fresh.id, 0);
        QVERIFY(fresh.getName().isEmpty());

        StationRecord filled;
        filled.setName("kept");
        filled.id = 7;
        // A record already in use must survive a missed load whole, its id 7 included.
        filled.load(99);
        QCOMPARE(filled.id, 7);
        QCOMPARE(filled.getName(), QString("kept"));
    }

    void streamLoadsItsRow()
    {
        Fixture::stream(12, 3, "http://stream.example/a", 2, 128);
        StreamRecord stream;
        stream.load(12);
        QCOMPARE(stream.id, 12);
        QCOMPARE(stream.channelId, 3);
        QCOMPARE(stream.getUrl(), QString("http://stream.example/a"));
        QCOMPARE(stream.formatId, 2);
        QCOMPARE(stream.quality, 128);
    }

    void streamWithoutRowKeepsOnlyTheId()
    {
        StreamRecord stream;
        stream.setUrl("old");
        stream.quality = 5;
        // The url and quality set above prove that load() clears old values even though row 13
        // does not exist.
        stream.load(13);
        QCOMPARE(stream.id, 13);
        QVERIFY(stream.getUrl().isEmpty());
        QCOMPARE(stream.channelId, 0);
        QCOMPARE(stream.formatId, 0);
        QCOMPARE(stream.quality, 0);
    }
};

QL_TEST_MAIN(TestFeedRecords)
#include "tst_feedrecords.moc"

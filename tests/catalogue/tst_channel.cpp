/*
 * Qt Test cases that write rows with Fixture, fetch the record through
 * Database::instance()->getChannel() and compare what its getters return. Catalogue channels and
 * own stations share that one lookup, told apart by an id offset. Much of what is checked is when
 * a value is kept: a test reads a value, changes the rows behind the record, then reads again to
 * see whether the old or the new value comes back. The order of inserts and getter calls inside a
 * test is therefore part of the check. The logo tests also rely on the image host that
 * initTestCase() puts into the settings.
 */
#include "apppaths.h"
#include "catalogfixture.h"
#include "channel.h"
#include "feedrecords.h"
#include "testenv.h"
#include "userdefinedstation.h"

#include <QSignalSpy>
#include <QThread>

namespace
{
// Keeps the order of getStreams(), so one list comparison checks both which streams were chosen
// and how they were sorted.
QStringList streamUrls(const cChannel& channel)
{
    QStringList urls;
    for (const StreamRecord* stream : channel.getStreams())
        urls.append(stream->getUrl());
    return urls;
}

// Used both in the settings text and in the expected placeholder URLs, so the two sides cannot
// drift apart. The .invalid domain is reserved and does not resolve.
const QString kImageHost = "images.test.invalid";
} // namespace

// Channels, own stations and the record cache of Database. Every test uses ids of its own,
// because cached records stay for the whole run.
class TestChannel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot once before the others and skips them if it fails, so the tests below
    // do not check again that the database is open.
    void initTestCase()
    {
        // The program folder is set before the first use of Database::instance() in this class.
        AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder(
            "testplayer", "[service]\nimage_host=" + kImageHost + "\n"));
        QVERIFY(Database::instance()->isOpen());
    }

    void cacheLoadsCatalogueChannelsOnce()
    {
        Fixture::station(1, "Radio Eins");
        // 999999 lies directly below the offset of own stations, which are looked up at 1000000
        // plus their row id, and must still give a catalogue channel. The trailing 4 and 15 come
        // back as rating sum and rating count.
        Fixture::channel(999999, 1, "Jazz", 4, 15);
        cChannel* channel = Database::instance()->getChannel(999999);
        QVERIFY(channel);
        QVERIFY(!channel->isUserDefined());
        QCOMPARE(channel->getId(), 999999);
        QCOMPARE(channel->getName(), QString("Jazz"));
        QCOMPARE(channel->getDescription(), QString("Jazz description"));
        QCOMPARE(channel->getRatingSum(), 4);
        QCOMPARE(channel->getRatingCount(), 15);
        QVERIFY(channel->getStation());
        QCOMPARE(channel->getStation()->getName(), QString("Radio Eins"));

        // The row changes behind the cached record. The second lookup must return the same pointer
        // with the old name, so it did not read the row again.
        Fixture::exec("update rdb_channels set name='Changed' where id=999999");
        QCOMPARE(Database::instance()->getChannel(999999), channel);
        QCOMPARE(channel->getName(), QString("Jazz"));
    }

    void missingChannelIsNotCached()
    {
        // A failed lookup must leave nothing behind in the cache, otherwise the row inserted next
        // would stay invisible.
        QVERIFY(!Database::instance()->getChannel(5001));
        Fixture::channel(5001, 1, "Later");
        cChannel* channel = Database::instance()->getChannel(5001);
        QVERIFY(channel);
        QCOMPARE(channel->getName(), QString("Later"));
    }

    void ownStationIsCachedUnderItsOffsetId()
    {
        Fixture::userStation(5, "Mein Sender", "http://own.example/live", 0, 2,
                             "http://own.example/");
        cChannel* channel = Database::instance()->getChannel(1000005);
        QVERIFY(channel);
        QVERIFY(channel->isUserDefined());
        // The record reports its bare row id: looked up as 1000005, it answers 5. Code that wants
        // to look it up again has to add kUserStationOffset first.
        QCOMPARE(channel->getId(), 5);
        QCOMPARE(channel->getDisplayName(), QString("Mein Sender"));
        QCOMPARE(channel->getHomepage(), QString("http://own.example/"));
        QVERIFY(channel->isFavorite());
        QCOMPARE(Database::instance()->getChannel(1000005), channel);
        // Catalogue channel 5 is another record.
        QVERIFY(Database::instance()->getChannel(5) != channel);

        // No stream row is inserted here. The single stream is made from the station's own URL,
        // which is why its id and format id are 0.
        const QList<const StreamRecord*> streams = channel->getStreams();
        QCOMPARE(streams.size(), 1);
        QCOMPARE(streams.first()->getUrl(), QString("http://own.example/live"));
        QCOMPARE(streams.first()->id, 0);
        QCOMPARE(streams.first()->formatId, 0);
        // The lists hold pointers, so equality means that the second call returned the same stream
        // record instead of building a new one.
        QCOMPARE(channel->getStreams(), streams);
    }

    void missingOwnStationDoesNotLoad()
    {
        // Checks both ways in, the cache lookup with the offset id and a direct load() with the
        // bare row id.
        QVERIFY(!Database::instance()->getChannel(1000077));
        cUserDefinedStation station;
        QVERIFY(!station.load(77));
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("stationName");
        QTest::addColumn<bool>("stationRow");
        QTest::addColumn<QString>("channelName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("station and channel") << "Radio Zwei" << true << "Klassik"
                                             << "Radio Zwei - Klassik";
        // Only this exact spelling drops the channel name. The next row shows that the comparison
        // is case-sensitive.
        QTest::newRow("Live shows the station") << "Radio Zwei" << true << "Live"
                                                << "Radio Zwei";
        QTest::newRow("live is a channel name") << "Radio Zwei" << true << "live"
                                                << "Radio Zwei - live";
        // The separator stays even when the station name is empty, hence the leading blank in the
        // expected text.
        QTest::newRow("missing station") << "" << false << "Pop"
                                         << " - Pop";
    }

    void displayNames()
    {
        // Qt Test calls this slot once for each data row. The static counter gives the four rows
        // the ids 101 to 104; with one fixed id, later rows would get the record cached by the
        // first.
        static int nextId = 100;
        const int id = ++nextId;
        QFETCH(QString, stationName);
        QFETCH(bool, stationRow);
        QFETCH(QString, channelName);
        QFETCH(QString, expected);
        if (stationRow)
            Fixture::station(id, stationName);
        Fixture::channel(id, id, channelName);
        cChannel* channel = Database::instance()->getChannel(id);
        QVERIFY(channel);
        QCOMPARE(channel->getDisplayName(), expected);
        if (!stationRow) {
            // With no station row, getStation() still returns a record that can be dereferenced,
            // with id 0, and the logo falls back to the placeholder for id 0.
            QCOMPARE(channel->getStation()->id, 0);
            QVERIFY(channel->getHomepage().isEmpty());
            QCOMPARE(channel->getLogoUrl(),
                     "http://" + kImageHost + "/bilder/platzhalter_sender_id0_60.gif");
        }
    }

    void neverLoadedChannelSaysSo()
    {
        // Built directly and not loaded from any row, so the getters have to cope without data: a
        // fixed text as display name, empty strings for the rest.
        const cChannel bare;
        QCOMPARE(bare.getDisplayName(), QString("nicht geladen !!!!"));
        QVERIFY(bare.getHomepage().isEmpty());
        QVERIFY(bare.getStationTypeName().isEmpty());
        QVERIFY(bare.getLandName().isEmpty());
    }

    void streamsBestQualityFirstWithoutFormatOne()
    {
        Fixture::station(20, "Radio Zwanzig");
        Fixture::channel(20, 20, "Rock");
        // The last argument decides the order: 192, 128, 64. Rows go in unsorted so that insertion
        // order cannot pass by chance. Stream 202 has the highest value of this channel, 320, but
        // is left out for its format id 1, and 205 belongs to channel 21.
        Fixture::stream(201, 20, "http://s/low", 2, 64);
        Fixture::stream(202, 20, "http://s/wma-best", 1, 320);
        Fixture::stream(203, 20, "http://s/high", 3, 192);
        Fixture::stream(204, 20, "http://s/mid", 2, 128);
        Fixture::stream(205, 21, "http://s/other-channel", 2, 999);
        cChannel* channel = Database::instance()->getChannel(20);
        QCOMPARE(streamUrls(*channel),
                 QStringList({"http://s/high", "http://s/mid", "http://s/low"}));
        // Loaded once: later rows do not appear.
        Fixture::stream(206, 20, "http://s/late", 2, 500);
        // The late stream has the value 500 and would come first if the rows were read again.
        QCOMPARE(streamUrls(*channel).size(), 3);
    }

    void channelWithOnlyFormatOneAsksAgain()
    {
        Fixture::station(22, "Radio Zweiundzwanzig");
        Fixture::channel(22, 22, "Talk");
        Fixture::stream(221, 22, "http://s/wma", 1, 128);
        cChannel* channel = Database::instance()->getChannel(22);
        // An empty result is not kept as loaded. The next call queries again and finds the stream
        // added in between, unlike a list that already has entries.
        QVERIFY(channel->getStreams().isEmpty());
        Fixture::stream(222, 22, "http://s/mp3", 2, 128);
        QCOMPARE(streamUrls(*channel), QStringList({"http://s/mp3"}));
    }

    void namesOfGenresLanguagesTypeAndCountry()
    {
        // The trailing 4 and 6 are the station type and country ids that the define_stationtyp and
        // define_land rows below resolve to names.
        Fixture::station(30, "Radio Dreissig", QString(), 4, 6);
        Fixture::channel(30, 30, "Mix");
        Fixture::exec("insert into define_genre (id,name) values (1,'Jazz'),(2,'Blues')");
        Fixture::exec("insert into relation_channel_genre values (30,1),(30,2)");
        Fixture::exec("insert into define_sprache (id,name) values (7,'Deutsch'),(8,'English')");
        Fixture::exec("insert into relation_channel_sprachen values (30,7),(30,8)");
        Fixture::exec("insert into define_stationtyp (id,name) values (4,'Privat')");
        Fixture::exec("insert into define_land (id,name) values (6,'Österreich')");
        cChannel* channel = Database::instance()->getChannel(30);
        QCOMPARE(channel->getGenreNames(), QString("Jazz | Blues"));
        QCOMPARE(channel->getSprachenNames(), QString("Deutsch | English"));
        QCOMPARE(channel->getStationTypeName(), QString("Privat"));
        QCOMPARE(channel->getLandName(), QString("Österreich"));
    }

    void mainGenreIsCachedOnlyOnceKnown()
    {
        Fixture::station(31, "Radio Einunddreissig");
        Fixture::channel(31, 31, "Soul");
        Fixture::exec("insert into relation_channel_genre values (31,11)");
        cChannel* channel = Database::instance()->getChannel(31);
        // Genre 11 has no main genre yet, so the answer is 0 and must not be kept. Once the
        // relation 11 to 3 exists, the getter returns 3 and holds on to it, even after the row
        // changes to 4.
        QCOMPARE(channel->getMainGenreId(), 0);
        QCOMPARE(channel->getLogoUrl(),
                 "http://" + kImageHost + "/bilder/platzhalter_sender_id0_60.gif");
        // The genre id passed in goes into the placeholder URL even though the channel's own main
        // genre is still unknown.
        QCOMPARE(channel->getLogoUrlForGenre("12"),
                 "http://" + kImageHost + "/bilder/platzhalter_sender_id12_60.gif");
        Fixture::exec("insert into relation_genre_genre values (11,3)");
        QCOMPARE(channel->getMainGenreId(), 3);
        Fixture::exec("update relation_genre_genre set main_id=4 where id=11");
        QCOMPARE(channel->getMainGenreId(), 3);
    }

    void logoComesFromTheLogoBase()
    {
        QVERIFY(
            Database::instance()->setSysVal("SenderLogoBaseUrl", "http://logos.example/", true));
        Fixture::station(32, "Radio Logo", "radio32.png");
        Fixture::channel(32, 32, "Live");
        cChannel* channel = Database::instance()->getChannel(32);
        // The URL is the logo base followed by the station's logo file name. With a logo present,
        // the genre given to getLogoUrlForGenre() has no effect.
        QCOMPARE(channel->getLogoUrl(), QString("http://logos.example/radio32.png"));
        QCOMPARE(channel->getLogoUrlForGenre("5"), QString("http://logos.example/radio32.png"));
    }

    void ownStationGenreAndLogo()
    {
        Fixture::exec("insert into define_genre (id,name) values (40,'Metal')");
        Fixture::userStation(40, "Metal Home", "http://own/metal", 40);
        Fixture::userStation(41, "No Genre", "http://own/none", 0);
        cChannel* metal = Database::instance()->getChannel(1000040);
        cChannel* none = Database::instance()->getChannel(1000041);
        QCOMPARE(metal->getGenreNames(), QString("Metal"));
        QCOMPARE(none->getGenreNames(), QString("TEXT_GENRE_UNBEKANNT"));
        const QString placeholder =
            "http://" + kImageHost + "/bilder/platzhalter_sender_id%1_60.gif";
        // While genre 40 has no main genre, an own station gets placeholder 95, and a genre passed
        // in does not override it. The fallback is not kept: after the relation 40 to 9 is added,
        // the same record yields 9.
        QCOMPARE(metal->getLogoUrl(), placeholder.arg(95));
        QCOMPARE(metal->getLogoUrlForGenre("12"), placeholder.arg(95));
        Fixture::exec("insert into relation_genre_genre values (40,9)");
        QCOMPARE(metal->getMainGenreId(), 9);
        QCOMPARE(metal->getLogoUrl(), placeholder.arg(9));
        QVERIFY(metal->getStationTypeName().isEmpty());
    }

    void placings()
    {
        Fixture::station(50, "Radio Charts");
        Fixture::channel(50, 50, "Hits");
        Fixture::exec("insert into rdb_topsender_platzierung values (50,2,7)");
        Fixture::exec("insert into rdb_topsender_last_entry_platzierung values (50,2,9)");
        cChannel* channel = Database::instance()->getChannel(50);
        QCOMPARE(channel->getTopPlatzierung(2), 7);
        QCOMPARE(channel->getLastTopPlatzierung(2), 9);
        // A number without a row gives 0 in both tables, while 2 finds the places 7 and 9.
        QCOMPARE(channel->getTopPlatzierung(3), 0);
        QCOMPARE(channel->getLastTopPlatzierung(3), 0);
    }

    void ownStationsHaveNoCatalogueData()
    {
        // Catalogue data of channel 51 must not show for own station 51.
        Fixture::channel(51, 51, "Catalogue");
        Fixture::exec("insert into rdb_topsender_platzierung values (51,2,1)");
        Fixture::exec("insert into define_sprache (id,name) values (51,'Dansk')");
        Fixture::exec("insert into relation_channel_sprachen values (51,51)");
        Fixture::userStation(51, "Own", "http://own/51");
        cChannel* own = Database::instance()->getChannel(1000051);
        // Both records have the row id 51. A query by that bare id would find place 1 and the
        // language Dansk here.
        QCOMPARE(own->getTopPlatzierung(2), 0);
        QVERIFY(own->getSprachenNames().isEmpty());
    }

    void feedSettersAppendIds()
    {
        cChannel channel;
        // Each call appends to the list instead of replacing it. Empty parts are skipped, while
        // text that is no number becomes 0: "1,,3" adds 1 and 3, then "x,4" adds 0 and 4.
        channel.setGenreIds("1,,3");
        channel.setGenreIds("x,4");
        channel.setSprachenIds("");
        channel.setSprachenIds("9,");
        QCOMPARE(channel.getGenreIds(), QList<int>({1, 3, 0, 4}));
        QCOMPARE(channel.getSprachenIds(), QList<int>({9}));
    }

    void ownStationSavesAndRemoves()
    {
        // Both tables are emptied first because the counts and the queries without a where clause
        // below expect just the rows of this test.
        Fixture::exec("delete from rdb_user_stations");
        Fixture::exec("delete from rdb_recent_sender");
        QSignalSpy refresh(Database::instance(), &Database::currentModelRefreshRequested);
        cUserDefinedStation station;
        station.setName("Neu");
        station.setHomepage("http://neu/");
        station.setGenreId(3);
        station.setFormatId(2);
        station.setStreamUrl("http://neu/stream");
        // The first save inserts a row and gives the object its id. The second finds that id set
        // and updates the same row, so the count stays at 1.
        QVERIFY(station.save());
        const int id = station.getId();
        QVERIFY(id > 0);
        station.setName("Umbenannt");
        QVERIFY(station.save());
        QCOMPARE(station.getId(), id);
        QCOMPARE(Fixture::count("rdb_user_stations"), 1);
        QCOMPARE(Fixture::value("select name from rdb_user_stations where id=?", {id}).toString(),
                 QString("Umbenannt"));
        QCOMPARE(Fixture::value("select stream_url from rdb_user_stations").toString(),
                 QString("http://neu/stream"));

        station.addToRecent();
        // The recent list stores the offset id, which keeps own stations apart from catalogue
        // channels with the same number. Adding an entry does not request a model refresh.
        QCOMPARE(Fixture::column("select id from rdb_recent_sender"),
                 QVariantList{QVariant(id + kUserStationOffset)});
        QCOMPARE(refresh.count(), 0);
        QCOMPARE(getLastRecentChannel(), Database::instance()->getChannel(id + kUserStationOffset));

        // Removing the station also deletes its recent entry and requests exactly one refresh.
        QVERIFY(station.remove());
        QCOMPARE(Fixture::count("rdb_user_stations"), 0);
        QCOMPARE(Fixture::count("rdb_recent_sender"), 0);
        QCOMPARE(refresh.count(), 1);
        QVERIFY(!getLastRecentChannel());
    }

    void ownStationIsNoCatalogueFavourite()
    {
        Fixture::exec("insert into rdb_favoriten (id) values (60)");
        Fixture::userStation(60, "Own Sixty", "http://own/60");
        cChannel* own = Database::instance()->getChannel(1000060);
        // The own station shares the number 60 with a favourite channel. Toggling or rating it
        // must not touch the catalogue entry, so the favourite row stays and channel 60 can still
        // be added as rated.
        own->toggleFavorite();
        QCOMPARE(Fixture::count("rdb_favoriten", "id=60"), 1);
        QVERIFY(own->rate(5));
        // Channel 60 counts as not rated yet.
        QVERIFY(Database::instance()->addRatedChannel(60));
    }

    void lastRecentChannel()
    {
        Fixture::exec("delete from rdb_recent_sender");
        QVERIFY(!getLastRecentChannel());
        Fixture::station(70, "Radio Siebzig");
        Fixture::channel(70, 70, "Oldies");
        Fixture::userStation(70, "Own Seventy", "http://own/70");
        Fixture::exec("insert into rdb_recent_sender (id) values (70)");
        QCOMPARE(getLastRecentChannel(), Database::instance()->getChannel(70));
        // The newest entry wins. 70 and 1000070 differ only by the offset, so this also shows that
        // the entry leads to the own station and not to channel 70.
        Fixture::exec("insert into rdb_recent_sender (id) values (1000070)");
        cChannel* own = getLastRecentChannel();
        QVERIFY(own && own->isUserDefined());
        QCOMPARE(own->getDisplayName(), QString("Own Seventy"));
        // A stale entry of a removed own station gives no record.
        Fixture::exec("insert into rdb_recent_sender (id) values (1000071)");
        // The stale newest entry gives null; the lookup does not fall back to the older entry
        // 1000070, which is still valid.
        QVERIFY(!getLastRecentChannel());
    }

    void cacheIsSafeAcrossThreads()
    {
        Fixture::station(80, "Radio Threads");
        Fixture::channel(80, 80, "Parallel");
        Fixture::stream(801, 80, "http://s/a", 2, 1);
        Fixture::stream(802, 80, "http://s/b", 2, 2);
        ThreadWarningGuard guard;
        // Each thread writes only its own slot, and the slots are read after wait() has returned,
        // so the arrays need no lock.
        cChannel* seen[4] = {};
        int streamCounts[4] = {};
        QList<QThread*> threads;
        for (int i = 0; i < 4; ++i) {
            // The index is captured by value because the loop variable moves on before the threads
            // run. A missing channel is recorded as -1, which fails the later comparison with 2.
            threads.append(QThread::create([&, i] {
                cChannel* channel = Database::instance()->getChannel(80);
                seen[i] = channel;
                streamCounts[i] = channel ? int(channel->getStreams().size()) : -1;
            }));
        }
        for (QThread* thread : threads)
            thread->start();
        for (QThread* thread : threads) {
            QVERIFY(thread->wait(10000));
            delete thread;
        }
        cChannel* channel = Database::instance()->getChannel(80);
        for (int i = 0; i < 4; ++i) {
            // All threads must have received the one cached record. Had several of them loaded it,
            // the pointers could differ, and streams loaded twice could give counts above 2.
            QCOMPARE(seen[i], channel);
            QCOMPARE(streamCounts[i], 2);
        }
        QCOMPARE(channel->getStreams().size(), 2);
        QVERIFY2(ThreadWarningGuard::seen().isEmpty(),
                 qPrintable(ThreadWarningGuard::seen().join('\n')));
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included here,
// after the class definition.
QL_TEST_MAIN(TestChannel)
#include "tst_channel.moc"

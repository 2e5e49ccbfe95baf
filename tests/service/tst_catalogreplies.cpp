/*
 * Drives the catalogue client against a fake web service and checks what its replies leave in the
 * test's database. A test seeds rows, gives the service canned answers, starts a request and then
 * compares tables, stored time stamps and the number of requests sent. The order matters: init()
 * first puts the tables and keys into a known state, answers must be set before the request
 * starts, and a snapshot from databaseState() is worth something only when taken after the
 * seeding. A successful request lets the client go by itself, except for the single channel; after
 * a failed one the test deletes it. The builders below produce the XML, and their ids and time
 * stamps are chosen so that old and new values can be told apart.
 */
#include "apppaths.h"
#include "cinternet.h"
#include "database.h"
#include "fakewebservice.h"
#include "servicetesthelpers.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QDateTime>
#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTimer>
#include <QtTest>

using ServiceTest::Outcome;
using ServiceTest::send;
using ServiceTest::stored;
using SqlTest::rows;

namespace
{
// Used twice: init() hands the list to startAfresh, and databaseState() takes its snapshot from
// it. A table left out here is not compared by the tests that expect no change. The podcast top
// list tables are not in it, which is why topLists() clears its tables itself.
const QStringList kTables = {"rdb_stations",
                             "rdb_channels",
                             "rdb_streams",
                             "relation_channel_genre",
                             "relation_channel_sprachen",
                             "define_genre",
                             "define_sendung_genre",
                             "define_sprache",
                             "define_land",
                             "define_stationtyp",
                             "define_streamformat",
                             "define_podcast_genre",
                             "relation_genre_genre",
                             "relation_land_land",
                             "rdb_topsender",
                             "rdb_topsender_platzierung",
                             "pdb_podcasts",
                             "version_info",
                             "sys_val"};

// qFatal ends the whole program, so a mistyped setup statement cannot pass for a wrong reply. The
// returned query stands before its first row, and a caller that reads values has to call next()
// first.
QSqlQuery run(const QString& statement)
{
    QSqlQuery query(Database::instance()->connection());
    if (!query.exec(statement))
        qFatal("statement failed: %s", qPrintable(statement));
    return query;
}

// The name is pasted into the statement, so it must be a plain table name. A result of -1 means
// that no row came back, which no expected count can match.
int count(const QString& table)
{
    QSqlQuery query = run("select count(*) from " + table);
    return query.next() ? query.value(0).toInt() : -1;
}

// Every row of the tables the replies write, to see that a failed reply changed nothing.
QStringList databaseState()
{
    // Holds one string per table, with the name in front so that a failed comparison tells where
    // the change is. The select has no order, so two snapshots are equal only if unchanged tables
    // return their rows in the same sequence. The time stamps are covered too, because sys_val is
    // in the list.
    QStringList state;
    for (const QString& table : kTables)
        state << table + ":" + rows("select * from " + table).join(';');
    return state;
}

// The logo elements go in front of the time stamp and the records behind the page number. A
// morePages of 1 announces a further page and 0 marks the last one, so stationPage(3, 0, "T3",
// ...) closes a three page catalogue.
QByteArray stationPage(int page, int morePages, const QByteArray& timestamp, const QByteArray& body,
                       const QByteArray& logos = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><UpdateDBResp>" + logos + "<Timestamp>" +
           timestamp + "</Timestamp><MorePages>" + QByteArray::number(morePages) +
           "</MorePages><Page>" + QByteArray::number(page) + "</Page>" + body + "</UpdateDBResp>";
}

// Gives one station, one channel and one stream that refer to each other, with ids made by
// appending zeros: id 2 yields station 2, channel 20 and stream 200. Different ids therefore never
// collide within a table. Only the last digit enters the creation date, so 2 gives 2024-01-02 and
// 2001 gives 2024-01-01, and the text keeps its length.
QByteArray stationRecords(int id)
{
    const QByteArray n = QByteArray::number(id);
    return "<Stations><Se><Id>" + n + "</Id><N>Station " + n + "</N><T>1</T><L>49</L></Se>" +
           "</Stations><Channels><Ch><Id>" + n + "0</Id><SId>" + n + "</SId><N>Channel " + n +
           "</N><G>7</G><S>2</S><TimeCreated>2024-01-0" + n.right(1) +
           "</TimeCreated></Ch></Channels><Streams><St><Id>" + n + "00</Id><CId>" + n +
           "0</CId><U>http://stream/" + n + "</U><F>2</F><Q>128</Q></St></Streams>";
}

// Ids count up while the t values count down: topList(101) runs from id 1 with 999 to id 101 with
// 899. The stamp top2 differs from the top0 stored beforehand, so a written list can be recognised
// by its key.
QByteArray topList(int entries)
{
    QByteArray xml = "<UpdateTopsenderResp><timestamp>top2</timestamp>";
    for (int i = 1; i <= entries; ++i)
        xml += "<id t=\"" + QByteArray::number(1000 - i) + "\">" + QByteArray::number(i) + "</id>";
    return xml + "</UpdateTopsenderResp>";
}
} // namespace

// Replies of the catalogue requests against the fake web service, merged into the test's
// database: paging, stored time stamps, and replies that must change nothing.
class TestCatalogReplies : public QObject
{
    Q_OBJECT

    FakeWebService m_service;

private Q_SLOTS:
    // A failed check here makes Qt Test skip all test functions, so none of them runs without a
    // listening service or an open database.
    void initTestCase()
    {
        QVERIFY(m_service.startAsService(5000));
        QVERIFY(Database::instance()->isOpen());
    }

    // Qt Test calls this before each test function and again before each data row. emptyPages()
    // and defineLists() also call it by hand to begin their second half from the same state.
    void init()
    {
        // These starting stamps differ from those in the replies, so a stored T0 or l0 proves that
        // the key was not written. The difference of 7 serves versionCheck() in the same way, and
        // P-1 is the id the catalogue requests must carry.
        const QList<QPair<QString, QString>> values = {
            {"PlayerId", "P-1"},
            {"DB_Time", "T0"},
            {"DB_Genre_Time", "g0"},
            {"DB_SendungGenre_Time", "sg0"},
            {"DB_Sprachen_Time", "s0"},
            {"DB_Laender_Time", "l0"},
            {"DB_Typen_Time", "t0"},
            {"DB_Formate_Time", "f0"},
            {"DB_Topsender_Time", "top0"},
            {"DB_Pod_Genre_Time", "pg0"},
            {"SenderRating_Time", ""},
            {"PodcastRating_Time", ""},
            {"SenderLogoBaseUrl", "http://old/s/"},
            {"SendungLogoBaseUrl", "http://old/b/"},
            {"SystemTimeDiff", "7"},
        };
        QVERIFY(ServiceTest::startAfresh(m_service, kTables, values));
    }

    // Three pages: pages 2 and 3 are asked with the first PId and time stamp; everything is
    // written once after the last page, whose time stamp is stored.
    void catalogueOverThreePages()
    {
        // Station 90 is deleted by page 1, while no page mentions station 95. Its survival shows
        // that the catalogue is merged into the table and does not replace it.
        run("insert into rdb_stations (id,name) values (90,'gone'),(95,'stays')");
        // Channel 20 is delivered again by page 2. Its rating sum of 5 must survive that, and the
        // expected change time stays blank although the page carries 2024-01-02. Channel 91 is
        // there to be deleted by page 2.
        run("insert into rdb_channels (id,name,changetime,ratingsum,ratingcount) values "
            "(20,'rated',' ',5,9),(91,'gone','',0,0)");
        // The logo addresses differ by page on purpose: page 2 names a sender address, and page 3
        // sends that element empty along with a filled programme address. The old sender address
        // has to remain, so neither the address of the earlier page nor the empty one is stored.
        m_service.setServicePages(
            "UpdateDB",
            {stationPage(1, 1, "T1",
                         stationRecords(1) + "<Stations><deleted><id>90</id></deleted></Stations>"),
             stationPage(2, 1, "T2",
                         stationRecords(2) + "<Channels><deleted><id>91</id></deleted></Channels>",
                         "<SenderlogoBaseUrl>http://l2/</SenderlogoBaseUrl>"),
             stationPage(3, 0, "T3", stationRecords(3),
                         "<SenderlogoBaseUrl></SenderlogoBaseUrl>"
                         "<SendunglogoBaseUrl>http://b3/</SendunglogoBaseUrl>")},
            1);
        const Outcome outcome = send([](cInternet& c) { c.UpdateDB(); });
        // Comparing the whole list checks two things at once: the type is 0, and completion was
        // reported once for the three pages together and not once per page.
        QCOMPARE(outcome.completions, QList<int>{0});
        QVERIFY(outcome.success);
        QVERIFY(outcome.progress > 0);
        // The client may vanish only after it has reported completion, so the check is repeated
        // while events are processed.
        QTRY_VERIFY(outcome.client.isNull());

        const QList<FakeWebRequest> requests = m_service.serviceRequests("UpdateDB");
        QCOMPARE(requests.size(), 3);
        // The stamp has to be T0 in all three requests even though page 1 has already answered
        // with T1. Page stamps must not leak into the requests that follow.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(requests.at(i).element("Page"), QString::number(i + 1));
            QCOMPARE(requests.at(i).element("PId"), QString("P-1"));
            QCOMPARE(requests.at(i).element("Timestamp"), QString("T0"));
        }
        // Station 95 was inserted without type and country, and these null columns appear as empty
        // text between the separators.
        QCOMPARE(rows("select id,name,typ_id,land_id from rdb_stations order by id"),
                 QStringList(
                     {"1|Station 1|1|49", "2|Station 2|1|49", "3|Station 3|1|49", "95|stays||"}));
        QCOMPARE(rows("select id,station_id,changetime,ratingsum from rdb_channels order by id"),
                 QStringList({"10|1|2024-01-01|0", "20|2||5", "30|3|2024-01-03|0"}));
        QCOMPARE(rows("select id,channel_id,url from rdb_streams order by id"),
                 QStringList({"100|10|http://stream/1", "200|20|http://stream/2",
                              "300|30|http://stream/3"}));
        // Each of the three delivered channels names a single genre, which makes three relation
        // rows.
        QCOMPARE(count("relation_channel_genre"), 3);
        QCOMPARE(stored("DB_Time"), QString("T3"));
        QCOMPARE(stored("SenderLogoBaseUrl"), QString("http://old/s/"));
        QCOMPARE(stored("SendungLogoBaseUrl"), QString("http://b3/"));
    }

    // Each page is read, and the catalogue merged, on a thread of its own while the GUI
    // thread's own event loop goes on: no event loop runs nested inside the reply's handling,
    // and a client deleted during the merge completes nothing.
    void pagesAndMergeRunWithoutANestedLoop_data()
    {
        QTest::addColumn<bool>("deleteDuringMerge");
        QTest::newRow("whole") << false;
        QTest::newRow("client deleted during the merge") << true;
    }

    void pagesAndMergeRunWithoutANestedLoop()
    {
        // The 2000 stations of page 1 bring as many channels and streams, 6000 records in all.
        // Reading and merging them takes long enough for the 1 ms timer to tick in between.
        QFETCH(bool, deleteDuringMerge);
        QByteArray records;
        for (int id = 1; id <= 2000; ++id)
            records += stationRecords(id);
        m_service.setServicePages(
            "UpdateDB",
            {stationPage(1, 1, "T1", records), stationPage(2, 0, "T2", stationRecords(2001))}, 1);
        int deepest = 0;
        int ticks = 0;
        QTimer watch;
        // The slot runs in the GUI thread, in whichever event loop is innermost at that moment.
        // The highest level seen therefore reveals a nested loop, provided that a tick falls into
        // it.
        connect(&watch, &QTimer::timeout, [&] {
            ++ticks;
            deepest = qMax(deepest, QThread::currentThread()->loopLevel());
        });
        watch.start(1);
        // The client is created here and not through send() because the test needs its own event
        // loop around the request. The QPointer turns null however the client is deleted.
        QPointer<cInternet> client = new cInternet;
        QList<int> completions;
        connect(client.data(), &cInternet::RequestComplete, [&](int type) { completions << type; });
        QObject context;
        // The context object makes the slot run in the GUI thread even if progress is signalled
        // from another one. It also ends the connection when the test returns; the database
        // outlives this function, and a remaining slot would use a client variable that is gone.
        // Later progress signals find a null pointer, which delete accepts.
        if (deleteDuringMerge)
            connect(Database::instance(), &Database::updateProgress, &context,
                    [&](int, int) { delete client.data(); });
        // Run inside an event loop of level 1: a loop nested in the reply's handling would show
        // as level 2.
        QEventLoop loop;
        // The start is put off until the loop runs. Called directly, UpdateDB() would begin at
        // level 0 and the expected level of 1 would say less.
        QTimer::singleShot(0, &loop, [&] { client->UpdateDB(); });
        QTimer done;
        // Polling covers three endings: the completion, a client deleted without one, and a
        // request that hangs. With a tick at most every millisecond, the limit of 20000 ticks
        // allows at least about 20 seconds.
        connect(&done, &QTimer::timeout, &loop, [&] {
            if (!completions.isEmpty() || !client || ticks > 20000)
                loop.quit();
        });
        done.start(5);
        loop.exec();
        // Without a single tick the depth would still be 0 and nothing would have been observed,
        // so this check comes before the comparison of the level.
        QVERIFY(ticks > 0);
        QCOMPARE(deepest, 1);
        if (deleteDuringMerge) {
            QVERIFY(completions.isEmpty());
            // The merge ends whole although its client is gone.
            QTRY_COMPARE_WITH_TIMEOUT(count("rdb_stations"), 2001, 10000);
            // All 2001 stations are in the table, yet the stamp is still T0: writing the records
            // does not by itself store the stamp. The next catalogue request will again ask from
            // T0 and merge the same records once more.
            QCOMPARE(stored("DB_Time"), QString("T0"));
        } else {
            QCOMPARE(completions, QList<int>{0});
            QCOMPARE(count("rdb_stations"), 2001);
            QCOMPARE(stored("DB_Time"), QString("T2"));
        }
    }

    // A page over the reply bound, and pages that never end, fail cleanly once their replies
    // pass the bounds: nothing is written and the time stamp stays.
    void boundedReplies_data()
    {
        // The limits are text for the service's ini file and need their closing newline. The two
        // request counts form a range, because the exact page at which the paged bound is noticed
        // is not fixed by the test.
        QTest::addColumn<QString>("limits");
        QTest::addColumn<int>("morePages");
        QTest::addColumn<int>("minRequests");
        QTest::addColumn<int>("maxRequests");

        // The padding alone is 8 KB, so the first page already exceeds the limit of 4 KB and no
        // second request may follow.
        QTest::newRow("page over the reply bound") << "max_reply_kb=4\n" << 0 << 1 << 1;
        // Each page is a little over 8 KB of XML, so by the eighth page the total exceeds 64 KB.
        // The range of 2 to 20 shows that paging did start and that it stopped.
        QTest::newRow("pages that never end") << "max_paged_kb=64\n" << 1 << 2 << 20;
    }

    void boundedReplies()
    {
        QFETCH(QString, limits);
        QFETCH(int, morePages);
        QFETCH(int, minRequests);
        QFETCH(int, maxRequests);
        // The limits are appended to the usual ini text, and the new program folder must be set
        // before the client is created by send().
        AppPaths::setProgramFolder(
            TestEnvironment::makeProgramFolder("testplayer", m_service.serviceIni(5000) + limits));
        // QCOMPARE and QVERIFY leave the function at once when they fail. The guard puts the
        // normal folder back on that path too, so the small limits do not reach later tests.
        const auto restore = qScopeGuard([this] {
            AppPaths::setProgramFolder(
                TestEnvironment::makeProgramFolder("testplayer", m_service.serviceIni(5000)));
        });
        // An XML comment adds size without changing the meaning of the page. Only its length can
        // be the reason for the failure.
        const QByteArray padding = "<!--" + QByteArray(8 * 1024, 'x') + "-->";
        // The same page is returned for every request. With morePages set to 1 it always announces
        // another one, so only the bound on the total can end the paging.
        m_service.setServiceReply("UpdateDB",
                                  stationPage(1, morePages, "T9", stationRecords(1) + padding));
        const QStringList before = databaseState();

        const Outcome outcome = send([](cInternet& c) { c.UpdateDB(); });
        QCOMPARE(outcome.completions, QList<int>{0});
        QVERIFY(!outcome.success);
        QCOMPARE(databaseState(), before);
        QCOMPARE(stored("DB_Time"), QString("T0"));
        const int requests = m_service.serviceRequests("UpdateDB").size();
        QVERIFY2(requests >= minRequests && requests <= maxRequests,
                 qPrintable(QString::number(requests)));
        // The client is still there after a failure and belongs to the test. Deleting through the
        // pointer is harmless if it is already null.
        delete outcome.client.data();
    }

    // The catalogue's time stamp is stored with the logo addresses of its reply, or not at all.
    void timeStampGoesWithTheLogoAddresses()
    {
        // Only the write of the programme logo address is refused. That the sender address and the
        // time stamp also keep their old values shows that the three are stored together. The
        // guard has to live until the request is over.
        SqlTest::RefuseGuard guard("update", "sys_val", "new.key = 'SendungLogoBaseUrl'");
        m_service.setServiceReply(
            "UpdateDB", stationPage(1, 0, "T9", stationRecords(1),
                                    "<SenderlogoBaseUrl>http://s9/</SenderlogoBaseUrl>"
                                    "<SendunglogoBaseUrl>http://b9/</SendunglogoBaseUrl>"));
        const Outcome outcome = send([](cInternet& c) { c.UpdateDB(); });
        QCOMPARE(outcome.completions, QList<int>{0});
        QVERIFY(!outcome.success);
        QCOMPARE(stored("DB_Time"), QString("T0"));
        QCOMPARE(stored("SenderLogoBaseUrl"), QString("http://old/s/"));
        QCOMPARE(stored("SendungLogoBaseUrl"), QString("http://old/b/"));
    }

    // An empty page is asked again; a few empty answers in a row end the request.
    void emptyPages()
    {
        // The queued answers are used up in order: page 1, two empty ones, then page 2. Page 2 is
        // thus asked three times, and the two empty answers neither end the request nor advance
        // the page number.
        const QByteArray first = stationPage(1, 1, "T1", stationRecords(1));
        m_service.queueServiceAnswer("UpdateDB", FakeWebService::serviceAnswer(first));
        m_service.queueServiceAnswer("UpdateDB", FakeWebReply::ok(QByteArray()));
        m_service.queueServiceAnswer("UpdateDB", FakeWebReply::ok(QByteArray()));
        m_service.queueServiceAnswer(
            "UpdateDB", FakeWebService::serviceAnswer(stationPage(2, 0, "T2", stationRecords(2))));
        Outcome outcome = send([](cInternet& c) { c.UpdateDB(); });
        QCOMPARE(outcome.completions, QList<int>{0});
        QVERIFY(outcome.success);
        QStringList pages;
        for (const FakeWebRequest& request : m_service.serviceRequests("UpdateDB"))
            pages << request.element("Page");
        QCOMPARE(pages, QStringList({"1", "2", "2", "2"}));
        QCOMPARE(count("rdb_stations"), 2);
        QCOMPARE(stored("DB_Time"), QString("T2"));

        // Starts again with empty tables and the old stamp, and the requests are counted afresh.
        // The expected 4 below belongs to the second half alone.
        init();
        // This answer is given to every request, unlike the queued ones. The first question and
        // three repetitions make the 4 requests after which the client gives up.
        m_service.setServiceAnswer("UpdateDB", FakeWebReply::ok(QByteArray()));
        const QStringList before = databaseState();
        outcome = send([](cInternet& c) { c.UpdateDB(); });
        QCOMPARE(outcome.completions, QList<int>{0});
        QVERIFY(!outcome.success);
        QCOMPARE(m_service.serviceRequests("UpdateDB").size(), 4);
        QCOMPARE(databaseState(), before);
        QVERIFY(outcome.client);
        delete outcome.client.data();
    }

    // Replies that cannot be used write nothing, store no key, and complete once as failed.
    void unusableReplies_data()
    {
        QTest::addColumn<ClientCall>("call");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("root");
        QTest::addColumn<FakeWebReply>("answer");
        QTest::addColumn<bool>("afterGoodPage");

        const FakeWebReply garbage = FakeWebReply::ok(QByteArray::fromHex(
            "7d3a91ff0c2e4b88a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718"));
        const FakeWebReply status500 =
            FakeWebReply::withStatus(500, "<html><body>Internal Server Error</body></html>");
        const FakeWebReply empty = FakeWebReply::ok(QByteArray());
        // The XML is cut before it is packed as a service answer. The packing is therefore intact
        // and the reader meets the break inside the document, while the garbage bytes are not
        // packed at all.
        const auto truncated = [](const QByteArray& xml) {
            return FakeWebService::serviceAnswer(xml.left(xml.size() * 2 / 3));
        };
        // The stamps in these replies end in 9 and occur nowhere in the starting values. Should
        // part of a spoiled reply be stored, the snapshots would differ.
        const QByteArray catalogue = stationPage(1, 0, "T9", stationRecords(1));
        const QByteArray defines = "<r><Genre><timestamp>g9</timestamp><item><id>1</id><name>Pop"
                                   "</name></item></Genre><Laender><timestamp>l9</timestamp>"
                                   "<item><id>2</id></item></Laender></r>";
        const QByteArray ratings = "<UpdatePodcastRatingResp><Timestamp>R9</Timestamp><rating "
                                   "id=\"10\" sum=\"3\" ct=\"1\"/></UpdatePodcastRatingResp>";
        const QByteArray version = "<r><player version=\"9.9.9\"/><general PId=\"NEW\" "
                                   "ServerTime=\"20240101120000\"/></r>";

        // The good reply is never sent whole; it is only the source of the truncated row. An empty
        // wrongRoot leaves out the row for a wrong root element.
        struct Request {
            const char* name;
            ClientCall call;
            int type;
            const char* root;
            QByteArray good;
            QByteArray wrongRoot; // empty where the feed fixes no root
        };
        // The wrong roots contain records that would be usable under the right one, so only the
        // root can cause the refusal. The top list has 101 entries because a whole list of that
        // length would be written; cut to two thirds it must count as failed, unlike a complete
        // short list, which succeeds.
        const QList<Request> requests = {
            {"0", [](cInternet& c) { c.UpdateDB(); }, 0, "UpdateDB", catalogue,
             "<UpdateDBRespX><Timestamp>T9</Timestamp>" + stationRecords(1) + "</UpdateDBRespX>"},
            {"1", [](cInternet& c) { c.UpdateListen(); }, 1, "UpdateListen", defines, ""},
            {"2", [](cInternet& c) { c.UpdateTopsender(); }, 2, "UpdateTopsender", topList(101),
             ""},
            {"3", [](cInternet& c) { c.UpdatePodListen(); }, 3, "UpdatePodListen", defines, ""},
            {"12", [](cInternet& c) { c.VersionCheck(); }, 12, "VersionCheck", version, ""},
            {"15", [](cInternet& c) { c.UpdateChannel(10); }, 15, "UpdateChannel", catalogue,
             "<html><body>" + stationRecords(1) + "</body></html>"},
            {"16", [](cInternet& c) { c.UpdateSenderRating(); }, 16, "UpdateSenderRating", ratings,
             "<Ratings><Timestamp>R9</Timestamp><rating id=\"10\" sum=\"3\" ct=\"1\"/></Ratings>"},
            {"17", [](cInternet& c) { c.UpdatePodRating(); }, 17, "UpdatePodRating", ratings, ""},
        };
        for (const Request& r : requests) {
            QTest::addRow("%s garbage", r.name) << r.call << r.type << r.root << garbage << false;
            QTest::addRow("%s truncated", r.name)
                << r.call << r.type << r.root << truncated(r.good) << false;
            QTest::addRow("%s HTTP 500", r.name)
                << r.call << r.type << r.root << status500 << false;
            // An empty catalogue page is not a failure at first but is asked again, which would
            // break the single request expected here. emptyPages() covers that case.
            if (r.type != 0)
                QTest::addRow("%s empty", r.name) << r.call << r.type << r.root << empty << false;
            if (!r.wrongRoot.isEmpty())
                QTest::addRow("%s wrong root", r.name)
                    << r.call << r.type << r.root << FakeWebService::serviceAnswer(r.wrongRoot)
                    << false;
        }
        // In these last two rows page 1 is good and only page 2 fails. The records of page 1 must
        // not be found in the database afterwards.
        QTest::newRow("0 page 2 truncated") << requests.first().call << 0 << "UpdateDB"
                                            << truncated(stationPage(2, 0, "T9", "")) << true;
        QTest::newRow("0 page 2 HTTP 500")
            << requests.first().call << 0 << "UpdateDB" << status500 << true;
    }

    void unusableReplies()
    {
        QFETCH(ClientCall, call);
        QFETCH(int, type);
        QFETCH(QString, root);
        QFETCH(FakeWebReply, answer);
        QFETCH(bool, afterGoodPage);
        // The rating replies name id 10. With this channel present, a rating taken from an
        // unusable reply would change a row and show up in the snapshot.
        run("insert into rdb_channels (id,name,changetime) values (10,'c','')");
        if (afterGoodPage)
            m_service.queueServiceAnswer(
                root, FakeWebService::serviceAnswer(stationPage(1, 1, "T1", stationRecords(1))));
        // Queued after the good page, if there is one, so it answers the last request expected.
        // The snapshot follows the seeding and precedes the request.
        m_service.queueServiceAnswer(root, answer);
        const QStringList before = databaseState();

        const Outcome outcome = send(call);
        QCOMPARE(outcome.completions, QList<int>{type});
        QVERIFY(!outcome.success);
        QCOMPARE(databaseState(), before);
        // One request, or two after a good page: an unusable reply is not asked for again.
        QCOMPARE(m_service.serviceRequests(root).size(), afterGoodPage ? 2 : 1);
        QVERIFY(outcome.client); // failed requests leave the client to its creator
        delete outcome.client.data();
    }

    // Each list's key is stored after its own writer succeeded; a list whose writer failed
    // keeps its key.
    void defineLists()
    {
        // A rel element lists related ids separated by commas, and each becomes a row of its own:
        // genre 1 with 3,4 gives the pairs 1|3 and 1|4.
        const QByteArray xml =
            "<UpdateListenResp>"
            "<Genre><timestamp>g1</timestamp><item><id>1</id><name>Pop</name><sequence>2"
            "</sequence><rel>3,4</rel></item></Genre>"
            "<SendungGenre><timestamp>sg1</timestamp><item><id>5</id><name>News</name></item>"
            "</SendungGenre>"
            "<Sprachen><timestamp>s1</timestamp><item><id>2</id><name>Deutsch</name></item>"
            "</Sprachen>"
            "<Laender><timestamp>l1</timestamp><item><id>49</id><name>DE</name><rel>50</rel>"
            "</item></Laender>"
            "<Typen><timestamp>t1</timestamp><item><id>1</id><name>Public</name></item></Typen>"
            "<Formate><timestamp>f1</timestamp><item><id>2</id><name>MP3</name></item></Formate>"
            "</UpdateListenResp>";
        m_service.setServiceReply("UpdateListen", xml);
        Outcome outcome = send([](cInternet& c) { c.UpdateListen(); });
        QCOMPARE(outcome.completions, QList<int>{1});
        QVERIFY(outcome.success);
        QCOMPARE(rows("select id,name,sequence from define_genre"), QStringList({"1|Pop|2"}));
        QCOMPARE(rows("select main_id,id from relation_genre_genre order by id"),
                 QStringList({"1|3", "1|4"}));
        QCOMPARE(rows("select id from define_sendung_genre"), QStringList({"5"}));
        QCOMPARE(rows("select id from define_sprache"), QStringList({"2"}));
        QCOMPARE(rows("select main_id,id from relation_land_land"), QStringList({"49|50"}));
        QCOMPARE(rows("select id from define_stationtyp"), QStringList({"1"}));
        QCOMPARE(rows("select name from define_streamformat"), QStringList({"MP3"}));
        const QStringList keys = {"DB_Genre_Time",   "DB_SendungGenre_Time", "DB_Sprachen_Time",
                                  "DB_Laender_Time", "DB_Typen_Time",        "DB_Formate_Time"};
        QStringList stamps;
        for (const QString& key : keys)
            stamps << stored(key);
        QCOMPARE(stamps, QStringList({"g1", "sg1", "s1", "l1", "t1", "f1"}));

        init();
        m_service.setServiceReply("UpdateListen", xml);
        {
            // The braces limit the refusal to this one request. Only the country with id 49 is
            // turned away, so the other five lists can be written.
            SqlTest::RefuseGuard guard("insert", "define_land", "new.id = 49");
            outcome = send([](cInternet& c) { c.UpdateListen(); });
        }
        QCOMPARE(outcome.completions, QList<int>{1});
        // One failed list makes the whole request count as failed, although the others have been
        // stored.
        QVERIFY(!outcome.success);
        QCOMPARE(count("define_land"), 0);
        QCOMPARE(count("define_genre"), 1);
        stamps.clear();
        for (const QString& key : keys)
            stamps << stored(key);
        // Countries come fourth in the reply, and the two lists after them still receive their new
        // stamps. A failed writer does not stop the rest, and l0 stays so that the countries are
        // requested from the old stamp again.
        QCOMPARE(stamps, QStringList({"g1", "sg1", "s1", "l0", "t1", "f1"}));
        delete outcome.client.data();
    }

    void podcastGenres()
    {
        // The reply also carries a country list. This request takes only the podcast genres, so
        // the country table must remain empty.
        m_service.setServiceReply("UpdatePodListen",
                                  "<r><Genre><timestamp>pg1</timestamp><item><id>8</id><name>Talk"
                                  "</name><rel>9</rel></item></Genre><Laender><item><id>1</id>"
                                  "</item></Laender></r>");
        const Outcome outcome = send([](cInternet& c) { c.UpdatePodListen(); });
        QCOMPARE(outcome.completions, QList<int>{3});
        QVERIFY(outcome.success);
        QCOMPARE(rows("select id,name from define_podcast_genre"), QStringList({"8|Talk"}));
        QCOMPARE(count("relation_podcast_genre_genre"), 1);
        QCOMPARE(count("define_land"), 0);
        QCOMPARE(stored("DB_Pod_Genre_Time"), QString("pg1"));
    }

    // A top list of 100 entries or fewer is not written and its key not stored.
    void topLists_data()
    {
        // The rows sit on both sides of the limit: 100 entries are still too few and 101 are
        // enough. Stations and podcasts share the test and differ in call, tables and key.
        QTest::addColumn<ClientCall>("call");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("placings");
        QTest::addColumn<QString>("key");

        const ClientCall stations = [](cInternet& c) { c.UpdateTopsender(); };
        const ClientCall podcasts = [](cInternet& c) { c.UpdateToppodcast(); };
        QTest::newRow("stations 100") << stations << 2 << 100 << "rdb_topsender"
                                      << "rdb_topsender_platzierung"
                                      << "DB_Topsender_Time";
        QTest::newRow("stations 101") << stations << 2 << 101 << "rdb_topsender"
                                      << "rdb_topsender_platzierung"
                                      << "DB_Topsender_Time";
        QTest::newRow("podcasts 100") << podcasts << 6 << 100 << "pdb_toppodcasts"
                                      << "pdb_toppodcast_platzierung"
                                      << "DB_Toppodcasts_Time";
        QTest::newRow("podcasts 101") << podcasts << 6 << 101 << "pdb_toppodcasts"
                                      << "pdb_toppodcast_platzierung"
                                      << "DB_Toppodcasts_Time";
    }

    void topLists()
    {
        QFETCH(ClientCall, call);
        QFETCH(int, type);
        QFETCH(int, entries);
        QFETCH(QString, table);
        QFETCH(QString, placings);
        QFETCH(QString, key);
        const bool written = entries > 100;
        run("delete from " + table);
        run("delete from " + placings);
        // One old row shows what happens to the previous list. After 100 entries it is still there
        // and the count is 1; after 101 the count is 101 and not 102, so the old list was
        // replaced.
        run("insert into " + table + " values (5000,1)");
        // The podcast key is not among the values of init(), so the old stamp is set here for both
        // kinds.
        QVERIFY(Database::instance()->setSysVal(key, "top0", true));
        m_service.setServiceReply(type == 2 ? "UpdateTopsender" : "UpdateToppodcast",
                                  topList(entries));
        const Outcome outcome = send(call);
        QCOMPARE(outcome.completions, QList<int>{type});
        // A list that is too short is not an error: the request succeeds and the client goes, but
        // the table and the key stay as they were.
        QVERIFY(outcome.success);
        QTRY_VERIFY(outcome.client.isNull());
        QCOMPARE(count(table), written ? entries : 1);
        // The placings stop at 100. With 101 entries the list table holds them all, while the
        // placings table holds one fewer.
        QCOMPARE(count(placings), written ? 100 : 0);
        QCOMPARE(stored(key), QString(written ? "top2" : "top0"));
    }

    // The update offer is stored as module 1111111; the player id and the time difference only
    // from values that are there and readable.
    void versionCheck_data()
    {
        // The %1 is replaced by a server time when the test runs. P-1 and a false flag stand for
        // the values from init() that must survive.
        QTest::addColumn<QString>("general");
        QTest::addColumn<QString>("playerId");
        QTest::addColumn<bool>("timeDiffStored");

        QTest::newRow("complete") << "<general PId=\"P-9\" ServerTime=\"%1\"/>"
                                  << "P-9" << true;
        QTest::newRow("without general") << ""
                                         << "P-1" << false;
        QTest::newRow("empty id, unreadable time") << "<general PId=\"\" ServerTime=\"soon\"/>"
                                                   << "P-1" << false;
    }

    void versionCheck()
    {
        QFETCH(QString, general);
        QFETCH(QString, playerId);
        QFETCH(bool, timeDiffStored);
        // Module 1111111 already has a row, which the offer must overwrite and not duplicate. The
        // row of module 0 must stay untouched.
        run("insert into version_info (modul,version) values ('1111111','1.0.0'),('0','3.02.4')");
        // The server clock is set one hour ahead, so a difference of about 3600 seconds is
        // expected. The text has whole seconds only.
        const QString serverTime =
            QDateTime::currentDateTime().addSecs(3600).toString("yyyyMMddhhmmss");
        m_service.setServiceReply("VersionCheck",
                                  QString("<VersionCheckResp><player version=\"3.10.0\" "
                                          "status=\"2\" update=\"http://u/setup\" "
                                          "infourl=\"http://u/info\" infosize=\"300,200\"/>" +
                                          general.arg(serverTime) + "</VersionCheckResp>")
                                      .toUtf8());
        const Outcome outcome = send([](cInternet& c) { c.VersionCheck(); });
        QCOMPARE(outcome.completions, QList<int>{12});
        QVERIFY(outcome.success);
        QCOMPARE(
            rows("select modul,version,status,download_url,info_url,info_size from "
                 "version_info order by modul"),
            QStringList({"0|3.02.4||||", "1111111|3.10.0|2|http://u/setup|http://u/info|300,200"}));
        QCOMPARE(stored("PlayerId"), playerId);
        const int diff = stored("SystemTimeDiff").toInt();
        // Some time passes between building the reply and reading it, and the fraction of a second
        // is lost, hence the tolerance of 5 seconds. In the other rows the difference must be
        // exactly the old 7.
        if (timeDiffStored)
            QVERIFY2(qAbs(diff - 3600) <= 5, qPrintable(QString::number(diff)));
        else
            QCOMPARE(diff, 7);
    }

    // One channel: written like the catalogue, the client stays for its creator, ratings of the
    // stored channel stay.
    void oneChannel()
    {
        // The stored channel has its own name and ratings. The reply replaces the name with
        // Channel 1, while the sum 3 and the count 11 stay.
        run("insert into rdb_channels (id,name,changetime,ratingsum,ratingcount) values "
            "(10,'old','',3,11)");
        m_service.setServiceReply("UpdateChannel", stationPage(0, 0, "", stationRecords(1)));
        const Outcome outcome = send([](cInternet& c) { c.UpdateChannel(10); });
        QCOMPARE(outcome.completions, QList<int>{15});
        QVERIFY(outcome.success);
        // The expected value is -1, where the full catalogue must report a progress above 0.
        QCOMPARE(outcome.progress, qint64(-1));
        QCOMPARE(m_service.serviceRequests("UpdateChannel").first().element("ChannelId"),
                 QString("10"));
        QCOMPARE(rows("select id,name,ratingsum,ratingcount from rdb_channels"),
                 QStringList({"10|Channel 1|3|11"}));
        QCOMPARE(count("rdb_stations"), 1);
        QCOMPARE(count("rdb_streams"), 1);
        // Waiting processes events, so a deletion that was merely deferred would happen before the
        // next check.
        QTest::qWait(20); // nothing happens: the client is not deleted
        QVERIFY(outcome.client);
        delete outcome.client.data();
    }

    void ratings_data()
    {
        QTest::addColumn<ClientCall>("call");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("timestamp");

        // Holds a known id, an id that is in neither table, and an element without attributes.
        // Only the first may have an effect, and the other two must not make the request fail.
        const QString ratings = "<rating id=\"10\" sum=\"14\" ct=\"3\"/><rating id=\"404\" "
                                "sum=\"1\" ct=\"1\"/><rating/>";
        QTest::newRow("channels") << ClientCall([](cInternet& c) { c.UpdateSenderRating(); }) << 16
                                  << "<UpdatePodcastRatingResp><Timestamp>R1</Timestamp>" +
                                         ratings + "</UpdatePodcastRatingResp>"
                                  << "SenderRating_Time"
                                  << "rdb_channels"
                                  << "R1";
        // The podcast ratings are also accepted under the root element of the catalogue.
        QTest::newRow("podcasts, catalogue root")
            << ClientCall([](cInternet& c) { c.UpdatePodRating(); }) << 17
            << "<UpdateDBResp><Timestamp>R2</Timestamp>" + ratings + "</UpdateDBResp>"
            << "PodcastRating_Time"
            << "pdb_podcasts"
            << "R2";
        // Without a stamp in the reply the ratings are still written, and the key ends up empty.
        QTest::newRow("without time stamp")
            << ClientCall([](cInternet& c) { c.UpdateSenderRating(); }) << 16
            << "<UpdatePodcastRatingResp>" + ratings + "</UpdatePodcastRatingResp>"
            << "SenderRating_Time"
            << "rdb_channels"
            << "";
    }

    void ratings()
    {
        QFETCH(ClientCall, call);
        QFETCH(int, type);
        QFETCH(QString, xml);
        QFETCH(QString, key);
        QFETCH(QString, table);
        QFETCH(QString, timestamp);
        run("insert into rdb_channels (id,name,changetime,ratingsum,ratingcount) values "
            "(10,'c','',1,1)");
        // Both tables get a row with id 10, whichever of them the data row examines.
        run("insert into pdb_podcasts (id,ratingsum,ratingcount) values (10,1,1)");
        // init() leaves these keys empty, which is also the result expected without a time stamp.
        // A filled value is needed to show that the key was really overwritten.
        QVERIFY(Database::instance()->setSysVal(key, "20000101000000", true));
        m_service.setServiceReply(type == 16 ? "UpdateSenderRating" : "UpdatePodRating",
                                  xml.toUtf8());
        const Outcome outcome = send(call);
        QCOMPARE(outcome.completions, QList<int>{type});
        QVERIFY(outcome.success);
        // The sum becomes 14 and not 15, so a rating replaces the old values and is not added to
        // them. A single row also means that the unknown id 404 was not inserted.
        QCOMPARE(rows("select id,ratingsum,ratingcount from " + table), QStringList({"10|14|3"}));
        QCOMPARE(stored(key), timestamp);
        QTRY_VERIFY(outcome.client.isNull());
    }
};

QL_TEST_MAIN(TestCatalogReplies)

#include "tst_catalogreplies.moc"

/*
 * Drives cInternet through its podcast list and episode downloads against a local fake web
 * service, then compares the requests it sent, the signals it emitted and the rows it left in the
 * database. The tests share one FakeWebService and one database, which init() resets before each
 * test function and data row. A test first registers its replies, then passes a client call to
 * send(), and reads the result from the returned Outcome and from SQL. Failure tests compare a
 * database snapshot taken before the call with one taken after it.
 */
#include "cinternet.h"
#include "database.h"
#include "fakewebservice.h"
#include "servicetesthelpers.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

using ServiceTest::Outcome;
using ServiceTest::send;
using ServiceTest::stored;
using SqlTest::rows;

namespace
{
// The tables that init() hands to startAfresh() and that databaseState() compares. A write to a
// table missing here would go unnoticed by the tests that expect no change.
const QStringList kTables = {"pdb_podcasts", "pdb_podcast_folgen", "relation_podcast_genre",
                             "sys_val"};

// Gives one string per table, its rows joined by semicolons, so a mismatch points at the table
// concerned.
QStringList databaseState()
{
    QStringList state;
    for (const QString& table : kTables)
        state << table + ":" + rows("select * from " + table).join(';');
    return state;
}

// Page numbers start at 0: a page 0 with morePages 1 makes the client ask for page 1, and
// morePages 0 ends the download.
QByteArray folgenPage(int page, int morePages, const QByteArray& timestamp,
                      const QByteArray& folgen)
{
    return "<UpdatePodFolgenResp><timestamp>" + timestamp + "</timestamp><MorePages>" +
           QByteArray::number(morePages) + "</MorePages><Page>" + QByteArray::number(page) +
           "</Page>" + folgen + "</UpdatePodFolgenResp>";
}

// Title, description and URL all derive from name, so two calls with the same arguments describe
// the same episode. The name goes into the XML unescaped and must hold no markup characters.
QByteArray folge(int podcastId, const QByteArray& name)
{
    return "<FOLGE pod_id=\"" + QByteArray::number(podcastId) + "\" datum=\"20240105\" titel=\"" +
           name + "\" description=\"About " + name + "\" enc_url=\"http://m.test/" + name +
           ".mp3\" enc_size=\"1234\" enc_mime_typ=\"audio/mpeg\"/>";
}

// Podcast 5 carries a full set of attributes, with markup escaped inside its title; podcast 6 has
// only an id and a title, which shows the defaults.
const QByteArray kPodcastList =
    "<UpdatePodcastResp><timestamp>P1</timestamp>"
    "<URL id=\"5\" channel_id=\"9\" sprache=\"2\" genre=\"3,4\" datum_eingetragen=\"2024-01-01\" "
    "bild_url=\"http://img.test/5.png\" description=\"Talk\" title=\"&lt;b&gt;Show&lt;/b&gt;\" "
    "homepage=\"http://home.test/\" autor=\"A\">http://feeds.test/5.xml</URL>"
    "<URL id=\"6\" title=\"Six\">http://feeds.test/6.xml</URL>"
    "<deleted>7</deleted><deleted>8</deleted></UpdatePodcastResp>";
} // namespace

// The podcast list and episode replies against the fake web service.
class TestPodcastReplies : public QObject
{
    Q_OBJECT

    FakeWebService m_service;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.startAsService(5000));
        QVERIFY(Database::instance()->isOpen());
    }

    // Qt Test runs this before each test function and each data row, so the time stamps P0 and F0
    // are the known starting point everywhere below.
    void init()
    {
        QVERIFY(ServiceTest::startAfresh(
            m_service, kTables,
            {{"PlayerId", "P-1"}, {"DB_Podcast_Time", "P0"}, {"DB_PodcastFolgen_Time", "F0"}}));
        for (int id : {7, 8})
            rows(QString("insert into pdb_podcasts (id,titel) values (%1,'old')").arg(id));
    }

    void podcastList()
    {
        m_service.setServiceReply("UpdatePodcast", kPodcastList);
        QList<int> downloaded;
        // The lambda connects before it starts the request, so no signal can be missed. It appends
        // to a local by reference, which therefore has to outlive the client's activity.
        const Outcome outcome = send([&downloaded](cInternet& c) {
            QObject::connect(&c, &cInternet::DownloadComplete, &c,
                             [&downloaded](int type) { downloaded.append(type); });
            c.UpdatePodcast();
        });
        // Comparing whole lists also catches a signal that arrives twice.
        QCOMPARE(downloaded, QList<int>{4});
        QCOMPARE(outcome.completions, QList<int>{4});
        QVERIFY(outcome.success);
        QCOMPARE(m_service.serviceRequests("UpdatePodcast").first().element("Timestamp"),
                 QString("P0"));
        QCOMPARE(rows("select id,url,titel,description,homepage,channel_id,sprache_id,logo,"
                      "creationtime,autor,podcast_status from pdb_podcasts order by id"),
                 (QStringList{"5|http://feeds.test/5.xml|Show|Talk|http://home.test/|9|2|"
                              "http://img.test/5.png|2024-01-01|A|0",
                              "6|http://feeds.test/6.xml|Six|||0|0|DEF_IMAGE_NO_GENRE|||0",
                              "7||old||||||||"}));
        // The attribute genre="3,4" becomes two relation rows, while podcast 6 without a genre
        // adds none.
        QCOMPARE(rows("select podcast_id,genre_id from relation_podcast_genre"),
                 (QStringList{"5|3", "5|4"}));
        QCOMPARE(stored("DB_Podcast_Time"), QString("P1"));
    }

    void episodesOverTwoPages()
    {
        rows("insert into pdb_podcasts (id,titel,podcast_status) values (5,'abo',1)");
        // The second page repeats episode a, so four episodes arrive but three rows are expected.
        m_service.setServicePages("UpdatePodFolgen",
                                  {folgenPage(0, 1, "F1", folge(5, "a") + folge(5, "b")),
                                   folgenPage(1, 0, "F2", folge(5, "c") + folge(5, "a"))},
                                  0);
        QList<int> downloaded;
        const Outcome outcome = send([&downloaded](cInternet& c) {
            QObject::connect(&c, &cInternet::DownloadComplete, &c,
                             [&downloaded](int type) { downloaded.append(type); });
            c.UpdatePodFolgen();
        });
        // Two pages still count as one download: completion is reported once, not per page.
        QCOMPARE(downloaded, QList<int>{5});
        QCOMPARE(outcome.completions, QList<int>{5});
        QVERIFY(outcome.success);
        const QList<FakeWebRequest> requests = m_service.serviceRequests("UpdatePodFolgen");
        QCOMPARE(requests.size(), 2);
        // The stored time stamp F0 goes out with the first request only. The follow-up leaves it
        // empty and identifies itself by page number and player id.
        QCOMPARE(requests.at(0).element("Timestamp"), QString("F0"));
        QCOMPARE(requests.at(1).element("Timestamp"), QString());
        QCOMPARE(requests.at(1).element("Page"), QString("1"));
        QCOMPARE(requests.at(1).element("PId"), QString("P-1"));
        // Ordering by rowid shows that the repeated episode a kept its first row; deleting and
        // inserting it again would have moved it behind c.
        QCOMPARE(rows("select podcast_id,titel,description,datum,enclosure_url,enclosure_size,"
                      "enclosure_mime_type from pdb_podcast_folgen order by rowid"),
                 (QStringList{"5|a|About a|20240105|http://m.test/a.mp3|1234|audio/mpeg",
                              "5|b|About b|20240105|http://m.test/b.mp3|1234|audio/mpeg",
                              "5|c|About c|20240105|http://m.test/c.mp3|1234|audio/mpeg"}));
        // The time stamp of the last page wins over the F1 of the first.
        QCOMPARE(stored("DB_PodcastFolgen_Time"), QString("F2"));
    }

    void badRepliesWriteNothing_data()
    {
        QTest::addColumn<ClientCall>("call");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QList<FakeWebReply>>("answers");
        // Cutting 30 bytes removes the closing root tag (20) and the last closing deleted tag
        // (10). Both podcasts are complete by then, so the error appears only after usable data
        // was read.
        const FakeWebReply truncatedList =
            FakeWebService::serviceAnswer(kPodcastList.left(kPodcastList.size() - 30));
        const FakeWebReply status500 = FakeWebReply::withStatus(500, "<html>error</html>");
        const ClientCall podcasts = [](cInternet& c) { c.UpdatePodcast(); };
        const ClientCall folgen = [](cInternet& c) { c.UpdatePodFolgen(); };
        QTest::newRow("list truncated")
            << podcasts << 4 << "UpdatePodcast" << QList<FakeWebReply>{truncatedList};
        QTest::newRow("list HTTP 500")
            << podcasts << 4 << "UpdatePodcast" << QList<FakeWebReply>{status500};
        QTest::newRow("list empty") << podcasts << 4 << "UpdatePodcast"
                                    << QList<FakeWebReply>{FakeWebReply::ok(QByteArray())};
        const QByteArray page = folgenPage(0, 0, "F9", folge(5, "a"));
        // The cut leaves just the first two characters of the closing root tag, behind a complete
        // episode.
        QTest::newRow("episodes truncated")
            << folgen << 5 << "UpdatePodFolgen"
            << QList<FakeWebReply>{FakeWebService::serviceAnswer(page.left(page.size() - 20))};
        // Page 0 is valid and announces another page, which then fails. Nothing from page 0 may
        // remain in the database either.
        QTest::newRow("episodes page 2 fails")
            << folgen << 5 << "UpdatePodFolgen"
            << QList<FakeWebReply>{
                   FakeWebService::serviceAnswer(folgenPage(0, 1, "F9", folge(5, "a"))), status500};
    }

    void badRepliesWriteNothing()
    {
        QFETCH(ClientCall, call);
        QFETCH(int, type);
        QFETCH(QString, root);
        QFETCH(QList<FakeWebReply>, answers);
        for (const FakeWebReply& answer : answers)
            m_service.queueServiceAnswer(root, answer);
        // Taken after init() has seeded the tables, so the comparison covers rows and time stamps
        // alike.
        const QStringList before = databaseState();
        const Outcome outcome = send(call);
        // A failed download must still report completion exactly once, with its own type.
        QCOMPARE(outcome.completions, QList<int>{type});
        QVERIFY(!outcome.success);
        QCOMPARE(databaseState(), before);
        // The client still exists after a failure, so the test has to delete it.
        QVERIFY(outcome.client);
        delete outcome.client.data();
    }

    void failedWriterKeepsTheTimeStamp()
    {
        m_service.setServiceReply("UpdatePodcast", kPodcastList);
        // The reply itself is valid; the database refuses genre 4 of podcast 5, in the middle of
        // the writing. The guard needs a name, since an unnamed temporary would be destroyed at
        // the end of this statement.
        SqlTest::RefuseGuard refuse("insert", "relation_podcast_genre", "new.genre_id = 4");
        const QStringList before = databaseState();
        const Outcome outcome = send([](cInternet& c) { c.UpdatePodcast(); });
        QVERIFY(!outcome.success);
        // Work done before the refused insert, such as podcast rows, must be gone again. With the
        // old time stamp kept, the next request asks from P0 once more.
        QCOMPARE(databaseState(), before);
        QCOMPARE(stored("DB_Podcast_Time"), QString("P0"));
        delete outcome.client.data();
    }
};

QL_TEST_GUI_MAIN(TestPodcastReplies)
#include "tst_podcastreplies.moc"

/*
 * Drives podcast feed refreshes and episode downloads over real HTTP and checks the outcome in the
 * objects, the database, the download folder and the server's request log. A test first gives the
 * local server its routes, then stores a podcast or builds a loose episode, starts the transfer
 * and lets the event loop run until a signal or the download state settles. The server, the
 * settings, the tables and one temporary folder are shared, so init() resets them before each test
 * and each data row. Podcast objects already handed out by the database are not reset there, which
 * is why tests that assert an untouched title use ids of their own.
 */
#include "cinternet.h"
#include "database.h"
#include "fakewebservice.h"
#include "noticehostdouble.h"
#include "podcast.h"
#include "podcastfolge.h"
#include "servicetraffic.h"
#include "sqltesthelpers.h"
#include "testenv.h"
#include "transfer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace
{
// The title goes in as raw bytes without escaping, so a caller can pass entities or text in
// another encoding. There is no XML declaration; a test that needs one puts it in front.
QByteArray rss(const QByteArray& title, const QByteArray& items = QByteArray())
{
    return "<rss><channel><title>" + title + "</title>" + items + "</channel></rss>";
}

// An empty title or date leaves the whole element out, so the parser meets an item that lacks it
// and not one with an empty value.
QByteArray rssItem(const QByteArray& url, const QByteArray& title, const QByteArray& date,
                   const QByteArray& length = "0")
{
    QByteArray item = "<item>";
    if (!title.isEmpty())
        item += "<title>" + title + "</title>";
    if (!date.isEmpty())
        item += "<pubDate>" + date + "</pubDate>";
    return item + "<enclosure url=\"" + url + "\" length=\"" + length +
           "\" type=\"audio/mpeg\"/></item>";
}

// The default condition "1" is true for each row. The condition is pasted into the statement as it
// stands, so callers quote their own SQL literals.
int count(const QString& table, const QString& where = "1")
{
    return SqlTest::value("select count(*) from " + table + " where " + where).toInt();
}

// A sink that takes at most limit bytes, as a full disk does.
class FullDevice : public QBuffer
{
public:
    explicit FullDevice(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }

protected:
    // Takes what still fits and reports the shorter count, then reports an error once full. With a
    // limit of 50000 and writes of 30000 bytes, the first takes 30000, the second 20000 and the
    // third returns -1.
    qint64 writeData(const char* data, qint64 length) override
    {
        const qint64 room = qMax<qint64>(0, m_limit - size());
        return room == 0 ? -1 : QBuffer::writeData(data, qMin(length, room));
    }

private:
    qint64 m_limit;
};

// Sorted by name so that a result can be compared with a fixed list. A folder that does not exist
// yet gives an empty list, which lets a test poll it before the download has made it.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}
} // namespace

// Feed refreshes and episode downloads of podcasts against a local HTTP server.
class TestPodcastRefresh : public QObject
{
    Q_OBJECT

    FakeWebService m_service;
    NoticeHostDouble m_screen;
    QTemporaryDir m_folder;

    QString url(const QByteArray& path) const { return m_service.url(path).toString(); }
    // Ends in a slash because the tests append file and folder names directly.
    QString podcastFolder() const { return m_folder.path() + "/"; }

    // A stored podcast, fetched through the cache; its feed is served at path.
    cPodcast* storedPodcast(int id, const QByteArray& path, int status)
    {
        // The row has to be in the table before getPodcast() is asked for it. Status 1 marks a
        // podcast that updateSubscribed() refreshes, 0 one that it leaves alone.
        SqlTest::exec("insert into pdb_podcasts (id,url,titel,podcast_status) values (?,?,?,?)",
                      {id, url(path), "Stored", status});
        return Database::instance()->getPodcast(id);
    }

    // Runs a refresh and waits for its one outcome; true for podcastsInserted().
    static bool refresh(cPodcast* podcast)
    {
        // Both spies exist before update() is called, so an outcome emitted during the call itself
        // is counted too.
        QSignalSpy inserted(podcast, &cPodcast::podcastsInserted);
        QSignalSpy failed(podcast, &cPodcast::podcastsFaild);
        podcast->update();
        // The QTRY and QCOMPARE macros leave their function with a plain return, which a function
        // returning bool can't compile. The lambda gives them a void function; on failure the test
        // is marked as failed and refresh() still goes on.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(inserted.count() + failed.count() > 0, 10000); }();
        QTest::qWait(30); // nothing happens: no second outcome
        [&] { QCOMPARE(inserted.count() + failed.count(), 1); }();
        return inserted.count() == 1;
    }

    // Waits for the end of Running, so Failed ends the wait as well as Idle; callers check which
    // one it was. After a timeout the macro leaves just this helper and the calling test
    // continues.
    static void waitIdle(cPodcastFolge* folge)
    {
        QTRY_VERIFY_WITH_TIMEOUT(folge->getDownloadState() != cPodcastFolge::Running, 10000);
    }

    // Builds an episode that belongs to no stored podcast: no test inserts a row with id 999. Its
    // file therefore lands directly in the podcast folder and not in a folder named after a
    // podcast.
    static std::unique_ptr<cPodcastFolge> episode(const QString& enclosure, const QString& title)
    {
        auto folge = std::make_unique<cPodcastFolge>();
        folge->setEnclosureUrl(enclosure);
        folge->setTitel(title);
        folge->setPodcastId(999);
        return folge;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failed check in initTestCase() makes Qt skip all the tests, so none of them runs
        // without the server or the database.
        QVERIFY(m_service.startAsService());
        QVERIFY(Database::instance()->isOpen());
        ServiceTrafficHost::setInstance(ServiceTraffic::shared());
        // Set once for the whole run; init() empties and remakes the folder under the same path,
        // so the setting stays valid.
        QVERIFY(Database::instance()->setSysVal("PODCAST_ORDNER", podcastFolder(), false));
    }

    void init()
    {
        m_service.reset();
        m_screen.clear();
        for (const char* table : {"pdb_podcasts", "pdb_podcast_folgen"})
            SqlTest::exec(QString("delete from ") + table);
        // This removes the temporary folder itself along with its content, so it has to be made
        // again before a test writes to it.
        QDir(podcastFolder()).removeRecursively();
        QDir().mkpath(podcastFolder());
        // Tests about automatic downloads switch this to "1" or "0", and the capped downloads set
        // a limit. Both values live in the database and would otherwise carry over into the next
        // test.
        Database::instance()->setSysVal("PODCAST_SETTING", "2", true);
        Database::instance()->setSysVal("PODCAST_MAX_DOWNLOAD_MB", "", false);
    }

    void feedsInTheirEncodings_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        // Byte E4 is ä in both encodings, but byte 80 is the euro sign in windows-1252 and the
        // control character U+0080 in ISO-8859-1. The same bytes thus show whether the declared
        // encoding was really used.
        const QByteArray latin = rss("K\xE4se \x80");
        QTest::newRow("ISO-8859-1") << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + latin
                                    << QString::fromUtf8("Käse \u0080");
        QTest::newRow("windows-1252") << "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + latin
                                      << QString::fromUtf8("Käse €");
        QTest::newRow("UTF-8 with byte-order mark")
            << "\xEF\xBB\xBF" + rss("K\xC3\xA4se") << QString::fromUtf8("Käse");
        // XML without a declaration or byte-order mark is UTF-8 by the standard, so C3 A4 must
        // come out as one ä.
        QTest::newRow("no declaration") << rss("K\xC3\xA4se") << QString::fromUtf8("Käse");
    }

    void feedsInTheirEncodings()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        m_service.setRoute("/feed.xml", FakeWebReply::ok(body, "application/rss+xml"));
        cPodcast* podcast = storedPodcast(11, "/feed.xml", 0);
        QVERIFY(podcast);
        QVERIFY(refresh(podcast));
        // The title is checked in the object and in its row, since a refresh has to update both.
        QCOMPARE(podcast->getTitel(), title);
        QCOMPARE(SqlTest::value("select titel from pdb_podcasts where id=11"), QVariant(title));
    }

    void failedRefreshWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<FakeWebReply>("reply");
        QTest::addColumn<QString>("feedUrl");
        QTest::addColumn<int>("errorLine");
        QTest::addColumn<int>("id");
        // A valid feed with a new title and one episode. Served with status 404, it would show up
        // in the tables if a refresh parsed the body in spite of the status.
        const QByteArray good = rss("Neu", rssItem("http://m.test/a.mp3", "A", "01 Jan 2020"));
        QTest::newRow("not found") << QByteArray("/feed.xml") << FakeWebReply::withStatus(404, good)
                                   << QString() << 0 << 121;
        QTest::newRow("malformed") << QByteArray("/feed.xml")
                                   << FakeWebReply::ok("<rss><channel>\n<title>x</channel></rss>")
                                   << QString() << 2 << 122;
        // The title alone has 3,000,001 bytes, and the tags around it make the feed a little
        // longer still. It is well-formed, so its size is the reason for the failure.
        QTest::newRow("over the feed limit")
            << QByteArray("/feed.xml") << FakeWebReply::ok(rss(QByteArray(3000001, 'x')))
            << QString() << 0 << 123;
        // The route answers with a good feed but isn't asked: the podcast's address is replaced by
        // a local file address, which must be refused.
        QTest::newRow("not a web address")
            << QByteArray("/unused") << FakeWebReply::ok(good) << "file:///etc/passwd" << 0 << 124;
    }

    void failedRefreshWritesNothing()
    {
        QFETCH(QByteArray, path);
        QFETCH(FakeWebReply, reply);
        QFETCH(QString, feedUrl);
        QFETCH(int, errorLine);
        QFETCH(int, id);
        m_service.setRoute(path, reply);
        cPodcast* podcast = storedPodcast(id, "/feed.xml", 0);
        // An empty feedUrl keeps the address the podcast was stored with.
        if (!feedUrl.isEmpty())
            podcast->setUrl(feedUrl);
        QVERIFY(!refresh(podcast));
        QCOMPARE(podcast->getTitel(), QString("Stored"));
        QCOMPARE(count("pdb_podcasts", "titel='Stored'"), 1);
        QCOMPARE(count("pdb_podcast_folgen"), 0);
        QCOMPARE(podcast->getParseErrorLine(), errorLine);
    }

    void redirectedFeedAndOneRefreshAtATime()
    {
        m_service.setRedirectChain("/old.xml", 2, "/feed.xml");
        FakeWebReply slow = FakeWebReply::ok(rss("Neu", rssItem("http://m.test/a.mp3", "A", "")));
        // The delay keeps the first refresh open while update() is called a second time.
        slow.delayMs = 300;
        m_service.setRoute("/feed.xml", slow);
        cPodcast* podcast = storedPodcast(13, "/old.xml", 0);
        QSignalSpy inserted(podcast, &cPodcast::podcastsInserted);
        podcast->update();
        podcast->update();
        QVERIFY(podcast->isUpdating());
        QTRY_COMPARE_WITH_TIMEOUT(inserted.count(), 1, 10000);
        // Longer than the 300 ms delay of the feed, so a second refresh that had been queued would
        // have time to be answered and counted.
        QTest::qWait(400); // nothing happens: no second refresh
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(m_service.requestsTo("/feed.xml").size(), 1);
        QCOMPARE(podcast->getTitel(), QString("Neu"));
        // The item has no date and is stored all the same.
        QCOMPARE(count("pdb_podcast_folgen", "podcast_id=13"), 1);
    }

    void subscribedPodcastFetchesItsEpisodes()
    {
        // With this setting and a subscribed podcast, the refresh itself starts the download of
        // all three episodes; the test makes no call to DownloadEpisode().
        Database::instance()->setSysVal("PODCAST_SETTING", "1", true);
        m_service.setRoute("/a.mp3", FakeWebReply::ok("first", "audio/mpeg"));
        m_service.setRedirectChain("/moved.mp3", 1, "/b.mp3");
        m_service.setRoute("/b.mp3", FakeWebReply::ok("second", "audio/mpeg"));
        // 200000 bytes in pieces of 20000 make ten pieces, 50 ms apart. That gives about half a
        // second in which the partial file can be seen growing.
        FakeWebReply streamed = FakeWebReply::ok(FakeWebService::sizedBody(200000), "audio/mpeg");
        streamed.framing = FakeWebReply::Framing::Chunked;
        streamed.pieceSize = 20000;
        streamed.pieceDelayMs = 50;
        m_service.setRoute("/c", streamed);
        // Two episodes share a title and the third has neither title nor date, which makes the
        // names collide once and forces one to be taken from the address. The podcast's title
        // holds an umlaut, an escaped ampersand and a colon for the folder name.
        const QByteArray feed =
            rss("Gärten &amp; Küchen: Folgen",
                rssItem(url("/a.mp3").toUtf8(), "Folge 1", "03 Jan 2020") +
                    rssItem(url("/moved.mp3").toUtf8(), "Folge 1", "02 Jan 2020", "6") +
                    rssItem(url("/c").toUtf8(), "", ""));
        m_service.setRoute("/feed.xml", FakeWebReply::ok(feed));
        cPodcast* podcast = storedPodcast(14, "/feed.xml", 1);

        QVERIFY(refresh(podcast));
        const QList<cPodcastFolge*> folgen = podcast->getFolgen();
        QCOMPARE(folgen.size(), 3);
        // The streamed body grows in its partial file while it arrives.
        const QString folder = podcastFolder() + "Gaerten _ Kuechen_ Folgen/";
        // The expression is evaluated anew at each poll. The emptiness test has to come first,
        // because first() on an empty list is not allowed.
        QTRY_VERIFY_WITH_TIMEOUT(
            !filesIn(folder).filter(".quillmere-part").isEmpty() &&
                QFileInfo(folder + filesIn(folder).filter(".quillmere-part").first()).size() > 0,
            10000);
        // Fewer bytes than the full body prove that the partial file was seen during the transfer
        // and not after it.
        QVERIFY(folgen.at(2)->getBytesReceived() < 200000);
        for (cPodcastFolge* folge : folgen)
            waitIdle(folge);

        // The untitled episode is named after its whole address, with each character other than an
        // ASCII letter or digit turned into an underscore.
        const QString stem = url("/c").replace(QRegularExpression("[^A-Za-z0-9]"), "_");
        // A space sorts before a dot, so "Folge 1 (2).mp3" comes ahead of "Folge 1.mp3". The exact
        // list also proves that no partial file is left.
        QCOMPARE(filesIn(folder),
                 (QStringList{"Folge 1 (2).mp3", "Folge 1.mp3", stem.mid(0) + ".mp3"}));
        QFile first(folder + "Folge 1.mp3");
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), QByteArray("first"));
        // Six bytes is the length of "second", so the numbered file holds the body from the end of
        // the redirect.
        QCOMPARE(QFileInfo(folder + "Folge 1 (2).mp3").size(), 6);
        QCOMPARE(QFileInfo(folder + stem + ".mp3").size(), 200000);
        QCOMPARE(folgen.at(0)->getDateiPfad(), folder + "Folge 1.mp3");
        QCOMPARE(count("pdb_podcast_folgen", "ifnull(datei_pfad,'')<>''"), 3);
        // The chunked answer names no length and the feed says 0, so there is no total to take a
        // percentage of, even after the download is complete.
        QCOMPARE(folgen.at(2)->getProgressText(), QString("??%"));

        QVERIFY(podcast->hasUnheardEpisodes());
        // The argument is an index into the episodes: one row becomes heard and the other two stay
        // unheard.
        podcast->setFolgeGehoert(0);
        QCOMPARE(count("pdb_podcast_folgen", "schon_gehoert='true'"), 1);
        QCOMPARE(count("pdb_podcast_folgen", "schon_gehoert='false'"), 2);

        // A second refresh keeps the files and starts nothing new.
        QVERIFY(refresh(podcast));
        QCOMPARE(cPodcastFolge::runningDownloads(), 0);
        QCOMPARE(m_service.requestsTo("/a.mp3").size(), 1);
        QCOMPARE(count("pdb_podcast_folgen", "ifnull(datei_pfad,'')<>''"), 3);

        // Deleting must clear the stored path as well as the file, so the number of rows with a
        // path falls from 3 to 2.
        QVERIFY(podcast->getFolgen().at(0)->deleteFile());
        QVERIFY(!QFile::exists(folder + "Folge 1.mp3"));
        QCOMPARE(count("pdb_podcast_folgen", "ifnull(datei_pfad,'')<>''"), 2);
    }

    void newestEpisodeOnlyWithSettingZero_data()
    {
        QTest::addColumn<bool>("newestOnDisk");
        QTest::newRow("newest without file") << false;
        QTest::newRow("newest on disk") << true;
    }

    void newestEpisodeOnlyWithSettingZero()
    {
        QFETCH(bool, newestOnDisk);
        Database::instance()->setSysVal("PODCAST_SETTING", "0", true);
        m_service.setRoute("/new.mp3", FakeWebReply::ok("new"));
        m_service.setRoute("/old.mp3", FakeWebReply::ok("old"));
        // The newer episode comes second in the feed, so picking the first item instead of the
        // latest date would fetch the wrong one.
        m_service.setRoute(
            "/feed.xml", FakeWebReply::ok(rss(
                             "Show", rssItem(url("/old.mp3").toUtf8(), "Old", "01 Jan 2020") +
                                         rssItem(url("/new.mp3").toUtf8(), "New", "05 Jan 2020"))));
        cPodcast* podcast = storedPodcast(newestOnDisk ? 16 : 15, "/feed.xml", 1);
        // The row has the address, title and date of the feed's newest item plus a file path. The
        // test creates no file there: the path in the row is what marks the episode as present.
        if (newestOnDisk)
            SqlTest::exec("insert into pdb_podcast_folgen (podcast_id,enclosure_url,titel,datum,"
                          "datei_pfad,schon_gehoert) values (16,?,'New','20200105','/x/new.mp3',"
                          "'false')",
                          {url("/new.mp3")});
        QVERIFY(refresh(podcast));
        // A request that must not come can't be polled for, so this case waits a fixed time; the
        // other polls until the request arrives.
        if (newestOnDisk)
            QTest::qWait(100); // nothing fetches the episode already on disk
        else
            QTRY_COMPARE_WITH_TIMEOUT(m_service.requestsTo("/new.mp3").size(), 1, 10000);
        for (cPodcastFolge* folge : podcast->getFolgen())
            waitIdle(folge);
        QCOMPARE(m_service.requestsTo("/new.mp3").size(), newestOnDisk ? 0 : 1);
        QCOMPARE(m_service.requestsTo("/old.mp3").size(), 0);
    }

    void failedDownloadsLeaveNoFile_data()
    {
        QTest::addColumn<FakeWebReply>("reply");
        QTest::addColumn<QString>("limitMb");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("state");
        QTest::newRow("not found") << FakeWebReply::withStatus(404, "missing") << "" << false
                                   << int(cPodcastFolge::Failed);
        // The body has 2 MiB against a cap of 1 MB. In this row its length is announced, so the
        // download can be refused before the body is read.
        FakeWebReply big = FakeWebReply::ok(FakeWebService::sizedBody(2 * 1024 * 1024));
        QTest::newRow("announced over the cap")
            << big << "1" << false << int(cPodcastFolge::Failed);
        // The data row above keeps its own copy of the reply, so changing it here affects just the
        // next row. Without an announced length, the cap has to be applied to the bytes as they
        // arrive.
        big.framing = FakeWebReply::Framing::Chunked;
        big.pieceSize = 65536;
        QTest::newRow("unannounced over the cap")
            << big << "1" << false << int(cPodcastFolge::Failed);
        // 400000 bytes in pieces of 4000 make 100 pieces, 20 ms apart, about two seconds in which
        // to cancel.
        FakeWebReply slow = FakeWebReply::ok(FakeWebService::sizedBody(400000));
        slow.pieceSize = 4000;
        slow.pieceDelayMs = 20;
        QTest::newRow("cancelled") << slow << "" << true << int(cPodcastFolge::Idle);
    }

    void failedDownloadsLeaveNoFile()
    {
        QFETCH(FakeWebReply, reply);
        QFETCH(QString, limitMb);
        QFETCH(bool, cancel);
        QFETCH(int, state);
        Database::instance()->setSysVal("PODCAST_MAX_DOWNLOAD_MB", limitMb, false);
        m_service.setRoute("/ep.mp3", reply);
        auto folge = episode(url("/ep.mp3"), "Episode");
        folge->DownloadEpisode();
        // The state must be Running as soon as the call returns, before the event loop has run.
        QCOMPARE(folge->getDownloadState(), int(cPodcastFolge::Running));
        if (cancel) {
            // Waiting for the first bytes makes sure that the cancel meets an open transfer and
            // not one still being set up.
            QTRY_VERIFY_WITH_TIMEOUT(folge->getBytesReceived() > 0, 10000);
            folge->cancelDownload();
        }
        waitIdle(folge.get());
        QTRY_COMPARE(folge->getDownloadState(), state);
        // Whatever the reason for the end, nothing may remain: no path, no finished or partial
        // file, no occupied slot and no address marked as in transfer.
        QCOMPARE(folge->getDateiPfad(), QString());
        QCOMPARE(filesIn(podcastFolder()), QStringList());
        QCOMPARE(cPodcastFolge::runningDownloads(), 0);
        QVERIFY(!cPodcastFolge::isTransferring(url("/ep.mp3")));
    }

    // Only a length the server announced makes a body short: a complete answer without one
    // (chunked, or ended by the server's close) is kept whatever length the feed names, which is
    // often stale.
    void bodyIsShortOnlyAgainstTheServersLength_data()
    {
        QTest::addColumn<FakeWebReply>("reply");
        QTest::addColumn<qint64>("feedSize");
        QTest::addColumn<qint64>("kept"); // bytes of the file kept, -1 for a failed download
        // The end of the connection is the only end mark of this body, so it can't be told from a
        // broken one by length; it counts as complete.
        FakeWebReply closed = FakeWebReply::ok(FakeWebService::sizedBody(102400));
        closed.framing = FakeWebReply::Framing::CloseDelimited;
        closed.pieceSize = 16384;
        QTest::newRow("closed, feed says 10 MiB")
            << closed << qint64(10 * 1024 * 1024) << qint64(102400);
        FakeWebReply chunked = closed;
        chunked.framing = FakeWebReply::Framing::Chunked;
        QTest::newRow("chunked, feed says 10 MiB")
            << chunked << qint64(10 * 1024 * 1024) << qint64(102400);
        FakeWebReply cut = FakeWebReply::ok(FakeWebService::sizedBody(10 * 1024 * 1024));
        cut.pieceSize = 16384;
        // The connection is reset after four pieces of 16384 bytes, far short of the announced 10
        // MiB.
        cut.resetAfterBytes = 65536;
        QTest::newRow("server announced 10 MiB, reset") << cut << qint64(0) << qint64(-1);
        // The reply has no length of its own, but Content-Range announces 204800 bytes and 102400
        // arrive, so the server's own figure shows the body to be short.
        FakeWebReply ranged = closed;
        ranged.status = 206;
        ranged.header("Content-Range", "bytes 0-204799/204800");
        QTest::newRow("range of 200 KiB, 100 KiB came") << ranged << qint64(0) << qint64(-1);
    }

    void bodyIsShortOnlyAgainstTheServersLength()
    {
        QFETCH(FakeWebReply, reply);
        QFETCH(qint64, feedSize);
        QFETCH(qint64, kept);
        m_service.setRoute("/cut.mp3", reply);
        auto folge = episode(url("/cut.mp3"), "Cut");
        // Has to be set before the download starts, as it stands for the size the feed named.
        folge->setEnclosureSize(feedSize);
        folge->DownloadEpisode();
        waitIdle(folge.get());
        if (kept < 0) {
            QCOMPARE(folge->getDownloadState(), int(cPodcastFolge::Failed));
            QCOMPARE(folge->getDateiPfad(), QString());
            QCOMPARE(filesIn(podcastFolder()), QStringList());
        } else {
            QCOMPARE(folge->getDownloadState(), int(cPodcastFolge::Idle));
            QCOMPARE(QFileInfo(folge->getDateiPfad()).size(), kept);
        }
    }

    // The client must notice a short or failed write to its sink, end the request once without
    // success and remain usable for the next one.
    void streamedDownloadStopsOnAFailedWrite()
    {
        FakeWebReply reply = FakeWebReply::ok(FakeWebService::sizedBody(300000));
        reply.pieceSize = 30000;
        m_service.setRoute("/big.mp3", reply);
        cInternet client;
        QSignalSpy done(&client, &cInternet::RequestComplete);
        FullDevice sink(50000);
        client.Download(url("/big.mp3"), -1, &sink);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        QVERIFY(!client.success());
        // The body goes to the sink, so the client's own buffer stays empty after the failure here
        // and after the success below.
        QVERIFY(client.getData().isEmpty());
        // The sink was filled exactly to its limit, so the failure came from the write and not
        // from the server.
        QCOMPARE(sink.size(), qint64(50000));

        QBuffer whole;
        whole.open(QIODevice::WriteOnly);
        client.Download(url("/big.mp3"), -1, &whole);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 10000);
        QVERIFY(client.success());
        QVERIFY(client.getData().isEmpty());
        QCOMPARE(whole.data(), FakeWebService::sizedBody(300000));
    }

    void blockedPodcastFolderFailsTheDownload()
    {
        SqlTest::exec(
            "insert into pdb_podcasts (id,url,titel,podcast_status) values (31,'','Blocked',0)");
        // A plain file takes the name of the podcast's folder, so the folder can't be made.
        QFile blocker(podcastFolder() + "Blocked");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_service.setRoute("/ep.mp3", FakeWebReply::ok("audio"));
        auto folge = episode(url("/ep.mp3"), "Episode");
        folge->setPodcastId(31);
        folge->DownloadEpisode();
        // Read without waiting: the failure has to be known when DownloadEpisode() returns, before
        // a request is sent.
        QCOMPARE(folge->getDownloadState(), int(cPodcastFolge::Failed));
        QCOMPARE(folge->getDateiPfad(), QString());
        QCOMPARE(cPodcastFolge::runningDownloads(), 0);
        QTest::qWait(100); // nothing happens: no request
        QCOMPARE(m_service.requestsTo("/ep.mp3").size(), 0);
    }

    // Links in the podcast folder lead nothing out of it: a dangling one under the episode's
    // name takes that name, a podcast's folder that links elsewhere takes no file.
    void linksLeadNothingOutOfTheFolder()
    {
        QTemporaryDir outside;
        // The target does not exist, so QFile::exists() on the link says false. A name check that
        // relied on it alone would take the name as free and write through the link.
        QVERIFY(QFile::link(outside.path() + "/target.mp3", podcastFolder() + "Episode.mp3"));
        m_service.setRoute("/ep.mp3", FakeWebReply::ok("audio"));
        auto folge = episode(url("/ep.mp3"), "Episode");
        folge->DownloadEpisode();
        waitIdle(folge.get());
        QCOMPARE(folge->getDownloadState(), int(cPodcastFolge::Idle));
        QCOMPARE(folge->getDateiPfad(), podcastFolder() + "Episode (2).mp3");
        QVERIFY(QFileInfo(podcastFolder() + "Episode.mp3").isSymLink());

        SqlTest::exec(
            "insert into pdb_podcasts (id,url,titel,podcast_status) values (32,'','Linked',0)");
        // Here the podcast's folder itself is a link to an existing folder, so a file written into
        // it would land outside.
        QVERIFY(QFile::link(outside.path(), podcastFolder() + "Linked"));
        auto linked = episode(url("/ep.mp3"), "Other");
        linked->setPodcastId(32);
        linked->DownloadEpisode();
        waitIdle(linked.get());
        QCOMPARE(linked->getDownloadState(), int(cPodcastFolge::Failed));
        // Covers both halves of the test: neither the first link's target nor a file of the second
        // episode was created outside.
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void slotsAndOneTransferPerAddress()
    {
        // These answers don't end by themselves, so nine downloads hold their slots until the test
        // cancels them.
        for (int n = 0; n < 9; ++n)
            m_service.setRoute(QString("/held%1.mp3").arg(n).toUtf8(), FakeWebReply::hanging());
        m_service.setRoute("/tenth.mp3", FakeWebReply::ok("tenth"));
        std::vector<std::unique_ptr<cPodcastFolge>> held;
        for (int n = 0; n < 9; ++n) {
            held.push_back(episode(url(QString("/held%1.mp3").arg(n).toUtf8()), "Held"));
            held.back()->DownloadEpisode();
        }
        QCOMPARE(cPodcastFolge::runningDownloads(), 9);

        // The same address on a second object is not fetched twice.
        auto twin = episode(url("/held0.mp3"), "Twin");
        twin->DownloadEpisode();
        // Refused at once: the second object stays idle instead of waiting for the first one's
        // transfer.
        QCOMPARE(twin->getDownloadState(), int(cPodcastFolge::Idle));

        // A waiting episode that is cancelled goes back to idle without a request.
        auto cancelled = episode(url("/cancelled.mp3"), "Cancelled");
        cancelled->DownloadEpisode();
        // A waiting episode already reports Running, although it has no slot and has sent no
        // request.
        QCOMPARE(cancelled->getDownloadState(), int(cPodcastFolge::Running));
        cancelled->cancelDownload();

        auto tenth = episode(url("/tenth.mp3"), "Tenth");
        tenth->DownloadEpisode();
        QTest::qWait(1300); // nothing happens: the tenth waits for a free slot
        QCOMPARE(tenth->getDownloadState(), int(cPodcastFolge::Running));
        QCOMPARE(m_service.requestsTo("/tenth.mp3").size(), 0);
        QCOMPARE(cancelled->getDownloadState(), int(cPodcastFolge::Idle));
        QVERIFY(!cPodcastFolge::isTransferring(url("/cancelled.mp3")));

        // One cancelled download frees one slot, which the waiting tenth must then take without
        // another call.
        held.front()->cancelDownload();
        QTRY_COMPARE_WITH_TIMEOUT(held.front()->getDownloadState(), int(cPodcastFolge::Idle), 5000);
        waitIdle(tenth.get());
        QCOMPARE(tenth->getDownloadState(), int(cPodcastFolge::Idle));
        QCOMPARE(tenth->getDateiPfad(), podcastFolder() + "Tenth.mp3");
        QCOMPARE(m_service.requestsTo("/cancelled.mp3").size(), 0);
        // One request in all for this address, so the twin sent none.
        QCOMPARE(m_service.requestsTo("/held0.mp3").size(), 1);
        // The slot count is shared by all episodes, so the eight still hanging have to be ended
        // here or they would show up in later tests. The first is already idle and is cancelled
        // once more.
        for (auto& folge : held)
            folge->cancelDownload();
        QTRY_COMPARE(cPodcastFolge::runningDownloads(), 0);
    }

    void progressTexts_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown size") << qint64(0) << qint64(500) << "??%";
        QTest::newRow("none yet") << qint64(4000) << qint64(0) << "0%";
        QTest::newRow("half") << qint64(4000) << qint64(2000) << "50%";
        QTest::newRow("all") << qint64(4000) << qint64(4000) << "100%";
        // 3 MiB against an announced 1 MiB would give 300%, so the text changes to the amount
        // received: 3145728 / 1048576 = 3 MB.
        QTest::newRow("more than announced") << qint64(1 << 20) << qint64(3 << 20) << "3 MB";
        // Both numbers exceed 2147483647, the largest 32-bit signed value, so the sizes and the
        // percentage need 64-bit arithmetic: 2500000000 of 5000000000 is 50%.
        QTest::newRow("beyond 2 GiB") << qint64(5000000000) << qint64(2500000000) << "50%";
    }

    void progressTexts()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, received);
        QFETCH(QString, text);
        cPodcastFolge folge;
        folge.setEnclosureSize(size);
        folge.setBytesReceived(received);
        QCOMPARE(folge.getProgressText(), text);
    }

    void smallAnnouncedSizeKeepsTheFeedSize()
    {
        FakeWebReply reply = FakeWebReply::ok(QByteArray(800, 'a'));
        m_service.setRoute("/small.mp3", reply);
        auto folge = episode(url("/small.mp3"), "Small");
        folge->setEnclosureSize(0);
        folge->DownloadEpisode();
        waitIdle(folge.get());
        QCOMPARE(folge->getEnclosureSize(), qint64(0));
        QCOMPARE(folge->getProgressText(), QString("??%"));
        QCOMPARE(folge->getDateiPfad(), podcastFolder() + "Small.mp3");
    }

    void refreshAfterACatalogueUpdateRunsOnTheGuiThread()
    {
        m_service.setRoute("/feed.xml", FakeWebReply::ok(rss("Abo")));
        SqlTest::exec("insert into pdb_podcasts (id,url,titel,podcast_status) values "
                      "(21,?,'x',1),(22,?,'y',0)",
                      {url("/feed.xml"), url("/other.xml")});
        QThread worker;
        // The lambda is connected without a receiver object, so it runs in the thread that emits
        // started(), which is the worker. That puts the call to updateSubscribed() off the GUI
        // thread.
        QObject::connect(&worker, &QThread::started, [&worker] {
            cPodcast::updateSubscribed();
            worker.quit();
        });
        worker.start();
        // This blocks the GUI thread, so updateSubscribed() must return without waiting for it.
        // The refresh can begin once the polls below let the event loop run.
        QVERIFY(worker.wait(5000));
        QTRY_VERIFY_WITH_TIMEOUT(Database::instance()->findPodcast(21), 5000);
        cPodcast* podcast = Database::instance()->findPodcast(21);
        // The object must live in the GUI thread even though the worker asked for the refresh.
        QCOMPARE(podcast->thread(), QCoreApplication::instance()->thread());
        QTRY_COMPARE_WITH_TIMEOUT(podcast->getTitel(), QString("Abo"), 10000);
        // The podcast with status 0 has a row but no loaded object, and its feed was not
        // requested.
        QVERIFY(!Database::instance()->findPodcast(22));
        QCOMPARE(m_service.requestsTo("/other.xml").size(), 0);
    }
};

QL_TEST_GUI_MAIN(TestPodcastRefresh)
#include "tst_podcastrefresh.moc"

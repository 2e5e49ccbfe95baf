/*
 * Follows a podcast feed from its raw bytes to the stored rows and the episode files on disk.
 * PodcastFeed::decode turns bytes into text, PodcastFeed::read turns text into a feed, and
 * cPodcast::parseFeed takes such text and writes the podcast and its episodes to two tables, which
 * the tests read back with SQL. Both tables are emptied before each run, so the first own podcast
 * gets the id 1000001. Episodes are looked up by their enclosure address, which identifies them
 * across refreshes and podcasts. The last tests need no tables: they check how EpisodeFile names
 * files, avoids clashes and clears partial downloads.
 */
#include "catalogfixture.h"
#include "episodefile.h"
#include "podcast.h"
#include "podcastfeed.h"
#include "podcastfolge.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{
// Relative addresses in a feed are resolved against this one: "/img/logo.png" replaces the whole
// path, while "media/relativ.mp3" replaces just "feed.xml" and lands below /show/.
const QString kFeedUrl = "http://feeds.test/show/feed.xml";

// A feed the way they come in the wild: a CDATA title, HTML descriptions, an undeclared
// namespace prefix, a relative image address and items that each lack something.
const char* const kMessyFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0">
 <channel>
  <title><![CDATA[Küchen & Gärten]]></title>
  <link>http://show.test/</link>
  <description><![CDATA[<p>Gespräche <b>über</b> Gärten</p>]]></description>
  <itunes:author>Undeclared Prefix</itunes:author>
  <image><url>/img/logo.png</url><title>Logo title</title></image>
  <item>
   <title><![CDATA[Folge <eins>]]></title>
   <pubDate>Wed, 07 Dec 2009 22:39:03 GMT</pubDate>
   <description>&lt;p&gt;Erste &amp;amp; beste&lt;/p&gt;</description>
   <enclosure url="   http://media.test/eins.mp3" length="12345" type="audio/mpeg"/>
  </item>
  <item>
   <pubDate>Fri, 15 Okt 2010 08:00:00 EST</pubDate>
   <enclosure url="http://media.test/ohne-titel.m4a" type="audio/mp4"/>
  </item>
  <item>
   <title>Zwei Anhänge</title>
   <pubDate>3 Mai 05</pubDate>
   <enclosure url="http://media.test/erster.ogg" length="10" type="audio/ogg"/>
   <enclosure url="http://media.test/zweiter.ogg" length="20" type="audio/ogg"/>
  </item>
  <item>
   <title>Ohne Datum</title>
   <enclosure url="media/relativ.mp3" length="x" type="audio/mpeg"/>
  </item>
  <item><title>Ohne Anhang</title></item>
  <item><title>Datei</title><enclosure url="file:///etc/passwd"/></item>
 </channel>
</rss>
)";

// Items and title are pasted in as markup without escaping. Callers can thus pass CDATA or tags,
// and have to write a plain ampersand as an entity themselves.
QString feedWithItems(const QString& items, const QString& title = "Show")
{
    return "<rss><channel><title>" + title + "</title>" + items + "</channel></rss>";
}

// The address and the title go into the markup unescaped here too. The default date is for tests
// in which the date plays no part.
QString item(const QString& url, const QString& title, const QString& date = "01 Jan 2020")
{
    return "<item><title>" + title + "</title><pubDate>" + date + "</pubDate><enclosure url=\"" +
           url + "\" length=\"5\" type=\"audio/mpeg\"/></item>";
}

// Gives the stored columns in the order of the query, so index 1 is the title, 3 the date, 4 the
// size, 6 the file path and 7 the heard flag. An unknown address gives an empty list, which the
// tests use to check that an episode was not stored.
QVariantList episodeRow(const QString& url)
{
    QSqlQuery row = Fixture::exec("select podcast_id,titel,description,datum,enclosure_size,"
                                  "enclosure_mime_type,datei_pfad,schon_gehoert from "
                                  "pdb_podcast_folgen where enclosure_url=?",
                                  {url});
    QVariantList values;
    if (row.next()) {
        for (int i = 0; i < 8; ++i)
            values.append(row.value(i));
    }
    return values;
}
} // namespace

class TestPodcastFeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(Fixture::openDatabase()); }
    // Runs before each data row as well, so the ids start at 1000001 again and no episode address
    // is taken yet.
    void init() { Fixture::clear({"pdb_podcasts", "pdb_podcast_folgen"}); }

    void datesOfFeeds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("datum");
        QTest::newRow("rfc 822") << "Mon, 07 Dec 2009 22:39:03 +0000"
                                 << "20091207";
        QTest::newRow("german month, one-digit day") << "Tue, 3 Mai 2005 10:00:00 +0200"
                                                     << "20050503";
        QTest::newRow("german Okt and Dez") << "15 Okt 2010 08:00 MEZ"
                                            << "20101015";
        // The day is taken as written and not converted to UTC: midnight at +0100 is still 30
        // November in UTC, but the result stays 1 December.
        QTest::newRow("Dez") << "Sun, 01 Dez 2019 00:00:00 +0100"
                             << "20191201";
        // Two-digit years get their century by value: 99 becomes 1999 and 05 becomes 2005. The
        // time that may follow the year must not be mistaken for part of it.
        QTest::newRow("two-digit year 99") << "01 Dec 99 10:00"
                                           << "19991201";
        QTest::newRow("two-digit year 05 with time") << "01 Dec 05 10:00"
                                                     << "20051201";
        QTest::newRow("two-digit year 05 at the end") << "01 Dec 05"
                                                      << "20051201";
        // 7 December 2009 was a Monday. A wrong weekday is ignored and does not make the date
        // unreadable.
        QTest::newRow("wrong weekday, named zone") << "Fri, 07 Dec 2009 22:39:03 GMT"
                                                   << "20091207";
        QTest::newRow("EST, lower-case month, extra blanks") << "  Mon,  07   dec  2009 1:02 EST"
                                                             << "20091207";
        QTest::newRow("no date") << ""
                                 << "20000000";
        // An unreadable date gets the stand-in, never a value that sorts above real dates.
        QTest::newRow("unknown month") << "07 Xyz 2009"
                                       << "20000000";
        // The number must not be cut down to a day that happens to fit, such as 12 or 23.
        QTest::newRow("three-digit day") << "Mon, 123 Dec 2025 10:00:00 GMT"
                                         << "20000000";
        // A day beyond the end of its month is refused, not carried over into March.
        QTest::newRow("day past the month's end") << "Mon, 31 Feb 2025 10:00:00 GMT"
                                                  << "20000000";
        QTest::newRow("day 0") << "00 Dec 2025"
                               << "20000000";
        QTest::newRow("no year") << "Mon, 07 Dec"
                                 << "20000000";
        // In this form the month comes before the day and the year follows the time, so the parts
        // cannot be read by their position in the usual form.
        QTest::newRow("asctime") << "Sat Sep  3 09:19:24 2016 GMT"
                                 << "20160903";
        QTest::newRow("asctime without zone") << "Mon Dec 14 10:00:00 2009"
                                              << "20091214";
    }

    void datesOfFeeds()
    {
        QFETCH(QString, text);
        QFETCH(QString, datum);
        QCOMPARE(rssDateToDatum(text), datum);
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        // The literal is split after \x93 because a hex escape takes in all hex digits that
        // follow, and the letter "a" would be one of them. The bytes 93, 94 and 80 are those on
        // which Latin-1 and windows-1252 disagree.
        const QByteArray doc = "<rss><channel><title>K\xE4se \x93"
                               "a\x94 \x80</title></channel></rss>";
        // Latin-1 is taken literally: the three bytes become control characters with the same
        // numbers, not the quotes and the euro sign that windows-1252 gives for them below.
        QTest::newRow("ISO-8859-1 in double quotes")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + doc
            << QString::fromUtf8("Käse \u0093a\u0094 \u0080");
        QTest::newRow("ISO-8859-1 in single quotes")
            << QByteArray("<?xml version='1.0' encoding='iso-8859-1'?>") + doc
            << QString::fromUtf8("Käse \u0093a\u0094 \u0080");
        QTest::newRow("windows-1252")
            << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>") + doc
            << QString::fromUtf8("Käse “a” €");
        const QByteArray utf8 = "<rss><channel><title>K\xC3\xA4se</title></channel></rss>";
        QTest::newRow("no declaration") << utf8 << QString::fromUtf8("Käse");
        QTest::newRow("declaration without encoding")
            << QByteArray("<?xml version=\"1.0\"?>") + utf8 << QString::fromUtf8("Käse");
        // A name no decoder exists for falls back to UTF-8, so the feed stays readable.
        QTest::newRow("unknown encoding name")
            << QByteArray("<?xml version=\"1.0\" encoding=\"x-no-such\"?>") + utf8
            << QString::fromUtf8("Käse");
        // The byte-order mark wins over the declaration. Read as Latin-1, the two bytes of the
        // umlaut would come out as two separate characters.
        QTest::newRow("UTF-8 byte-order mark before a Latin-1 declaration")
            << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + utf8
            << QString::fromUtf8("Käse");
    }

    void decoding()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        // The bytes are decoded first and the text is parsed after that, so the declared encoding
        // has done its work before the parser sees the document.
        const PodcastFeed feed = PodcastFeed::read(PodcastFeed::decode(body), kFeedUrl);
        QVERIFY2(feed.ok, qPrintable(feed.errorMessage));
        QCOMPARE(feed.titel, title);
    }

    void messyFeedIsStored()
    {
        cPodcast podcast;
        podcast.setUrl(kFeedUrl);
        QVERIFY(podcast.parseFeed(QString::fromUtf8(kMessyFeed)));

        // The record had no id before; parseFeed saved it as a new podcast and took over the
        // number it was given.
        QCOMPARE(podcast.getId(), 1000001);
        QCOMPARE(podcast.getTitel(), QString::fromUtf8("Küchen & Gärten"));
        // Descriptions are stored as the feed gives them.
        QCOMPARE(podcast.getDescription(),
                 QString::fromUtf8("<p>Gespräche <b>über</b> Gärten</p>"));
        QCOMPARE(podcast.getHomepage(), QString("http://show.test/"));
        QCOMPARE(podcast.getLogo(), QString("http://feeds.test/img/logo.png"));
        // The record in memory and its row must agree after parsing.
        QCOMPARE(Fixture::value("select titel from pdb_podcasts where id=1000001").toString(),
                 podcast.getTitel());

        // Six items give four episodes: the one without an enclosure and the one with a file:
        // address are left out.
        QCOMPARE(Fixture::count("pdb_podcast_folgen"), 4);
        // The blanks before the address are gone, since the row is found without them. The
        // description loses one level of escaping, that of the XML, so "&amp;amp;" is stored as
        // "&amp;" and the tags remain. A new episode has no file path and counts as unheard.
        QCOMPARE(episodeRow("http://media.test/eins.mp3"),
                 (QVariantList{1000001, "Folge <eins>", "<p>Erste &amp; beste</p>", "20091207",
                               12345, "audio/mpeg", "", "false"}));
        // A missing title or length does not drop the episode: the title stays empty and the size
        // becomes 0.
        const QVariantList untitled = episodeRow("http://media.test/ohne-titel.m4a");
        QCOMPARE(untitled.value(1).toString(), QString());
        QCOMPARE(untitled.value(3).toString(), QString("20101015"));
        QCOMPARE(untitled.value(4).toInt(), 0);
        QCOMPARE(episodeRow("http://media.test/erster.ogg").value(3).toString(),
                 QString("20050503"));
        // An item gives one episode, for its first enclosure; the second one leaves no row.
        QVERIFY(episodeRow("http://media.test/zweiter.ogg").isEmpty());
        const QVariantList undated = episodeRow("http://feeds.test/show/media/relativ.mp3");
        QCOMPARE(undated.value(3).toString(), QString("20000000"));
        // A length that is not a number is stored as 0, just like a missing one.
        QCOMPARE(undated.value(4).toInt(), 0);

        // Newest first; the heard flag is stored as text, so the episodes count as unheard.
        QCOMPARE(podcast.getFolgen().size(), 4);
        QCOMPARE(podcast.getFolgen().first()->getEnclosureUrl(),
                 QString("http://media.test/ohne-titel.m4a"));
        QVERIFY(podcast.hasUnheardEpisodes());
        QCOMPARE(podcast.getFolgenCount(), 4);
    }

    // A feed's title is kept as plain text on one line, as the catalogue's titles are, whatever
    // its form.
    void feedTitlesArePlainText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("plain");
        // Two levels are undone: the XML parser turns "&amp;amp;" into "&amp;" and the conversion
        // to plain text turns that into "&". The escaped tags become real ones in the first step
        // and vanish in the second.
        QTest::newRow("escaped HTML") << "Podcast &amp;amp; Freunde &lt;b&gt;fett&lt;/b&gt;"
                                      << "Podcast & Freunde fett";
        QTest::newRow("HTML in CDATA") << "<![CDATA[Podcast &amp; Freunde <b>fett</b>]]>"
                                       << "Podcast & Freunde fett";
        QTest::newRow("a bare ampersand") << "Tom &amp; Jerry"
                                          << "Tom & Jerry";
        // A "<" that opens no tag has to survive. After the XML parser the text reads "Hits &lt;3
        // und 1 < 2", and neither sign may swallow the words behind it.
        QTest::newRow("an escaped \"<\"") << "Hits &amp;lt;3 und 1 &lt; 2"
                                          << "Hits <3 und 1 < 2";
        // A line break tag turns into a blank, so the words around it do not run together and the
        // title stays on one line.
        QTest::newRow("a line break") << "<![CDATA[Podcast<br>Freunde <p>und mehr</p>]]>"
                                      << "Podcast Freunde und mehr";
    }
    void feedTitlesArePlainText()
    {
        QFETCH(QString, title);
        QFETCH(QString, plain);
        cPodcast podcast;
        podcast.setUrl(kFeedUrl);
        // A feed without items is valid; the podcast is stored with its title alone.
        QVERIFY(podcast.parseFeed(feedWithItems(QString(), title)));
        QCOMPARE(podcast.getTitel(), plain);
        QCOMPARE(Fixture::value("select titel from pdb_podcasts where id=?", {podcast.getId()})
                     .toString(),
                 plain);
    }

    void unreadableFeedWritesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("located");
        QTest::newRow("malformed")
            << "<rss><channel><title>a</title>\n<item></channel></rss>" << QString() << true;
        QTest::newRow("no rss") << "<feed><channel><title>a</title></channel></feed>"
                                << "No RSS element found in the XML tree." << false;
        QTest::newRow("no channel") << "<rss><title>a</title></rss>"
                                    << "No channel element found in the RSS element of the XML "
                                       "tree."
                                    << false;
        // The titles of items do not stand in for the missing title of the channel.
        QTest::newRow("no channel title, items with titles")
            << "<rss><channel>" + item("http://m.test/a.mp3", "A") + "</channel></rss>"
            << "XML Parser error: No title element found." << false;
    }

    void unreadableFeedWritesNothing()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(bool, located);
        cPodcast podcast;
        podcast.setUrl(kFeedUrl);
        // Set beforehand to show that a failed parse leaves the record as it was, with no half of
        // the new feed in it.
        podcast.setTitel("Before");
        QVERIFY(!podcast.parseFeed(text));
        QCOMPARE(podcast.getTitel(), QString("Before"));
        QCOMPARE(podcast.getId(), 0);
        if (located) {
            QCOMPARE(podcast.getParseErrorLine(), 2);
            QVERIFY(podcast.getParseErrorColumn() > 0);
            QVERIFY(!podcast.getParseErrorMessage().isEmpty());
        } else {
            QCOMPARE(podcast.getParseErrorMessage(), message);
            QCOMPARE(podcast.getParseErrorLine(), 0);
        }
        QCOMPARE(Fixture::count("pdb_podcasts"), 0);
        QCOMPARE(Fixture::count("pdb_podcast_folgen"), 0);
    }

    void refreshKeepsLocalStateAndForeignEpisodes()
    {
        cPodcast other;
        other.setUrl("http://other.test/feed");
        // The other podcast stores the shared address first and thereby owns that episode.
        QVERIFY(other.parseFeed(feedWithItems(item("http://m.test/shared.mp3", "Shared"))));

        cPodcast podcast;
        podcast.setUrl(kFeedUrl);
        QVERIFY(podcast.parseFeed(feedWithItems(item("http://m.test/a.mp3", "A") +
                                                item("http://m.test/shared.mp3", "Mine"))));
        QCOMPARE(podcast.getId(), 1000002);
        // An address that already belongs to another podcast is left with it: the episode keeps
        // the id 1000001 although the second feed lists it too.
        QCOMPARE(episodeRow("http://m.test/shared.mp3").value(0).toInt(), 1000001);

        // Changes the row the way a finished download and listening would, to see whether the next
        // refresh keeps both columns.
        Fixture::exec("update pdb_podcast_folgen set datei_pfad='/x/a.mp3', schon_gehoert='true' "
                      "where enclosure_url='http://m.test/a.mp3'");
        QVERIFY(podcast.parseFeed(
            feedWithItems(item("http://m.test/a.mp3", "A renamed", "02 Jan 2020"))));
        const QVariantList row = episodeRow("http://m.test/a.mp3");
        QCOMPARE(row.value(1).toString(), QString("A renamed"));
        QCOMPARE(row.value(3).toString(), QString("20200102"));
        QCOMPARE(row.value(6).toString(), QString("/x/a.mp3"));
        QCOMPARE(row.value(7).toString(), QString("true"));
        // The new feed no longer lists the shared episode, but that row belongs to the other
        // podcast and stays. With one row per address the total is two.
        QCOMPARE(Fixture::count("pdb_podcast_folgen"), 2);
        // The one episode of this podcast is heard, and the unheard one of the other podcast must
        // not count here.
        QVERIFY(!podcast.hasUnheardEpisodes());
    }

    // A refresh writes only the descriptions that changed since this podcast
    // record stored them; the rest of each row is refreshed all the same.
    void refreshWritesChangedDescriptionsOnly()
    {
        // The first description is the same in each feed and the second is a parameter, so one
        // episode can change while the other does not.
        const auto feed = [](const QString& title, const QString& second) {
            const QString a = "<item><title>" + title +
                              "</title><description>&lt;b&gt;One&lt;/b&gt;</description>"
                              "<enclosure url=\"http://m.test/a.mp3\"/></item>";
            const QString b = "<item><title>B</title><description>" + second +
                              "</description><enclosure url=\"http://m.test/b.mp3\"/></item>";
            return feedWithItems(a + b);
        };
        const auto stored = [] {
            return QStringList{episodeRow("http://m.test/a.mp3").value(2).toString(),
                               episodeRow("http://m.test/b.mp3").value(2).toString()};
        };
        cPodcast podcast;
        podcast.setUrl(kFeedUrl);
        QVERIFY(podcast.parseFeed(feed("A", "&lt;i&gt;Two&lt;/i&gt;")));
        QCOMPARE(stored(), (QStringList{"<b>One</b>", "<i>Two</i>"}));

        // Marked in the table: a description written again replaces its mark.
        Fixture::exec("update pdb_podcast_folgen set description='mark'");
        QVERIFY(podcast.parseFeed(feed("A again", "&lt;i&gt;Three&lt;/i&gt;")));
        // The first description equals what this record stored before, so it is not written and
        // the mark stays; the second differs and replaces its mark. The title is updated in either
        // case.
        QCOMPARE(stored(), (QStringList{"mark", "<i>Three</i>"}));
        QCOMPARE(episodeRow("http://m.test/a.mp3").value(1).toString(), QString("A again"));

        // Another record of the podcast (as after a new start) knows nothing it stored.
        cPodcast again;
        again.setUrl(kFeedUrl);
        // The id ties the second record to the stored podcast. What it lacks is the memory of the
        // descriptions written so far, so it writes both and the mark disappears.
        again.setId(podcast.getId());
        QVERIFY(again.parseFeed(feed("A again", "&lt;i&gt;Three&lt;/i&gt;")));
        QCOMPARE(stored(), (QStringList{"<b>One</b>", "<i>Three</i>"}));
    }

    void ownPodcastIds_data()
    {
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<int>("next");
        QTest::newRow("empty table") << QList<int>{} << 1000001;
        // Ids up to 999999 do not count towards the next own id, which would otherwise be 1000000
        // here.
        QTest::newRow("catalogue podcasts only") << QList<int>{5, 999999} << 1000001;
        // The next id follows the highest one in use, so 1000007 leads to 1000008.
        QTest::newRow("own podcasts 1 to 7")
            << QList<int>{1000001, 1000002, 1000003, 1000004, 1000005, 1000006, 1000007} << 1000008;
    }

    void ownPodcastIds()
    {
        QFETCH(QList<int>, stored);
        QFETCH(int, next);
        for (int id : stored)
            Fixture::exec("insert into pdb_podcasts (id,titel) values (?,'x')", {id});
        cPodcast podcast;
        podcast.setTitel("Own");
        // A record without an id gets the next free one when saved. Without a logo the row
        // receives a default name instead of an empty value.
        QVERIFY(podcast.save(false));
        QCOMPARE(podcast.getId(), next);
        QCOMPARE(Fixture::value("select logo from pdb_podcasts where id=?", {next}).toString(),
                 QString("DEF_IMAGE_NO_GENRE"));
    }

    void episodeFileNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain") << "http://m.test/a/ep.mp3"
                               << "audio/mpeg"
                               << ".mp3";
        // The query is cut off before the suffix is looked for; otherwise its slash and dot would
        // give ".x".
        QTest::newRow("query with a slash") << "http://m.test/ep.mp3?f=a/b.x"
                                            << ""
                                            << ".mp3";
        // When the path has no suffix, the MIME type decides; the dot of the host name must not
        // count as the start of one.
        QTest::newRow("dot in the host only") << "http://m.test/stream"
                                              << "audio/mp4"
                                              << ".m4a";
        QTest::newRow("suffix too long") << "http://m.test/ep.verylongext"
                                         << "audio/ogg"
                                         << ".ogg";
        // The address is decoded first, so the suffix contains a blank and is refused. The MIME
        // type is then matched without its parameter.
        QTest::newRow("suffix with a blank") << "http://m.test/ep.m%20p3"
                                             << "audio/mpeg; x=1"
                                             << ".mp3";
        // An unknown type gives an empty extension, and the file is named without one.
        QTest::newRow("nothing known") << "http://m.test/ep"
                                       << "application/x-what"
                                       << "";
    }

    void episodeFileNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, mime);
        QFETCH(QString, extension);
        QCOMPARE(EpisodeFile::extension(url, mime), extension);
    }

    void episodeBaseNamesAndClashes()
    {
        // The address is the last resort when title and date are both empty. Query and final
        // suffix are dropped and the other special characters become underscores, so "ep.one"
        // turns into "ep_one".
        QCOMPARE(EpisodeFile::baseName("", "", "http://m.test/dir/ep.one.mp3?x=1"),
                 QString("http___m_test_dir_ep_one"));
        // The date takes precedence over the address when there is no title.
        QCOMPARE(EpisodeFile::baseName("", "20200101", "http://m.test/a.mp3"), QString("20200101"));
        QCOMPARE(EpisodeFile::baseName(QString(300, 'a'), "", "").size(), 120);
        // Slashes and dots do not survive, so the name stays a single file inside the target
        // folder; what they leave at the start is removed as well.
        QCOMPARE(EpisodeFile::baseName("../../etc/passwd", "", ""), QString("etc_passwd"));

        QTemporaryDir dir;
        const QString folder = dir.path() + "/";
        QCOMPARE(EpisodeFile::freePath(folder, "Title", ".mp3"), folder + "Title.mp3");
        // Opening for writing creates an empty file, and it remains when the temporary object
        // closes it.
        QFile(folder + "Title.mp3").open(QIODevice::WriteOnly);
        QCOMPARE(EpisodeFile::freePath(folder, "Title", ".mp3"), folder + "Title (2).mp3");
        // A partial download reserves the name it will have in the end, so a second episode with
        // the same title cannot claim it meanwhile.
        QFile(folder + "Title (2).mp3.quillmere-part").open(QIODevice::WriteOnly);
        QCOMPARE(EpisodeFile::freePath(folder, "Title", ".mp3"), folder + "Title (3).mp3");
        // A dangling link takes its name as a file does.
        QVERIFY(QFile::link(dir.path() + "-outside.mp3", folder + "Title (3).mp3"));
        QCOMPARE(EpisodeFile::freePath(folder, "Title", ".mp3"), folder + "Title (4).mp3");
        // "Episode 1" with a counter must not read as "Episode 1001".
        QFile(folder + "Episode 1.mp3").open(QIODevice::WriteOnly);
        QCOMPARE(EpisodeFile::freePath(folder, "Episode 1", ".mp3"), folder + "Episode 1 (2).mp3");
    }

    void staleDownloadsRemoved()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/";
        QVERIFY(QDir().mkpath(folder + "Some Show"));
        // One of the three names lies in a subfolder, so the search has to go below the given
        // folder.
        const QStringList stale{"Episode 1.mp3.quillmere-part",
                                "Some Show/Episode 2 (2).m4a.quillmere-part",
                                "noext.quillmere-part"};
        // Partial files of other programs (a browser's download into the same folder) stay.
        const QStringList kept{"Episode 1.mp3",
                               "Some Show/Episode 2.m4a",
                               "other.crdownload",
                               "Some Song.mp3.part",
                               "Some Show/Episode 3.m4a.part",
                               "noext.part",
                               "Fremd.name.mp3.quillmere-part",
                               "Some Show/Umlaut\u00e4.mp3.quillmere-part"};
        // The stale and the kept files exist together before the cleaning, so it has to tell them
        // apart in a single pass.
        for (const QString& name : stale + kept)
            QVERIFY(QFile(folder + name).open(QIODevice::WriteOnly));
        // The return value is the number of files removed, here 3. The ending alone is not enough:
        // a name with a further dot or an umlaut before it is kept.
        QCOMPARE(EpisodeFile::removeStaleParts(folder), stale.size());
        for (const QString& name : stale)
            QVERIFY2(!QFileInfo::exists(folder + name), qPrintable(name));
        for (const QString& name : kept)
            QVERIFY2(QFileInfo::exists(folder + name), qPrintable(name));
    }
};

QL_TEST_GUI_MAIN(TestPodcastFeed)
#include "tst_podcastfeed.moc"

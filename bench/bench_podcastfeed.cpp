// Refreshes a podcast from a generated RSS feed of 3,000 items (about 5 MB, HTML descriptions)
// into a database holding 500 podcasts with 20 episodes each: decoding, parsing and storing the
// episodes, then the same stored feed again in five rounds, against the floor of a plain
// streaming parser reading the same bytes. Prints the CPU time of each (min, median, max).
#include "benchfigures.h"
#include "database.h"
#include "dbtransaction.h"
#include "podcast.h"
#include "podcastfeed.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace
{
// The background load is 500 * 20 = 10,000 episodes, so the refreshed podcast is not alone in its
// tables.
const int kPodcasts = 500;
const int kEpisodesEach = 20;
const int kItems = 3000;
const int kRounds = 5;

// Process CPU time rather than wall time: waiting for the disk or for other programs doesn't enter
// the figures.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Builds the feed from counters alone, without random values or the current date, so every run
// parses identical bytes.
QByteArray generatedFeed()
{
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" "
                      "xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel>"
                      "<title>Generated show</title><link>http://show.example/</link>"
                      "<description>A generated show</description>"
                      "<image><url>http://show.example/logo.png</url></image>\n";
    // The markup is escaped, so an XML parser delivers it as plain text of the description. Real
    // child elements would make readElementText() in parserFloor raise an error.
    const QByteArray paragraph =
        "&lt;p&gt;In this episode we talk about gardens, kitchens and the &lt;b&gt;weather"
        "&lt;/b&gt;, with listener questions, a short news round and a look at the week "
        "ahead. &lt;a href=\"http://show.example/notes\"&gt;Show notes&lt;/a&gt;&lt;/p&gt;";
    // Number, guid and enclosure address differ for each item, while dates repeat: item 30 gets
    // day 1 + 30 % 28 = 3 and year 20 followed by 10 + 30 % 14 = 12, so 3 Dec 2012. Days stay
    // within 1 to 28.
    for (int i = 1; i <= kItems; ++i) {
        const QByteArray n = QByteArray::number(i);
        feed += "<item><title>Episode " + n +
                ": gardens and kitchens</title>"
                "<pubDate>Mon, " +
                QByteArray::number(1 + i % 28) + " Dec 20" + QByteArray::number(10 + i % 14) +
                " 10:00:00 +0100</pubDate>"
                "<guid>http://show.example/episodes/" +
                n +
                "</guid>"
                "<itunes:duration>01:02:03</itunes:duration>"
                "<description>" +
                paragraph + paragraph + paragraph + paragraph + paragraph + paragraph +
                "</description>"
                "<enclosure url=\"http://media.example/show/episode-" +
                n + ".mp3\" length=\"" + QByteArray::number(30000000 + i) +
                "\" type=\"audio/mpeg\"/></item>\n";
    }
    return feed + "</channel></rss>\n";
}

// All rows go into one transaction, which spares a commit for each of the 10,500 inserts. A failed
// insert returns false before the commit, and main then gives up.
bool fillDatabase()
{
    DbTransaction unit;
    QSqlQuery podcast(unit.connection());
    QSqlQuery episode(unit.connection());
    podcast.prepare("insert into pdb_podcasts (id,url,titel,podcast_status) values (?,?,?,0)");
    episode.prepare("insert into pdb_podcast_folgen (podcast_id,titel,enclosure_url,datum,"
                    "schon_gehoert) values (?,?,?,'20240101','false')");
    for (int p = 1; p <= kPodcasts; ++p) {
        // Values are bound by position, in the order of the placeholders. exec() resets the
        // position, so the next pass starts again at the first one.
        podcast.addBindValue(p);
        podcast.addBindValue(QString("http://feeds.example/%1.xml").arg(p));
        podcast.addBindValue(QString("Podcast %1").arg(p));
        if (!podcast.exec())
            return false;
        for (int e = 1; e <= kEpisodesEach; ++e) {
            episode.addBindValue(p);
            episode.addBindValue(QString("Episode %1").arg(e));
            episode.addBindValue(QString("http://media.example/%1/%2.mp3").arg(p).arg(e));
            if (!episode.exec())
                return false;
        }
    }
    // Both statements are released first so that none is still active when the transaction
    // commits.
    podcast.finish();
    episode.finish();
    return unit.commit();
}

void printSpread(const char* label, const QList<double>& seconds)
{
    BenchFigures::printSpread(label, seconds, 3, "s CPU");
}

// CPU seconds of one refresh of the podcast from the feed's bytes; negative when it failed.
double refresh(cPodcast& podcast, const QByteArray& body)
{
    const double cpu = cpuSeconds();
    // Decoding happens inside the measured span, as it does in parserFloor, so that the two
    // figures can be divided by each other.
    const bool ok = podcast.parseFeed(PodcastFeed::decode(body));
    return ok ? cpuSeconds() - cpu : -1;
}

// The floor: the feed's bytes decoded and read by a plain streaming parser that keeps what a
// refresh needs of every item (title, date, description text, enclosure) and nothing more.
double parserFloor(const QByteArray& body, int* items)
{
    const double cpu = cpuSeconds();
    QXmlStreamReader reader(PodcastFeed::decode(body));
    QStringList fields;
    *items = 0;
    // atEnd() is also true after a parse error, so a broken feed ends the loop early and only
    // hasError() below tells the difference.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // name() leaves out the namespace prefix: itunes:duration arrives as "duration" and
        // matches none of the branches.
        const auto name = reader.name();
        if (name == QLatin1String("item")) {
            ++*items;
        } else if (name == QLatin1String("enclosure")) {
            fields << reader.attributes().value(QLatin1String("url")).toString()
                   << reader.attributes().value(QLatin1String("length")).toString();
        } else if (name == QLatin1String("title") || name == QLatin1String("pubDate") ||
                   name == QLatin1String("description")) {
            // Matches at every level, so the channel's own title and description are kept too: 2 +
            // 5 * 3000 = 15,002 strings in all. The call also moves the reader on to the closing
            // tag.
            fields << reader.readElementText();
        }
    }
    // The clock is read before the locals are destroyed, so freeing the strings is not counted.
    return reader.hasError() ? -1 : cpuSeconds() - cpu;
}
} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!BenchFigures::openDatabase())
        return 1;
    if (!fillDatabase()) {
        std::fprintf(stderr, "database not filled: %s\n",
                     qPrintable(Database::instance()->lastError()));
        return 1;
    }
    // Built once, outside every measured span, and shared by all rounds.
    const QByteArray body = generatedFeed();
    std::printf("feed of %d items, %.2f MB; database with %d podcasts and %d episodes\n", kItems,
                body.size() / 1e6, kPodcasts, kPodcasts * kEpisodesEach);

    cPodcast podcast;
    podcast.setUrl("http://show.example/feed.xml");
    // Runs once, because only the first refresh meets an empty podcast. It must precede the
    // rounds, which take the record's id and expect the episodes to be stored.
    const double first = refresh(podcast, body);
    std::printf("first refresh (every episode new): %.3f s CPU\n", first);
    QList<double> floor;
    QList<double> reads;
    QList<double> unknown;
    QList<double> known;
    int items = 0;
    for (int round = 0; round < kRounds; ++round) {
        // The four measurements alternate within each round instead of running in blocks, so a
        // slow spell of the machine falls on all of them alike.
        floor << parserFloor(body, &items);
        const double readStart = cpuSeconds();
        const PodcastFeed feed = PodcastFeed::read(PodcastFeed::decode(body), podcast.getUrl());
        // A wrong item count is recorded as -1, the same failure mark that refresh() and
        // parserFloor() return.
        reads << (feed.items.size() == kItems ? cpuSeconds() - readStart : -1);
        // A record that did not store the feed itself (as after a new start) converts every
        // description, as every refresh did before.
        cPodcast fresh;
        fresh.setUrl(podcast.getUrl());
        // Carrying over the id ties the new object to the podcast already stored, so this refresh
        // meets the existing episodes.
        fresh.setId(podcast.getId());
        unknown << refresh(fresh, body);
        known << refresh(podcast, body);
    }
    std::printf("refresh of the stored feed, %d rounds (min, median, max):\n", kRounds);
    printSpread("plain parser floor", floor);
    printSpread("the refresh's reading of the feed alone", reads);
    printSpread("refresh by another record (every text converted)", unknown);
    printSpread("refresh by the record that stored it (changed texts)", known);
    // A failed round stays in its list as -1 and shows up as the minimum. The exact comparison
    // works because -1 is stored as is, never computed. items holds the last round's count only.
    const bool ok = first >= 0 && items == kItems && !floor.contains(-1.0) &&
                    !reads.contains(-1.0) && !unknown.contains(-1.0) && !known.contains(-1.0);
    // Medians keep a single slow round from shifting the ratio. With 0.60 s for a refresh and 0.20
    // s for the floor it prints 3.0.
    std::printf("refresh / floor, medians: %.1f every text converted, %.1f changed texts only%s\n",
                BenchFigures::spreadOf(unknown).median / BenchFigures::spreadOf(floor).median,
                BenchFigures::spreadOf(known).median / BenchFigures::spreadOf(floor).median,
                ok ? "" : "  (FAILED)");
    QSqlQuery check(Database::instance()->connection());
    // Restricted to the refreshed podcast, so the 10,000 filler episodes are left out. The count
    // is printed for the reader and doesn't affect the exit code.
    check.exec("select count(*) from pdb_podcast_folgen where podcast_id = " +
               QString::number(podcast.getId()));
    if (check.next())
        std::printf("stored: %d episodes of podcast %d\n", check.value(0).toInt(), podcast.getId());
    return ok ? 0 : 1;
}

/*
 * Parses small XML documents and compares what the reader and the feed handlers deliver with
 * expected one-line texts. StationFeed and DefineFeed own the lists and strings: attach() gives
 * their addresses to a handler, XmlReader::parse() drives that handler, and digest() turns the
 * result into text. TraceHandler records the bare callbacks instead, so the reader is tested apart
 * from the record handlers. The _data() methods supply rows to the slot of the same name, which
 * fetches the columns by name. Further slots cover truncated input, several pages and handlers
 * that get only some targets.
 */
#include "channel.h"
#include "definexmlhandler.h"
#include "feedrecords.h"
#include "senderxmlhandler.h"
#include "testenv.h"
#include "topsenderxmlhandler.h"

#include <QStringList>
#include <QtTest>

namespace
{
// Joins the numbers with commas and no spaces, so 10 and 11 give "10,11" and an empty list gives
// an empty string.
QString ints(const QList<int>& values)
{
    QStringList parts;
    for (const int value : values)
        parts.append(QString::number(value));
    return parts.join(',');
}

// Everything a station-feed handler filled, as one comparable text.
struct StationFeed {
    QList<StationRecord*> stations;
    QList<cChannel*> channels;
    QList<StreamRecord*> streams;
    QList<RatingRecord*> ratings;
    // Starts with a visible value so that a digest shows whether the handler wrote it: "ts=old"
    // means no timestamp was taken from the document.
    QString timestamp = "old";
    QString senderLogo;
    QString sendungLogo;
    QString deletedStations;
    QString deletedChannels;
    QString deletedStreams;
    int page = 0;
    int morePages = 0;

    // The lists hold plain pointers to records created during parsing, and this struct owns them.
    // Copying a filled feed would therefore delete the same records twice.
    ~StationFeed()
    {
        qDeleteAll(stations);
        qDeleteAll(channels);
        qDeleteAll(streams);
        qDeleteAll(ratings);
    }

    // The handler gets addresses, not copies, so the feed must stay alive and in place for as long
    // as the handler is parsing.
    void attach(SenderXMLHandler& handler)
    {
        handler.stationList = &stations;
        handler.channelList = &channels;
        handler.streamList = &streams;
        handler.ratingList = &ratings;
        handler.timestamp = &timestamp;
        handler.senderLogoBaseUrl = &senderLogo;
        handler.sendungLogoBaseUrl = &sendungLogo;
        handler.deletedStations = &deletedStations;
        handler.deletedChannels = &deletedChannels;
        handler.deletedStreams = &deletedStreams;
    }

    // Each call uses a new handler but the same targets. Lists and strings therefore carry over
    // from one call to the next, while page and morePages are overwritten with the values of the
    // latest document, even when it was not well-formed.
    bool read(const QByteArray& xml)
    {
        SenderXMLHandler handler;
        attach(handler);
        const bool wellFormed = XmlReader::parse(xml, handler).wellFormed;
        page = handler.getPage();
        morePages = handler.getMorePages();
        return wellFormed;
    }

    // The order is fixed: stations, channels, streams, ratings, timestamp, then logos and deleted
    // ids if there are any, then the page. The expected texts in stationFeed_data() depend on this
    // order and on each separator, so a change here means changing them too.
    QString digest() const
    {
        QStringList parts;
        for (const StationRecord* s : stations)
            parts << QString("Se[%1|%2|%3|%4|%5|%6]")
                         .arg(s->id)
                         .arg(s->getName(), s->getHomepage())
                         .arg(s->typeId)
                         .arg(s->countryId)
                         .arg(s->getLogo());
        // The two numbers fill %1 and %2, and the seven texts then fill %3 to %9 in one call. The
        // first string leaves its bracket open; the second one adds the genre and language ids and
        // closes it, as in "g=10,11|s=1,2]".
        for (const cChannel* c : channels)
            parts << QString("Ch[%1|%2|%3|%4|%5|%6|%7|%8|%9")
                             .arg(c->getId())
                             .arg(c->getStationId())
                             .arg(c->getName(), c->getDescription(), c->getDescriptionEn(),
                                  c->getOnAirAnytime(), c->getMetaUrl(), c->getCreationTime(),
                                  c->getChangeTime()) +
                         QString("|g=%1|s=%2]")
                             .arg(ints(c->getGenreIds()), ints(c->getSprachenIds()));
        for (const StreamRecord* s : streams)
            parts << QString("St[%1|%2|%3|%4|%5]")
                         .arg(s->id)
                         .arg(s->channelId)
                         .arg(s->getUrl())
                         .arg(s->formatId)
                         .arg(s->quality);
        for (const RatingRecord* r : ratings)
            parts << QString("R[%1|%2|%3]").arg(r->id).arg(r->sum).arg(r->count);
        parts << "ts=" + timestamp;
        // Logos appear only if at least one of them is set, which keeps the expected texts of the
        // small cases short.
        if (!senderLogo.isEmpty() || !sendungLogo.isEmpty())
            parts << "logos=" + senderLogo + "|" + sendungLogo;
        // Both slashes are written even if just one kind has ids, so the position tells the kind:
        // "del=/7,9/" is channels and "del=//1,2" is streams.
        if (!deletedStations.isEmpty() || !deletedChannels.isEmpty() || !deletedStreams.isEmpty())
            parts << "del=" + deletedStations + "/" + deletedChannels + "/" + deletedStreams;
        // The page number comes first and the more-pages value second, so "page=2/1" is page 2
        // with MorePages 1.
        parts << QString("page=%1/%2").arg(page).arg(morePages);
        return parts.join(' ');
    }
};

// Formats one list as label, records and timestamp, for example "Typen[2|||0|]@" for a record with
// id 2 and no timestamp.
QString defineDigest(const QString& label, const QList<DefineRecord*>& list,
                     const QString& timestamp)
{
    QStringList items;
    for (const DefineRecord* d : list)
        items << QString("%1|%2|%3|%4|%5")
                     .arg(d->id)
                     .arg(d->getName(), d->getNameEng())
                     .arg(d->sequence)
                     .arg(d->getRel());
    // A list without records or timestamp gives an empty string, which lets DefineFeed::digest()
    // leave the group out. A timestamp alone is enough to have it shown.
    if (items.isEmpty() && timestamp.isEmpty())
        return QString();
    return label + "[" + items.join(';') + "]@" + timestamp;
}

// Everything a define handler filled.
struct DefineFeed {
    // The index links a list to its timestamp here, to the handler members in attach() and to the
    // labels in digest(). A new or moved entry must change in all of these places.
    QList<DefineRecord*> lists[6];
    QString timestamps[6];
    // QMap iterates in key order, so the digest lists general_ before player_ before skin_,
    // whatever order the document used.
    QMap<QString, QString> values;

    // The records belong to this struct, as in StationFeed, so it must not be copied once filled.
    ~DefineFeed()
    {
        for (QList<DefineRecord*>& list : lists)
            qDeleteAll(list);
    }

    void attach(DefineXMLHandler& handler)
    {
        handler.genreList = &lists[0];
        handler.sendungGenreList = &lists[1];
        handler.languageList = &lists[2];
        handler.countryList = &lists[3];
        handler.stationTypeList = &lists[4];
        handler.streamFormatList = &lists[5];
        handler.genreTimestamp = &timestamps[0];
        handler.sendungGenreTimestamp = &timestamps[1];
        handler.languageTimestamp = &timestamps[2];
        handler.countryTimestamp = &timestamps[3];
        handler.stationTypeTimestamp = &timestamps[4];
        handler.streamFormatTimestamp = &timestamps[5];
        handler.values = &values;
    }

    QString digest() const
    {
        // These are the element names of the groups, in the same order as the indexes used in
        // attach().
        static const char* const labels[] = {"Genre",   "SendungGenre", "Sprachen",
                                             "Laender", "Typen",        "Formate"};
        QStringList parts;
        // The bound must match the size of the arrays and the number of labels.
        for (int i = 0; i < 6; ++i) {
            const QString part = defineDigest(labels[i], lists[i], timestamps[i]);
            if (!part.isEmpty())
                parts << part;
        }
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            parts << it.key() + "=" + it.value();
        return parts.join(' ');
    }
};

// Records the callbacks a document produces.
class TraceHandler : public XmlDefaultHandler
{
public:
    // Holds one entry per callback. The tests join entries with a space, so the spaces in an
    // expected trace also show where one callback ended and the next began.
    QStringList trace;
    int fatalErrors = 0;

    bool startElement(const QString&, const QString&, const QString& qName,
                      const XmlAttributes& attributes) override
    {
        QStringList names;
        // Attributes are written in the order the reader reports them, without sorting, because
        // the order itself is under test.
        for (int i = 0; i < attributes.count(); ++i)
            names << attributes.localName(i) + "=" + attributes.value(i);
        trace << "<" + qName + (names.isEmpty() ? QString() : " " + names.join(' ')) + ">";
        return true;
    }
    bool endElement(const QString&, const QString&, const QString& qName) override
    {
        trace << "</" + qName + ">";
        return true;
    }
    // Adjacent pieces of text are not merged. In the CDATA case the expected "A & B <c>" has a
    // space before "<c>" that the document lacks, because the section arrives in a callback of its
    // own.
    bool characters(const QString& text) override
    {
        trace << text;
        return true;
    }
    // Only counts the call; reader() checks that malformed input reports exactly one fatal error
    // and well-formed input none.
    bool fatalError(const XmlParseError&) override
    {
        ++fatalErrors;
        return true;
    }
};
} // namespace

// The feed handlers read the catalogue replies into records; each case is a small document.
class TestFeedHandlers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reader_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("wellFormed");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("trace");

        // The explicit length is needed because a QByteArray built from a plain literal stops at
        // the first zero. The 35 bytes are 29 characters of XML, the five written zeros and the
        // literal's own terminator.
        QTest::newRow("padding zeros after the document")
            << QByteArray("<?xml version=\"1.0\"?><a>x</a>\0\0\0\0\0", 35) << true << "a"
            << "<a> x </a>";
        QTest::newRow("attributes in document order")
            << QByteArray("<r><id z=\"1\" t=\"2\" a=\"3\">9</id></r>") << true << "r"
            << "<r> <id z=1 t=2 a=3> 9 </id> </r>";
        QTest::newRow("entities and CDATA are text")
            << QByteArray("<r>A &amp; B<![CDATA[<c>]]></r>") << true << "r"
            << "<r> A & B <c> </r>";
        // The text "2" is missing from the trace: it was still open when the input ended, whereas
        // "1" had been closed by its end tag.
        QTest::newRow("truncated: callbacks up to the break")
            << QByteArray("<r><a>1</a><b>2") << false << "r"
            << "<r> <a> 1 </a> <b>";
        QTest::newRow("empty") << QByteArray() << false << ""
                               << "";
        // Zeros are accepted after a document, but on their own they are as malformed as empty
        // input.
        QTest::newRow("zeros only") << QByteArray(16, '\0') << false << ""
                                    << "";
        QTest::newRow("noise") << QByteArray::fromHex("8f12a0ff3c0001fe7e2a") << false << ""
                               << "";
        // The first root has been reported in full before the second one breaks the document, so
        // its name and callbacks remain.
        QTest::newRow("second root") << QByteArray("<a/><b/>") << false << "a"
                                     << "<a> </a>";
    }

    void reader()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, wellFormed);
        QFETCH(QString, root);
        QFETCH(QString, trace);

        TraceHandler handler;
        const XmlReadResult result = XmlReader::parse(xml, handler);
        QCOMPARE(result.wellFormed, wellFormed);
        QCOMPARE(result.root, root);
        QCOMPARE(handler.trace.join(' '), trace);
        // Ties the error count to the result, so a row needs no column of its own for it.
        QCOMPARE(handler.fatalErrors, wellFormed ? 0 : 1);
    }

    void stationFeed_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("digest");

        // Fills each kind of record except ratings. The genre text "10,,11" becomes 10 and 11, so
        // the empty part is dropped rather than read as 0. TimeChanged comes before TimeCreated in
        // the document, while the digest prints the creation time first, so a mix-up of the two
        // would show.
        QTest::newRow("whole catalogue page")
            << QByteArray(
                   "<?xml version=\"1.0\"?><UpdateDBResp>"
                   "<SenderlogoBaseUrl>http://l/s/</SenderlogoBaseUrl>"
                   "<SendunglogoBaseUrl>http://l/b/</SendunglogoBaseUrl>"
                   "<Timestamp>20240301120000</Timestamp><MorePages>1</MorePages><Page>2</Page>"
                   "<Stations><Se><Id>7</Id><N>Radio &amp; Co</N><U>http://r.example</U>"
                   "<T>3</T><L>49</L><Logo>r7.png</Logo></Se><deleted><id>1</id><id>2</id>"
                   "</deleted></Stations>"
                   "<Channels><Ch><Id>70</Id><SId>7</SId><N>Live</N><S>1,2</S><G>10,,11</G>"
                   "<Tx>Text</Tx><Tx_ENG>Text en</Tx_ENG><T>always</T><M>http://m</M>"
                   "<TimeChanged>2024-02-02</TimeChanged><TimeCreated>2024-01-01</TimeCreated>"
                   "</Ch><deleted><id>3</id></deleted></Channels>"
                   "<Streams><St><Id>700</Id><CId>70</CId><U>http://s/1</U><F>2</F><Q>128</Q>"
                   "</St><deleted><id>4</id></deleted></Streams></UpdateDBResp>")
            << "Se[7|Radio & Co|http://r.example|3|49|r7.png] "
               "Ch[70|7|Live|Text|Text en|always|http://m|2024-01-01|2024-02-02|g=10,11|s=1,2] "
               "St[700|70|http://s/1|2|128] ts=20240301120000 logos=http://l/s/|http://l/b/ "
               "del=1,2/3/4 page=2/1";
        // Timestamp, Page and MorePages stand inside Stations here, so the starting values "old"
        // and 0/0 must survive.
        QTest::newRow("root values after the first group are ignored")
            << QByteArray("<UpdateDBResp><Stations><Timestamp>new</Timestamp><Page>5</Page>"
                          "<MorePages>1</MorePages></Stations></UpdateDBResp>")
            << "ts=old page=0/0";
        // The same element lands in the fourth field of the station but the sixth field of the
        // channel, depending on the record it belongs to.
        QTest::newRow("T is the type of a station and the on-air text of a channel")
            << QByteArray("<UpdateDBResp><Stations><Se><T>4</T></Se></Stations><Channels><Ch>"
                          "<T>4</T></Ch></Channels></UpdateDBResp>")
            << "Se[0|||4|0|] Ch[0|0||||4||||g=|s=] ts=old page=0/0";
        // The empty id adds neither a number nor a comma: 7, nothing and 9 give "7,9".
        QTest::newRow("deleted channels skip an empty id")
            << QByteArray("<UpdateDBResp><Channels><deleted><id>7</id><id></id><id>9</id>"
                          "</deleted></Channels></UpdateDBResp>")
            << "ts=old del=/7,9/ page=0/0";
        QTest::newRow("a second deleted element keeps collecting")
            << QByteArray("<UpdateDBResp><Streams><deleted><id>1</id></deleted><deleted><id>2"
                          "</id></deleted></Streams></UpdateDBResp>")
            << "ts=old del=//1,2 page=0/0";
        // There are no group elements here, so the preceding Se alone decides that 6 counts as a
        // deleted station. The id must not overwrite the 5 of the record that has just ended.
        QTest::newRow("deleted right after a record")
            << QByteArray("<UpdateDBResp><Se><Id>5</Id></Se><deleted><id>6</id></deleted>"
                          "</UpdateDBResp>")
            << "Se[5|||0|0|] ts=old del=6// page=0/0";
        // A rating with just an id is kept with sum and count 0, while one without attributes
        // creates no record. The second one is nested in Stations and is still found.
        QTest::newRow("ratings anywhere, empty ones dropped")
            << QByteArray("<UpdatePodcastRatingResp><Timestamp>t1</Timestamp>"
                          "<rating id=\"5\"/><rating/><Stations><rating id=\"6\" sum=\"17\" "
                          "ct=\"4\"/></Stations></UpdatePodcastRatingResp>")
            << "R[5|0|0] R[6|17|4] ts=t1 page=0/0";
        // The whole text must be a number: "12a" gives 0, not 12. The records are kept all the
        // same.
        QTest::newRow("numbers that are no numbers give 0")
            << QByteArray("<UpdateDBResp><Page>x</Page><Se><Id>abc</Id><T>-</T></Se>"
                          "<St><Q>high</Q><Id>12a</Id></St></UpdateDBResp>")
            << "Se[0|||0|0|] St[0|0||0|0] ts=old page=0/0";
        // The Se inside the unknown element still creates a station, so unknown elements are
        // passed through rather than skipped with their content. The earlier Id 3 is not applied
        // to it, nor is the later N under Channels, though the station is by then the latest
        // record.
        QTest::newRow("fields before the first record and unknown elements are ignored")
            << QByteArray("<UpdateDBResp><Stations><N>lost</N><Id>3</Id><Unknown><Se/>"
                          "</Unknown></Stations><Channels><N>lost</N></Channels></UpdateDBResp>")
            << "Se[0|||0|0|] ts=old page=0/0";
        // The station feed spells it Timestamp, whereas the define groups use a lower-case
        // timestamp, so the two handlers can't share the name.
        QTest::newRow("names are case-sensitive")
            << QByteArray("<UpdateDBResp><timestamp>x</timestamp><se><Id>1</Id></se>"
                          "</UpdateDBResp>")
            << "ts=old page=0/0";
        QTest::newRow("other root: no root values")
            << QByteArray("<Other><Timestamp>x</Timestamp><MorePages>1</MorePages></Other>")
            << "ts=old page=0/0";
    }

    void stationFeed()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, digest);
        StationFeed feed;
        // Rows for this slot must be well-formed; broken input has its own test, since read()
        // returns false for it.
        QVERIFY(feed.read(xml));
        QCOMPARE(feed.digest(), digest);
    }

    // A truncated page keeps what was read before the break; the processor decides what to do.
    void stationFeedTruncated()
    {
        StationFeed feed;
        QVERIFY(!feed.read("<UpdateDBResp><Timestamp>t</Timestamp><Stations><Se><Id>1</Id></Se>"
                           "<Se><Id>2</Id><N>cut"));
        // The second station exists with its id, but its name is empty because the text "cut" was
        // never completed. The timestamp read before the break is kept as well.
        QCOMPARE(feed.digest(), QString("Se[1|||0|0|] Se[2|||0|0|] ts=t page=0/0"));
    }

    // Pages share the record's lists: records accumulate and the deleted ids grow.
    void stationFeedAcrossPages()
    {
        StationFeed feed;
        QVERIFY(feed.read("<UpdateDBResp><Page>1</Page><MorePages>1</MorePages><Stations><Se><Id>"
                          "1</Id></Se><deleted><id>8</id></deleted></Stations></UpdateDBResp>"));
        QVERIFY(feed.read("<UpdateDBResp><Page>2</Page><Stations><Se><Id>2</Id></Se><deleted>"
                          "<id>9</id></deleted></Stations></UpdateDBResp>"));
        // The second page has no MorePages, so the value falls back to 0 instead of keeping the 1
        // of the first page. The deleted ids 8 and 9 are joined with a comma across the two calls.
        QCOMPARE(feed.digest(), QString("Se[1|||0|0|] Se[2|||0|0|] ts=old del=8,9// page=2/0"));
    }

    // Targets the processor does not supply stay untouched and nothing breaks.
    void stationFeedWithoutTargets()
    {
        // Only the rating list is supplied, while the document also has a timestamp, a logo
        // address, a station, a deleted id and a channel with genres. The rating comes last, so
        // finding it shows that the handler got through all of these.
        QList<RatingRecord*> ratings;
        SenderXMLHandler handler;
        handler.ratingList = &ratings;
        QVERIFY(XmlReader::parse("<UpdateDBResp><Timestamp>t</Timestamp><SenderlogoBaseUrl>u"
                                 "</SenderlogoBaseUrl><Stations><Se><Id>1</Id><N>n</N></Se>"
                                 "<deleted><id>3</id></deleted></Stations><Channels><Ch><G>1</G>"
                                 "</Ch></Channels><rating id=\"4\" sum=\"1\" ct=\"1\"/>"
                                 "</UpdateDBResp>",
                                 handler)
                    .wellFormed);
        QCOMPARE(ratings.size(), 1);
        QCOMPARE(ratings.first()->id, 4);
        qDeleteAll(ratings);
    }

    void defineFeed_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("digest");

        // Each group has its own timestamp. The second Genre item leaves its other fields empty
        // instead of taking over those of the first. The rel text is kept as written, so "1,,2,"
        // keeps its empty parts, unlike the genre ids of a channel.
        QTest::newRow("six lists")
            << QByteArray(
                   "<UpdateListenResp>"
                   "<Genre><timestamp>g1</timestamp><item><id>1</id><name>Pop</name>"
                   "<name_eng>Pop en</name_eng><sequence>3</sequence><rel>4,5</rel></item>"
                   "<item><id>4</id><name>Indie</name></item></Genre>"
                   "<SendungGenre><timestamp>sg1</timestamp><item><id>2</id></item>"
                   "</SendungGenre>"
                   "<Sprachen><timestamp>s1</timestamp><item><id>3</id><name>Deutsch</name>"
                   "</item></Sprachen>"
                   "<Laender><timestamp>l1</timestamp><item><id>49</id><rel>1,,2,</rel></item>"
                   "</Laender>"
                   "<Typen><timestamp>t1</timestamp><item><id>5</id></item></Typen>"
                   "<Formate><timestamp>f1</timestamp><item><id>6</id><name>MP3</name></item>"
                   "</Formate></UpdateListenResp>")
            << "Genre[1|Pop|Pop en|3|4,5;4|Indie||0|]@g1 SendungGenre[2|||0|]@sg1 "
               "Sprachen[3|Deutsch||0|]@s1 Laender[49|||0|1,,2,]@l1 Typen[5|||0|]@t1 "
               "Formate[6|MP3||0|]@f1";
        // The id 1 and name x must not turn up in the Typen record that follows. The trailing "@"
        // with nothing after it means the group had no timestamp.
        QTest::newRow("an item before any group creates nothing")
            << QByteArray("<r><item><id>1</id><name>x</name></item><Typen><item><id>2</id>"
                          "</item></Typen></r>")
            << "Typen[2|||0|]@";
        // The 9 and the x come before any record of the group exists, and they are not saved up
        // for the item that follows.
        QTest::newRow("fields before the group's first item are ignored")
            << QByteArray("<r><Genre><id>9</id><name>x</name><item><id>1</id></item></Genre>"
                          "</r>")
            << "Genre[1|||0|]@";
        // Keys are the element name, an underscore and the attribute name in lower case, so
        // ServerTime becomes general_servertime. The skin element has just a version, yet its
        // other three keys are present with empty values.
        QTest::newRow("version information")
            << QByteArray("<VersionCheckResp><player version=\"3.1.0\" status=\"2\" "
                          "update=\"http://u/setup\" infourl=\"http://u/info\" "
                          "infosize=\"300,200\"/><skin version=\"1.0.0\"/><general PId=\"P-1\" "
                          "splash=\"0\" ServerTime=\"20240101120000\"/></VersionCheckResp>")
            << "general_pid=P-1 general_servertime=20240101120000 general_splash=0 "
               "player_infosize=300,200 player_infourl=http://u/info player_status=2 "
               "player_update=http://u/setup player_version=3.1.0 skin_addyurl= skin_status= "
               "skin_update= skin_version=1.0.0";
        // The second element has no ServerTime, and the earlier "1" is cleared rather than kept,
        // so values of two elements never mix.
        QTest::newRow("a repeated element replaces the earlier values")
            << QByteArray("<r><general PId=\"A\" ServerTime=\"1\"/><general PId=\"B\"/></r>")
            << "general_pid=B general_servertime= general_splash=";
    }

    void defineFeed()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, digest);
        DefineFeed feed;
        // The handler is declared after the feed whose addresses it holds, so it is destroyed
        // first.
        DefineXMLHandler handler;
        feed.attach(handler);
        QVERIFY(XmlReader::parse(xml, handler).wellFormed);
        QCOMPARE(feed.digest(), digest);
    }

    // The podcast-genre and version replies supply only some targets.
    void defineFeedWithOnlySomeTargets()
    {
        // Holds values, a genre group and a country group, so each of the two handlers below meets
        // groups it has no target for.
        const QByteArray xml = "<r><general PId=\"P\"/><Genre><timestamp>g</timestamp><item><id>1"
                               "</id></item></Genre><Laender><timestamp>l</timestamp><item><id>2"
                               "</id><name>n</name></item></Laender></r>";
        QList<DefineRecord*> genres;
        QString genreTimestamp;
        DefineXMLHandler genresOnly;
        genresOnly.genreList = &genres;
        genresOnly.genreTimestamp = &genreTimestamp;
        QVERIFY(XmlReader::parse(xml, genresOnly).wellFormed);
        // The Laender item with id 2 and name n must neither add a record to the genre list nor
        // change the genre already read.
        QCOMPARE(defineDigest("Genre", genres, genreTimestamp), QString("Genre[1|||0|]@g"));
        qDeleteAll(genres);

        QMap<QString, QString> values;
        DefineXMLHandler valuesOnly;
        valuesOnly.values = &values;
        QVERIFY(XmlReader::parse(xml, valuesOnly).wellFormed);
        QCOMPARE(values.value("general_pid"), QString("P"));
    }

    void topList_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("timestamp");

        // An entry is written as t, a colon and the id, so t="120" with the content 55 gives
        // "120:55".
        QTest::newRow("value from t")
            << QByteArray("<r><id t=\"120\">55</id><timestamp>ts</timestamp></r>") << "120:55"
            << "ts";
        QTest::newRow("without t") << QByteArray("<r><id>55</id></r>") << "0:55"
                                   << "";
        // In the first id, t is the second attribute and is ignored, giving 0:3; in the second it
        // comes first and gives 7:4.
        QTest::newRow("t counts only as the first attribute")
            << QByteArray("<r><id x=\"1\" t=\"5\">3</id><id t=\"7\" x=\"1\">4</id></r>")
            << "0:3 7:4"
            << "";
        // 4294967295 is the largest unsigned 32-bit number and does not fit a signed 32-bit int,
        // so the field must not be narrowed to one.
        QTest::newRow("32-bit values")
            << QByteArray("<r><id t=\"4294967295\">1</id></r>") << "4294967295:1"
            << "";
        // Text that is no number gives 0 for both parts, and the entry is still added.
        QTest::newRow("not a number") << QByteArray("<r><id t=\"x\">y</id></r>") << "0:0"
                                      << "";
    }

    void topList()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, entries);
        QFETCH(QString, timestamp);
        QList<TopsenderRecord*> list;
        QString stamp;
        TopsenderXMLHandler handler;
        handler.topList = &list;
        handler.timestamp = &stamp;
        QVERIFY(XmlReader::parse(xml, handler).wellFormed);
        QStringList parts;
        for (const TopsenderRecord* entry : list)
            parts << QString("%1:%2").arg(entry->t).arg(entry->id);
        // The entries are deleted before the comparisons because QCOMPARE leaves the function on
        // failure, which would skip a later clean-up. By now the values have been copied into
        // parts.
        qDeleteAll(list);
        QCOMPARE(parts.join(' '), entries);
        QCOMPARE(stamp, timestamp);
    }
};

QL_TEST_MAIN(TestFeedHandlers)

#include "tst_feedhandlers.moc"

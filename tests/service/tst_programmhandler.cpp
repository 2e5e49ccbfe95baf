/*
 * Feeds small XML documents to ProgrammXMLHandler and checks the cSendung objects, paging values
 * and time stamp that come out. The parse() helper wraps a body in a root element, runs XmlReader
 * over it and collects the results in a Parsed, which owns the broadcasts. The free function
 * field() turns a named property into text, so one data-driven test can check any of them with a
 * string column. A last test uses the handler directly, without a list to fill.
 */
#include "apppaths.h"
#include "database.h"
#include "programmxmlhandler.h"
#include "sendung.h"
#include "testenv.h"

#include <QtTest>

namespace
{
// Every field the feed fills, by name, as text.
QString field(const cSendung& s, const QString& name)
{
    // The brackets make an empty list visible as [] and keep it apart from a list holding one 0,
    // which reads [0].
    const auto days = [&s] {
        QStringList parts;
        for (int day : s.getWiederholungTage())
            parts.append(QString::number(day));
        return "[" + parts.join(',') + "]";
    };
    // Numbers become text here so that a single expected column of type QString serves every
    // field.
    const QHash<QString, QString> fields = {
        {"channel_id", QString::number(s.getChannelId())},
        {"sendung_id", QString::number(s.getSendungId())},
        {"orig", s.getOrig()},
        {"vorschau_id", QString::number(s.getVorschauId())},
        {"genre", QString::number(s.getGenre())},
        {"datum", s.getDatum()},
        {"dauer", QString::number(s.getDauer())},
        {"sendung_name", s.getSendungName()},
        {"sendung_beschreibung", s.getSendungBeschreibung()},
        {"wiederholungs_art", QString::number(s.getWiederholungsArt())},
        {"wiederholungs_art_details", QString::number(s.getWiederholungsArtDetails())},
        {"homepage", s.getHomepage()},
        {"wiederholung_tage", days()},
        {"vorschau_headline", s.getVorschauHeadline()},
        {"vorschau_beschreibung", s.getVorschauBeschreibung()},
        {"vorschau_anzahlteile", QString::number(s.getVorschauAnzahlTeile())},
        {"vorschau_aktuellerteil", QString::number(s.getVorschauAktuellerTeil())},
        {"vorschau_darstellungsart", QString::number(s.getVorschauDarstellungsart())},
        {"vorschau_istipp", QString::number(s.getVorschauIstTipp())},
        {"inhalt_headline", s.getInhaltHeadline()},
        {"inhalt_beschreibung", s.getInhaltBeschreibung()},
        {"inhalt_interpret", s.getInhaltInterpret()},
        {"inhalt_jahr", s.getInhaltJahr()},
        {"inhalt_mitwirkende", s.getInhaltMitwirkende()},
        {"inhalt_wo", s.getInhaltWo()},
        {"inhalt_interpretinfos", s.getInhaltInterpretInfos()},
        {"bild", s.getBild()},
        {"bildquelle", s.getBildQuelle()},
        {"bildfotograf", s.getBildFotograf()},
        {"status", QString::number(s.getStatus())},
    };
    // Without this stop, a misspelt name would yield an empty string and silently pass in the rows
    // that expect one.
    if (!fields.contains(name))
        qFatal("unknown field %s", qPrintable(name));
    return fields.value(name);
}

// The text values all differ, so a value stored in the wrong text field shows up. The children are
// nested in the item here, while many rows below place them after it; the handler accepts both.
const char* const kFullItem =
    "<item ch_id='12' send_id='900' orig='rb' vor_id='33' genre='7'>"
    "<zeit datum='201012312359' dauer='3600'/>"
    "<sendung name='Krimi' desc='Sendungstext' rep_art='2' rep_art_details='5' "
    "web_link='http://krimi.test/' rep_tage='1,3,5'/>"
    "<vorschau hl='Vorschaukopf' desc='Vorschautext' anz_teile='4' akt_teil='2' art='1' "
    "ist_tipp='1'/>"
    "<inhalt hl='Inhaltskopf' desc='Inhaltstext' interpret='Trio' jahr='1999' "
    "mitwirkende='Alle' wo='Berlin' interpret_info='Info'/>"
    "<bild url='b.jpg' quelle='Archiv' wer='Fotograf'/>"
    "</item>";

// Owns the broadcasts and deletes them when the test function ends, even if a check returns early.
// A copy would delete them a second time, which is why parse() takes a pointer.
struct Parsed {
    QList<cSendung*> list;
    // A marker rather than an empty string, so that a time stamp left untouched differs from one
    // set to empty.
    QString timestamp = "before";
    // The handler reports 0 for a missing page, so -1 shows that parse() has not filled this in.
    int page = -1;
    int morePages = -1;
    ~Parsed() { qDeleteAll(list); }
};

// The handler writes broadcasts and time stamp through the pointers while reading, whereas the
// page values must be fetched before it goes out of scope. The read result is dropped on purpose
// of the malformed row, which looks at what was collected up to the error.
void parse(const QByteArray& body, Parsed* parsed)
{
    ProgrammXMLHandler handler;
    handler.sendungList = &parsed->list;
    handler.timestamp = &parsed->timestamp;
    XmlReader::parse("<UpdateSendungenResp>" + body + "</UpdateSendungenResp>", handler);
    parsed->page = handler.getPage();
    parsed->morePages = handler.getMorePages();
}
} // namespace

class TestProgrammHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder("testplayer"));
        QVERIFY(Database::instance()->isOpen());
    }

    // Each row: a document body, how many broadcasts it yields, and one field of the last one.
    void fieldsOfTheLastBroadcast_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");

        const QByteArray full = kFullItem;
        // Expected values for kFullItem, keyed by the names field() knows. The date 201012312359
        // turns into ISO form with seconds added, and status is 0 because the item says nothing
        // about it.
        const QList<QPair<QString, QString>> all = {
            {"channel_id", "12"},
            {"sendung_id", "900"},
            {"orig", "rb"},
            {"vorschau_id", "33"},
            {"genre", "7"},
            {"datum", "2010-12-31T23:59:00"},
            {"dauer", "3600"},
            {"sendung_name", "Krimi"},
            {"sendung_beschreibung", "Sendungstext"},
            {"wiederholungs_art", "2"},
            {"wiederholungs_art_details", "5"},
            {"homepage", "http://krimi.test/"},
            {"wiederholung_tage", "[1,3,5]"},
            {"vorschau_headline", "Vorschaukopf"},
            {"vorschau_beschreibung", "Vorschautext"},
            {"vorschau_anzahlteile", "4"},
            {"vorschau_aktuellerteil", "2"},
            {"vorschau_darstellungsart", "1"},
            {"vorschau_istipp", "1"},
            {"inhalt_headline", "Inhaltskopf"},
            {"inhalt_beschreibung", "Inhaltstext"},
            {"inhalt_interpret", "Trio"},
            {"inhalt_jahr", "1999"},
            {"inhalt_mitwirkende", "Alle"},
            {"inhalt_wo", "Berlin"},
            {"inhalt_interpretinfos", "Info"},
            {"bild", "b.jpg"},
            {"bildquelle", "Archiv"},
            {"bildfotograf", "Fotograf"},
            {"status", "0"},
        };
        // One row per field, so a failure names the field and the others are still checked.
        for (const auto& entry : all)
            QTest::addRow("full item: %s", qPrintable(entry.first))
                << full << 1 << entry.first << entry.second;

        // The gap between the commas is kept as an entry and converts to 0, so "2,,4" gives three
        // days.
        QTest::newRow("weekdays with an empty part")
            << QByteArray("<item/><sendung name='x' rep_tage='2,,4'/>") << 1 << "wiederholung_tage"
            << "[2,0,4]";
        // The second sendung lacks rep_tage and so clears the day 1 set by the first.
        QTest::newRow("no weekdays")
            << QByteArray("<item/><sendung rep_tage='1'/><sendung name='x'/>") << 1
            << "wiederholung_tage"
            << "[]";
        // An empty attribute gives no entry at all, unlike an empty part between commas.
        QTest::newRow("empty weekdays")
            << QByteArray("<item/><sendung rep_tage=''/>") << 1 << "wiederholung_tage"
            << "[]";
        // The first sendung sets the homepage to w; the second has only a name and resets it to
        // empty.
        QTest::newRow("sendung sets every field, absent ones empty")
            << QByteArray("<item/><sendung desc='a' web_link='w' rep_art='3'/><sendung "
                          "name='n'/>")
            << 1 << "homepage"
            << "";
        // The whole text must be a number: "1h" gives 0, not 1.
        QTest::newRow("not a number gives 0")
            << QByteArray("<item ch_id='x12' send_id=''/><zeit dauer='1h'/>") << 1 << "dauer"
            << "0";
        // An item without attributes still creates a broadcast, with id 0.
        QTest::newRow("item without attributes")
            << QByteArray("<item/><sendung name='ohne'/>") << 1 << "sendung_id"
            << "0";
        QTest::newRow("item without attributes takes its children")
            << QByteArray("<item/><sendung name='ohne'/>") << 1 << "sendung_name"
            << "ohne";
        QTest::newRow("vorschau without attributes changes nothing")
            << QByteArray("<item/><vorschau/><vorschau></vorschau>") << 1 << "vorschau_headline"
            << "";
        // The attribute desc occurs on sendung, vorschau and inhalt, so its target depends on the
        // element that carries it.
        QTest::newRow("desc inside vorschau")
            << QByteArray("<item/><vorschau desc='v'/>") << 1 << "sendung_beschreibung"
            << "";
        // The same holds for hl, which vorschau and inhalt share.
        QTest::newRow("hl inside inhalt")
            << QByteArray("<item/><inhalt hl='i'/>") << 1 << "vorschau_headline"
            << "";
        // Ten digits lack the minutes; the full form has twelve, as in 203001070000. Anything else
        // leaves the date empty.
        QTest::newRow("date that is not one")
            << QByteArray("<item/><zeit datum='2010123123'/>") << 1 << "datum"
            << "";
        // The length is right here, but the month is out of range, so the date is rejected rather
        // than rolled over into the next year.
        QTest::newRow("month 13") << QByteArray("<item/><zeit datum='201013012359'/>") << 1
                                  << "datum"
                                  << "";
        // A time of 0000 is valid and must appear as 00:00:00, not be dropped.
        QTest::newRow("midnight") << QByteArray("<item/><zeit datum='203001070000'/>") << 1
                                  << "datum"
                                  << "2030-01-07T00:00:00";
        // Both items are already closed when bild arrives, so it belongs to the one created last.
        QTest::newRow("children go to the last item")
            << QByteArray("<item send_id='1'/><item send_id='2'/><bild url='two.jpg'/>") << 2
            << "bild"
            << "two.jpg";
        // No broadcast exists yet when these values arrive. They are not saved up for the later
        // item, whose duration stays 0 instead of 5.
        QTest::newRow("children before the first item are ignored")
            << QByteArray("<zeit datum='203001070000' dauer='5'/><sendung name='x'/><item/>") << 1
            << "dauer"
            << "0";
        // The name on the unknown foo must not count as the broadcast's name.
        QTest::newRow("unknown elements and attributes are ignored")
            << QByteArray("<item send_id='5' extra='1'><foo name='x'/><sendung name='s' "
                          "farbe='rot'/></item>")
            << 1 << "sendung_name"
            << "s";
        // The text breaks off inside the bild tag. Both items and the name read before that point
        // stay in the list, so the list alone does not tell whether a document was complete.
        QTest::newRow("malformed document keeps what was read")
            << QByteArray("<item send_id='1'/><item send_id='2'><sendung name='halb'/><bild") << 2
            << "sendung_name"
            << "halb";
    }

    void fieldsOfTheLastBroadcast()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        QFETCH(QString, field);
        QFETCH(QString, expected);

        Parsed parsed;
        parse(body, &parsed);
        // Has to come before last(), which needs a list that is not empty; a mismatch leaves the
        // function here.
        QCOMPARE(parsed.list.size(), count);
        // The leading colons are required, because the local variable field hides the function of
        // that name.
        QCOMPARE(::field(*parsed.list.last(), field), expected);
    }

    void pagingAndTimestamp_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("morePages");
        QTest::addColumn<QString>("timestamp");

        QTest::newRow("all three")
            << QByteArray("<MorePages>1</MorePages><Page>3</Page><timestamp>20300107120000"
                          "</timestamp>")
            << 3 << 1 << "20300107120000";
        // Missing page elements come back as 0, replacing the -1 in Parsed, while a missing time
        // stamp leaves the caller's string alone.
        QTest::newRow("none: last page, time stamp untouched")
            << QByteArray("<item/>") << 0 << 0 << "before";
        // Page sits inside an item and timestamp inside an unknown element, yet both are found:
        // position does not matter. MorePages is absent and stays 0.
        QTest::newRow("anywhere in the document")
            << QByteArray("<item><zeit datum='203001070000'/><Page>2</Page></item>"
                          "<x><timestamp>t</timestamp></x>")
            << 2 << 0 << "t";
        // Element names are matched with their case, so the caller's string keeps its marker.
        QTest::newRow("upper-case Timestamp is not the programme's")
            << QByteArray("<Timestamp>T</Timestamp>") << 0 << 0 << "before";
        // A present but empty element does overwrite the string, unlike an absent one.
        QTest::newRow("empty timestamp") << QByteArray("<timestamp></timestamp>") << 0 << 0 << "";
    }

    void pagingAndTimestamp()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, page);
        QFETCH(int, morePages);
        QFETCH(QString, timestamp);

        Parsed parsed;
        parse(body, &parsed);
        QCOMPARE(parsed.page, page);
        QCOMPARE(parsed.morePages, morePages);
        QCOMPARE(parsed.timestamp, timestamp);
    }

    // Sets up the handler by hand, since parse() would give it a list. With sendungList left
    // unset, the item and its zeit child must be passed over without stopping the read, and the
    // time stamp behind them still arrives.
    void withoutAListNothingIsCreated()
    {
        ProgrammXMLHandler handler;
        QString timestamp;
        handler.timestamp = &timestamp;
        const XmlReadResult read =
            XmlReader::parse(QByteArray("<r><item send_id='1'/><zeit datum='203001070000'/>"
                                        "<timestamp>t</timestamp></r>"),
                             handler);
        QVERIFY(read.wellFormed);
        QCOMPARE(timestamp, QString("t"));
    }
};

QL_TEST_MAIN(TestProgrammHandler)
#include "tst_programmhandler.moc"

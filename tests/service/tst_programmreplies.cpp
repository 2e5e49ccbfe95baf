/*
 * Plays made-up programme pages to a cInternet client through the fake web service and checks what
 * reaches the database. item() and page() build the reply text, send() runs one client call and
 * hands back an Outcome, and rows(), count() and stored() read the tables and system values
 * afterwards. The tests share the fake service and the database, so init() puts both back to a
 * known state before each run, with stamps that no reply carries. Most checks therefore come in
 * pairs: which rows were merged, and whether the stored stamp moved with them.
 */
#include "cinternet.h"
#include "database.h"
#include "fakewebservice.h"
#include "sendung.h"
#include "servicereports.h"
#include "servicetesthelpers.h"
#include "servicetraffic.h"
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
// Handed to startAfresh() before each test. The tests compare whole tables and absolute counts, so
// rows left over from an earlier test would make them fail.
const QStringList kTables = {"pdb_sendungen", "pdb_group_recording", "relation_sendung_wishlist",
                             "pdb_periodical_recording", "pdb_recording_settings"};

// Reads the first column of the first row as a number. A statement without a result row gives -1,
// which keeps "no such row" apart from a count of 0; that is why it can also look up an id, as
// regularRecordingFromABroadcast() does.
int count(const QString& statement, const QVariantList& binds = {})
{
    QSqlQuery query = SqlTest::exec(statement, binds);
    return query.next() ? query.value(0).toInt() : -1;
}

// Builds one broadcast. The date is written as year, month, day, hour and minute, so 203001072000
// is read back as 2030-01-07T20:00:00, and rep_tage '1,3' comes back as wiederholung_tage. The
// values are pasted in unescaped: a name with a quote or an angle bracket would break the reply.
// Child elements such as vorschau go into "more".
QByteArray item(int sendId, const QByteArray& datum, const QByteArray& name,
                const QByteArray& more = QByteArray())
{
    return "<item ch_id='12' send_id='" + QByteArray::number(sendId) +
           "' orig='rb' vor_id='3' genre='4'><zeit datum='" + datum +
           "' dauer='3600'/><sendung name='" + name + "' rep_art='2' rep_tage='1,3'/>" + more +
           "</item>";
}

// Wraps items into one reply page. Page numbers start at 0, and a morePages of 1 makes the client
// ask for the next page. The stamp is what a tips or skin run stores once its last page is in.
QByteArray page(int number, int morePages, const QByteArray& timestamp, const QByteArray& items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><UpdateSendungenResp><MorePages>" +
           QByteArray::number(morePages) + "</MorePages><Page>" + QByteArray::number(number) +
           "</Page><timestamp>" + timestamp + "</timestamp>" + items + "</UpdateSendungenResp>";
}

// Writes an order straight into the table and returns its new row id, which a search needs as its
// first argument to link what it finds.
int order(int type, int sendungId, int anzahlTeil)
{
    return SqlTest::exec(
               "insert into pdb_periodical_recording (sendungen_id,eintrag_typ,sendung_id,"
               "anzahl_teil,stichwort,genre_id) values (0,?,?,?,'',0)",
               {type, sendungId, anzahlTeil})
        .lastInsertId()
        .toInt();
}
} // namespace

// Programme replies against the fake web service, merged into the test's database: paging,
// linking to orders, stored time stamps, and replies that must change nothing.
class TestProgrammReplies : public QObject
{
    Q_OBJECT

    FakeWebService m_service;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.startAsService(5000));
        QVERIFY(Database::instance()->isOpen());
        ServiceTrafficHost::setInstance(ServiceTraffic::shared());
    }

    // S0 and K0 occur in no reply, so stored() shows whether a run replaced a stamp. There are two
    // because the general and the skin-dependent programme keep separate ones.
    void init()
    {
        QVERIFY(ServiceTest::startAfresh(m_service, kTables,
                                         {{"PlayerId", "P-1"},
                                          {"SkinId", "skin-3"},
                                          {"DB_Sendungen_Time", "S0"},
                                          {"DB_Sendungen_Time_SKIN", "K0"}}));
    }

    // Broadcast 901 comes on both pages with the same date but a new name. The second page has to
    // update the row of the first, so four items end up as three rows and 901 is called "Eins
    // neu".
    void tipsOverTwoPages()
    {
        m_service.setServicePages(
            "UpdateSendungen",
            {page(0, 1, "S1",
                  item(901, "203001072000", "Eins") + item(902, "203001082000", "Zwei")),
             page(1, 0, "S2",
                  item(903, "203001092000", "Drei") + item(901, "203001072000", "Eins neu"))},
            0);
        const Outcome outcome = send([](cInternet& c) { c.UpdateSendungenTipps(); });
        // Two pages, yet one completion: the client reports 7 when the whole run is over, not
        // after each page.
        QCOMPARE(outcome.completions, QList<int>{7});
        QVERIFY(outcome.success);
        // The tips client disposes of itself. That happens after the completion, so the test has
        // to wait for it.
        QTRY_VERIFY(outcome.client.isNull());

        const QList<FakeWebRequest> requests = m_service.serviceRequests("UpdateSendungen");
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(1).element("PId"), QString("P-1"));
        QCOMPARE(requests.at(1).element("tipps"), QString("1"));
        QCOMPARE(requests.at(1).element("Page"), QString("1"));
        // The second request still carries S0, not the S1 of the first page. A run keeps the stamp
        // it began with, so that its pages all belong to the same question.
        QCOMPARE(requests.at(1).element("timestamp"), QString("S0"));
        QCOMPARE(rows("select sendung_id,datum,sendung_name,status,wiederholung_tage from "
                      "pdb_sendungen order by sendung_id"),
                 QStringList({"901|2030-01-07T20:00:00|Eins neu|0|1,3",
                              "902|2030-01-08T20:00:00|Zwei|0|1,3",
                              "903|2030-01-09T20:00:00|Drei|0|1,3"}));
        // Of the two stamps received, the one on the last page is kept.
        QCOMPARE(stored("DB_Sendungen_Time"), QString("S2"));
        QCOMPARE(count("select count(*) from pdb_group_recording"), 0);
    }

    // A MorePages of 2 does not ask for another page. The run ends after page 0 as a success, with
    // the item and the stamp S1 of that page stored.
    void morePagesOtherThanOneEndsThePaging()
    {
        m_service.setServicePages("UpdateSendungen",
                                  {page(0, 2, "S1", item(901, "203001072000", "Eins"))}, 0);
        const Outcome outcome = send([](cInternet& c) { c.UpdateSendungenTipps(); });
        QCOMPARE(outcome.completions, QList<int>{7});
        QVERIFY(outcome.success);
        QCOMPARE(m_service.serviceRequests("UpdateSendungen").size(), 1);
        QCOMPARE(count("select count(*) from pdb_sendungen"), 1);
        QCOMPARE(stored("DB_Sendungen_Time"), QString("S1"));
    }

    // Unlike tips, what a search finds for a wish list order is planned: both broadcasts get
    // status 1 and a row in relation_sendung_wishlist that points to the order.
    void wishListSearchWithItsValues()
    {
        // Type 3 is the wish list here; the same number goes into the search call below together
        // with the order's id.
        const int wishList = order(3, 0, 1);
        m_service.setServicePages("UpdateSendungen",
                                  {page(0, 1, "S1", item(901, "203001072000", "Krimi eins")),
                                   page(1, 0, "S2", item(902, "203001082000", "Krimi zwei"))},
                                  0);
        const Outcome outcome = send([wishList](cInternet& c) {
            c.UpdateSendungenSearch(wishList, 3, 0, "Krimi & Co", 7, 5);
        });
        QCOMPARE(outcome.completions, QList<int>{7});
        QVERIFY(outcome.success);

        const QList<FakeWebRequest> requests = m_service.serviceRequests("UpdateSendungen");
        QCOMPARE(requests.size(), 2);
        // Both page requests have to repeat the search values, otherwise page 1 would answer a
        // different question. The ampersand in the keyword must come back from the parser as
        // typed.
        for (const FakeWebRequest& request : requests) {
            QCOMPARE(request.element("tipps"), QString("0"));
            QCOMPARE(request.element("sendungId"), QString("0"));
            QCOMPARE(request.element("stichwort"), QString("Krimi & Co"));
            QCOMPARE(request.element("anzahl_tage"), QString("7"));
            QCOMPARE(request.element("genre_id"), QString("5"));
        }
        QCOMPARE(requests.at(1).element("Page"), QString("1"));
        QCOMPARE(requests.at(1).element("timestamp"), QString("S0"));

        QCOMPARE(rows("select sendung_id,status from pdb_sendungen order by sendung_id"),
                 QStringList({"901|1", "902|1"}));
        QCOMPARE(count("select count(*) from relation_sendung_wishlist where "
                       "pdb_periodical_recording_id=?",
                       {wishList}),
                 2);
        QCOMPARE(stored("DB_Sendungen_Time"), QString("S0")); // a search stores no time stamp
    }

    // A listener turns a guide broadcast into a regular recording; the search the service
    // answers links the programme's broadcasts to the new order.
    void regularRecordingFromABroadcast_data()
    {
        // The number of parts decides the kind of order. With 0 parts it is type 1 and searches 14
        // days; with 4 parts it is type 2, searches 30 days and takes the performer "Trio" as its
        // keyword.
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("expectedType");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("days");

        QTest::newRow("every broadcast of the programme") << 0 << 1 << ""
                                                          << "14";
        QTest::newRow("every part of a series") << 4 << 2 << "Trio"
                                                << "30";
    }

    // Stores a guide broadcast, turns it into an order with sendRecordingEntry() and then waits
    // for the search this starts. The result must be two linked broadcasts: the one from the guide
    // and the one a week later.
    void regularRecordingFromABroadcast()
    {
        QFETCH(int, parts);
        QFETCH(int, expectedType);
        QFETCH(QString, keyword);
        QFETCH(QString, days);

        const QByteArray preview = "<vorschau anz_teile='" + QByteArray::number(parts) +
                                   "' akt_teil='1' art='2'/>" +
                                   "<inhalt hl='Kopf' interpret='Trio'/>";
        // Both items have send_id 900 and differ in the date, so they have to become two rows. The
        // id alone does not identify a broadcast; in tipsOverTwoPages() id and date agree and the
        // row is updated.
        m_service.setServiceReply("UpdateSendungen",
                                  page(0, 0, "S1",
                                       item(900, "203001072000", "Jazz", preview) +
                                           item(900, "203001142000", "Jazz", preview)));

        // The broadcast as the guide stored it, with options of its own.
        cSendung* guide = new cSendung;
        // Channel, id, origin and date agree with the first item of the reply. The merge is meant
        // to recognise this row, since the final check expects two rows and not three.
        guide->setChannelId(12);
        guide->setSendungId(900);
        guide->setOrig("rb");
        guide->setDatum("2030-01-07T20:00:00");
        guide->setVorschauAnzahlTeile(parts);
        guide->setVorschauAktuellerTeil(1);
        guide->setVorschauDarstellungsart(2);
        guide->setInhaltHeadline("Kopf");
        guide->setInhaltInterpret("Trio");
        // The object stays the test's own: writeSendungen() gets a bare pointer, and the owner
        // deletes it even when a failed check leaves the function early.
        const std::unique_ptr<cSendung> owner(guide);
        // Has to come before the settings row, which refers to the broadcast by the database id it
        // has after writing.
        QVERIFY(Database::instance()->writeSendungen({guide}, 0, 0));
        SqlTest::exec("insert into pdb_recording_settings (sendungen_id,schneiden) values (?,8)",
                      {guide->getId()});

        QCOMPARE(guide->sendRecordingEntry(), expectedType);
        QCOMPARE(stored("DB_Sendungen_Time"), QString(""));
        // Looks up the order's id, not a number of rows. Without such an order the result is -1,
        // which the next check rejects.
        const int group = count("select id from pdb_periodical_recording where eintrag_typ=? and "
                                "sendung_id=900",
                                {expectedType});
        QVERIFY(group > 0);
        // The reply to the search arrives after sendRecordingEntry() has returned, so the links
        // have to be waited for.
        QTRY_COMPARE(count("select count(*) from pdb_group_recording where "
                           "periodical_recording_id=?",
                           {group}),
                     2);

        const FakeWebRequest request = m_service.serviceRequests("UpdateSendungen").first();
        QCOMPARE(request.element("sendungId"), QString("900"));
        QCOMPARE(request.element("stichwort"), keyword);
        QCOMPARE(request.element("anzahl_tage"), days);
        // The broadcast it was made from is linked already, so the search leaves it as it is;
        // the next one is planned with the options the order took from it.
        QCOMPARE(rows("select datum,status,(select schneiden from pdb_recording_settings where "
                      "sendungen_id=pdb_sendungen.id) from pdb_sendungen order by datum"),
                 QStringList({"2030-01-07T20:00:00|0|8", "2030-01-14T20:00:00|1|8"}));
    }

    // The skin's programme runs through the same paging with its own request, completion code 8
    // and stamp. Both requests carry K0, K2 is stored at the end, and the general stamp S0 must
    // stay untouched.
    void skinDependentProgramme()
    {
        m_service.setServicePages("UpdateSkinDependSendungen",
                                  {page(0, 1, "K1", item(901, "203001072000", "Eins")),
                                   page(1, 0, "K2", item(902, "203001082000", "Zwei"))},
                                  0);
        const Outcome outcome = send([](cInternet& c) { c.UpdateSkinDependSendungen(); });
        QCOMPARE(outcome.completions, QList<int>{8});
        QVERIFY(outcome.success);
        QTRY_VERIFY(outcome.client.isNull());

        // Asks for the requests of every kind, so a stray UpdateSendungen would spoil the count of
        // 2.
        const QList<FakeWebRequest> requests = m_service.serviceRequests();
        QCOMPARE(requests.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(requests.at(i).root, QString("UpdateSkinDependSendungen"));
            QCOMPARE(requests.at(i).element("Skin"), QString("skin-3"));
            QCOMPARE(requests.at(i).element("timestamp"), QString("K0"));
            QCOMPARE(requests.at(i).element("Page"), QString::number(i));
        }
        QCOMPARE(count("select count(*) from pdb_sendungen"), 2);
        QCOMPARE(stored("DB_Sendungen_Time_SKIN"), QString("K2"));
        QCOMPARE(stored("DB_Sendungen_Time"), QString("S0"));
    }

    // A station search has to find a broadcast that is already stored and leave its status alone.
    // 901 keeps its row and status 2, while the unknown 902 is added with status 0.
    void oneStationsBroadcasts()
    {
        cSendung recorded;
        recorded.setChannelId(12);
        recorded.setSendungId(901);
        recorded.setOrig("rb");
        recorded.setDatum("2030-01-07T20:00:00");
        QVERIFY(Database::instance()->writeSendungen({&recorded}, 0, 0));
        // A status of 2 differs from the 0 a newly added broadcast gets, so a reset by the merge
        // would show.
        SqlTest::exec("update pdb_sendungen set status=2 where id=?", {recorded.getId()});

        m_service.setServiceReply(
            "SucheSendung",
            page(0, 0, "X", item(901, "203001072000", "Eins") + item(902, "203001082000", "Zwei")));
        Outcome outcome =
            send([](cInternet& c) { c.SucheSendung(12, "20300107000000", "20300108000000"); });
        QCOMPARE(outcome.completions, QList<int>{9});
        QVERIFY(outcome.success);
        QVERIFY(!outcome.client.isNull()); // the creator's to delete

        const FakeWebRequest request = m_service.serviceRequests("SucheSendung").first();
        QCOMPARE(request.element("channel_id"), QString("12"));
        QCOMPARE(request.element("timestamp"), QString("20300107000000"));
        QCOMPARE(request.element("timestamp_bis"), QString("20300108000000"));

        // The list belongs to the client's results, so it is read before the client is deleted at
        // the end.
        const QList<cSendung*> found = outcome.client->getSendungen();
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(0)->getId(), recorded.getId());
        QCOMPARE(rows("select id,sendung_id,status from pdb_sendungen order by sendung_id"),
                 QStringList({QString("%1|901|2").arg(found.at(0)->getId()),
                              QString("%1|902|0").arg(found.at(1)->getId())}));
        // The reply's stamp X is dropped: one station's broadcasts say nothing about how current
        // the whole programme is.
        QCOMPARE(stored("DB_Sendungen_Time"), QString("S0"));
        delete outcome.client.data();
    }

    // Each row lists the replies in the order of the requests. In the last two rows a good page
    // comes before a bad one, and even the good page's broadcast must not be stored: a run is
    // merged as a whole or not at all.
    void unusableRepliesWriteNothing_data()
    {
        QTest::addColumn<QList<FakeWebReply>>("answers");

        // Announces another page, otherwise the client would stop here and never meet the bad
        // second reply.
        const FakeWebReply good =
            FakeWebService::serviceAnswer(page(0, 1, "S1", item(901, "203001072000", "Eins")));
        QTest::newRow("not XML") << QList<FakeWebReply>{FakeWebService::serviceAnswer("kein XML")};
        QTest::newRow("not enciphered") << QList<FakeWebReply>{FakeWebReply::ok("<a/>")};
        // A MorePages of 0 and one complete item come before the break, so a reader that stored
        // items as it met them would be caught.
        QTest::newRow("truncated") << QList<FakeWebReply>{
            FakeWebService::serviceAnswer("<r><MorePages>0</MorePages><item send_id='1'/><item")};
        QTest::newRow("empty") << QList<FakeWebReply>{FakeWebReply::ok("")};
        QTest::newRow("status 500") << QList<FakeWebReply>{FakeWebReply::withStatus(500)};
        QTest::newRow("second page not XML")
            << QList<FakeWebReply>{good, FakeWebService::serviceAnswer("<r><item")};
        QTest::newRow("second page fails")
            << QList<FakeWebReply>{good, FakeWebReply::withStatus(503)};
    }

    // As many requests as replies means that the client gives up at the first bad one without
    // asking again. Completion 7 still comes once, with success() false.
    void unusableRepliesWriteNothing()
    {
        QFETCH(QList<FakeWebReply>, answers);
        for (const FakeWebReply& answer : answers)
            m_service.queueServiceAnswer("UpdateSendungen", answer);
        const Outcome outcome = send([](cInternet& c) { c.UpdateSendungenTipps(); });
        QCOMPARE(outcome.completions, QList<int>{7});
        QVERIFY(!outcome.success);
        QCOMPARE(m_service.serviceRequests("UpdateSendungen").size(), answers.size());
        QCOMPARE(count("select count(*) from pdb_sendungen"), 0);
        QCOMPARE(stored("DB_Sendungen_Time"), QString("S0"));
        // If the client is already gone the pointer is null, and deleting null does nothing.
        delete outcome.client.data();
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below it.
QL_TEST_MAIN(TestProgrammReplies)
#include "tst_programmreplies.moc"

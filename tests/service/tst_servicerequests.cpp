/*
 * Compares the XML each request operation sends with a literal text, then looks at padding,
 * escaping, odd stored values and the daily limit on rating updates. documents() and most of the
 * other tests go through sendOne(), which runs one call on a fresh client and returns the request
 * as the fake service deciphered it. The expected texts draw on three sources: the arguments of
 * the call, the system values set in init() and the usage rows written once in initTestCase().
 * Changing one of these means changing the texts that quote it.
 */
#include "cinternet.h"
#include "database.h"
#include "fakewebservice.h"
#include "testenv.h"

#include <QDateTime>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

using ClientCall = std::function<void(cInternet&)>;
// Lets Qt Test carry the function type in a data column and fetch it again by QFETCH.
Q_DECLARE_METATYPE(ClientCall)

namespace
{
// Shared start of the expected documents; documents() puts it before the body, so the data rows
// leave it out.
const char* const kHead = "<?xml version=\"1.0\"?>";
} // namespace

// What each request operation sends: the deciphered document, its padding and its envelope.
class TestServiceRequests : public QObject
{
    Q_OBJECT

    FakeWebService m_service;

    // Runs one request on a fresh client and returns what the service received; the client has
    // completed exactly once with the given type.
    FakeWebRequest sendOne(const ClientCall& call, int expectedType)
    {
        // Requests of an earlier call would spoil the check for exactly one below.
        m_service.clearRequests();
        QPointer<cInternet> client = new cInternet;
        QSignalSpy complete(client.data(), &cInternet::RequestComplete);
        call(*client);
        // The Qt Test macros leave their function with a plain return, which a function with a
        // result does not allow, so each sits in a function of its own. A failed check therefore
        // marks the test as failed but does not stop sendOne().
        [&] { QTRY_COMPARE(m_service.serviceRequests().size(), 1); }();
        [&] { QTRY_COMPARE(complete.count(), 1); }();
        [&] { QCOMPARE(complete.first().first().toInt(), expectedType); }();
        QTest::qWait(20); // nothing happens: no second completion
        [&] { QCOMPARE(complete.count(), 1); }();
        // Some clients dispose of themselves after completing; the pointer is then null and the
        // delete does nothing.
        delete client.data();
        // Gives an empty request instead of reading past the end when nothing has arrived.
        return m_service.serviceRequests().value(0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.startAsService(5000));
        // The catalogue update asks again for a page that comes back empty: answer it once.
        m_service.setServiceReply("UpdateDB", "<UpdateDBResp/>");
        // VersionCheck sends the application name as PlayerName, so the expected text quotes this
        // value.
        QCoreApplication::setApplicationName("quillmere");
        QVERIFY(Database::instance()->isOpen());
        // Input for the SendPlayInfo document, one case each: a known station with an id and no
        // address, a user's own address with id 0, a recording, and the same podcast twice.
        const QStringList rows = {
            "insert into listen_time (stream_id,von,bis,url,durationconnect) "
            "values (11,'20240101100000','20240101110000',null,3)",
            "insert into listen_time (stream_id,von,bis,url,durationconnect) "
            "values (0,'20240102100000','20240102103000','http://u.example/s?a=1&b=2',1)",
            "insert into recording_time (stream_id,von,bis) "
            "values (12,'20240103200000','20240103210000')",
            "insert into podcast_usage (podcast_id) values (9)",
            "insert into podcast_usage (podcast_id) values (9)",
        };
        QSqlQuery query(Database::instance()->connection());
        for (const QString& row : rows)
            QVERIFY2(query.exec(row), qPrintable(row));
    }

    // Runs again before each data row as well, because some tests overwrite PlayerId, Language or
    // the rating stamps. A rating stamp less than a day old here would stop the two rating updates
    // in documents() from being sent. The values differ from each other so that a mixed-up key
    // shows in the text.
    void init()
    {
        const QList<QPair<QString, QString>> values = {
            {"PlayerId", "P-42"},
            {"DB_Time", "20240101120000"},
            {"DB_Genre_Time", "g1"},
            {"DB_Sprachen_Time", "s1"},
            {"DB_Laender_Time", "l1"},
            {"DB_Typen_Time", "t1"},
            {"DB_Formate_Time", "f1"},
            {"DB_Topsender_Time", "top1"},
            {"DB_Pod_Genre_Time", "pg1"},
            {"DB_Podcast_Time", "pod1"},
            {"DB_PodcastFolgen_Time", "pf1"},
            {"DB_Sendungen_Time_SKIN", "skin1"},
            {"SenderRating_Time", ""},
            {"PodcastRating_Time", ""},
            {"SkinId", "SK7"},
            {"SkinVersion", "1.2.3"},
            {"PlayerVersion", "3.02.4"},
            {"Language", "2"},
            {"OEM", "5"},
        };
        for (const auto& value : values)
            QVERIFY(Database::instance()->setSysVal(value.first, value.second, true));
    }

    // Each row holds a call, the completion type and the expected document. The number in front of
    // the row's name is that type; several operations share one, such as 11 for the reports and 14
    // for the two forms.
    void documents_data()
    {
        QTest::addColumn<ClientCall>("call");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("body");

        // The catalogue counts its pages from 1, while the podcast episodes and the programme
        // below begin at 0.
        QTest::newRow("0 UpdateDB")
            << ClientCall([](cInternet& c) { c.UpdateDB(); }) << 0
            << "<UpdateDB><PId>P-42</PId><Page>1</Page><Timestamp>20240101120000</Timestamp>"
               "<OS>W32</OS></UpdateDB>";
        // One request asks for five lists, each with its own stamp, so the service can tell for
        // each list what is new.
        QTest::newRow("1 UpdateListen")
            << ClientCall([](cInternet& c) { c.UpdateListen(); }) << 1
            << "<UpdateListen><PId>P-42</PId><Timestamp_Genre>g1</Timestamp_Genre>"
               "<Timestamp_Sprachen>s1</Timestamp_Sprachen><Timestamp_Laender>l1"
               "</Timestamp_Laender><Timestamp_Typen>t1</Timestamp_Typen><Timestamp_Formate>f1"
               "</Timestamp_Formate><OS>W32</OS></UpdateListen>";
        QTest::newRow("2 UpdateTopsender")
            << ClientCall([](cInternet& c) { c.UpdateTopsender(); }) << 2
            << "<UpdateTopsender><PId>P-42</PId><Timestamp>top1</Timestamp><OS>W32</OS>"
               "</UpdateTopsender>";
        // The podcast genres have a stamp of their own: pg1, not the g1 of the station genres.
        QTest::newRow("3 UpdatePodListen")
            << ClientCall([](cInternet& c) { c.UpdatePodListen(); }) << 3
            << "<UpdatePodListen><PId>P-42</PId><Timestamp_Genre>pg1</Timestamp_Genre>"
               "<OS>W32</OS></UpdatePodListen>";
        QTest::newRow("4 UpdatePodcast, no PId")
            << ClientCall([](cInternet& c) { c.UpdatePodcast(); }) << 4
            << "<UpdatePodcast><Timestamp>pod1</Timestamp><OS>W32</OS></UpdatePodcast>";
        QTest::newRow("5 UpdatePodFolgen")
            << ClientCall([](cInternet& c) { c.UpdatePodFolgen(); }) << 5
            << "<UpdatePodFolgen><PId>P-42</PId><Timestamp>pf1</Timestamp><Page>0</Page>"
               "<OS>W32</OS></UpdatePodFolgen>";
        // None of the stamps set in init() turns up here. The element is still sent, with nothing
        // in it, and not left out.
        QTest::newRow("6 UpdateToppodcast")
            << ClientCall([](cInternet& c) { c.UpdateToppodcast(); }) << 6
            << "<UpdateToppodcast><PId>P-42</PId><Timestamp></Timestamp><OS>W32</OS>"
               "</UpdateToppodcast>";
        // init() sets no DB_Sendungen_Time, so the stamp goes out empty. A tipps of 1 marks the
        // request for tips; the search below sends 0 and adds its own fields.
        QTest::newRow("7 tips")
            << ClientCall([](cInternet& c) { c.UpdateSendungenTipps(); }) << 7
            << "<UpdateSendungen><PId>P-42</PId><timestamp></timestamp><tipps>1</tipps>"
               "<Page>0</Page><OS>W32</OS></UpdateSendungen>";
        // The first two arguments, the order's id 31 and its type 3, are not sent. They serve to
        // link the broadcasts found once the reply is in; 77, Jazz, 14 and 5 form the question to
        // the service.
        QTest::newRow("7 search")
            << ClientCall([](cInternet& c) { c.UpdateSendungenSearch(31, 3, 77, "Jazz", 14, 5); })
            << 7
            << "<UpdateSendungen><PId>P-42</PId><timestamp></timestamp><tipps>0</tipps>"
               "<sendungId>77</sendungId><stichwort>Jazz</stichwort><anzahl_tage>14"
               "</anzahl_tage><genre_id>5</genre_id><Page>0</Page><OS>W32</OS>"
               "</UpdateSendungen>";
        // Takes both the skin's id and the stamp kept for the skin's programme, here SK7 and
        // skin1.
        QTest::newRow("8 UpdateSkinDependSendungen")
            << ClientCall([](cInternet& c) { c.UpdateSkinDependSendungen(); }) << 8
            << "<UpdateSkinDependSendungen><PId>P-42</PId><Skin>SK7</Skin><timestamp>skin1"
               "</timestamp><Page>0</Page><OS>W32</OS></UpdateSkinDependSendungen>";
        QTest::newRow("9 SucheSendung")
            << ClientCall(
                   [](cInternet& c) { c.SucheSendung(123, "20240105180000", "20240105200000"); })
            << 9
            << "<SucheSendung><PId>P-42</PId><timestamp>20240105180000</timestamp>"
               "<timestamp_bis>20240105200000</timestamp_bis><channel_id>123</channel_id>"
               "<OS>W32</OS></SucheSendung>";
        // The argument is XML already and goes in as it stands, unlike the keyword or the message
        // of other calls. The caller has to pass complete elements with their text escaped, or the
        // document as a whole will not parse.
        QTest::newRow("11 SendLogInfo")
            << ClientCall([](cInternet& c) { c.SendLogInfo("<e><n>start</n></e>"); }) << 11
            << "<SendLogInfo><PId>P-42</PId><e><n>start</n></e><OS>W32</OS></SendLogInfo>";
        QTest::newRow("11 SendRecordingEntry")
            << ClientCall([](cInternet& c) { c.SendRecordingEntry(501, 502); }) << 11
            << "<SendRecordingEntry><PId>P-42</PId><seId>501</seId><voId>502</voId>"
               "<OS>W32</OS></SendRecordingEntry>";
        // The same call reports adding and removing: true is sent as 1, false as 0 in the next
        // row.
        QTest::newRow("11 SendFavoriteEntry added")
            << ClientCall([](cInternet& c) { c.SendFavoriteEntry(33, true); }) << 11
            << "<SendFavoriteEntry><PId>P-42</PId><chId>33</chId><add>1</add><OS>W32</OS>"
               "</SendFavoriteEntry>";
        QTest::newRow("11 SendFavoriteEntry removed")
            << ClientCall([](cInternet& c) { c.SendFavoriteEntry(33, false); }) << 11
            << "<SendFavoriteEntry><PId>P-42</PId><chId>33</chId><add>0</add><OS>W32</OS>"
               "</SendFavoriteEntry>";
        QTest::newRow("11 SendRecentStation")
            << ClientCall([](cInternet& c) { c.SendRecentStation(34); }) << 11
            << "<SendRecentStation><PId>P-42</PId><chId>34</chId><OS>W32</OS>"
               "</SendRecentStation>";
        QTest::newRow("11 SendSenderRating")
            << ClientCall([](cInternet& c) { c.SendSenderRating(35, 4); }) << 11
            << "<SendSenderRating><PId>P-42</PId><chId>35</chId><rating>4</rating><OS>W32</OS>"
               "</SendSenderRating>";
        QTest::newRow("11 SendPodcastRating")
            << ClientCall([](cInternet& c) { c.SendPodcastRating(36, 2); }) << 11
            << "<SendPodcastRating><PId>P-42</PId><podId>36</podId><rating>2</rating>"
               "<OS>W32</OS></SendPodcastRating>";
        QTest::newRow("12 VersionCheck")
            << ClientCall([](cInternet& c) { c.VersionCheck(); }) << 12
            << "<VersionCheck><PId>P-42</PId><PlayerVersion>3.02.4</PlayerVersion><SkinId>SK7"
               "</SkinId><SkinVersion>1.2.3</SkinVersion><PlayerName>quillmere</PlayerName>"
               "<Language>2</Language><OS>W32</OS></VersionCheck>";
        // Shows how the stored rows are sorted: stream 11 becomes a Sender, the row with id 0 goes
        // under userdefined with its address instead of an id, and the two uses of podcast 9 are
        // summed up as a count of 2. The ampersand in the address arrives as &amp;. Note skinId
        // with a small s, where VersionCheck writes SkinId; XML names are case-sensitive.
        QTest::newRow("13 SendPlayInfo")
            << ClientCall([](cInternet& c) { c.SendPlayInfo(); }) << 13
            << "<PlayInfo><PId>P-42</PId><PlayerVersion>3.02.4</PlayerVersion><skinId>SK7"
               "</skinId><oem>5</oem><language>2</language><Sender><streamId>11</streamId>"
               "<von>20240101100000</von><bis>20240101110000</bis><durationConnect>3"
               "</durationConnect></Sender><userdefined><streamUrl>"
               "http://u.example/s?a=1&amp;b=2</streamUrl><von>20240102100000</von><bis>"
               "20240102103000</bis><durationConnect>1</durationConnect></userdefined>"
               "<recordings><streamId>12</streamId><von>20240103200000</von><bis>"
               "20240103210000</bis></recordings><podcasts><id>9</id><count>2</count>"
               "</podcasts><OS>W32</OS></PlayInfo>";
        // The six numbers follow the order of the parameters, from konzert to kinder. The 2 for
        // musik shows that they are passed on as numbers and not cut down to yes or no.
        QTest::newRow("14 SendNewsletterAbo, no PId")
            << ClientCall(
                   [](cInternet& c) { c.SendNewsletterAbo("a@b.example", 1, 0, 2, 0, 1, 0); })
            << 14
            << "<NewsletterAbo><email>a@b.example</email><konzert>1</konzert><hoerspiel>0"
               "</hoerspiel><musik>2</musik><dance>0</dance><info>1</info><kinder>0</kinder>"
               "<OS>W32</OS></NewsletterAbo>";
        QTest::newRow("14 SendRecommend, no PId")
            << ClientCall([](cInternet& c) {
                   // The umlaut checks that text beyond ASCII survives enciphering and
                   // deciphering. Skin, OEM number and language are not arguments; the client adds
                   // them from the system values.
                   c.SendRecommend("me@x.example", "you@y.example", 1, 4711, "Hör mal", "extra");
               })
            << 14
            << "<Recommend><senderAdr>me@x.example</senderAdr><receiverAdr>you@y.example"
               "</receiverAdr><typ>1</typ><id>4711</id><nachricht>Hör mal</nachricht>"
               "<skin_key>SK7</skin_key><oem>5</oem><language>2</language><zusatzinfo>extra"
               "</zusatzinfo><OS>W32</OS></Recommend>";
        QTest::newRow("15 UpdateChannel")
            << ClientCall([](cInternet& c) { c.UpdateChannel(88); }) << 15
            << "<UpdateChannel><PId>P-42</PId><ChannelId>88</ChannelId><OS>W32</OS>"
               "</UpdateChannel>";
        QTest::newRow("16 UpdateSenderRating")
            << ClientCall([](cInternet& c) { c.UpdateSenderRating(); }) << 16
            << "<UpdateSenderRating><PId>P-42</PId><Timestamp></Timestamp><OS>W32</OS>"
               "</UpdateSenderRating>";
        QTest::newRow("17 UpdatePodRating")
            << ClientCall([](cInternet& c) { c.UpdatePodRating(); }) << 17
            << "<UpdatePodRating><PId>P-42</PId><Timestamp></Timestamp><OS>W32</OS>"
               "</UpdatePodRating>";
    }

    // Compares the document as one text, so the order of the elements counts as much as their
    // content.
    void documents()
    {
        QFETCH(ClientCall, call);
        QFETCH(int, type);
        QFETCH(QString, body);

        const FakeWebRequest request = sendOne(call, type);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray(FakeWebService::kInterfacePath));
        QVERIFY(!request.body.isEmpty());
        // The body is enciphered in blocks of 8 bytes and must fill the last one. The deciphered
        // text compared below has the padding already taken off.
        QCOMPARE(request.body.size() % 8, 0);
        QVERIFY(request.blockAligned);
        QCOMPARE(request.text, kHead + body);
        QVERIFY(request.wellFormed);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/octet-stream"));
    }

    // The length is rounded up to the next multiple of 8: 17 becomes 24 and 1 becomes 8. A text of
    // 16 already fits and stays at 16, without an extra block.
    void paddingToBlocks_data()
    {
        QTest::addColumn<int>("textLength");
        QTest::addColumn<int>("bodyLength");
        QTest::newRow("16") << 16 << 16;
        QTest::newRow("17") << 17 << 24;
        QTest::newRow("1") << 1 << 8;
    }

    // Sends bare text through PostRequest() to choose the length freely, which a named operation
    // would not allow. Such a request belongs to no operation and completes with -1.
    void paddingToBlocks()
    {
        QFETCH(int, textLength);
        QFETCH(int, bodyLength);
        // ASCII letters take one byte each in UTF-8, so the number of characters is also the
        // number of bytes.
        const QString text(textLength, QChar('x'));
        const FakeWebRequest request = sendOne([&](cInternet& c) { c.PostRequest(text); }, -1);
        QCOMPARE(request.body.size(), bodyLength);
        // Deciphers the raw body itself, because the padding has to be seen here: what follows the
        // text must be zero bytes, 7 of them for lengths 17 and 1.
        const QByteArray plain = FakeWebService::decipher(request.body);
        QCOMPARE(plain.left(textLength), text.toUtf8());
        QCOMPARE(plain.mid(textLength), QByteArray(bodyLength - textLength, '\0'));
    }

    // Outside text cannot change the document: every value arrives escaped and comes back
    // unchanged from a parser.
    void valuesAreEscaped()
    {
        // A value from the database is treated like one from a caller: it has to be escaped as
        // well.
        QVERIFY(Database::instance()->setSysVal("PlayerId", "a&b<c>", true));
        // Closes its own element and opens a second PId. Pasted in unescaped it would still parse,
        // so a check for well-formed XML alone would not notice.
        const QString keyword = "</stichwort><PId>evil</PId><stichwort>\"&";
        const FakeWebRequest search =
            sendOne([&](cInternet& c) { c.UpdateSendungenSearch(1, 3, 0, keyword, 7, 0); }, 7);
        QVERIFY(search.wellFormed);
        QCOMPARE(search.element("PId"), QString("a&b<c>"));
        QCOMPARE(search.element("stichwort"), keyword);
        QVERIFY(search.text.contains("<PId>a&amp;b&lt;c&gt;</PId>"));
        // The nine elements are PId, timestamp, tipps, sendungId, stichwort, anzahl_tage,
        // genre_id, Page and OS, without the root. A PId smuggled in by the keyword would raise
        // the number.
        QCOMPARE(search.elements.size(), 9);

        const FakeWebRequest form = sendOne(
            [](cInternet& c) { c.SendRecommend("x@y</senderAdr>", "<z>", 0, 1, "a & b", ""); }, 14);
        QVERIFY(form.wellFormed);
        QCOMPARE(form.element("senderAdr"), QString("x@y</senderAdr>"));
        QCOMPARE(form.element("receiverAdr"), QString("<z>"));
        QCOMPARE(form.element("nachricht"), QString("a & b"));
    }

    // An empty value still produces its element, so the document keeps its shape. Language is sent
    // as a number, and a stored text that is none becomes 0.
    void emptyAndNonNumericValues()
    {
        QVERIFY(Database::instance()->setSysVal("PlayerId", "", true));
        QVERIFY(Database::instance()->setSysVal("Language", "deutsch", true));
        const FakeWebRequest request = sendOne([](cInternet& c) { c.VersionCheck(); }, 12);
        QVERIFY(request.text.contains("<VersionCheck><PId></PId><PlayerVersion>"));
        QCOMPARE(request.element("Language"), QString("0"));
    }

    // A day is 86400 seconds. A stamp 86390 seconds old is still within it and holds the update
    // back; one of 86401 seconds lets it through. An empty or unreadable stamp counts as long ago.
    void ratingUpdatesAtMostDaily_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<bool>("sent");
        // Taken once for all rows, before the first of them runs. The stamps grow older meanwhile:
        // the one ten seconds short of a day gives the expected result just as long as its row
        // runs within those ten seconds.
        const QDateTime now = QDateTime::currentDateTime();
        const QString format = "yyyyMMddhhmmss";
        for (const QString key : {"SenderRating_Time", "PodcastRating_Time"}) {
            const QByteArray name = key.toLatin1();
            QTest::newRow(name + " 23:59:50 back")
                << key << now.addSecs(-86390).toString(format) << false;
            QTest::newRow(name + " 1 day 1 s back")
                << key << now.addSecs(-86401).toString(format) << true;
            QTest::newRow(name + " empty") << key << QString() << true;
            QTest::newRow(name + " unreadable") << key << QString("gestern") << true;
        }
    }

    // Does not use sendOne(), which insists on a request, while half the point here is that none
    // may go out.
    void ratingUpdatesAtMostDaily()
    {
        QFETCH(QString, key);
        QFETCH(QString, stamp);
        QFETCH(bool, sent);
        QVERIFY(Database::instance()->setSysVal(key, stamp, true));
        // Picks the operation from the key: SenderRating_Time belongs to UpdateSenderRating() with
        // type 16, the other key to UpdatePodRating() with 17.
        const int type = key.startsWith("Sender") ? 16 : 17;

        m_service.clearRequests();
        QPointer<cInternet> client = new cInternet;
        QSignalSpy complete(client.data(), &cInternet::RequestComplete);
        if (type == 16)
            client->UpdateSenderRating();
        else
            client->UpdatePodRating();
        if (sent) {
            QTRY_COMPARE(complete.count(), 1);
            QCOMPARE(m_service.serviceRequests().size(), 1);
            // The stored stamp is passed on as it stands, even "gestern"; it is read as a date
            // just to decide whether to send.
            QCOMPARE(m_service.serviceRequests().first().element("Timestamp"), stamp);
            delete client.data();
        } else {
            // Nothing goes out; the completion comes at once and the client disposes of itself.
            QCOMPARE(complete.count(), 1);
            QCOMPARE(complete.first().first().toInt(), type);
            // Being up to date is no failure, so a caller waiting for the result can carry on as
            // after a real update.
            QVERIFY(client->success());
            QTRY_VERIFY(client.isNull());
            QTest::qWait(50); // nothing happens: no further request
            QVERIFY(m_service.serviceRequests().isEmpty());
        }
    }
};

QL_TEST_MAIN(TestServiceRequests)
#include "tst_servicerequests.moc"

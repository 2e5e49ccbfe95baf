// A channel without data: the main window fetches it from the web service and plays it.

#include "playerfixture.h"

#include "button.h"
#include "channel.h"
#include "channelfetch.h"
#include "channelupdate.h"
#include "cinternet.h"
#include "database.h"
#include "fakewebservice.h"
#include "icyserver.h"
#include "label.h"
#include "mp3fixture.h"
#include "player.h"
#include "playercontrol.h"
#include "playerpopup.h"
#include "playerprogram.h"
#include "playerview.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace
{
// The service's answer for one channel: its station, the channel and, when given, one stream
// of that format.
QByteArray channelReply(int channelId, const QString& streamUrl, int format = 2)
{
    const QByteArray id = QByteArray::number(channelId);
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><UpdateDBResp><Timestamp>"
                     "</Timestamp><MorePages>0</MorePages><Page>0</Page>"
                     "<Stations><Se><Id>" +
                     id + "</Id><N>Station " + id + "</N><T>1</T><L>49</L></Se></Stations>" +
                     "<Channels><Ch><Id>" + id + "</Id><SId>" + id + "</SId><N>Channel " + id +
                     "</N><G>7</G><S>2</S><TimeCreated>2024-01-01</TimeCreated></Ch></Channels>";
    if (!streamUrl.isEmpty())
        xml += "<Streams><St><Id>" + id + "0</Id><CId>" + id + "</CId><U>" + streamUrl.toUtf8() +
               "</U><F>" + QByteArray::number(format) + "</F><Q>128</Q></St></Streams>";
    return xml + "</UpdateDBResp>";
}

// An own station row (the listener's, not the catalogue's); its id outside is id + offset.
void addOwnStation(int id, const QString& streamUrl)
{
    SqlTest::exec("insert into rdb_user_stations (id,name,homepage,genre_id,format_id,stream_url) "
                  "values (?,?,?,?,?,?)",
                  {id, "Mein Sender", "", 0, 0, streamUrl});
}
} // namespace

class TestPlayerChannel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeWebService m_service;
    IcyServer m_stream;
    std::unique_ptr<PlayerProgram> m_program;
    Player* m_window = nullptr;

    QString line(int id) const
    {
        return m_window->findChild<PlayerView*>()->displayWidget(id)->accessibleName();
    }
    // The channel notices that show (one closing fades out and goes).
    int notices() const { return int(m_window->findChildren<PlayerPopupBig*>().size()); }
    QList<PlayerPopup*> popupsTitled(const QString& title) const
    {
        QList<PlayerPopup*> found;
        for (PlayerPopup* popup : m_window->findChildren<PlayerPopup*>())
            if (popup->isVisible() && popup->titleLabel()->text() == title)
                found.append(popup);
        return found;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_service.startAsService());
        SkinFixture::load(QStringLiteral("default"));
        m_program = std::make_unique<PlayerProgram>();
        m_window = m_program->window();
        PlayerFixture::buildPanels(m_window);
        m_window->show();

        const QByteArray tone = Mp3Fixture::toneBytes(m_dir.filePath("tone.mp3"), 4.0);
        QVERIFY2(!tone.isEmpty(), qPrintable(Mp3Fixture::errorString()));
        m_stream.setRoute("/live", IcyServer::liveRoute(tone, 32 * 1024));
    }

    void cleanup()
    {
        PlayerControl::instance()->OnStopButton();
        m_service.reset();
        // A failure's message stays until it is answered.
        for (PlayerPopup* popup : m_window->findChildren<PlayerPopup*>())
            if (popup->isVisible())
                popup->closePopup();
        const auto shown = [this] {
            const QList<PlayerPopup*> popups = m_window->findChildren<PlayerPopup*>();
            return std::any_of(popups.cbegin(), popups.cend(),
                               [](const PlayerPopup* popup) { return popup->isVisible(); });
        };
        QTRY_VERIFY(!shown());
    }

    // The program's threads end while the test's log still takes their lines.
    void cleanupTestCase() { m_program.reset(); }

    void updateThenPlay_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withStream");
        QTest::addColumn<bool>("plays");
        QTest::newRow("channel with a stream") << 41 << 200 << true << true;
        QTest::newRow("channel without streams") << 42 << 200 << false << false;
        QTest::newRow("service fails") << 43 << 500 << true << false;
    }
    void updateThenPlay()
    {
        QFETCH(int, channel);
        QFETCH(int, status);
        QFETCH(bool, withStream);
        QFETCH(bool, plays);
        const QString url = withStream ? m_stream.url("/live") : QString();
        if (status == 200)
            m_service.setServiceReply("UpdateChannel", channelReply(channel, url));
        else
            m_service.setServiceAnswer("UpdateChannel", FakeWebReply::withStatus(status));
        PlayerControl* control = PlayerControl::instance();

        control->playChannel(channel);
        // The notice shows while the request is under way.
        QTRY_VERIFY(m_window->findChild<PlayerPopupBig*>());
        auto* notice = m_window->findChild<PlayerPopupBig*>();
        QCOMPARE(notice->titleLabel()->text(), QStringLiteral("Achtung"));
        QCOMPARE(notice->kind(), 3);
        QVERIFY(m_window->pendingRequest());

        QTRY_VERIFY_WITH_TIMEOUT(!m_window->pendingRequest(), 10000);
        QCOMPARE(m_service.serviceRequests("UpdateChannel").size(), 1);
        QCOMPARE(m_service.serviceRequests("UpdateChannel").first().element("ChannelId"),
                 QString::number(channel));
        QTRY_VERIFY(!m_window->findChild<PlayerPopupBig*>());
        if (plays) {
            QCOMPARE(control->channelId(), channel);
            QTRY_COMPARE_WITH_TIMEOUT(control->getPlaytyp(), int(PlayerControl::Playing), 15000);
        } else {
            QTest::qWait(200);
            QCOMPARE(control->getPlaytyp(), int(PlayerControl::Stopped));
            QVERIFY(!control->mainPlayer()->IsRequestActive());
        }
    }

    // The listener picks other stations while the first one's data is fetched: the first
    // one's notice closes, and its answer no longer plays it; a station picked meanwhile and
    // left again is never asked for; the last one's request waits for the first.
    void laterRequestsWaitForThePendingOne()
    {
        FakeWebReply slow = FakeWebService::serviceAnswer(channelReply(45, m_stream.url("/live")));
        slow.delayMs = 800;
        m_service.queueServiceAnswer("UpdateChannel", slow);
        m_service.setServiceReply("UpdateChannel", channelReply(46, m_stream.url("/live")));
        PlayerControl* control = PlayerControl::instance();
        QSignalSpy started(control, &PlayerControl::itemChanged);

        control->playChannel(45);
        QTRY_VERIFY(m_window->pendingRequest());
        const QPointer<cInternet> first = m_window->pendingRequest();
        control->playChannel(44);
        control->playChannel(46);
        QVERIFY(first);
        QCOMPARE(m_window->pendingRequest(), first.data());
        QTRY_COMPARE(notices(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_service.serviceRequests("UpdateChannel").size() == 2, 10000);
        QCOMPARE(m_service.serviceRequests("UpdateChannel").first().answeredStatus, 200);
        const QList<FakeWebRequest> requests = m_service.serviceRequests("UpdateChannel");
        QCOMPARE(requests.at(0).element("ChannelId"), QStringLiteral("45"));
        QCOMPARE(requests.at(1).element("ChannelId"), QStringLiteral("46"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->pendingRequest(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(control->getPlaytyp(), int(PlayerControl::Playing), 15000);
        QCOMPARE(control->channelId(), 46);
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().first().toInt(), 46);
        QTRY_COMPARE(notices(), 0);
        QCOMPARE(m_service.serviceRequests("UpdateChannel").size(), 2);
    }

    // The listener leaves a wait for a station's data (another station that plays, stop): its
    // notice closes at once, while the request is still under way, and its answer plays
    // nothing.
    void aWaitLeftClosesItsNotice_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("another station") << false;
        QTest::newRow("stop") << true;
    }
    void aWaitLeftClosesItsNotice()
    {
        QFETCH(bool, stop);
        static int lastId = 70;
        const int awaited = ++lastId;
        const int own = ++lastId;
        addOwnStation(own, m_stream.url("/live"));
        FakeWebReply slow =
            FakeWebService::serviceAnswer(channelReply(awaited, m_stream.url("/live")));
        slow.delayMs = 8000;
        m_service.queueServiceAnswer("UpdateChannel", slow);
        PlayerControl* control = PlayerControl::instance();

        control->playChannel(awaited);
        QTRY_VERIFY(m_window->pendingRequest());
        QCOMPARE(notices(), 1);
        if (stop)
            control->OnStopButton();
        else
            control->playChannel(kUserStationOffset + own);
        QCOMPARE(control->channelFetch()->state(), ChannelFetch::Idle);
        QTRY_COMPARE_WITH_TIMEOUT(notices(), 0, 6000);
        QVERIFY(m_window->pendingRequest());

        QTRY_VERIFY_WITH_TIMEOUT(!m_window->pendingRequest(), 15000);
        QTest::qWait(200);
        QCOMPARE(m_service.serviceRequests("UpdateChannel").size(), 1);
        QCOMPARE(control->channelId(), stop ? awaited : kUserStationOffset + own);
        if (stop)
            QCOMPARE(control->getPlaytyp(), int(PlayerControl::Stopped));
        else
            QTRY_COMPARE_WITH_TIMEOUT(control->getPlaytyp(), int(PlayerControl::Playing), 15000);
    }

    // A kept link to an own station that no longer exists: the listener is told at once that
    // it is not found, in a message that stays, with no request (the catalogue cannot bring
    // own stations) and no notice. An own station that exists plays at once, unasked too.
    void anOwnStationThatIsGoneIsToldAtOnce_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("gone") << false;
        QTest::newRow("kept") << true;
    }
    void anOwnStationThatIsGoneIsToldAtOnce()
    {
        QFETCH(bool, exists);
        static int lastId = 90;
        const int own = ++lastId;
        if (exists)
            addOwnStation(own, m_stream.url("/live"));
        const QString told = PlayerControl::tr("TEXT_STATUS_ERROR_OWN_STATION_MISSING");
        PlayerControl* control = PlayerControl::instance();

        control->playChannel(kUserStationOffset + own);
        QCOMPARE(control->channelFetch()->state(), ChannelFetch::Idle);
        QVERIFY(!m_window->pendingRequest());
        QCOMPARE(notices(), 0);
        if (exists) {
            QTRY_COMPARE_WITH_TIMEOUT(control->getPlaytyp(), int(PlayerControl::Playing), 15000);
            QCOMPARE(line(1), QStringLiteral("Mein Sender"));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(popupsTitled(told).size(), 1, 5000);
            PlayerPopup* message = popupsTitled(told).first();
            QCOMPARE(message->textLabel()->text(),
                     PlayerControl::tr("TEXT_POPUP_PLAY_OWN_STATION_MISSING_TEXT"));
            QVERIFY(!message->autoCloseTimer()->isActive());
            QCOMPARE(line(0), told);
            QCOMPARE(line(1), QString());
            QCOMPARE(control->getPlaytyp(), int(PlayerControl::Stopped));
            QVERIFY(
                !(m_window->findChild<PlayerView*>()->playerButton(1)->state() & Button::Checked));
        }
        QTest::qWait(300); // nothing more comes: no request, no notice, no second message
        QVERIFY(m_service.serviceRequests("UpdateChannel").isEmpty());
        for (const FakeWebRequest& request : m_service.serviceRequests())
            QVERIFY(!request.text.contains(QString::number(kUserStationOffset + own)));
        QCOMPARE(notices(), 0);
        QCOMPARE(popupsTitled(told).size(), exists ? 0 : 1);
    }

    // A station whose streams are all of a format the player never plays: a click stops what
    // plays and asks the catalogue, which answers with the same streams. The listener is told
    // once, by a message that stays until he closes it as every failure's message does, and the
    // panel names that station, stopped. A catalogue that cannot be asked is told the same way.
    // An answer for a station nobody asked to play tells nothing. A station that only the answer
    // brings is named from it.
    void aStationWithoutAStreamToPlayIsTold_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("knownBefore");
        QTest::newRow("only streams of a format never played")
            << 200 << "TEXT_STATUS_ERROR_PLAY_STATION" << true;
        QTest::newRow("catalogue fails") << 500 << "TEXT_STATUS_ERROR_SOURCE_STATION" << true;
        QTest::newRow("station only the answer brings")
            << 200 << "TEXT_STATUS_ERROR_PLAY_STATION" << false;
    }
    void aStationWithoutAStreamToPlayIsTold()
    {
        QFETCH(int, status);
        QFETCH(QString, told);
        QFETCH(bool, knownBefore);
        told = PlayerControl::tr(qPrintable(told));
        static int lastId = 50;
        const int playable = ++lastId;
        const int unplayable = ++lastId;
        PlayerControl* control = PlayerControl::instance();
        m_service.setServiceReply("UpdateChannel", channelReply(playable, m_stream.url("/live")));
        control->playChannel(playable);
        QTRY_COMPARE_WITH_TIMEOUT(control->getPlaytyp(), int(PlayerControl::Playing), 15000);
        const QString playing = line(1);

        // The station comes into the catalogue as the lists know it.
        m_service.setServiceReply("UpdateChannel",
                                  channelReply(unplayable, m_stream.url("/live"), 1));
        if (knownBefore) {
            m_window->channelUpdate()->fetchChannel(unplayable, {});
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->pendingRequest(), 10000);
            QVERIFY(Database::instance()->getChannel(unplayable));
            QCOMPARE(control->getPlaytyp(), int(PlayerControl::Playing));
            QCOMPARE(control->channelId(), playable);
            QVERIFY(popupsTitled(told).isEmpty());
        } else {
            QVERIFY(!Database::instance()->getChannel(unplayable));
        }

        if (status != 200)
            m_service.setServiceAnswer("UpdateChannel", FakeWebReply::withStatus(status));
        const int asked = m_service.serviceRequests("UpdateChannel").size();
        control->playChannel(unplayable);
        QCOMPARE(control->channelFetch()->state(), ChannelFetch::AwaitsCatalogue);
        QCOMPARE(control->channelFetch()->channelId(), unplayable);
        QTRY_COMPARE_WITH_TIMEOUT(m_service.serviceRequests("UpdateChannel").size(), asked + 1,
                                  10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->pendingRequest(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(popupsTitled(told).size(), 1, 5000);
        QCOMPARE(control->channelFetch()->state(), ChannelFetch::Idle);
        PlayerPopup* message = popupsTitled(told).first();
        QCOMPARE(message->answers().size(), 1);
        QVERIFY(!message->autoCloseTimer()->isActive());
        QCOMPARE(line(0), told);
        const cChannel* brought = Database::instance()->getChannel(unplayable);
        QVERIFY(brought);
        QCOMPARE(line(1), brought->getDisplayName());
        QVERIFY(line(1) != playing);
        QCOMPARE(control->getPlaytyp(), int(PlayerControl::Stopped));
        QVERIFY(!(m_window->findChild<PlayerView*>()->playerButton(1)->state() & Button::Checked));
        QTRY_VERIFY(!control->mainPlayer()->IsRequestActive());
        QTest::qWait(200); // nothing more comes: no second message
        QCOMPARE(popupsTitled(told).size(), 1);
        message->closePopup();
    }
};

QL_TEST_WIDGETS_MAIN(TestPlayerChannel)
#include "tst_playerchannel.moc"

#include "database.h"
#include "fakewebservice.h"
#include "links.h"
#include "linkshandler.h"
#include "linkswindow.h"
#include "noticehostdouble.h"
#include "playercontrol.h"
#include "recordingclock.h"
#include "recordingcontrol.h"
#include "servicereports.h"
#include "servicetraffic.h"
#include "sqltesthelpers.h"
#include "testenv.h"
#include "transfer.h"

#include <QApplication>
#include <QtTest>

namespace
{
const QDateTime kNow(QDate(2030, 1, 7), QTime(12, 0));
constexpr int kChannel = 12;

// The main window as the link handler sees it: records what it is asked and answers the
// questions with a preset answer.
class LinksWindowDouble : public LinksWindow
{
public:
    struct Notice {
        QString title;
        int kind;
    };

    bool isStarted() const override { return started; }
    void bringToFront() override { ++fronts; }
    void confirm(const QString& title, const QString& text,
                 const std::function<void(bool)>& done) override
    {
        questions.append(title + ": " + text);
        done(answer);
    }
    void notify(const QString& title, const QString&, int kind) override
    {
        notices.append({title, kind});
    }
    bool hasNavigation() const override { return navigation; }
    void navigate(int topId, int menuId) override { entries.append({topId, menuId}); }
    void showBroadcast(int broadcastId) override { shown.append(broadcastId); }
    void setSplashTimer(int seconds) override { splash.append(seconds); }
    void pressRecordButton() override { ++recordPresses; }
    void podcastInserted() override { ++inserted; }
    void podcastFailed() override { ++failed; }

    QStringList noticeTitles() const
    {
        QStringList titles;
        for (const Notice& notice : notices)
            titles.append(QString("%1 %2").arg(notice.title).arg(notice.kind));
        return titles;
    }

    bool started = true;
    bool answer = true;
    bool navigation = true;
    int fronts = 0;
    QStringList questions;
    QList<Notice> notices;
    QList<QPair<int, int>> entries;
    QList<int> shown;
    QList<int> splash;
    int recordPresses = 0;
    int inserted = 0;
    int failed = 0;
};

QByteArray programme(const QByteArray& items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><UpdateSendungenResp><MorePages>0"
           "</MorePages><Page>0</Page><timestamp>X</timestamp>" +
           items + "</UpdateSendungenResp>";
}

QByteArray broadcast(int sendId, const QByteArray& datum, const QByteArray& name)
{
    return "<item ch_id='12' send_id='" + QByteArray::number(sendId) +
           "' orig='rb' vor_id='3' genre='4'><zeit datum='" + datum +
           "' dauer='3600'/><sendung name='" + name + "' rep_art='0' rep_tage=''/></item>";
}

QString timerLink(const QString& title, const QString& start, const QString& end)
{
    return QString("qlradio://%7Ctimer%7C%1%7C12%7C%2%7C%3").arg(title, start, end);
}

int count(const QString& table)
{
    return SqlTest::value("select count(*) from " + table).toInt();
}

bool armed(int broadcastId)
{
    for (const RecordingTimerEntry& entry : RecordingControl::instance()->startList()) {
        if (entry.broadcastId == broadcastId)
            return true;
    }
    return false;
}
} // namespace

// Links against the test's database and a fake web service on 127.0.0.1.
class TestLinks : public QObject
{
    Q_OBJECT

    FakeWebService m_service;
    std::unique_ptr<LinksWindowDouble> m_host;
    std::unique_ptr<LinksHandler> m_handler;

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.startAsService(5000));
        QVERIFY(Database::instance()->isOpen());
        ServiceTrafficHost::setInstance(ServiceTraffic::shared());
        RecordingClock::setSource([] { return kNow; });
        SqlTest::exec("insert into rdb_stations (id,name) values (1,'Welle')");
        SqlTest::exec("insert into rdb_channels (id,station_id,name,changetime) values "
                      "(?,1,'Nacht','')",
                      {kChannel});
        SqlTest::exec("insert into rdb_streams (id,channel_id,url) values (5,?,?)",
                      {kChannel, "http://127.0.0.1:1/stream"});
    }

    void init()
    {
        m_service.reset();
        for (const QString& table : QStringList{"pdb_sendungen", "pdb_podcasts", "rdb_favoriten"})
            SqlTest::exec("delete from " + table);
        for (const RecordingTimerEntry& entry : RecordingControl::instance()->startList())
            RecordingControl::instance()->removeTimer(entry.broadcastId);
        m_host = std::make_unique<LinksWindowDouble>();
        m_handler = std::make_unique<LinksHandler>(*m_host);
        m_handler->setPlayerControl(PlayerControl::instance());
    }

    void cleanup()
    {
        m_handler.reset();
        m_host.reset();
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("asks");
        QTest::newRow("trailing slash")
            << "qlradio://|channelid|4711/" << int(Link::ChannelId) << 4711 << false;
        QTest::newRow("%7C") << "qlradio:%7Cchannelid%7C4711" << int(Link::ChannelId) << 4711
                             << false;
        QTest::newRow("%7c") << "qlradio:%7cchannelid%7c4711" << int(Link::ChannelId) << 4711
                             << false;
        QTest::newRow("capital scheme")
            << "QLRADIO://|channelid|4711" << int(Link::None) << 4711 << false;
        QTest::newRow("ChannelID")
            << "qlradio://|ChannelID|4711" << int(Link::ChannelId) << 4711 << false;
        QTest::newRow("recordchannelid")
            << "qlradio://|recordchannelid|7" << int(Link::ChannelId) << 7 << false;
        QTest::newRow("recordchannel")
            << "qlradio://|recordchannel|7" << int(Link::RecordChannel) << 7 << true;
        QTest::newRow("splash 3 parts") << "qlradio://|splash|7" << int(Link::Splash) << 7 << false;
        QTest::newRow("splash 2 parts") << "qlradio://|splash" << int(Link::None) << 0 << false;
        QTest::newRow("timer 6 parts") << "qlradio://|timer|T|12|20300107233000|20300108003000"
                                       << int(Link::Timer) << 0 << true;
        QTest::newRow("timer 5 parts")
            << "qlradio://|timer|T|12|20300107233000" << int(Link::None) << 0 << false;
        QTest::newRow("podcast") << "qlradio://|podcast|http://a.test/f" << int(Link::Podcast) << 0
                                 << true;
        QTest::newRow("CUSTOMURL")
            << "qlradio://|customurl|http://a.test/s|x|Titel" << int(Link::CustomUrl) << 0 << true;
        QTest::newRow("CUSTOMURL 4 parts")
            << "qlradio://|CUSTOMURL|http://a.test/s|x" << int(Link::None) << 0 << false;
        QTest::newRow("StreamId") << "qlradio://|streamid|5/" << int(Link::StreamId) << 5 << false;
        QTest::newRow("ADDTOFAV") << "qlradio://|ADDTOFAV|12" << int(Link::AddToFav) << 12 << true;
        QTest::newRow("quit") << "qlradio://|quit" << int(Link::Quit) << 0 << false;
        QTest::newRow("SystemToSleep")
            << "qlradio://|SystemToSleep" << int(Link::SystemToSleep) << 0 << false;
        QTest::newRow("unknown") << "qlradio://|play|5" << int(Link::None) << 5 << false;
        QTest::newRow("other scheme") << "http://|channelid|5" << int(Link::None) << 5 << false;
        QTest::newRow("no command") << "qlradio://" << int(Link::None) << 0 << false;
        QTest::newRow("not a number")
            << "qlradio://|channelid|abc" << int(Link::ChannelId) << 0 << false;
    }

    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(int, command);
        QFETCH(int, number);
        QFETCH(bool, asks);
        const Link link = Link::parse(text);
        QCOMPARE(int(link.command()), command);
        QCOMPARE(link.number(2), number);
        QCOMPARE(link.needsConfirmation(), asks);
        QCOMPARE(link.isRefused(), command == Link::Quit || command == Link::SystemToSleep);
    }

    void urlsOfLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("http") << "http://feeds.test/a.xml" << true;
        QTest::newRow("https with quote") << "https://feeds.test/a.xml?n=o'brien" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://feeds.test/a.xml" << false;
        QTest::newRow("no host") << "http:///a.xml" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
    }

    void urlsOfLinks()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(Link::parse("qlradio:|podcast|" + url).hasAllowedUrl(), allowed);
        QCOMPARE(Link::parse("qlradio:|CUSTOMURL|" + url + "||T").hasAllowedUrl(), allowed);
    }

    void titleDecoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("blanks") << "Jazz%20am+Abend%2Bmehr"
                                << "Jazz am Abend mehr";
        QTest::newRow("%26 stays") << "A%26B"
                                   << "A%26B";
        QTest::newRow("; cuts") << "Teil%3A%201;Rest"
                                << "Teil: 1";
        QTest::newRow("escaped ; cuts") << "Eins%3BZwei"
                                        << "Eins";
        QTest::newRow("%7B empties") << "Bad%7Btitle"
                                     << "";
        QTest::newRow("signs") << "a%3Db%2Fc%3Fd%40e%24"
                               << "a=b/c?d@e$";
        QTest::newRow("empty") << ""
                               << "";
    }

    void titleDecoding()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QCOMPARE(decodeLinkText(text), title);
    }

    void timerPeriods_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("endText");
        QTest::newRow("evening") << "20300107200000"
                                 << "20300107210000" << true << "20300107210000";
        QTest::newRow("over midnight") << "20300107233000"
                                       << "20300107003000" << true << "20300108003000";
        QTest::newRow("exactly 24 h") << "20300107200000"
                                      << "20300108200000" << true << "20300108200000";
        QTest::newRow("over 24 h") << "20300107200000"
                                   << "20300108200001" << false << "";
        QTest::newRow("no duration") << "20300107200000"
                                     << "20300107200000" << false << "";
        QTest::newRow("end days before") << "20300109200000"
                                         << "20300107100000" << false << "";
        QTest::newRow("invalid month") << "20301307200000"
                                       << "20301307210000" << false << "";
        QTest::newRow("13 characters") << "2030010720000"
                                       << "20300107210000" << false << "";
        QTest::newRow("over") << "20300106200000"
                              << "20300106210000" << false << "";
        QTest::newRow("far ahead") << "20300301200000"
                                   << "20300301210000" << false << "";
    }

    void timerPeriods()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, usable);
        QFETCH(QString, endText);
        const TimerLinkPeriod period(start, end, kNow);
        QCOMPARE(period.isUsable(), usable);
        if (usable)
            QCOMPARE(period.endText(), endText);
    }

    void readOnlyCommandsRunWithoutQuestion()
    {
        m_handler->handle("qlradio://|channelid|4711/");
        QCOMPARE(PlayerControl::instance()->channelId(), 4711);
        QCOMPARE(PlayerControl::instance()->playtyp(), int(PlayerControl::ChannelType));
        m_handler->handle("qlradio:%7CStreamId%7C5");
        QCOMPARE(PlayerControl::instance()->playtyp(), int(PlayerControl::LocalType));
        QCOMPARE(m_host->fronts, 2);
        QVERIFY(m_host->questions.isEmpty());
        // Links without a command only bring the window up.
        m_handler->handle("QLRADIO://|channelid|99");
        m_handler->handle("qlradio://|timer|T|12|20300107233000");
        QCOMPARE(m_host->fronts, 4);
        QCOMPARE(PlayerControl::instance()->channelId(), 4711);
    }

    void quitAndSleepAreRefused()
    {
        LogCapture log;
        m_handler->handle("qlradio://|quit");
        m_handler->handle("qlradio://|SystemToSleep");
        QCOMPARE(m_host->fronts, 2);
        QVERIFY(m_host->questions.isEmpty());
        QVERIFY(log.contains("abgelehnt: quit"));
        QVERIFY(log.contains("abgelehnt: SystemToSleep"));
    }

    void splashIsCappedAndLeavesTheWindow()
    {
        m_handler->handle("qlradio://|splash|7");
        m_handler->handle("qlradio://|splash|500/");
        m_handler->handle("qlradio://|splash|-3");
        QCOMPARE(m_host->splash.size(), 2);
        QCOMPARE(m_host->splash.at(0), 7);
        QVERIFY(m_host->splash.at(1) <= LinksHandler::kMaxSplashSecs);
        QVERIFY(m_host->splash.at(1) > LinksHandler::kMaxSplashSecs - 10);
        QCOMPARE(m_host->fronts, 0);
    }

    void linksDuringStartUpWaitForIt()
    {
        m_host->started = false;
        PlayerControl::instance()->playChannel(1);
        m_handler->handle("qlradio://|channelid|4712");
        m_handler->handle("qlradio://|splash|3");
        QCOMPARE(m_handler->queuedLinks(), 1);
        QCOMPARE(m_host->fronts, 0);
        QCOMPARE(m_host->splash, QList<int>{3});
        QCOMPARE(PlayerControl::instance()->channelId(), 1);
        m_host->started = true;
        m_handler->runQueued();
        QCOMPARE(m_handler->queuedLinks(), 0);
        QCOMPARE(m_host->fronts, 1);
        QCOMPARE(PlayerControl::instance()->channelId(), 4712);

        // A flood waits only up to a bound.
        m_host->started = false;
        for (int i = 0; i < 3 * LinksHandler::kMaxWaiting; ++i)
            m_handler->handle("qlradio://|quit");
        QCOMPARE(m_handler->queuedLinks(), LinksHandler::kMaxWaiting);
    }

    void changesNeedTheListenersYes()
    {
        m_host->answer = false;
        m_handler->handle("qlradio://|ADDTOFAV|12");
        m_handler->handle(timerLink("Jazz", "20300107200000", "20300107210000"));
        m_handler->handle("qlradio://|CUSTOMURL|http://127.0.0.1:1/x|-|Titel");
        QCOMPARE(m_host->questions.size(), 3);
        QVERIFY(m_host->questions.at(0).contains("Welle - Nacht"));
        QVERIFY(m_host->questions.at(1).contains("Jazz, Welle - Nacht, 07.01.2030 20:00 - 21:00"));
        QVERIFY(m_host->questions.at(2).contains("Titel (http://127.0.0.1:1/x)"));
        // The address is played, not added as a station: the question asks to play it.
        QVERIFY(m_host->questions.at(2).contains("TEXT_POPUP_LINK_PLAYURL"));
        QCOMPARE(count("rdb_favoriten"), 0);
        QCOMPARE(count("pdb_sendungen"), 0);
        QTest::qWait(50); // nothing happens: no search goes out
        QVERIFY(m_service.serviceRequests("SucheSendung").isEmpty());

        m_host->answer = true;
        m_handler->handle("qlradio://|ADDTOFAV|12");
        QCOMPARE(SqlTest::rows("select id from rdb_favoriten"), QStringList{"12"});
        QCOMPARE((m_host->entries), (QList<QPair<int, int>>{{0, 1}}));
        QCOMPARE(m_host->noticeTitles(), QStringList{"TEXT_POPUP_FAVADD_OK_TITEL 0"});
        // A favourite already: no question, no reaction.
        m_handler->handle("qlradio://|ADDTOFAV|12");
        QCOMPARE(m_host->questions.size(), 4);
        QCOMPARE(m_host->notices.size(), 1);
    }

    void timerLinkPlansTheBroadcastFound()
    {
        m_service.setServiceReply("SucheSendung",
                                  programme(broadcast(901, "203001072330", "Nachtjazz")));
        m_handler->handle(timerLink("Jazz", "20300107233000", "20300107003000"));
        QTRY_VERIFY(!m_host->noticeTitles().isEmpty());
        const FakeWebRequest request = m_service.serviceRequests("SucheSendung").first();
        QCOMPARE(request.element("channel_id"), QString("12"));
        QCOMPARE(request.element("timestamp"), QString("20300107233000"));
        QCOMPARE(request.element("timestamp_bis"), QString("20300108003000"));

        const QStringList planned =
            SqlTest::rows("select id,sendung_id,status from pdb_sendungen where status=1");
        QCOMPARE(planned.size(), 1);
        const int id = planned.first().section('|', 0, 0).toInt();
        QCOMPARE(planned.first().section('|', 1), QString("901|1"));
        QVERIFY(armed(id));
        QCOMPARE((m_host->entries), (QList<QPair<int, int>>{{11, 13}}));
        QCOMPARE(m_host->noticeTitles(), QStringList{"TEXT_POPUP_TIMER_OK_TITEL 0"});
        QTRY_COMPARE(m_host->shown, QList<int>{id});
        QVERIFY(!m_handler->pendingSearch());
    }

    void recordedBroadcastFoundIsLeftAlone()
    {
        SqlTest::exec("insert into pdb_sendungen (channel_id,sendung_id,orig,datum,dauer,status) "
                      "values (12,901,'rb','2030-01-07T20:00:00',3600,2)");
        m_service.setServiceReply("SucheSendung",
                                  programme(broadcast(901, "203001072000", "Eins")));
        m_handler->handle(timerLink("Eins", "20300107200000", "20300107210000"));
        QTRY_VERIFY(!m_host->noticeTitles().isEmpty());
        QCOMPARE(m_host->noticeTitles(), QStringList{"TEXT_POPUP_TIMER_FAIL_TITEL 5"});
        QCOMPARE(SqlTest::rows("select sendung_id,status from pdb_sendungen"),
                 QStringList{"901|2"});
    }

    // A timer link to what is over plans nothing and says so: a period that has ended sends no
    // search; a broadcast found that has ended is not planned, and no row is made instead.
    void timerLinkToWhatIsOverPlansNothing()
    {
        NoticeHostDouble notices;
        m_handler->handle(timerLink("Jazz", "20300107100000", "20300107110000"));
        QCOMPARE(m_host->noticeTitles(), QStringList{"TEXT_POPUP_TIMER_OVER_TITEL 1"});
        QVERIFY(m_host->questions.isEmpty());
        QTest::qWait(50); // nothing happens: no search goes out
        QVERIFY(m_service.serviceRequests("SucheSendung").isEmpty());
        QCOMPARE(count("pdb_sendungen"), 0);

        m_host->notices.clear();
        m_service.setServiceReply("SucheSendung",
                                  programme(broadcast(901, "203001071000", "Fruehjazz")));
        m_handler->handle(timerLink("Jazz", "20300107103000", "20300107123000"));
        QTRY_VERIFY(!notices.messages.isEmpty());
        QCOMPARE(notices.titles(), QStringList{"TEXT_POPUP_TIMER_OVER_TITEL"});
        QCOMPARE(notices.messages.first().text, QString("TEXT_POPUP_TIMER_OVER_TEXT"));
        QVERIFY(m_host->notices.isEmpty());
        QCOMPARE(SqlTest::rows("select sendung_id,status from pdb_sendungen"),
                 QStringList{"901|0"});
        QVERIFY(RecordingControl::instance()->startList().isEmpty());
        QVERIFY(!m_handler->pendingSearch());
    }

    void timerLinkMakesARowWhenNothingIsFound_data()
    {
        QTest::addColumn<FakeWebReply>("reply");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty programme")
            << FakeWebService::serviceAnswer(programme("")) << "Jazz%20am+Abend;x"
            << "Jazz am Abend";
        QTest::newRow("404") << FakeWebReply::withStatus(404) << "Jazz%2BBlues"
                             << "Jazz Blues";
        QTest::newRow("no title") << FakeWebReply::withStatus(500) << ""
                                  << "Welle - Nacht, 23:30 Uhr";
        QTest::newRow("refused escape") << FakeWebReply::withStatus(404) << "A%7BB"
                                        << "";
    }

    void timerLinkMakesARowWhenNothingIsFound()
    {
        QFETCH(FakeWebReply, reply);
        QFETCH(QString, title);
        QFETCH(QString, name);
        m_service.setServiceAnswer("SucheSendung", reply);
        m_handler->handle(timerLink(title, "20300107233000", "20300107003000"));
        QTRY_VERIFY(!m_host->noticeTitles().isEmpty());
        QCOMPARE(m_host->noticeTitles(), QStringList{"TEXT_POPUP_TIMER_OK_TITEL 0"});
        const QStringList rows = SqlTest::rows(
            "select id,channel_id,datum,dauer,sendung_name,genre,status from pdb_sendungen");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().section('|', 1),
                 QString("12|2030-01-07T23:30:00|3601|%1|0|1").arg(name));
        QVERIFY(armed(rows.first().section('|', 0, 0).toInt()));
    }

    void unusableTimerLinksStoreNothing_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("invalid date") << "20300231200000"
                                      << "20300231210000";
        QTest::newRow("over 24 h") << "20300107200000"
                                   << "20300108210000";
        QTest::newRow("short date") << "203001072000"
                                    << "20300107210000";
    }

    void unusableTimerLinksStoreNothing()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        m_handler->handle(timerLink("Jazz", start, end));
        QCOMPARE(m_host->noticeTitles(), QStringList{"TEXT_POPUP_TIMER_FAIL_TITEL 5"});
        QVERIFY(m_host->questions.isEmpty());
        QTest::qWait(50); // nothing happens: no search goes out
        QVERIFY(m_service.serviceRequests("SucheSendung").isEmpty());
        QCOMPARE(count("pdb_sendungen"), 0);
    }

    void unknownChannelFailsAfterTheSearch()
    {
        m_service.setServiceAnswer("SucheSendung", FakeWebReply::withStatus(404));
        m_handler->handle("qlradio://|timer|Jazz|77|20300107200000|20300107210000");
        QTRY_VERIFY(!m_host->noticeTitles().isEmpty());
        QCOMPARE(m_host->noticeTitles(), QStringList{"TEXT_POPUP_TIMER_FAIL_TITEL 5"});
        QCOMPARE(count("pdb_sendungen"), 0);
    }

    void secondTimerLinkWaitsForTheFirstSearch()
    {
        m_service.queueServiceAnswer("SucheSendung", FakeWebService::serviceAnswer(programme(
                                                         broadcast(901, "203001072000", "Eins"))));
        m_service.setServiceAnswer("SucheSendung", FakeWebReply::withStatus(404));
        m_handler->handle(timerLink("Eins", "20300107200000", "20300107210000"));
        m_handler->handle(timerLink("Zwei", "20300108200000", "20300108210000"));
        QCOMPARE(m_service.serviceRequests("SucheSendung").size(), 0);
        QTRY_COMPARE(m_host->notices.size(), 2);
        QCOMPARE(m_service.serviceRequests("SucheSendung").size(), 2);
        QCOMPARE(SqlTest::rows("select sendung_name from pdb_sendungen where status=1 "
                               "order by datum"),
                 (QStringList{"Eins", "Zwei"}));
    }

    void podcastLinkBindsItsAddress()
    {
        m_service.setRoute("/feed", FakeWebReply::ok("<rss><channel><title>Show</title>"
                                                     "</channel></rss>",
                                                     "application/rss+xml"));
        SqlTest::exec("insert into pdb_podcasts (id,url,titel,podcast_status) values "
                      "(3,'http://other.test/feed','kept',0)");
        const QString url = m_service.url("/feed?n=o'brien").toString();
        const QString injected = m_service.url("/feed?x='or'1'='1").toString();
        QVERIFY(url.contains('\''));

        m_handler->handle("qlradio://|podcast|" + url);
        QTRY_COMPARE(m_host->inserted + m_host->failed, 1);
        QCOMPARE(m_host->inserted, 1);
        QCOMPARE(SqlTest::rows("select url,podcast_status from pdb_podcasts order by id"),
                 (QStringList{"http://other.test/feed|0", url + "|1"}));

        // The same address again finds its row.
        m_handler->handle("qlradio://|podcast|" + url);
        QCOMPARE(count("pdb_podcasts"), 2);
        QCOMPARE((m_host->entries), (QList<QPair<int, int>>{{6, 9}}));

        // Text that would end a pasted statement matches nothing and changes nothing else.
        m_handler->handle("qlradio://|podcast|" + injected);
        QTRY_COMPARE(m_host->inserted + m_host->failed, 2);
        QCOMPARE(SqlTest::value("select podcast_status from pdb_podcasts where id=3").toInt(), 0);
        QCOMPARE(
            SqlTest::value("select count(*) from pdb_podcasts where url=?", {injected}).toInt(), 1);
    }

    void secretsOfLinksStayOutOfTheLog()
    {
        m_host->answer = false; // nothing is played or stored
        LogCapture log;
        m_handler->handle(
            "qlradio://|CUSTOMURL|http://user:geheim@radio.test/live?token=t0k3n|x|y");
        m_handler->handle("qlradio://|podcast|http%3A%2F%2Fuser%3Ageheim%40feed.test%2Frss");
        m_handler->handle("qlradio://|podcast|ftp://user:geheim@feed.test/rss?token=t0k3n");
        QVERIFY(log.contains("radio.test/live"));
        const QString text = log.lines().join('\n');
        for (const char* secret : {"geheim", "t0k3n"})
            QVERIFY2(!text.contains(secret), qPrintable(text));
    }

    void podcastLinkDownloadsTheNewestEpisodeOfANewFeed()
    {
        m_service.setRoute("/new.mp3", FakeWebReply::ok("newest audio", "audio/mpeg"));
        m_service.setRoute("/old.mp3", FakeWebReply::ok("older audio", "audio/mpeg"));
        const auto item = [this](const QByteArray& path, const QByteArray& date) {
            return "<item><title>" + path + "</title><pubDate>" + date +
                   "</pubDate><enclosure url=\"" + m_service.url(path).toEncoded() +
                   "\" length=\"0\" type=\"audio/mpeg\"/></item>";
        };
        m_service.setRoute("/subscribe",
                           FakeWebReply::ok("<rss><channel><title>Neu</title>" +
                                                item("/new.mp3", "Tue, 02 Jan 2024 10:00:00 GMT") +
                                                item("/old.mp3", "Mon, 01 Jan 2024 10:00:00 GMT") +
                                                "</channel></rss>",
                                            "application/rss+xml"));
        m_handler->handle("qlradio://|podcast|" + m_service.url("/subscribe").toString());
        QTRY_COMPARE(m_host->inserted, 1);
        // The newest episode arrives although the link's work is done.
        QTRY_VERIFY_WITH_TIMEOUT(
            !SqlTest::value("select datei_pfad from pdb_podcast_folgen where titel = '/new.mp3'")
                 .toString()
                 .isEmpty(),
            10000);
        const QString path =
            SqlTest::value("select datei_pfad from pdb_podcast_folgen where titel = '/new.mp3'")
                .toString();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("newest audio"));
        QVERIFY(SqlTest::value("select datei_pfad from pdb_podcast_folgen where titel = "
                               "'/old.mp3'")
                    .toString()
                    .isEmpty());
        QCOMPARE(m_service.requestsTo("/old.mp3").size(), 0);
    }

    void podcastLinkOfAFeedThatFailsLeavesNoSubscription()
    {
        m_service.setRoute("/broken", FakeWebReply::withStatus(404));
        m_handler->handle("qlradio://|podcast|" + m_service.url("/broken").toString());
        QTRY_COMPARE(m_host->failed, 1);
        QCOMPARE(count("pdb_podcasts"), 0);
    }

    void podcastLinkOfAnotherSchemeIsDropped()
    {
        m_handler->handle("qlradio://|podcast|file:///etc/passwd");
        QVERIFY(m_host->questions.isEmpty());
        QTest::qWait(50); // nothing happens: no podcast is added later
        QCOMPARE(count("pdb_podcasts"), 0);
        QCOMPARE(m_host->fronts, 1);
    }

    void recordPressNeverStopsARunningRecording()
    {
        SqlTest::exec("insert into pdb_sendungen (channel_id,datum,dauer,status) values "
                      "(12,'2030-01-07T11:30:00',3600,3)");
        m_handler->handle("qlradio://|recordchannel|12");
        QCOMPARE(m_host->questions.size(), 1);
        QTest::qWait(LinksHandler::kRecordPressDelayMs + 100); // nothing happens: no press
        QCOMPARE(m_host->recordPresses, 0);
    }
};

QL_TEST_WIDGETS_MAIN(TestLinks)
#include "tst_links.moc"

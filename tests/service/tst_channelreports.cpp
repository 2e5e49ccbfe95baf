#include "../catalogue/catalogfixture.h"
#include "apppaths.h"
#include "channel.h"
#include "fakewebservice.h"
#include "servicereports.h"
#include "servicetraffic.h"
#include "testenv.h"
#include "userdefinedstation.h"

#include <QSignalSpy>

namespace
{
QList<FakeWebRequest> reportsOf(const FakeWebService& service, const QString& root)
{
    QList<FakeWebRequest> found;
    for (const FakeWebRequest& request : service.serviceRequests()) {
        if (request.root == root)
            found.append(request);
    }
    return found;
}
} // namespace

// The listener's actions on a channel change the tables and report to the web service.
class TestChannelReports : public QObject
{
    Q_OBJECT

    FakeWebService m_service;

private Q_SLOTS:
    void initTestCase()
    {
        ServiceTrafficHost::setInstance(ServiceTraffic::shared());
        QVERIFY(m_service.start());
        AppPaths::setProgramFolder(
            TestEnvironment::makeProgramFolder("testplayer", m_service.serviceIni(5000)));
        QVERIFY(Database::instance()->isOpen());
        QVERIFY(Database::instance()->setSysVal("PlayerId", "P-7", true));
        Fixture::station(1, "Radio Eins");
        for (int id = 1; id <= 4; ++id)
            Fixture::channel(id, 1, QString("Kanal %1").arg(id), 2, 7);
        Fixture::userStation(3, "Own Three", "http://own/3");
    }

    void init() { m_service.clearRequests(); }

    void favouriteToggledTwice()
    {
        Fixture::exec("insert into rdb_favoriten (id) values (2)");
        cChannel* channel = Database::instance()->getChannel(1);
        QSignalSpy refresh(Database::instance(), &Database::currentModelRefreshRequested);
        QVERIFY(!channel->isFavorite());

        channel->toggleFavorite();
        QVERIFY(channel->isFavorite());
        QTRY_COMPARE(reportsOf(m_service, "SendFavoriteEntry").size(), 1);
        channel->toggleFavorite();
        QVERIFY(!channel->isFavorite());
        QTRY_COMPARE(reportsOf(m_service, "SendFavoriteEntry").size(), 2);

        QCOMPARE(Fixture::column("select id from rdb_favoriten"), QVariantList{QVariant(2)});
        const QList<FakeWebRequest> reports = reportsOf(m_service, "SendFavoriteEntry");
        QCOMPARE(reports.at(0).element("PId"), QString("P-7"));
        QCOMPARE(reports.at(0).element("chId"), QString("1"));
        QCOMPARE(reports.at(0).element("add"), QString("1"));
        QCOMPARE(reports.at(1).element("chId"), QString("1"));
        QCOMPARE(reports.at(1).element("add"), QString("0"));
        QCOMPARE(refresh.count(), 2);
    }

    void ratingCountsOncePerRun()
    {
        cChannel* channel = Database::instance()->getChannel(2);
        QVERIFY(channel->rate(4));
        QVERIFY(channel->rate(5));
        QCOMPARE(channel->getRatingSum(), 3);
        QCOMPARE(channel->getRatingCount(), 11);
        QSqlQuery row = Fixture::exec("select ratingsum,ratingcount from rdb_channels where id=2");
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toInt(), 3);
        QCOMPARE(row.value(1).toInt(), 11);

        QTRY_COMPARE(reportsOf(m_service, "SendSenderRating").size(), 1);
        QTest::qWait(200); // nothing happens: no second report
        const QList<FakeWebRequest> reports = reportsOf(m_service, "SendSenderRating");
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first().element("chId"), QString("2"));
        QCOMPARE(reports.first().element("rating"), QString("4"));
    }

    void recentlyPlayedMovesToTheTop()
    {
        Fixture::exec("delete from rdb_recent_sender");
        Fixture::exec("insert into rdb_recent_sender (id) values (4),(1000003),(1)");
        QSignalSpy refresh(Database::instance(), &Database::currentModelRefreshRequested);

        Database::instance()->getChannel(4)->addToRecent();
        QCOMPARE(Fixture::column("select id from rdb_recent_sender order by position"),
                 QVariantList({1000003, 1, 4}));
        QCOMPARE(refresh.count(), 1);
        QTRY_COMPARE(reportsOf(m_service, "SendRecentStation").size(), 1);
        QCOMPARE(reportsOf(m_service, "SendRecentStation").first().element("chId"), QString("4"));

        // Own stations go into the list under their offset id, without a report.
        cChannel* own = Database::instance()->getChannel(1000003);
        QVERIFY(own);
        own->addToRecent();
        QCOMPARE(Fixture::column("select id from rdb_recent_sender order by position"),
                 QVariantList({1, 4, 1000003}));
        QCOMPARE(getLastRecentChannel(), own);
        QTest::qWait(200); // nothing happens: no second report
        QCOMPARE(reportsOf(m_service, "SendRecentStation").size(), 1);
    }

    void ownStationActionsSendNothing()
    {
        cChannel* own = Database::instance()->getChannel(1000003);
        own->toggleFavorite();
        QVERIFY(own->rate(3));
        QTest::qWait(200); // nothing happens: nothing reported of an own station
        QVERIFY(m_service.serviceRequests().isEmpty());
        QCOMPARE(Fixture::value("select ratingsum from rdb_channels where id=3").toInt(), 2);
    }
};

QL_TEST_MAIN(TestChannelReports)
#include "tst_channelreports.moc"

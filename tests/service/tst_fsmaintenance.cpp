#include "database.h"
#include "fakewebservice.h"
#include "fsmaintenance.h"
#include "recordingcontrol.h"
#include "sendung.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

namespace
{

void order(int type, int sendungId, const QString& keyword)
{
    SqlTest::exec(
        "insert into pdb_periodical_recording (sendungen_id,eintrag_typ,sendung_id,anzahl_teil,"
        "stichwort,genre_id) values (0,?,?,0,?,5)",
        {type, sendungId, keyword});
}
} // namespace

// The maintenance run: the searches of the orders, at most three at a time, and the planned
// members of regular recordings armed when the run has made them.
class TestFsMaintenance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.startAsService());
        QVERIFY(Database::instance()->isOpen());
        for (const char* table :
             {"pdb_sendungen", "pdb_group_recording", "pdb_periodical_recording",
              "pdb_recording_settings", "relation_sendung_wishlist"})
            SqlTest::exec(QString("delete from ") + table);
    }

    void runSendsTheSearchesThreeAtATimeAndEnds()
    {
        order(1, 10, "Serie");
        order(1, 0, "ohne Serie"); // traced, not queued
        order(2, 20, "Mehrteiler");
        for (const char* wish : {"Jazz", "Krimi", "Hörspiel"})
            order(3, 0, wish);
        // A regular recording every day at 23:59.
        SqlTest::exec(
            "insert into pdb_periodical_recording (sendungen_id,eintrag_typ,channel_id,"
            "sendung_name,datum,dauer,genre_id,wiederholungs_art,wiederholungs_art_details,"
            "wiederholung_tage) values (0,4,12,'Regel','2029-06-03T23:59:00',60,0,2,0,"
            "'0,1,2,3,4,5,6')");
        FakeWebReply slow = FakeWebReply::withStatus(200);
        slow.delayMs = 300;
        m_service.setServiceAnswer("UpdateSendungen", slow);

        int mostActive = 0;
        fs_maintenance maintenance(TestEnvironment::root() + "/recordings");
        connect(&m_service, &FakeWebService::requestReceived, this,
                [&] { mostActive = std::max(mostActive, maintenance.activeRequests()); });
        QSignalSpy finished(&maintenance, &QThread::finished);
        maintenance.start();
        QVERIFY(finished.wait(20000));

        QCOMPARE(mostActive, fs_maintenance::kMaxActive); // reached, never passed
        QCOMPARE(maintenance.activeRequests(), 0);
        QCOMPARE(m_service.serviceRequests("UpdateSkinDependSendungen").size(), 1);
        const QList<FakeWebRequest> searches = m_service.serviceRequests("UpdateSendungen");
        QStringList sent;
        for (const FakeWebRequest& search : searches)
            sent.append(search.element("stichwort") + " " + search.element("sendungId") + " " +
                        search.element("anzahl_tage"));
        // Up to three travel at once, so they may arrive in any order.
        sent.sort();
        QStringList expected{"Serie 10 7", "Mehrteiler 20 30", "Jazz 0 7", "Krimi 0 7",
                             "Hörspiel 0 7"};
        expected.sort();
        QCOMPARE(sent, expected);

        // The four planned members are armed on this thread.
        QTRY_COMPARE(RecordingControl::instance()->startList().size(), 4);
        QCOMPARE(SqlTest::rows("select count(*) from pdb_sendungen where status=1"),
                 QStringList{"4"});
    }

    // The end of the program while a step of the run is deep in a statement (a purge whose
    // delete fires a trigger that runs for minutes): the statement is cut short, its
    // transaction rolled back, and the thread ends at once instead of aborting the program.
    void endDuringALongStatementJoinsAtOnce()
    {
        SqlTest::exec("create table slow_rows (n integer)");
        SqlTest::exec("with recursive c(n) as (select 1 union all select n+1 from c where n < "
                      "2000) insert into slow_rows select n from c");
        SqlTest::exec("create trigger slow_purge after delete on pdb_sendungen begin "
                      "select count(*) from slow_rows a, slow_rows b, slow_rows c; end");
        SqlTest::exec("insert into pdb_sendungen (channel_id,sendung_name,datum,dauer,status) "
                      "values (1,'Vorbei','2001-01-01T10:00:00',60,1)");
        LogCapture log;
        std::unique_ptr<fs_maintenance> maintenance =
            startFsMaintenance(TestEnvironment::root() + "/recordings");
        QTRY_VERIFY(log.contains("FS maintenance started"));
        QTest::qWait(500); // inside the purge by now: the trigger's statement takes minutes
        QVERIFY(maintenance->isRunning());
        QElapsedTimer clock;
        clock.start();
        maintenance.reset();
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(log.contains("FS maintenance terminate thread"));
        QVERIFY(!log.contains("FS maintenance done"));
        // The purge's transaction was rolled back whole.
        QCOMPARE(SqlTest::rows("select count(*) from pdb_sendungen where sendung_name='Vorbei'"),
                 QStringList{"1"});
        SqlTest::exec("drop trigger slow_purge");
        SqlTest::exec("drop table slow_rows");
        SqlTest::exec("delete from pdb_sendungen");
    }

    // Regular recordings are planned from the moment the start began, however late the run
    // comes to them: a member that began since then is planned and starts at once, one that
    // began before it (over or not) is not, and a later run plans nothing more.
    void regularRecordingsArePlannedFromTheStart_data()
    {
        QTest::addColumn<int>("sinceStartS"); // the daily time, seconds after the start began
        QTest::addColumn<int>("dauer");
        QTest::addColumn<bool>("today");
        QTest::newRow("began since the start") << 30 << 600 << true;
        QTest::newRow("ahead") << 600 << 600 << true;
        QTest::newRow("began before the start, running") << -30 << 600 << false;
        QTest::newRow("over before the start") << -300 << 60 << false;
    }

    void regularRecordingsArePlannedFromTheStart()
    {
        QFETCH(int, sinceStartS);
        QFETCH(int, dauer);
        QFETCH(bool, today);
        const auto toSeconds = [](const QDateTime& time) {
            return QDateTime::fromString(time.toString(Qt::ISODate), Qt::ISODate);
        };
        const QDateTime startedAt = toSeconds(QDateTime::currentDateTime().addSecs(-60));
        const QDateTime daily = startedAt.addSecs(sinceStartS);
        SqlTest::exec("insert into pdb_periodical_recording (sendungen_id,eintrag_typ,channel_id,"
                      "sendung_name,datum,dauer,genre_id,wiederholungs_art,"
                      "wiederholungs_art_details,wiederholung_tage) values (0,4,12,'Täglich',?,?,"
                      "0,2,0,'0,1,2,3,4,5,6')",
                      {daily.toString(Qt::ISODate), dauer});
        const QString group =
            SqlTest::rows("select max(id) from pdb_periodical_recording").value(0);
        LogCapture log;
        for (int run = 0; run < 2; ++run) {
            fs_maintenance maintenance(TestEnvironment::root() + "/recordings", {}, startedAt);
            QSignalSpy finished(&maintenance, &QThread::finished);
            maintenance.start();
            QVERIFY(finished.wait(20000));
        }

        const QString members = "select %1 from pdb_sendungen,pdb_group_recording where "
                                "pdb_sendungen.id=pdb_group_recording.sendungen_id and "
                                "periodical_recording_id=" +
                                group + " order by datum";
        QStringList expected;
        for (int day = today ? 0 : 1; expected.size() < 4; ++day)
            expected.append(daily.addDays(day).toString(Qt::ISODate));
        QCOMPARE(SqlTest::rows(members.arg("datum")), expected);
        if (today && daily <= QDateTime::currentDateTime()) {
            const QString first = SqlTest::rows(members.arg("pdb_sendungen.id")).value(0);
            QTRY_VERIFY_WITH_TIMEOUT(log.contains("calling OnStartRecordTimer id " + first), 5000);
        }
    }

private:
    FakeWebService m_service;
};

QL_TEST_MAIN(TestFsMaintenance)
#include "tst_fsmaintenance.moc"

/*
 * Exercises the upkeep of the catalogue database: one version row per module, podcast usage
 * counts, the purge of ended broadcasts and the creation of periodical recordings. The tests
 * insert rows through Fixture, call the Database singleton and read the tables back with plain
 * SQL, so a result counts once it is stored. The database is opened once and the tables are
 * emptied before each run of a test, which is why absolute row counts hold. The purge tests work
 * with the fixed time kNow, whereas the periodical recording test compares with the real date.
 */
#include "catalogfixture.h"
#include "sendung.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QThread>

namespace
{
// Passed to the purge as the current time, so the cases at the very edge of an ending give the
// same result on any day.
const QDateTime kNow = QDateTime(QDate(2030, 1, 2), QTime(12, 0));

// A broadcast with a settings row, a series link and a wish-list link.
int linkedBroadcast(const QString& datum, int dauer, int status)
{
    const int id = Fixture::sendung(3, datum, dauer, status);
    // The ids 5 and 6 below stand for a group and a wish-list entry that have no rows of their own
    // here; the links alone matter to the purge.
    Fixture::exec("insert into pdb_recording_settings (sendungen_id,schneiden) values (?,1)", {id});
    Fixture::exec("insert into pdb_group_recording values (5,?)", {id});
    Fixture::exec("insert into relation_sendung_wishlist values (6,?)", {id});
    return id;
}

// A broadcast made by linkedBroadcast counts 4: its own row and the three links. 0 means that no
// trace is left, and a value in between would show links without a broadcast or the reverse.
int linkedRows(int id)
{
    return Fixture::rowsOf(
        id, {"pdb_recording_settings", "pdb_group_recording", "relation_sendung_wishlist"});
}
} // namespace

class TestHousekeeping : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(Fixture::openDatabase()); }

    // Qt Test calls this before each test and before each data row of a test, so a row left by one
    // case cannot change the counts of the next.
    void init()
    {
        Fixture::clear(Fixture::kGuideTables + QStringList{"version_info", "podcast_usage"});
    }

    void versionInfoKeepsOneRowPerModule_data()
    {
        QTest::addColumn<QString>("module");
        QTest::newRow("player") << "1111111";
        // A module id is text: blanks and a semicolon must reach the table unchanged, and the
        // second write must still find the row of the first.
        QTest::newRow("skin id that is not a number") << "skin-7; x";
    }

    void versionInfoKeepsOneRowPerModule()
    {
        QFETCH(QString, module);
        Database* db = Database::instance();
        QVERIFY(db->writeVersionInfo({"3.02.3", module, "Player"}, 1, "http://a/u", "http://a/i",
                                     "400,300"));
        QVERIFY(db->writeVersionInfo({"3.02.4", module, "Player"}, 2, "http://b/u", "http://b/i",
                                     "500,200"));
        // A second module shows that the replacement is limited to the row of the same module;
        // with it the table ends at two rows after three writes.
        QVERIFY(db->writeVersionInfo({"1.0.0", "2222", "Skin"}, 0, "", "", ""));

        QCOMPARE(Fixture::count("version_info", "modul=?", {module}), 1);
        QSqlQuery row = Fixture::exec("select version,status,download_url,info_url,info_size from "
                                      "version_info where modul=?",
                                      {module});
        // The values of the second write must have replaced those of the first in each of the five
        // columns, not just in the version.
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QString("3.02.4"));
        QCOMPARE(row.value(1).toInt(), 2);
        QCOMPARE(row.value(2).toString(), QString("http://b/u"));
        QCOMPARE(row.value(3).toString(), QString("http://b/i"));
        QCOMPARE(row.value(4).toString(), QString("500,200"));
        QCOMPARE(Fixture::count("version_info"), 2);
    }

    void podcastUsageIsCountedPerUse()
    {
        for (int i = 0; i < 3; ++i)
            QVERIFY(Database::instance()->addPodcastUsage(5));
        QVERIFY(Database::instance()->addPodcastUsage(8));
        // Ordering by the first column puts podcast 5 with its three uses before podcast 8 with
        // its single one, so the two reads below rely on that order.
        QSqlQuery report = Fixture::exec(
            "select podcast_id,count(*) from podcast_usage group by podcast_id order by 1");
        QVERIFY(report.next());
        QCOMPARE(report.value(0).toInt(), 5);
        QCOMPARE(report.value(1).toInt(), 3);
        QVERIFY(report.next());
        QCOMPARE(report.value(1).toInt(), 1);
    }

    void purgeRemovesWhatHasEnded_data()
    {
        QTest::addColumn<QString>("datum");
        QTest::addColumn<int>("dauer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("purged");

        QTest::newRow("planned, yesterday 10:00 for an hour")
            << "2030-01-01T10:00:00" << 3600 << int(cSendung::Planned) << true;
        // 10:59:59 plus 3600 seconds is 11:59:59, one second before kNow. The next case ends at
        // 12:00:00 exactly and stays, so the end has to lie strictly before the given time.
        QTest::newRow("programme entry, ended a second ago")
            << "2030-01-02T10:59:59" << 3600 << int(cSendung::Programme) << true;
        QTest::newRow("programme entry, ends right now")
            << "2030-01-02T11:00:00" << 3600 << int(cSendung::Programme) << false;
        QTest::newRow("planned, still running")
            << "2030-01-02T11:30:00" << 3600 << int(cSendung::Planned) << false;
        QTest::newRow("planned, tomorrow")
            << "2030-01-03T10:00:00" << 60 << int(cSendung::Planned) << false;
        // The status decides before the time does: a broadcast that is recorded or being recorded
        // stays, however long ago its planned end was.
        QTest::newRow("recorded long ago")
            << "2029-01-01T10:00:00" << 60 << int(cSendung::Recorded) << false;
        QTest::newRow("recording, started long ago")
            << "2029-01-01T10:00:00" << 60 << int(cSendung::Recording) << false;
        // Without a start no end can be worked out, and such an entry is kept instead of being
        // taken for an old one.
        QTest::newRow("no start time") << "" << 60 << int(cSendung::Planned) << false;
    }

    void purgeRemovesWhatHasEnded()
    {
        QFETCH(QString, datum);
        QFETCH(int, dauer);
        QFETCH(int, status);
        QFETCH(bool, purged);

        const int id = linkedBroadcast(datum, dauer, status);
        // A control row that starts three days after kNow; it must keep its links in each case,
        // also when the tested broadcast is purged.
        const int other = linkedBroadcast("2030-01-05T10:00:00", 60, cSendung::Planned);
        QVERIFY(Database::instance()->purgeOldSendungen(kNow));
        QCOMPARE(linkedRows(id), purged ? 0 : 4);
        QCOMPARE(linkedRows(other), 4);
    }

    void purgeDropsCachedRecordsAndRefreshesOnTheGuiThread()
    {
        Database* db = Database::instance();
        const int id = linkedBroadcast("2030-01-01T10:00:00", 3600, cSendung::Planned);
        const int kept = linkedBroadcast("2030-01-05T10:00:00", 3600, cSendung::Planned);
        // Both records are fetched before the purge so that the database object holds them;
        // otherwise the checks at the end would say nothing about cached records.
        cSendung* cached = db->getSendung(id);
        QVERIFY(cached);
        QVERIFY(db->getSendung(kept));

        QThread* refreshThread = nullptr;
        // With this object as context the lambda runs in the thread the object lives in. A signal
        // sent from the worker is therefore queued and arrives once this thread handles events
        // again.
        const QMetaObject::Connection connection =
            connect(db, &Database::currentModelRefreshRequested, this,
                    [&refreshThread] { refreshThread = QThread::currentThread(); });
        ThreadWarningGuard guard;
        bool ok = false;
        std::unique_ptr<QThread> worker(
            QThread::create([&ok] { ok = Database::instance()->purgeOldSendungen(kNow); }));
        worker->start();
        // This thread is blocked while the worker purges, so the purge must finish without waiting
        // for an answer from here. The refresh is still pending after this line.
        QVERIFY(worker->wait(10000));
        QVERIFY(ok);
        // QTRY_COMPARE runs the event loop between its attempts, which delivers the queued
        // refresh. A plain comparison would still see the null pointer.
        QTRY_COMPARE(refreshThread, QThread::currentThread());
        // The lambda refers to a local variable, so the connection must not outlast this function;
        // the test object itself lives on for the later tests.
        disconnect(connection);
        QVERIFY(ThreadWarningGuard::seen().isEmpty());

        // A null result shows that the purged record is no longer served from memory, while the
        // broadcast of 5 January can still be removed and counts as one.
        QCOMPARE(db->getSendung(id), nullptr);
        QCOMPARE(db->removeSendung(kept), 1);
        QCOMPARE(cached->getId(), id); // the object itself stays usable
    }

    void regularRecordingIsCreatedOnce()
    {
        Database* db = Database::instance();
        const int broadcast =
            Fixture::sendung(4, "2020-06-03T20:00:00", 1800, cSendung::Planned, "Abendmusik");
        // The broadcast becomes a template that repeats on all seven weekdays, so upcoming dates
        // can be found whatever day the test runs on.
        Fixture::exec("update pdb_sendungen set wiederholungs_art=2, wiederholung_tage='0,1,2,3,4,"
                      "5,6', genre=9 where id=?",
                      {broadcast});
        Fixture::exec("insert into pdb_recording_settings (sendungen_id,schneiden) values (?,4)",
                      {broadcast});
        QSignalSpy refresh(db, &Database::currentModelRefreshRequested);

        const int id = db->savePeriodicalRecording(broadcast, 4, 0, 0, QString(), 0);
        QVERIFY(id > 0);
        // A second order of type 4 for the same broadcast returns the id of the first and adds no
        // row, as the count below confirms.
        QCOMPARE(db->savePeriodicalRecording(broadcast, 4, 0, 0, QString(), 0), id);
        QCOMPARE(Fixture::count("pdb_periodical_recording"), 1);
        // The number of refreshes is left open; at least one must follow the creation.
        QVERIFY(refresh.count() >= 1);

        QSqlQuery row = Fixture::exec(
            "select sendungen_id,eintrag_typ,channel_id,sendung_name,datum,dauer,"
            "wiederholungs_art,wiederholung_tage,stichwort from pdb_periodical_recording");
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toInt(), broadcast);
        QCOMPARE(row.value(1).toInt(), 4);
        QCOMPARE(row.value(2).toInt(), 4);
        QCOMPARE(row.value(3).toString(), QString("Abendmusik"));
        QCOMPARE(row.value(4).toString(), QString("2020-06-03T20:00:00"));
        QCOMPARE(row.value(5).toInt(), 1800);
        QCOMPARE(row.value(6).toInt(), 2);
        QCOMPARE(row.value(7).toString(), QString("0,1,2,3,4,5,6"));
        QCOMPARE(row.value(8).toString(), QString(""));
        // Options of an order share the table with those of broadcasts and are told apart by sign:
        // order 12, say, keeps them under -12. They are copied from the template, here the value
        // 4.
        QCOMPARE(Fixture::value("select schneiden from pdb_recording_settings where sendungen_id=?",
                                {-id})
                     .toInt(),
                 4);

        // The template and four upcoming broadcasts at 20:00, each with the order's options.
        QCOMPARE(Fixture::count("pdb_group_recording", "periodical_recording_id=?", {id}), 5);
        // The template belongs to the group as well, so it is excluded by its id to leave the four
        // broadcasts that were planned from it.
        const QVariantList planned = Fixture::column(
            "select pdb_sendungen.id from pdb_sendungen,pdb_group_recording where "
            "sendungen_id=pdb_sendungen.id and periodical_recording_id=? and pdb_sendungen.id!=?",
            {id, broadcast});
        QCOMPARE(planned.size(), 4);
        for (const QVariant& plannedId : planned) {
            cSendung sendung;
            QVERIFY(sendung.load(cSendung::ById, plannedId));
            QCOMPARE(sendung.getStatus(), int(cSendung::Planned));
            // The date takes the first ten characters, so the rest is the time, which must equal
            // that of the template.
            QCOMPARE(sendung.getDatum().mid(10), QString("T20:00:00"));
            // The template dates from 2020, yet planning starts from the real current day; a
            // broadcast of today is allowed.
            QVERIFY(QDateTime::fromString(sendung.getDatum(), Qt::ISODate).date() >=
                    QDate::currentDate());
            QCOMPARE(Fixture::value("select schneiden from pdb_recording_settings where "
                                    "sendungen_id=?",
                                    {plannedId})
                         .toInt(),
                     4);
        }
    }

    void ordersOfOtherTypesAreAddedEveryTime()
    {
        Database* db = Database::instance();
        const int broadcast = Fixture::sendung(4, "2030-06-03T20:00:00", 1800, cSendung::Planned);
        // The arguments after the type end up in sendung_id, anzahl_teil, stichwort and genre_id,
        // as the query below shows with 77, 6, Krimi and 3.
        const int first = db->savePeriodicalRecording(broadcast, 2, 77, 6, "Krimi", 3);
        const int second = db->savePeriodicalRecording(broadcast, 2, 77, 6, "Krimi", 3);
        QVERIFY(first > 0);
        QVERIFY(second > first);
        QCOMPARE(Fixture::count("pdb_periodical_recording", "eintrag_typ=2 and sendung_id=77 and "
                                                            "anzahl_teil=6 and stichwort='Krimi' "
                                                            "and genre_id=3"),
                 2);
        // Both orders point to the same broadcast, with one group row for each, so the link is not
        // unique per broadcast.
        QCOMPARE(Fixture::count("pdb_group_recording", "sendungen_id=?", {broadcast}), 2);
        // Without own options of the broadcast the orders get none, and nothing is planned.
        QCOMPARE(Fixture::count("pdb_recording_settings"), 0);
        // The broadcast itself is the one row; type 2 adds no upcoming broadcasts, unlike type 4
        // above.
        QCOMPARE(Fixture::count("pdb_sendungen"), 1);
    }
};

QL_TEST_MAIN(TestHousekeeping)
#include "tst_housekeeping.moc"

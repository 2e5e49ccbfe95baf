/*
 * Exercises Database::writeSendungen(), which merges a batch of broadcasts into pdb_sendungen. Its
 * second argument is the type of the order the batch was found for and the third is that order's
 * id; 0, 0 is a plain guide delivery. A typical test stores an order or an earlier delivery,
 * merges a Batch, then compares rows, links, statuses and emitted signals. A successful merge
 * writes ids, and for broadcasts it has just planned also the status, back into the records, so
 * the tests use them to find their rows. The tables are emptied before each test, while the
 * Database instance is shared.
 */
#include "catalogfixture.h"
#include "sendung.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <memory>
#include <vector>

namespace
{
// Broadcasts as the programme feed delivers them; the batch owns them.
class Batch
{
public:
    // Creates a broadcast with fixed defaults and returns it so that a test can alter single
    // fields before the merge. The pointer is valid only as long as the batch lives; callers must
    // not delete it.
    cSendung* add(int sendungId, const QString& datum, const QString& orig = "rb",
                  const QString& name = "Hoerspiel")
    {
        auto sendung = std::make_unique<cSendung>();
        sendung->setChannelId(12);
        sendung->setSendungId(sendungId);
        sendung->setDatum(datum);
        sendung->setOrig(orig);
        sendung->setDauer(3600);
        sendung->setSendungName(name);
        sendung->setInhaltHeadline("Kopf");
        sendung->setWiederholungTage({1, 3, 5});
        m_records.push_back(std::move(sendung));
        // The list holds plain pointers to the same objects. They stay valid when the vector
        // grows, because only the unique_ptrs move, not the broadcasts.
        m_list.append(m_records.back().get());
        return m_list.last();
    }
    const QList<cSendung*>& list() const { return m_list; }

private:
    std::vector<std::unique_ptr<cSendung>> m_records;
    QList<cSendung*> m_list;
};

// Inserts an order and returns its id. The type is the same number that is passed to
// writeSendungen(). The meaning of anzahlTeil depends on it: for type 2 the number of parts, for
// type 3 whether matches are planned (1) or only linked (0).
int order(int type, int anzahlTeil = 0)
{
    return Fixture::exec(
               "insert into pdb_periodical_recording (sendungen_id,eintrag_typ,sendung_id,"
               "anzahl_teil,stichwort,genre_id) values (0,?,500,?,'',0)",
               {type, anzahlTeil})
        .lastInsertId()
        .toInt();
}

int statusOf(int id)
{
    return Fixture::value("select status from pdb_sendungen where id=?", {id}).toInt();
}
} // namespace

using Fixture::links;

class TestGuide : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Fixture::openDatabase());
        // Shortens the debounce so that refresh signals arrive well within the waits below.
        Database::instance()->setModelRefreshInterval(20);
    }

    void init() { Fixture::clear(Fixture::kGuideTables); }

    // A stored broadcast is recognised by its sendung id, date and orig together, and an id of 0
    // never matches. Of the four records in the second batch, the renamed one and the one without
    // orig find their rows, while the other orig and the loose one are inserted: 4 + 2 = 6 rows.
    void newAndKnownBroadcasts()
    {
        Batch first;
        cSendung* known = first.add(900, "2030-01-07T20:00:00");
        cSendung* loose = first.add(0, "2030-01-07T21:00:00");
        // A null orig has to match itself on the next delivery, although in SQL a comparison of
        // null with null by "=" is not true.
        cSendung* noOrig = first.add(901, "2030-01-07T22:00:00", QString());
        first.add(902, "2030-01-07T23:00:00")->setWiederholungTage({});
        QVERIFY(Database::instance()->writeSendungen(first.list(), 0, 0));
        QVERIFY(known->getId() > 0);
        QCOMPARE(Fixture::count("pdb_sendungen"), 4);
        QCOMPARE(Fixture::count("pdb_sendungen", "wiederholung_tage='1,3,5'"), 3);
        QCOMPARE(Fixture::count("pdb_sendungen", "wiederholung_tage=''"), 1);
        QCOMPARE(Fixture::count("pdb_sendungen", "status=0 and dateiname='' and schon_gehoert=0 "
                                                 "and geschuetzt=0"),
                 4);

        // The listener has recorded the known one meanwhile.
        Fixture::exec("update pdb_sendungen set status=2, dateiname='/rec/a.mp3', "
                      "schon_gehoert=1, geschuetzt=1 where id=?",
                      {known->getId()});
        Batch again;
        cSendung* renamed = again.add(900, "2030-01-07T20:00:00", "rb", "Neuer Titel");
        cSendung* otherOrig = again.add(900, "2030-01-07T20:00:00", "wdr");
        cSendung* looseAgain = again.add(0, "2030-01-07T21:00:00");
        cSendung* noOrigAgain = again.add(901, "2030-01-07T22:00:00", QString());
        QVERIFY(Database::instance()->writeSendungen(again.list(), 0, 0));

        QCOMPARE(renamed->getId(), known->getId());
        QCOMPARE(noOrigAgain->getId(), noOrig->getId());
        QVERIFY(otherOrig->getId() != known->getId());
        QVERIFY(looseAgain->getId() != loose->getId());
        QCOMPARE(Fixture::count("pdb_sendungen"), 6);
        // The feed may replace the title, but the status, file name, heard mark and protection
        // belong to the listener and must survive the update.
        QSqlQuery row = Fixture::exec("select sendung_name,status,dateiname,schon_gehoert,"
                                      "geschuetzt from pdb_sendungen where id=?",
                                      {known->getId()});
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QString("Neuer Titel"));
        QCOMPARE(row.value(1).toInt(), 2);
        QCOMPARE(row.value(2).toString(), QString("/rec/a.mp3"));
        QCOMPARE(row.value(3).toInt(), 1);
        QCOMPARE(row.value(4).toInt(), 1);
    }

    // The feed's length replaces the stored one until the broadcast is recorded: then the row
    // holds the length of its files, a broadcast cut short included.
    void aRecordedBroadcastKeepsItsLength_data()
    {
        QTest::addColumn<int>("storedStatus");
        QTest::addColumn<int>("expectedLength");

        QTest::newRow("programme entry") << int(cSendung::Programme) << 5400;
        QTest::newRow("planned") << int(cSendung::Planned) << 5400;
        QTest::newRow("recording now") << int(cSendung::Recording) << 5400;
        QTest::newRow("recorded") << int(cSendung::Recorded) << 37;
    }

    void aRecordedBroadcastKeepsItsLength()
    {
        QFETCH(int, storedStatus);
        QFETCH(int, expectedLength);

        Batch guide;
        QVERIFY(
            Database::instance()->writeSendungen({guide.add(900, "2030-01-07T20:00:00")}, 0, 0));
        const int id = guide.list().first()->getId();
        // 37 differs from both the 3600 of the first delivery and the 5400 of the later ones, so
        // the final value shows which side won.
        Fixture::exec("update pdb_sendungen set status=?, dauer=37 where id=?", {storedStatus, id});

        // The second pass makes sure that the first one left the row in a state that is treated
        // the same way again.
        for (int delivery = 0; delivery < 2; ++delivery) {
            Batch again;
            again.add(900, "2030-01-07T20:00:00")->setDauer(5400);
            QVERIFY(Database::instance()->writeSendungen(again.list(), 0, 0));
            QCOMPARE(again.list().first()->getId(), id);
            QCOMPARE(Fixture::value("select dauer from pdb_sendungen where id=?", {id}).toInt(),
                     expectedLength);
            QCOMPARE(statusOf(id), storedStatus);
        }
    }

    // A broadcast of a series order is planned only while it is a plain programme entry.
    void seriesLinksAndPlans_data()
    {
        QTest::addColumn<int>("storedStatus");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<bool>("optionsCopied");

        // A stored status of -1 means that the broadcast is not in the table before the search
        // delivers it.
        QTest::newRow("new broadcast") << -1 << int(cSendung::Planned) << true;
        QTest::newRow("programme entry")
            << int(cSendung::Programme) << int(cSendung::Planned) << true;
        QTest::newRow("already planned")
            << int(cSendung::Planned) << int(cSendung::Planned) << false;
        QTest::newRow("recording now")
            << int(cSendung::Recording) << int(cSendung::Recording) << false;
        QTest::newRow("recorded") << int(cSendung::Recorded) << int(cSendung::Recorded) << false;
    }

    void seriesLinksAndPlans()
    {
        QFETCH(int, storedStatus);
        QFETCH(int, expectedStatus);
        QFETCH(bool, optionsCopied);

        const int series = order(1);
        // An order's recording options share the table with those of broadcasts and are kept under
        // the order's negated id, so the two cannot collide.
        Fixture::exec("insert into pdb_recording_settings (sendungen_id,schneiden) values (?,6)",
                      {-series});
        int stored = 0;
        if (storedStatus >= 0) {
            Batch guide;
            QVERIFY(Database::instance()->writeSendungen({guide.add(900, "2030-01-07T20:00:00")}, 0,
                                                         0));
            stored = guide.list().first()->getId();
            Fixture::exec("update pdb_sendungen set status=?, schon_gehoert=1 where id=?",
                          {storedStatus, stored});
        }

        // Created after the guide delivery so that it counts only what the search merge emits.
        QSignalSpy changed(Database::instance(), &Database::updateRecording);
        Batch search;
        cSendung* found = search.add(900, "2030-01-07T20:00:00");
        QVERIFY(Database::instance()->writeSendungen(search.list(), 1, series));
        const int id = found->getId();
        QVERIFY(storedStatus < 0 || id == stored);
        QCOMPARE(statusOf(id), expectedStatus);
        // The record is told the status only when this merge did the planning. For a row that was
        // already planned it stays 0, although the row itself says otherwise.
        QCOMPARE(found->getStatus(), optionsCopied ? int(cSendung::Planned) : 0);
        QCOMPARE(links("pdb_group_recording", id), 1);
        // The heard mark set on the stored row must outlast the merge; a new row starts with 0.
        QCOMPARE(Fixture::value("select schon_gehoert from pdb_sendungen where id=?", {id}).toInt(),
                 storedStatus >= 0 ? 1 : 0);
        // Options are copied, and the change is announced, only at the step from programme entry
        // to planned. A broadcast already planned keeps having no options of its own here, since
        // copying could overwrite its own choices.
        QCOMPARE(links("pdb_recording_settings", id), optionsCopied ? 1 : 0);
        QCOMPARE(changed.count(), optionsCopied ? 1 : 0);

        // Delivered again for the same order: no second link, no new state.
        Fixture::exec("update pdb_sendungen set status=0 where id=?", {id});
        // The link made above already exists, so this delivery does not count as a new match: a
        // broadcast set back to status 0 is not planned a second time.
        Batch again;
        QVERIFY(Database::instance()->writeSendungen({again.add(900, "2030-01-07T20:00:00")}, 1,
                                                     series));
        QCOMPARE(links("pdb_group_recording", id), 1);
        QCOMPARE(statusOf(id), 0);
    }

    void wishListsPlanOnlyWhenAsked_data()
    {
        QTest::addColumn<int>("anzahlTeil");
        QTest::addColumn<int>("expectedStatus");
        QTest::newRow("plans") << 1 << int(cSendung::Planned);
        QTest::newRow("only links") << 0 << int(cSendung::Programme);
    }

    void wishListsPlanOnlyWhenAsked()
    {
        QFETCH(int, anzahlTeil);
        QFETCH(int, expectedStatus);

        const int wishList = order(3, anzahlTeil);
        // Options are stored for the wish list as well, so that their absence on the broadcasts
        // below is a real result and not just a lack of anything to copy.
        Fixture::exec("insert into pdb_recording_settings (sendungen_id,schneiden) values (?,6)",
                      {-wishList});
        Batch guide;
        guide.add(900, "2030-01-07T20:00:00");
        guide.add(901, "2030-01-08T20:00:00");
        QVERIFY(Database::instance()->writeSendungen(guide.list(), 0, 0));
        const int matched = guide.list().first()->getId();

        Batch search;
        search.add(900, "2030-01-07T20:00:00");
        cSendung* fresh = search.add(902, "2030-01-09T20:00:00");
        // The second round delivers the same records, which now carry ids, and must not add a
        // second link.
        for (int round = 0; round < 2; ++round)
            QVERIFY(Database::instance()->writeSendungen(search.list(), 3, wishList));

        for (int id : {matched, fresh->getId()}) {
            QCOMPARE(Fixture::count("relation_sendung_wishlist",
                                    "sendungen_id=? and pdb_periodical_recording_id=?",
                                    {id, wishList}),
                     1);
            QCOMPARE(statusOf(id), expectedStatus);
            // Wish lists link through relation_sendung_wishlist, not through the group table, and
            // do not hand their options on even when they plan.
            QCOMPARE(links("pdb_group_recording", id), 0);
            QCOMPARE(links("pdb_recording_settings", id), 0);
        }
        // 900 and 901 came from the guide; the search matched 900 and added only 902.
        QCOMPARE(Fixture::count("pdb_sendungen"), 3);
    }

    // An order's broadcast that has ended is linked to it, but stays a programme entry.
    void anOrdersBroadcastThatHasEndedIsNotPlanned()
    {
        const int programmeOrder = order(1);
        Batch search;
        // Both records have sendung id 900 but different dates, so they become two rows. The first
        // ended in 2020; the second is planned only as long as its date lies ahead of the system
        // clock.
        cSendung* over = search.add(900, "2020-01-07T20:00:00");
        cSendung* coming = search.add(900, "2030-01-07T20:00:00");
        QVERIFY(Database::instance()->writeSendungen(search.list(), 1, programmeOrder));
        QCOMPARE(links("pdb_group_recording", over->getId()), 1);
        QCOMPARE(links("pdb_group_recording", coming->getId()), 1);
        QCOMPARE(statusOf(over->getId()), int(cSendung::Programme));
        QCOMPARE(statusOf(coming->getId()), int(cSendung::Planned));
    }

    // The order ends when a broadcast is newly inserted and its part equals a total above zero.
    // Part 4 of 4 ends it, 3 of 4 does not; a repeated 4 of 4 does not either, and 0 of 0 is equal
    // but has no parts.
    void lastPartEndsTheSeriesOrder_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("part");
        QTest::addColumn<bool>("alreadyStored");
        QTest::addColumn<bool>("orderEnds");

        QTest::newRow("new last part") << 4 << 4 << false << true;
        QTest::newRow("new earlier part") << 4 << 3 << false << false;
        QTest::newRow("last part delivered again") << 4 << 4 << true << false;
        QTest::newRow("no parts at all") << 0 << 0 << false << false;
    }

    void lastPartEndsTheSeriesOrder()
    {
        QFETCH(int, parts);
        QFETCH(int, part);
        QFETCH(bool, alreadyStored);
        QFETCH(bool, orderEnds);

        const int series = order(2, parts);
        Batch batch;
        cSendung* sendung = batch.add(900, "2030-01-07T20:00:00");
        sendung->setVorschauAnzahlTeile(parts);
        sendung->setVorschauAktuellerTeil(part);
        // Stored as a plain guide entry first, so the merge for the order finds the row instead of
        // inserting it.
        if (alreadyStored)
            QVERIFY(Database::instance()->writeSendungen(batch.list(), 0, 0));
        // An earlier part follows the last one in the same batch. It still has to be linked and
        // planned, so reaching the last part must not cut the rest of the batch short.
        cSendung* next = batch.add(900, "2030-01-14T20:00:00");
        next->setVorschauAnzahlTeile(parts);
        next->setVorschauAktuellerTeil(part - 1);

        QVERIFY(Database::instance()->writeSendungen(batch.list(), 2, series));
        // Only the order's own row goes.
        QCOMPARE(Fixture::count("pdb_periodical_recording", "id=?", {series}), orderEnds ? 0 : 1);
        // The links and the planned broadcasts stay either way.
        QCOMPARE(Fixture::count("pdb_group_recording", "periodical_recording_id=?", {series}), 2);
        QCOMPARE(Fixture::count("pdb_sendungen", "status=1"), 2);
    }

    void emptyBatchStillRefreshesTheLists()
    {
        // The spy has to exist before the merge. The signal is debounced and comes from the event
        // loop, hence the wait() below.
        QSignalSpy refresh(Database::instance(), &Database::groupModelRefreshRequested);
        QVERIFY(Database::instance()->writeSendungen({}, 3, order(3, 1)));
        QCOMPARE(Fixture::count("pdb_sendungen"), 0);
        QVERIFY(refresh.wait(2000));
        QCOMPARE(refresh.first().first().toInt(), 11);
    }

    void failedStatementLeavesNothingBehind()
    {
        const int series = order(1);
        Batch guide;
        cSendung* stored = guide.add(900, "2030-01-07T20:00:00");
        QVERIFY(Database::instance()->writeSendungen(guide.list(), 0, 0));
        const int storedId = stored->getId();

        // Makes the third record fail after the first has updated a row and the second has been
        // inserted, so there is real work to undo.
        Fixture::exec("create temp trigger refuse before insert on pdb_sendungen when "
                      "new.sendung_name='kaputt' begin select raise(abort,'refused'); end");
        Batch search;
        cSendung* matched = search.add(900, "2030-01-07T20:00:00", "rb", "geaendert");
        cSendung* fresh = search.add(901, "2030-01-08T20:00:00");
        search.add(902, "2030-01-09T20:00:00", "rb", "kaputt");
        QSignalSpy changed(Database::instance(), &Database::updateRecording);
        const bool ok = Database::instance()->writeSendungen(search.list(), 1, series);
        // Dropped before any check, because a failing QVERIFY leaves the function at once and the
        // trigger would then disturb later tests.
        Fixture::exec("drop trigger temp.refuse");

        QVERIFY(!ok);
        QCOMPARE(Fixture::count("pdb_sendungen"), 1);
        // The old title shows that the update of the matched row was rolled back too.
        QCOMPARE(Fixture::count("pdb_sendungen", "sendung_name='Hoerspiel' and status=0"), 1);
        QCOMPARE(Fixture::count("pdb_group_recording"), 0);
        // The records must not keep ids or statuses from a merge that was undone: even the matched
        // broadcast, whose row exists, still has 0. No change is announced either.
        QCOMPARE(matched->getId(), 0);
        QCOMPARE(matched->getStatus(), 0);
        QCOMPARE(fresh->getId(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(stored->getId(), storedId);
    }

    // Other work of the thread, among it another merge, runs during a long batch.
    // A merge queued to the thread of a running merge runs after it, not inside it.
    void queuedMergeWaitsForTheBatch()
    {
        Batch queued;
        queued.add(5000, "2030-02-01T20:00:00");
        bool queuedOk = false;
        // -1 marks that the queued lambda has not run yet; a real count cannot be negative.
        int rowsBefore = -1;
        // Due as soon as this thread handles events, so it would fire inside the merge below if
        // that ran the event loop.
        QTimer::singleShot(0, this, [&] {
            rowsBefore = Fixture::count("pdb_sendungen");
            queuedOk = Database::instance()->writeSendungen(queued.list(), 0, 0);
        });
        Batch guide;
        for (int i = 0; i < 45; ++i)
            guide.add(1000 + i, "2030-01-07T20:00:00");
        QVERIFY(Database::instance()->writeSendungen(guide.list(), 0, 0));
        // The merge has returned and the lambda has still not started.
        QCOMPARE(rowsBefore, -1);
        // Waiting here runs the event loop and with it the queued merge. That one sees all 45
        // finished rows and adds its own, which makes 46.
        QTRY_VERIFY(queuedOk);
        QCOMPARE(rowsBefore, 45);
        QCOMPARE(Fixture::count("pdb_sendungen"), 46);
    }

    void mergeOnAWorkerThread()
    {
        const int series = order(1);
        Batch guide;
        guide.add(900, "2030-01-07T20:00:00");
        guide.add(901, "2030-01-08T20:00:00");

        QThread* refreshThread = nullptr;
        QThread* groupRefreshThread = nullptr;
        Database* db = Database::instance();
        // With this as the receiver, a signal emitted on another thread is queued and its lambda
        // runs on the test's thread. The pointers stay null until then.
        const QList<QMetaObject::Connection> connections = {
            connect(db, &Database::currentModelRefreshRequested, this,
                    [&] { refreshThread = QThread::currentThread(); }),
            connect(db, &Database::groupModelRefreshRequested, this,
                    [&] { groupRefreshThread = QThread::currentThread(); })};
        ThreadWarningGuard guard;
        bool ok = false;
        std::unique_ptr<QThread> worker(QThread::create(
            [&] { ok = Database::instance()->writeSendungen(guide.list(), 1, series); }));
        worker->start();
        // This blocks the test's thread and its event loop, so the merge has to finish without
        // this thread handling any event. After the wait, ok can be read without a lock.
        QVERIFY(worker->wait(10000));
        QVERIFY(ok);
        // The queued signals are delivered only now, while the macro runs the event loop.
        QTRY_COMPARE(refreshThread, QThread::currentThread());
        QTRY_COMPARE(groupRefreshThread, QThread::currentThread());
        // The lambdas write to local variables by reference, while the Database and this object
        // outlive the function; a later refresh would otherwise write to variables that are gone.
        for (const QMetaObject::Connection& connection : connections)
            disconnect(connection);
        QVERIFY(ThreadWarningGuard::seen().isEmpty());
        // The results are read from the test's thread, so the worker's merge must be committed and
        // visible beyond the thread that wrote it.
        QCOMPARE(Fixture::count("pdb_sendungen", "status=1"), 2);
        QCOMPARE(Fixture::count("pdb_group_recording", "periodical_recording_id=?", {series}), 2);
    }
};

QL_TEST_MAIN(TestGuide)
#include "tst_guide.moc"

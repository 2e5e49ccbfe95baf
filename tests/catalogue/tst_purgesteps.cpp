// The purge of a guide of many past broadcasts, run on a thread of its own: the writes of
// another connection wait only briefly meanwhile; run to its end it removes what ended with its
// rows and keeps the rest; a stop request ends it soon, between whole broadcasts.

#include "catalogfixture.h"
#include "pastguide.h"
#include "sendung.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace
{
constexpr int kPastBroadcasts = 400000;
const QDateTime kNow = QDateTime(QDate(2030, 1, 2), QTime(12, 0));
// Longest wait of a write of this thread while the purge runs (a step takes some 20 ms; the
// bound leaves room for a loaded machine), and of the end of the purge after a stop request.
constexpr qint64 kWriteWaitBoundMs = 300;
constexpr int kStopBoundMs = 1000;
constexpr int kPurgeBoundMs = 120000;

QSqlDatabase connection()
{
    return Database::instance()->connection();
}

qint64 pastLeft()
{
    return PastGuide::value(connection(), "select count(*) from pdb_sendungen where "
                                          "sendung_name='" +
                                              PastGuide::kName + "'");
}

// The purge on a thread of its own.
class PurgeThread
{
public:
    explicit PurgeThread(std::function<bool()> stop = {})
        : m_thread(QThread::create(
              [this, stop] { m_ok = Database::instance()->purgeOldSendungen(kNow, stop); }))
    {
        m_thread->start();
    }
    ~PurgeThread() { m_thread->wait(); }

    bool isRunning() const { return m_thread->isRunning(); }
    bool wait(int ms) { return m_thread->wait(ms); }
    bool ok() const { return m_ok; }

private:
    std::atomic<bool> m_ok{false};
    std::unique_ptr<QThread> m_thread;
};
} // namespace

class TestPurgeSteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(Fixture::openDatabase()); }

    void writesWaitBrieflyAndTheFileStaysConsistent_data()
    {
        QTest::addColumn<int>("past");
        QTest::addColumn<int>("stopAfterMs"); // 0: to the end
        QTest::newRow("20,000 to the end") << 20000 << 0;
        QTest::newRow("400,000, stopped after 2 s") << kPastBroadcasts << 2000;
    }

    void writesWaitBrieflyAndTheFileStaysConsistent()
    {
        QFETCH(int, past);
        QFETCH(int, stopAfterMs);
        Fixture::clear(Fixture::kGuideTables);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(PastGuide::write(connection(), past, kNow));
        qInfo("%d past broadcasts written in %lld ms", past, clock.elapsed());
        // What stays: a programme entry and a planned recording still ahead, with their rows,
        // and recordings of long ago.
        for (int status : {cSendung::Programme, cSendung::Planned}) {
            const int id = Fixture::sendung(3, "2030-01-05T10:00:00", 3600, status, "Bleibt");
            Fixture::exec("insert into pdb_recording_settings (sendungen_id,schneiden) "
                          "values (?,1)",
                          {id});
            Fixture::exec("insert into pdb_group_recording values (5,?)", {id});
            Fixture::exec("insert into relation_sendung_wishlist values (6,?)", {id});
        }
        for (int status : {cSendung::Recorded, cSendung::Recording})
            Fixture::sendung(3, "2029-12-01T10:00:00", 3600, status, "Bleibt");

        // This thread writes while the purge runs, as the window's thread does.
        Database* db = Database::instance();
        std::atomic<bool> stop{false};
        qint64 longest = 0;
        int writes = 0;
        int failed = 0;
        qint64 stopMs = -1;
        bool ok = false;
        clock.restart();
        {
            PurgeThread purge([&stop] { return stop.load(); });
            while (purge.isRunning() && clock.elapsed() < kPurgeBoundMs) {
                if (stopAfterMs > 0 && clock.elapsed() >= stopAfterMs)
                    break;
                QElapsedTimer write;
                write.start();
                if (!db->writeVersionInfo({"3.02.4", "1111111", "Player"}, 0, "", "", ""))
                    ++failed;
                longest = qMax(longest, write.elapsed());
                ++writes;
                QThread::msleep(7);
            }
            stop = true;
            QElapsedTimer stopping;
            stopping.start();
            QVERIFY(purge.wait(kPurgeBoundMs));
            stopMs = stopping.elapsed();
            ok = purge.ok();
        }
        qInfo("%d writes in %lld ms, the longest waited %lld ms; the purge ended %lld ms after "
              "the stop request",
              writes, clock.elapsed(), longest, stopMs);
        QCOMPARE(failed, 0);
        QVERIFY(writes >= 10);
        QVERIFY2(longest <= kWriteWaitBoundMs, qPrintable(QString::number(longest)));

        const qint64 left = pastLeft();
        if (stopAfterMs > 0) {
            QVERIFY(stopMs <= kStopBoundMs);
            QVERIFY(!ok);
            QVERIFY2(left > 0 && left < past, qPrintable(QString::number(left)));
        } else {
            QVERIFY(ok);
            QCOMPARE(left, 0);
        }
        // Only whole broadcasts went: the file is whole, no row lost its broadcast, every
        // linked broadcast left kept its rows, and what is ahead or recorded stayed.
        QVERIFY(PastGuide::intact(connection()));
        QCOMPARE(PastGuide::orphans(connection()), 0);
        const qint64 linkedLeft = PastGuide::value(
            connection(), "select count(*) from pdb_sendungen where sendung_name='" +
                              PastGuide::kName + "' and id % " +
                              QString::number(PastGuide::kLinkedEvery) + " = 0");
        for (const char* table :
             {"pdb_recording_settings", "pdb_group_recording", "relation_sendung_wishlist"})
            QCOMPARE(Fixture::count(table), int(linkedLeft) + 2);
        QCOMPARE(Fixture::count("pdb_sendungen", "sendung_name='Bleibt'"), 4);
    }
};

QL_TEST_MAIN(TestPurgeSteps)
#include "tst_purgesteps.moc"

#include "catalogfixture.h"

#include <QSignalSpy>
#include <QThread>

// The run state and the list-refresh debounce of the catalogue's Database.
class TestDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(Fixture::openDatabase()); }

    void ratedOncePerRun()
    {
        Database* db = Database::instance();
        QVERIFY(db->addRatedChannel(7));
        QVERIFY(!db->addRatedChannel(7));
        QVERIFY(db->addRatedPodcast(7));
        QVERIFY(!db->addRatedPodcast(7));
    }

    void modelRefreshIsDebounced()
    {
        Database* db = Database::instance();
        db->setModelRefreshInterval(300);
        QSignalSpy spy(db, &Database::groupModelRefreshRequested);
        for (int i = 0; i < 10; ++i) {
            db->prepareUpdateModels();
            QTest::qWait(50); // requests come faster than the interval
        }
        QCOMPARE(spy.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 2000);
        QCOMPARE(spy.at(0).at(0).toInt(), 11);

        // From a worker thread the request reaches the database's own thread.
        QThread* worker = QThread::create([db] { db->prepareUpdateModels(); });
        worker->start();
        worker->wait();
        delete worker;
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 2000);
        QTest::qWait(500); // nothing happens: no third refresh
        QCOMPARE(spy.count(), 2);
        db->setModelRefreshInterval(5000);
    }
};

QL_TEST_MAIN(TestDatabase)
#include "tst_database.moc"

/*
 * Tests DbTransaction as a scope: commit() keeps the work, leaving the scope without it undoes the
 * work, and a unit inside another is a savepoint. The helpers use the calling thread's connection,
 * so their statements belong to whatever unit is open there.
 */
#include "dbcore.h"
#include "dbtransaction.h"
#include "testenv.h"

#include <QSqlQuery>
#include <QThread>
#include <QtTest>

namespace
{
bool insertFavourite(int id)
{
    QSqlQuery query(DbCore::instance()->connection());
    query.prepare("insert into rdb_favoriten (id) values (?)");
    query.addBindValue(id);
    return query.exec();
}

// A failed query gives an empty list, just like an empty table.
QList<int> favourites()
{
    QList<int> ids;
    QSqlQuery query(DbCore::instance()->connection());
    query.exec("select id from rdb_favoriten order by id");
    while (query.next())
        ids.append(query.value(0).toInt());
    return ids;
}
} // namespace

class TestDbTransaction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test, so each starts with an empty table.
    void init()
    {
        QSqlQuery query(DbCore::instance()->connection());
        QVERIFY(query.exec("delete from rdb_favoriten"));
    }

    void commitAndRollback()
    {
        {
            DbTransaction unit;
            QVERIFY(unit.isActive());
            QVERIFY(insertFavourite(1));
            QVERIFY(unit.commit());
        }
        {
            DbTransaction unit;
            QVERIFY(insertFavourite(2));
        } // not committed
        QCOMPARE(favourites(), QList<int>({1}));
    }

    void nestedUnitsAreSavepoints()
    {
        DbTransaction outer;
        QVERIFY(insertFavourite(10));
        {
            DbTransaction inner;
            QVERIFY(inner.isActive());
            QVERIFY(insertFavourite(11));
            // Undoes 11 only; 10 belongs to the outer unit and stays.
            inner.rollback();
        }
        {
            DbTransaction inner;
            QVERIFY(insertFavourite(12));
            // Keeps 12 within the outer unit, whose own commit makes it final.
            QVERIFY(inner.commit());
        }
        QVERIFY(outer.commit());
        QCOMPARE(favourites(), QList<int>({10, 12}));

        // A unit opened after the outer one ended is outermost again.
        DbTransaction again;
        QVERIFY(insertFavourite(13));
        QVERIFY(again.commit());
        QCOMPARE(favourites(), QList<int>({10, 12, 13}));
    }

    void concurrentWritersBothCommit()
    {
        auto writer = [](int base) {
            for (int i = 0; i < 50; ++i) {
                DbTransaction unit;
                QSqlQuery count(unit.connection());
                // Reading before writing is the hard case: SQLite refuses the later write if
                // another connection has written since the read, unless the unit took the write
                // lock at its start.
                count.exec("select count(*) from rdb_favoriten");
                count.next();
                // Ends the open select before the insert and the commit.
                count.finish();
                if (!insertFavourite(base + i) || !unit.commit())
                    qWarning("unit %d lost", base + i);
            }
        };
        QThread* other = QThread::create(writer, 1000);
        other->start();
        // The ranges 1000 to 1049 and 2000 to 2049 do not overlap, so 100 rows must remain.
        writer(2000);
        other->wait();
        delete other;
        QCOMPARE(favourites().size(), 100);
    }
};

QL_TEST_MAIN(TestDbTransaction)
#include "tst_dbtransaction.moc"

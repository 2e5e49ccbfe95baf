/*
 * Tests the settings store and the SQLite file behind DbCore::instance(): location, schema, cache,
 * transactions, threads and a folder that cannot be used. The tests share one instance and one
 * file and run in declaration order, so a test uses keys of its own or restores what it changed.
 * Cache behaviour is shown by going round the store: rows are read or written with plain SQL on
 * the same connection and then compared with what getSysVal() returns. The last test deletes the
 * instance and has it created again, so a DbCore pointer must not be kept from one test to the
 * next.
 */
#include "apppaths.h"
#include "blowfish.h"
#include "dbcore.h"
#include "dbtransaction.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

namespace
{
// Gives the first column of the first row as a number. The binds fill the question marks in order.
// -1 means that the query failed or had no row, which keeps a failure apart from a count of 0.
int rowCount(const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery query(DbCore::instance()->connection());
    query.prepare(sql);
    for (const QVariant& v : binds)
        query.addBindValue(v);
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toInt();
}

// Reads the column as it lies in the table, past the cache and without deciphering. A missing row
// gives a null string.
QString storedText(const QString& key)
{
    QSqlQuery query(DbCore::instance()->connection());
    query.prepare("select value from sys_val where key=?");
    query.addBindValue(key);
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

// The schema as SQLite keeps it: one line per table and index, "type|name|table|statement" with
// the statement's white space folded, sorted by type and name.
QStringList storedSchema(QSqlDatabase db)
{
    QSqlQuery query(db);
    QStringList lines;
    if (!query.exec("select type,name,tbl_name,sql from sqlite_master order by type,name"))
        return lines;
    while (query.next()) {
        // SQLite keeps no statement for the indexes it creates by itself, so their lines end with
        // an empty fourth field.
        const QString sql = query.value(3).toString().simplified();
        lines.append(QStringList({query.value(0).toString(), query.value(1).toString(),
                                  query.value(2).toString(), sql})
                         .join('|'));
    }
    return lines;
}
} // namespace

class TestDbCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them if it fails, so they can rely on an
    // open database.
    void initTestCase() { QVERIFY(DbCore::instance()->isOpen()); }

    void fileLiesInUserDataFolder()
    {
        const QString expected =
            QDir::homePath() + "/.local/share/quillmere GmbH/testplayer/ql_db.db";
        QCOMPARE(DbCore::instance()->fileName(), expected);
        // The mask covers the group and other bits of Qt's permission flags. A file with mode 0600
        // gives 0x6600 and passes, one with 0644 gives 0x6644 and leaves 0x0044.
        QCOMPARE(QFile::permissions(expected) & 0x0077, QFileDevice::Permissions());
        const QFileInfo folder(QFileInfo(expected).path());
        QVERIFY(!(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther)));
    }

    // A fresh file holds the schema of the stored snapshot, line for line.
    void schemaMatchesSnapshot()
    {
        QSqlDatabase db = DbCore::instance()->connection();
        QFile snapshot(QFINDTESTDATA("schema_snapshot.txt"));
        QVERIFY(snapshot.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList expected =
            QString::fromUtf8(snapshot.readAll()).split('\n', Qt::SkipEmptyParts);
        const QStringList actual = storedSchema(db);
        // Runs to the end of the longer list. value() gives an empty string past the end, so a
        // surplus or missing table fails as a mismatch instead of going unnoticed.
        for (int i = 0; i < qMax(expected.size(), actual.size()); ++i)
            QCOMPARE(actual.value(i), expected.value(i));
        QCOMPARE(DbCore::instance()->getSysVal("DB_VERSION", true), QString("8"));

        QSqlQuery query(db);
        QVERIFY(query.exec("PRAGMA journal_mode") && query.next());
        QCOMPARE(query.value(0).toString(), QString("wal"));
        QVERIFY(query.exec("PRAGMA synchronous") && query.next());
        QCOMPARE(query.value(0).toInt(), 1); // NORMAL
        QVERIFY(!query.exec("insert into rdb_channels (id,station_id) values (1,1)"));
    }

    void settingsRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("enciphered");
        QTest::addColumn<int>("storedLength");
        // The stored length follows from padding to blocks of 8 and then Base64: 8 bytes stay 8
        // and give 12 characters, 9 bytes grow to 16 and give 24.
        QTest::newRow("8 bytes enciphered") << "12345678" << true << 12;
        QTest::newRow("9 bytes enciphered") << "123456789" << true << 24;
        QTest::newRow("empty enciphered") << "" << true << 0;
        QTest::newRow("empty plain") << "" << false << 0;
        QTest::newRow("plain") << "/home/x/Aufnahmen/" << false << 18;
        // 15 characters are 20 bytes in UTF-8, padded to 24, which gives 32 in Base64.
        QTest::newRow("non-ASCII enciphered") << QString::fromUtf8("Müll/Ängste ß €") << true << 32;
        // Plain values are stored as they are; the ö takes two bytes, so 21 characters count as
        // 22.
        QTest::newRow("non-ASCII plain")
            << QString::fromUtf8("/home/jörg/Aufnahmen/") << false << 22;
    }

    void settingsRoundTrip()
    {
        QFETCH(QString, value);
        QFETCH(bool, enciphered);
        QFETCH(int, storedLength);
        DbCore* db = DbCore::instance();
        // The row's tag makes the key unique, so the count of 1 below speaks for this row's two
        // writes alone.
        const QString key = QString("key_%1").arg(QTest::currentDataTag());
        QVERIFY(db->setSysVal(key, value, enciphered));
        QVERIFY(db->setSysVal(key, value, enciphered)); // the second write updates
        QCOMPARE(rowCount("select count(*) from sys_val where key=?", {key}), 1);
        QCOMPARE(storedText(key).toUtf8().size(), storedLength);
        const QString read = db->getSysVal(key, enciphered);
        // QString treats null and empty as equal, so the comparison below could not tell a stored
        // empty value from a missing key. Callers can, by isNull().
        QVERIFY(!read.isNull());
        QCOMPARE(read, value);
    }

    void missingKeyIsNotCached()
    {
        DbCore* db = DbCore::instance();
        QVERIFY(db->getSysVal("never_set", true).isNull());
        QVERIFY(db->getSysVal("never_set", false).isNull());
        // A row written behind the store's back is seen: nothing was cached for the key.
        QSqlQuery query(db->connection());
        QVERIFY(query.exec("insert into sys_val (key,value) values ('never_set','plain')"));
        QCOMPARE(db->getSysVal("never_set", false), QString("plain"));
    }

    void cacheIsDroppedOnWrite()
    {
        DbCore* db = DbCore::instance();
        QVERIFY(db->setSysVal("cached", "one", true));
        QCOMPARE(db->getSysVal("cached", true), QString("one"));
        QSqlQuery query(db->connection());
        // Changes the row without the store's knowledge. As 'changed' is no enciphered text
        // either, "one" can come only from the cache.
        QVERIFY(query.exec("update sys_val set value='changed' where key='cached'"));
        QCOMPARE(db->getSysVal("cached", true), QString("one")); // served from the cache
        QVERIFY(db->setSysVal("cached", "two", true));
        QCOMPARE(db->getSysVal("cached", true), QString("two"));
    }

    // Only the exact text "1" counts as true: other words are not understood and blanks are not
    // trimmed. A missing key reads as false.
    void booleans_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("blank 1") << " 1" << false;
    }

    void booleans()
    {
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        DbCore* db = DbCore::instance();
        QVERIFY(db->setSysVal("flag", stored, false));
        QCOMPARE(db->getSysValBool("flag"), expected);
        QVERIFY(!db->getSysValBool("flag_missing"));
        db->setSysValBool("flag2", true);
        QCOMPARE(storedText("flag2"), QString("1"));
        db->setSysValBool("flag2", false);
        QCOMPARE(db->getSysValBool("flag2"), false);
    }

    void legacyReader()
    {
        DbCore* db = DbCore::instance();
        const cBlowfish cipher(cBlowfish::serviceKey());
        // Puts the bytes into the table as they are, without the Base64 step of setSysVal(), which
        // is the form getSysValLegacy() has to read.
        auto storeRaw = [&](const QString& key, const QByteArray& bytes) {
            QSqlQuery query(db->connection());
            query.prepare("insert into sys_val (key,value) values (?,?)");
            query.addBindValue(key);
            query.addBindValue(bytes);
            QVERIFY(query.exec());
        };
        storeRaw("legacy_secret", cipher.encipherPadded("proxy-user"));
        // This text stands for "no value" in the old form and must come back as an empty string,
        // not literally.
        storeRaw("legacy_placeholder", cipher.encipherPadded("#580#QK#085#"));
        // The length is given because the text holds a zero byte: 12 characters, the zero and 4
        // more make 17. The reader must stop at the zero and return the first 12.
        storeRaw("legacy_plain", QByteArray("C:/Aufnahmen\0junk", 17));
        QCOMPARE(db->getSysValLegacy("legacy_secret", true), QString("proxy-user"));
        QCOMPARE(db->getSysValLegacy("legacy_placeholder", true), QString(""));
        QCOMPARE(db->getSysValLegacy("legacy_plain", false), QString("C:/Aufnahmen"));
        QVERIFY(db->getSysValLegacy("legacy_missing", true).isNull());
    }

    // A read racing the writes never puts back a value older than a write that had finished
    // before the read began.
    void cacheNeverHoldsAnOlderValue()
    {
        DbCore* db = DbCore::instance();
        QVERIFY(db->setSysVal("race", "0", false));
        std::atomic<int> finished{0};
        std::atomic<bool> done{false};
        std::atomic<int> stale{0};
        QThread* reader = QThread::create([&] {
            while (!done) {
                // Taken before the read, since a write that ends in between would otherwise be
                // counted as stale. If 41 writes had finished, the read may give 41 or something
                // newer, but not 40.
                const int before = finished.load();
                if (db->getSysVal("race", false).toInt() < before)
                    ++stale;
            }
        });
        reader->start();
        for (int i = 1; i <= 5000; ++i) {
            QVERIFY(db->setSysVal("race", QString::number(i), false));
            // Set only after setSysVal() has returned, so the counter never runs ahead of the
            // value that readers are entitled to see.
            finished = i;
        }
        done = true;
        QVERIFY(reader->wait(20000));
        delete reader;
        QCOMPARE(stale.load(), 0);
        QCOMPARE(db->getSysVal("race", false), QString("5000"));
    }

    // A writer waiting for SQLite's write lock holds no lock of ours: the thread inside the
    // write transaction still writes its settings, and then the waiting writer gets its turn.
    void settingWriterWaitsWithoutBlockingTheTransaction()
    {
        DbCore* db = DbCore::instance();
        std::atomic<bool> waiting{false};
        bool otherOk = false;
        QThread* other = QThread::create([&] {
            // Only says that the thread is about to write. The pause in the main thread gives it
            // time to get as far as the lock.
            waiting = true;
            otherOk = db->setSysVal("second", "b", false);
        });
        bool insideOk = false;
        {
            // The inner scope ends the unit before the wait below. The other thread can finish
            // only when the write lock is free, so waiting for it inside the unit would hold both
            // up.
            DbTransaction unit;
            QVERIFY(unit.isActive());
            other->start();
            QTRY_VERIFY(waiting.load());
            QThread::msleep(200); // the other writer is now waiting for SQLite
            insideOk = db->setSysVal("first", "a", false) && unit.commit();
        }
        QVERIFY(other->wait(30000));
        delete other;
        QVERIFY(insideOk);
        QVERIFY(otherOk);
        QCOMPARE(db->getSysVal("first", false), QString("a"));
        QCOMPARE(db->getSysVal("second", false), QString("b"));
    }

    // A value written inside a unit that is rolled back is not served from the cache.
    void rolledBackSettingIsForgotten()
    {
        DbCore* db = DbCore::instance();
        QVERIFY(db->setSysVal("undone", "old", false));
        {
            // Leaving the scope without commit() rolls the unit back. Inside it the new value is
            // visible, afterwards the cache must not go on serving it.
            DbTransaction unit;
            QVERIFY(db->setSysVal("undone", "new", false));
            QCOMPARE(db->getSysVal("undone", false), QString("new"));
        }
        QCOMPARE(db->getSysVal("undone", false), QString("old"));
    }

    void newerVersionIsKept()
    {
        DbCore* db = DbCore::instance();
        QVERIFY(db->setSysVal("DB_VERSION", "9", true));
        // createTables() may run on a file from a newer program and must not lower its version
        // number.
        QVERIFY(db->createTables());
        QCOMPARE(db->getSysVal("DB_VERSION", true), QString("9"));
        // Puts the version back, as the file is shared and the last test expects to find 8 in it.
        QVERIFY(db->setSysVal("DB_VERSION", "8", true));
    }

    void threadsShareTheFile()
    {
        ThreadWarningGuard guard;
        DbCore* db = DbCore::instance();
        QSqlQuery setup(db->connection());
        // Empties the table so that the count below is exactly the rows of this test: 3 threads
        // with 200 each make 600.
        QVERIFY(setup.exec("delete from listen_time"));

        // Runs in three threads at once. The thread number is part of each key, so no two threads
        // write the same setting, and connection() is called inside so that each thread works on
        // its own connection.
        auto work = [db](int thread) {
            for (int i = 0; i < 200; ++i) {
                const QString key = QString("t%1_%2").arg(thread).arg(i);
                db->setSysVal(key, key + QString::fromUtf8("ü"), i % 2 == 0);
                if (db->getSysVal(key, i % 2 == 0) != key + QString::fromUtf8("ü"))
                    qWarning("lost setting %s", qPrintable(key));
                QSqlQuery insert(db->connection());
                insert.prepare("insert into listen_time (stream_id,von,bis,url,durationconnect) "
                               "values (?,?,?,?,?)");
                insert.addBindValue(thread);
                insert.addBindValue("20260101000000");
                insert.addBindValue("20260101000100");
                insert.addBindValue("http://127.0.0.1/");
                insert.addBindValue(i);
                if (!insert.exec())
                    qWarning("insert failed");
            }
        };
        QThread* a = QThread::create(work, 1);
        QThread* b = QThread::create(work, 2);
        a->start();
        b->start();
        // The test's own thread takes part as the third writer.
        work(0);
        a->wait();
        b->wait();
        delete a;
        delete b;

        QVERIFY2(ThreadWarningGuard::seen().isEmpty(),
                 qPrintable(ThreadWarningGuard::seen().join('\n')));
        QCOMPARE(rowCount("select count(*) from listen_time"), 600);
        // An underscore matches any character in LIKE, so it is escaped to find only keys such as
        // t1_57. Together with the distinct count below it shows that no key was stored twice.
        QCOMPARE(rowCount("select count(*) from sys_val where key like 't%\\_%' escape '\\'"), 600);
        QCOMPARE(
            rowCount("select count(distinct key) from sys_val where key like 't%\\_%' escape '\\'"),
            600);
        // Connections of ended threads are gone.
        const QStringList names = QSqlDatabase::connectionNames();
        // The one left belongs to this thread.
        QCOMPARE(names.size(), 1);
    }

    void unusableFolderIsReported()
    {
        // The player's data folder name is taken by a regular file.
        const QString saved = AppPaths::programFolder();
        const QString base = AppPaths::baseFolder();
        QFile blocker(base + "/blocked");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder("blocked"));

        // The instance keeps the file it opened, so it has to go before the new program folder can
        // take effect at the next instance() call.
        delete DbCore::instance();
        DbCore* broken = DbCore::instance();
        QVERIFY(!broken->isOpen());
        QVERIFY(!broken->lastError().isEmpty());
        // Without a database the store still answers: reads give null and writes return false.
        QVERIFY(broken->getSysVal("DB_VERSION", true).isNull());
        QVERIFY(!broken->setSysVal("x", "y", false));

        delete broken;
        // Must come before the next instance() call, which then opens the first file again, with
        // its version still in place.
        AppPaths::setProgramFolder(saved);
        QVERIFY(DbCore::instance()->isOpen());
        QCOMPARE(DbCore::instance()->getSysVal("DB_VERSION", true), QString("8"));
    }
};

QL_TEST_MAIN(TestDbCore)
#include "tst_dbcore.moc"

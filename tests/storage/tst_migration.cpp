/*
 * Tests how the program's database upgrades files of older layouts when it opens them. Each test
 * has openPrepared build a file with plain SQL in a data folder of its own. Its first
 * DbCore::instance() call then opens that file and runs the upgrade steps, and the test compares
 * tables, columns and settings with what the steps should leave. The version in sys_val decides
 * which steps run, so a prepared file must hold a version that fits its tables.
 */
#include "apppaths.h"
#include "blowfish.h"
#include "dbcore.h"
#include "schema.h"
#include "testenv.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <functional>

namespace
{
// Builds a file of an older layout with a connection of its own, then opens it as the
// program's database (a new player name gives a new data folder).
void openPrepared(const QString& player, const std::function<void(QSqlDatabase&)>& prepare)
{
    // The old instance has to go before the program folder changes. The next DbCore::instance()
    // call makes a new one, which opens the prepared file.
    delete DbCore::instance();
    AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder(player));
    const QString file = AppPaths::folder(0) + "ql_db.db";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "prepare");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        prepare(db);
        db.close();
    }
    // Qt wants no handle of a connection to be alive when it is removed, hence the block above.
    // Removing it also frees the name for the next test.
    QSqlDatabase::removeDatabase("prepare");
}

void run(QSqlDatabase& db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant& v : binds)
        query.addBindValue(v);
    // The values are bound in their order to the question marks. On failure the statement itself
    // is printed, as many calls share this line.
    QVERIFY2(query.exec(), qPrintable(sql));
}

QString enciphered(const QString& value)
{
    // The form of settings in files from version 5 on, as these tests build them: UTF-8, padded,
    // enciphered, then written as Base64 text. The version 2 test stores the raw cipher bytes
    // instead.
    return QString::fromLatin1(
        cBlowfish(cBlowfish::serviceKey()).encipherPadded(value.toUtf8()).toBase64());
}

QVariantList column(const QString& sql)
{
    // The first column of all rows. A query that fails gives an empty list, and value(0) of an
    // empty list is an invalid variant, which reads as 0.
    QVariantList values;
    QSqlQuery query(DbCore::instance()->connection());
    if (query.exec(sql)) {
        while (query.next())
            values.append(query.value(0));
    }
    return values;
}

QString tableStatement(const QString& table)
{
    // Gives a table in its present layout, without its indexes. The space after the name keeps a
    // longer name with the same beginning from matching; an unknown table gives a null string.
    for (const QString& statement : schemaStatements()) {
        if (statement.startsWith("create table if not exists " + table + " "))
            return statement;
    }
    return QString();
}

// Lacks zuletzt_aktualisiert, the column by which the version 2 test recognizes the new table.
const char* const kOldPodcasts =
    "create table pdb_podcasts (id int primary key, titel varchar(255))";
// Lacks info_url and info_size, which the version 5 test expects to be added.
const char* const kOldVersionInfo = "create table version_info (modul varchar(255),version "
                                    "varchar(255),status int,download_url blob(1024))";
// Has no columns for channel, name, date or length yet: a recording finds these through
// sendungen_id in its template in pdb_sendungen.
const char* const kOldPeriodical =
    "create table pdb_periodical_recording (id INTEGER primary key AUTOINCREMENT,sendungen_id int,"
    "eintrag_typ int,sendung_id int, anzahl_teil int, stichwort varchar(1024),genre_id int)";
// A file of version 6: one regular recording with its template, one without, a wish list and
// a broadcast of no channel.
void prepareVersion6(QSqlDatabase& db)
{
    run(db, "create table sys_val (key varchar(50),value blob)");
    run(db, "insert into sys_val (key,value) values ('DB_VERSION',?)", {enciphered("6")});
    run(db, kOldPeriodical);
    run(db, tableStatement("pdb_sendungen"));
    // The template of recording 1 below. Its list of days ends in a comma, which the copy must not
    // have.
    run(db, "insert into pdb_sendungen "
            "(id,channel_id,datum,dauer,sendung_name,wiederholungs_art,wiederholungs_art_"
            "details,wiederholung_tage,status) values "
            "(5,12,'2026-01-05T08:00:00',3600,'Morgen',2,0,'1,3,5,',1)");
    // Channel 0 marks the broadcast that the upgrade has to delete.
    run(db, "insert into pdb_sendungen (id,channel_id,datum,dauer,sendung_name,status) "
            "values (6,0,'2026-01-05T08:00:00',60,'ohne Sender',0)");
    run(db, "insert into pdb_periodical_recording (id,sendungen_id,eintrag_typ) values "
            "(1,5,4)");
    // No broadcast has the id 99, so this recording has nothing to copy from and must disappear.
    run(db, "insert into pdb_periodical_recording (id,sendungen_id,eintrag_typ) values "
            "(2,99,4)");
    // It refers to no broadcast either, but its eintrag_typ is 3 and not 4, so it has to stay.
    run(db, "insert into pdb_periodical_recording (id,sendungen_id,eintrag_typ,stichwort) "
            "values (3,0,3,'Jazz')");
}
} // namespace

class TestMigration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyFileRunsEveryStep()
    {
        // Nothing is prepared, so the program meets a file without tables and without a version.
        openPrepared("empty", [](QSqlDatabase&) {});
        DbCore* db = DbCore::instance();
        QVERIFY(db->isOpen());
        QCOMPARE(db->getSysVal("DB_VERSION", true), QString("8"));
        // Counted and not just read, so that a setting inserted twice by different steps would
        // show.
        QCOMPARE(column("select count(*) from sys_val where key='PlayerId'").value(0).toInt(), 1);
        QCOMPARE(column("select count(*) from sys_val where key='skin'").value(0).toInt(), 1);
        QVERIFY(db->connection().record("version_info").contains("info_size"));
    }

    void version2SettingsAreRestored()
    {
        const cBlowfish cipher(cBlowfish::serviceKey());
        openPrepared("v2", [&](QSqlDatabase& db) {
            run(db, "create table sys_val (key varchar(50),value blob)");
            run(db, kOldPodcasts);
            run(db, "insert into pdb_podcasts values (1,'old')");
            // Stores the bytes just as they are, without Base64: cipher bytes for some keys, plain
            // text for others.
            auto legacy = [&](const char* key, const QByteArray& bytes) {
                run(db, "insert into sys_val (key,value) values (?,?)", {key, bytes});
            };
            legacy("DB_VERSION", cipher.encipherPadded("2"));
            legacy("PlayerId", cipher.encipherPadded("player-77"));
            legacy("CFG_Internet_auth_pw", cipher.encipherPadded("#580#QK#085#"));
            // Plain text in the old file, and read below with false, that is, as a value that is
            // not enciphered.
            legacy("AUFNAHME_ORDNER", QByteArray("/rec/here"));
            legacy("CFG_Internet_use_proxy", QByteArray("1"));
        });
        DbCore* db = DbCore::instance();
        QVERIFY(db->isOpen());
        QCOMPARE(db->getSysVal("DB_VERSION", true), QString("8"));
        QCOMPARE(db->getSysVal("PlayerId", true), QString("player-77"));
        QCOMPARE(db->getSysVal("CFG_Internet_auth_pw", true), QString(""));
        QCOMPARE(db->getSysVal("AUFNAHME_ORDNER", false), QString("/rec/here"));
        QVERIFY(db->getSysValBool("CFG_Internet_use_proxy"));
        // The old podcast is gone because its table is made anew here, unlike in the version 5
        // test, where the row is kept.
        QCOMPARE(column("select count(*) from pdb_podcasts").value(0).toInt(), 0);
        QVERIFY(db->connection().record("pdb_podcasts").contains("zuletzt_aktualisiert"));
    }

    void version5GainsColumnsAndKeepsPodcasts()
    {
        openPrepared("v5", [](QSqlDatabase& db) {
            run(db, "create table sys_val (key varchar(50),value blob)");
            run(db, "insert into sys_val (key,value) values ('DB_VERSION',?)", {enciphered("5")});
            run(db, kOldVersionInfo);
            run(db, "insert into version_info (modul,version) values ('0','3.02.4')");
            // The podcast table already has its present layout, so the upgrade has no reason to
            // replace it and the row must survive.
            run(db, tableStatement("pdb_podcasts"));
            run(db, "insert into pdb_podcasts (id,titel) values (3,'kept')");
        });
        DbCore* db = DbCore::instance();
        QVERIFY(db->isOpen());
        const QSqlRecord info = db->connection().record("version_info");
        QVERIFY(info.contains("info_url"));
        QVERIFY(info.contains("info_size"));
        // The new columns are added to the existing table: a table made anew would have lost this
        // row.
        QCOMPARE(column("select version from version_info"), QVariantList{QVariant("3.02.4")});
        QCOMPARE(column("select titel from pdb_podcasts"), QVariantList{QVariant("kept")});
        QCOMPARE(db->getSysVal("DB_VERSION", true), QString("8"));
    }

    void version6CopiesTemplates()
    {
        openPrepared("v6", [](QSqlDatabase& db) { prepareVersion6(db); });
        DbCore* db = DbCore::instance();
        QVERIFY(db->isOpen());
        QSqlQuery query(db->connection());
        QVERIFY(query.exec(
            "select id,channel_id,sendung_name,datum,dauer,wiederholungs_art,wiederholung_tage "
            "from pdb_periodical_recording order by id"));
        QVERIFY(query.next());
        // Recording 1 now carries the values of broadcast 5 itself: channel 12, the name, the
        // date, 3600 seconds and the repetition.
        QCOMPARE(query.value(0).toInt(), 1);
        QCOMPARE(query.value(1).toInt(), 12);
        QCOMPARE(query.value(2).toString(), QString("Morgen"));
        QCOMPARE(query.value(3).toString(), QString("2026-01-05T08:00:00"));
        QCOMPARE(query.value(4).toInt(), 3600);
        QCOMPARE(query.value(5).toInt(), 2);
        // "1,3,5," has become "1,3,5".
        QCOMPARE(query.value(6).toString(), QString("1,3,5"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 3); // the wish list stays; the orphan is gone
        QVERIFY(!query.next());
        // The template stays after it was copied; only broadcast 6 with its channel 0 is deleted.
        QCOMPARE(column("select id from pdb_sendungen"), QVariantList{QVariant(5)});
        QCOMPARE(db->getSysVal("DB_VERSION", true), QString("8"));
    }

    // A step that fails part-way leaves the file as it was: no column added, nothing copied or
    // deleted, the version unchanged; the database does not open.
    void failedStepIsRolledBack()
    {
        openPrepared("v6failing", [](QSqlDatabase& db) {
            prepareVersion6(db);
            // Refuses the update that copies the templates. In SQLite an abort undoes only the
            // statement it stops, so what the step did before is undone only if the whole step
            // runs in one transaction.
            run(db, "create trigger refuse_copy before update on pdb_periodical_recording begin "
                    "select raise(abort, 'refused by the test'); end");
        });
        DbCore* db = DbCore::instance();
        QVERIFY(!db->isOpen());
        // The connection still answers queries although the database counts as not open, which
        // lets the test look at the file.
        QVERIFY(!db->connection().record("pdb_periodical_recording").contains("channel_id"));
        QCOMPARE(column("select id from pdb_periodical_recording order by id"),
                 (QVariantList{QVariant(1), QVariant(2), QVariant(3)}));
        QCOMPARE(column("select id from pdb_sendungen order by id"),
                 (QVariantList{QVariant(5), QVariant(6)}));
        QCOMPARE(db->getSysVal("DB_VERSION", true), QString("6"));
    }

    void currentAndNewerFilesAreLeftAlone_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("current") << "8";
        // A file from a later program is opened and keeps its version; it is not set back to 8.
        QTest::newRow("newer") << "9";
    }

    void currentAndNewerFilesAreLeftAlone()
    {
        QFETCH(QString, version);
        // The version is part of the name, so each row of the table gets a data folder of its own.
        openPrepared("keep" + version, [&](QSqlDatabase& db) {
            run(db, "create table sys_val (key varchar(50),value blob)");
            run(db, "insert into sys_val (key,value) values ('DB_VERSION',?)",
                {enciphered(version)});
            run(db, tableStatement("pdb_sendungen"));
            // A broadcast of channel 0, which the step from version 6 would delete. That it is
            // still there shows that the step did not run.
            run(db, "insert into pdb_sendungen (id,channel_id,status) values (1,0,0)");
        });
        DbCore* db = DbCore::instance();
        QVERIFY(db->isOpen());
        QCOMPARE(db->getSysVal("DB_VERSION", true), version);
        QCOMPARE(column("select count(*) from pdb_sendungen").value(0).toInt(), 1);
        // The version is still the only setting: no PlayerId or skin was added, as happens in an
        // empty file.
        QCOMPARE(column("select count(*) from sys_val").value(0).toInt(), 1);
    }

    // Frequent questions read an index alone, also in a file written before the index existed:
    // the recording control's periodic questions by status, a searched station list.
    void frequentQueriesUseAnIndex_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QStringList>("queries");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("counted"); // its answer in the old file
        const QStringList status = {
            "select count(id) from pdb_sendungen where status=? and id != ?",
            "select id from pdb_sendungen where status = ?",
        };
        // ql_search_hit is no function of SQLite. The connection of the program has to provide it,
        // or the statement could not even be prepared.
        const QStringList search = {
            "select rdb_channels.id from rdb_channels join rdb_stations on rdb_stations.id = "
            "rdb_channels.station_id where ql_search_hit( rdb_channels.id, 'kanal 1' )"};
        for (const bool existing : {false, true}) {
            const QString file = existing ? "file without the index" : "new file";
            // The ids 1 to 50 get id % 3 as their status. Status 1 falls on 1, 4, 7 and so on up
            // to 49, which makes 17.
            QTest::addRow("status, %s", qPrintable(file))
                << existing << QStringList{"pdb_sendungen"} << status << "idx_pdb_sendungen_status"
                << "select count(*) from pdb_sendungen where status=1" << 17;
            // "Kanal 21" does not contain "kanal 1" in one piece, so the words are looked for one
            // by one and without regard to case.
            QTest::addRow("station search, %s", qPrintable(file))
                << existing << QStringList{"rdb_stations", "rdb_channels"} << search
                << "idx_rdb_channels_station"
                << "select count(*) from (" + search.first() + ")"
                << 14; // "Kanal 1", "Kanal 10" to "Kanal 19", "Kanal 21", "Kanal 31", "Kanal 41"
        }
    }

    void frequentQueriesUseAnIndex()
    {
        QFETCH(bool, existing);
        QFETCH(QStringList, tables);
        QFETCH(QStringList, queries);
        QFETCH(QString, index);
        QFETCH(QString, count);
        QFETCH(int, counted);
        // The flag is appended as 0 or 1, so the four rows use four different folders.
        openPrepared(QString("%1%2").arg(index).arg(existing), [&](QSqlDatabase& db) {
            // A new file stays empty here, and the program creates the tables and the indexes
            // itself.
            if (!existing)
                return;
            run(db, "create table sys_val (key varchar(50),value blob)");
            // The file already has the present version, so no upgrade step runs. The index must be
            // added on opening, whatever the version is.
            run(db, "insert into sys_val (key,value) values ('DB_VERSION',?)", {enciphered("8")});
            for (const QString& table : tables)
                run(db, tableStatement(table));
            for (int id = 1; id <= 50; ++id) {
                if (tables.contains("pdb_sendungen"))
                    run(db, "insert into pdb_sendungen (id,channel_id,status) values (?,0,?)",
                        {id, id % 3});
                if (tables.contains("rdb_stations"))
                    run(db, "insert into rdb_stations (id,name) values (?,'Radio')", {id});
                if (tables.contains("rdb_channels"))
                    run(db,
                        "insert into rdb_channels (id,station_id,name,changetime) values "
                        "(?,?,?,'')",
                        {id, id, QString("Kanal %1").arg(id)});
            }
        });
        for (const QString& sql : queries) {
            QSqlQuery plan(DbCore::instance()->connection());
            // Asks SQLite how it would run the query. The question marks still get values, though
            // the station search has none.
            plan.prepare("explain query plan " + sql);
            for (int i = 0; i < sql.count('?'); ++i)
                plan.addBindValue(1);
            QVERIFY2(plan.exec(), qPrintable(sql));
            QString details;
            // Column 3 holds the readable text of a step; a join gives one step for each table.
            while (plan.next())
                details += plan.value(3).toString() + ';';
            // SQLite writes COVERING INDEX when it takes all needed columns from the index and
            // does not read the table.
            QVERIFY2(details.contains("COVERING INDEX " + index), qPrintable(sql + ": " + details));
        }
        // Only the prepared file has rows. The count shows that the new index gives the right
        // answer for rows that were there before it.
        if (existing)
            QCOMPARE(column(count).value(0).toInt(), counted);
    }
};

QL_TEST_MAIN(TestMigration)
#include "tst_migration.moc"

#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run startPlayer(const QString& home)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.remove("XDG_DATA_HOME");
    env.remove("XDG_CONFIG_HOME");
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationDirPath() + "/quillmere", {});
    Run run;
    if (!process.waitForFinished(30000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Schema and settings of a database file, as text.
QString snapshot(const QString& file)
{
    QString text;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "snapshot");
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec("select type,name,sql from sqlite_master where name not like 'sqlite_%' "
                       "order by name");
            while (query.next())
                text += query.value(1).toString() + ":" + query.value(2).toString() + "\n";
            query.exec("select key,value from sys_val order by key");
            while (query.next())
                text += query.value(0).toString() + "=" + query.value(1).toString() + "\n";
        }
    }
    QSqlDatabase::removeDatabase("snapshot");
    return text;
}
} // namespace

class TestStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createsDatabaseOnce()
    {
        QTemporaryDir home;
        const Run first = startPlayer(home.path());
        QCOMPARE(first.exitCode, 0);
        const QString file = home.path() + "/.local/share/quillmere GmbH/quillmere/ql_db.db";
        QVERIFY2(first.out.contains(file), qPrintable(first.out));
        QVERIFY(QFile::exists(file));
        const QString before = snapshot(file);
        QCOMPARE(before.count("CREATE TABLE"), 45);
        QVERIFY(before.contains("logging_data:"));
        QVERIFY(before.contains("DB_VERSION="));

        const Run second = startPlayer(home.path());
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(snapshot(file), before);
    }

    void unusableDataFolderFails()
    {
        QTemporaryDir home;
        const QString base = home.path() + "/.local/share/quillmere GmbH";
        QVERIFY(QDir().mkpath(base));
        QFile blocker(base + "/quillmere");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const Run run = startPlayer(home.path());
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains("ql_db.db"), qPrintable(run.err));
    }
};

QL_TEST_MAIN(TestStart)
#include "tst_start.moc"

#include "testenv.h"

#include "fakewebservice.h"
#include "sessionbus.h"
#include "silentbus.h"
#include "startfixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Tables and settings of a database file.
struct Snapshot {
    int tables = 0;
    QStringList names;
    QStringList keys;
};

Snapshot snapshot(const QString& file)
{
    Snapshot result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "snapshot");
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec("select name,sql from sqlite_master where name not like 'sqlite_%'");
            while (query.next()) {
                result.names.append(query.value(0).toString());
                if (query.value(1).toString().startsWith("CREATE TABLE"))
                    ++result.tables;
            }
            query.exec("select key from sys_val");
            while (query.next())
                result.keys.append(query.value(0).toString());
        }
    }
    QSqlDatabase::removeDatabase("snapshot");
    return result;
}

// The files a running process has mapped.
QByteArray mapsOf(QProcess& process)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

constexpr int kStartTimeoutMs = 30000;
} // namespace

class TestStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_service.start()); }

    void oneInstanceTakesLinksAndEndsOnRequest()
    {
        QTemporaryDir root;
        const QString folder =
            StartedProgram::makeProgramFolder(root.path(), "startplayer", m_service.serviceIni());
        const QProcessEnvironment env = StartedProgram::environment(root.path());
        StartedProgram first(folder + "quillmere", env);
        QVERIFY2(first.waitForOutput("Hauptfenster angezeigt", kStartTimeoutMs),
                 qPrintable(first.output()));
        // Shown without FFmpeg: the media library loads in the background once the window is
        // shown (or with the first source opened), so the splash painted without it.
        QVERIFY2(first.waitForOutput("media library loaded", kStartTimeoutMs),
                 qPrintable(first.output()));
        const QString output = first.output();
        QVERIFY2(output.indexOf("Hauptfenster angezeigt") < output.indexOf("media library loaded"),
                 qPrintable(output));
        const QByteArray maps = mapsOf(first.process());
        for (const char* library : {"libavformat", "libavcodec", "libquillmere_media"})
            QVERIFY2(maps.contains(library), library);

        const QString file = root.path() + "/home/.local/share/quillmere GmbH/startplayer/ql_db.db";
        QVERIFY(QFile::exists(file));
        const Snapshot tables = snapshot(file);
        QCOMPARE(tables.tables, 45);
        QVERIFY(tables.names.contains("logging_data"));
        QVERIFY(tables.keys.contains("DB_VERSION"));
        // The first run copied the program's skins into the user's folder.
        QVERIFY(QFileInfo::exists(root.path() +
                                  "/home/.local/share/quillmere GmbH/startplayer/skins/"
                                  "quillmereSkin.so"));

        // A second start hands its link over and ends.
        QElapsedTimer clock;
        clock.start();
        StartedProgram second(folder + "quillmere", env, {"qlradio:|channelid|7"});
        QCOMPARE(second.waitForExit(5000), 0);
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY2(first.waitForOutput("Aufruf von aussen: qlradio:|channelid|7", 5000),
                 qPrintable(first.output()));
        // Without a link it only brings the window forward.
        StartedProgram third(folder + "quillmere", env);
        QCOMPARE(third.waitForExit(5000), 0);

        QCOMPARE(first.terminate(20000), 0);
        QVERIFY2(first.output().contains("exit application"), qPrintable(first.output()));
        QCOMPARE(first.output().count("Hauptfenster angezeigt"), 1);
    }

    void withoutASkinTheProgramEndsWithCode1()
    {
        QTemporaryDir root;
        const QString folder =
            StartedProgram::makeProgramFolder(root.path(), "noskin", m_service.serviceIni(), false);
        StartedProgram run(folder + "quillmere", StartedProgram::environment(root.path()));
        QCOMPARE(run.waitForExit(kStartTimeoutMs), 1);
        QVERIFY2(run.output().contains("fehler beim laden der skin: quillmereSkin"),
                 qPrintable(run.output()));
    }

    void unusableDataFolderFails()
    {
        QTemporaryDir root;
        const QString folder =
            StartedProgram::makeProgramFolder(root.path(), "blocked", m_service.serviceIni());
        const QString base = root.path() + "/home/.local/share/quillmere GmbH";
        QVERIFY(QDir().mkpath(base));
        QFile blocker(base + "/blocked");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        StartedProgram run(folder + "quillmere", StartedProgram::environment(root.path()));
        const int code = run.waitForExit(kStartTimeoutMs);
        QVERIFY(code != 0 && code != -1);
        QVERIFY2(run.output().contains("ql_db.db"), qPrintable(run.output()));
    }

    // A session bus that accepts and never speaks (a stopped daemon): the window is shown and a
    // recording planned shortly after the start begins on time; the bus costs a log line, and a
    // later start handing over a link does not wait for it.
    void silentSessionBusHoldsNothingUp()
    {
        QTemporaryDir root;
        const QString folder =
            StartedProgram::makeProgramFolder(root.path(), "silentbus", m_service.serviceIni());
        QProcessEnvironment env = StartedProgram::environment(root.path());
        {
            // The first run makes the database the planned recording goes into.
            StartedProgram first(folder + "quillmere", env);
            QVERIFY2(first.waitForOutput("Hauptfenster angezeigt", kStartTimeoutMs),
                     qPrintable(first.output()));
            QCOMPARE(first.terminate(20000), 0);
        }
        const QString file = root.path() + "/home/.local/share/quillmere GmbH/silentbus/ql_db.db";
        const QDateTime planned = QDateTime::currentDateTime().addSecs(25);
        int plannedId = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "plan");
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.prepare("insert into pdb_sendungen (channel_id,sendung_name,datum,dauer,"
                                  "status) values (1,'Geplant',?,60,1)"));
            query.addBindValue(planned.toString("yyyy-MM-ddTHH:mm:ss"));
            QVERIFY(query.exec());
            const QVariant id = query.lastInsertId();
            QVERIFY(id.isValid());
            plannedId = id.toInt();
        }
        QSqlDatabase::removeDatabase("plan");

        SilentBus silent;
        QVERIFY(silent.isListening());
        env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLocal8Bit(silent.address()));
        env.remove("QUILLMERE_SESSION_BUS");
        // The desktop keyring's library asks the session bus too.
        env.remove("QUILLMERE_KEYRING");
        StartedProgram run(folder + "quillmere", env);
        QVERIFY2(run.waitForOutput("Hauptfenster angezeigt", kStartTimeoutMs),
                 qPrintable(run.output()));
        const QString started = QString("calling OnStartRecordTimer id %1").arg(plannedId);
        const int untilPlanned = int(QDateTime::currentDateTime().msecsTo(planned));
        QVERIFY2(run.waitForOutput(started, untilPlanned + 10000), qPrintable(run.output()));
        QVERIFY(QDateTime::currentDateTime() >= planned.addSecs(-1));
        QVERIFY(silent.accepted() > 0);
        QVERIFY2(run.waitForOutput("did not answer", 20000), qPrintable(run.output()));
        // A later start (a link clicked in a browser) hands its link over without waiting for
        // the bus: that is for a start that runs the program itself.
        QElapsedTimer clock;
        clock.start();
        StartedProgram second(folder + "quillmere", env, {"qlradio:|channelid|7"});
        QCOMPARE(second.waitForExit(kStartTimeoutMs), 0);
        QVERIFY2(clock.elapsed() < SessionBus::kAnswerMs,
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(run.waitForOutput("Aufruf von aussen: qlradio:|channelid|7", 5000),
                 qPrintable(run.output()));
        // The bus that never answered does not hold the end either.
        QCOMPARE(run.terminate(20000), 0);
    }

private:
    FakeWebService m_service;
};

QL_TEST_MAIN(TestStart)
#include "tst_start.moc"

// The built program, recording, ends on SIGTERM without a question: the recording's file is
// finished, its row stored with its real length, and the program is gone within seconds, also
// when the file takes seconds to close. From its first instant on, SIGTERM ends the start with
// 0 and leaves nothing half written; a second start still hands its link over.

#include "testenv.h"

#include "livestation.h"
#include "mp3fixtureprobe.h"
#include "startfixture.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace
{
constexpr int kStartTimeoutMs = 30000;
constexpr int kChannel = 31;
// The program ends within this after the signal and the recordings' end.
constexpr int kExitBoundMs = 10000;

// Statements on the program's database file through a connection of the test's own.
class ProgramDatabase
{
public:
    explicit ProgramDatabase(const QString& file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kName);
        db.setDatabaseName(file);
        db.open();
    }
    ~ProgramDatabase() { QSqlDatabase::removeDatabase(kName); }

    bool exec(const QString& statement, const QVariantList& binds = {})
    {
        QSqlQuery query(QSqlDatabase::database(kName));
        query.prepare(statement);
        for (const QVariant& value : binds)
            query.addBindValue(value);
        if (!query.exec())
            qWarning() << statement << query.lastError().text();
        return query.isActive();
    }

    QVariant value(const QString& statement, const QVariantList& binds = {})
    {
        QSqlQuery query(QSqlDatabase::database(kName));
        query.prepare(statement);
        for (const QVariant& value : binds)
            query.addBindValue(value);
        return query.exec() && query.next() ? query.value(0) : QVariant();
    }

private:
    static constexpr const char* kName = "signalend";
};

// Whether the process has its SIGTERM handler in place.
bool catchesSigterm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

// Whether the process has the file open.
bool hasOpen(qint64 pid, const QString& file)
{
    const QString target = QFileInfo(file).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            return true;
    }
    return false;
}

// Looks without pause until reached() holds; false when the process ended or the time ran out
// before.
bool pollUntil(QProcess& process, const std::function<bool()>& reached)
{
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        if (reached())
            return true;
        QCoreApplication::processEvents();
    }
    return false;
}

// The homes a start meets.
enum Home {
    NewHome,                    // the first run makes the database
    NewHomeWithShippedDatabase, // the first run copies the program folder's database
    UsedHome,                   // an earlier run made the database
};

constexpr const char* kEarlyPlayer = "earlyplayer";
// A shipped database this large takes the first run a while to copy.
constexpr int kShippedBallastMb = 200;
} // namespace

class TestSignalEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString failed = m_live.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void sigtermWhileRecordingFinishesItAndEnds_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("container");
        QTest::addColumn<qint64>("twoSeconds"); // bytes of two seconds of audio
        QTest::addColumn<QString>("encoder");   // the encoder library beside the program
        QTest::addColumn<int>("closeMs");       // how long the recording's file takes to close
        const qint64 wav = 2 * 176400 + 44;     // 44.1 kHz, 16 bit, stereo
        const qint64 mp3 = 2 * 16000 + 1024;    // 128 kbit/s, behind the "Info" frame
        QTest::newRow("WAV") << 1 << "wav" << wav << "liblame_enc.so" << 0;
        QTest::newRow("MP3") << 0 << "mp3" << mp3 << "liblame_enc.so" << 0;
        QTest::newRow("MP3 closing in 5 s")
            << 0 << "mp3" << mp3 << "lame_enc_slow/liblame_enc.so" << 5000;
    }

    void sigtermWhileRecordingFinishesItAndEnds()
    {
        QFETCH(int, format);
        QFETCH(QString, container);
        QFETCH(qint64, twoSeconds);
        QFETCH(QString, encoder);
        QFETCH(int, closeMs);
        QTemporaryDir root;
        const QString folder =
            StartedProgram::makeProgramFolder(root.path(), "signalplayer", m_live.serviceIni());
        // The MP3 encoder library ships beside the program.
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + '/' + encoder,
                            folder + "liblame_enc.so"));
        const QProcessEnvironment env = StartedProgram::environment(root.path());
        {
            // The first start makes the database.
            StartedProgram first(folder + "quillmere", env);
            QVERIFY2(first.waitForOutput("Hauptfenster angezeigt", kStartTimeoutMs),
                     qPrintable(first.output()));
            QCOMPARE(first.terminate(kExitBoundMs), 0);
        }

        ProgramDatabase db(root.path() + "/home/.local/share/quillmere GmbH/signalplayer/ql_db.db");
        QVERIFY(db.exec("insert into rdb_stations (id,name) values (?,?)", {kChannel, "Station"}));
        QVERIFY(db.exec("insert into rdb_channels (id,station_id,name,changetime) values "
                        "(?,?,?,?)",
                        {kChannel, kChannel, "Channel", "2024-01-01T00:00:00"}));
        QVERIFY(db.exec("insert into rdb_streams (id,channel_id,url,format_id,quality) values "
                        "(?,?,?,3,100)",
                        {kChannel * 10, kChannel, m_live.streamUrl()}));
        // A recording planned from the start for ten minutes.
        const QString start =
            QDateTime::currentDateTime().addSecs(5).toString("yyyy-MM-ddTHH:mm:ss");
        QVERIFY(db.exec("insert into pdb_sendungen (id,channel_id,datum,dauer,status,"
                        "sendung_name) values (900,?,?,600,1,'Abendkonzert')",
                        {kChannel, start}));
        QVERIFY(db.exec("insert into pdb_recording_settings (sendungen_id,runterfahren,"
                        "anfang_verlaengern,ende_verlaengern,aufnahme_format,format_setting,"
                        "schneiden) values (900,0,0,0,?,4,0)",
                        {format}));

        StartedProgram run(folder + "quillmere", env);
        const auto status = [&db] {
            return db.value("select status from pdb_sendungen where id=900").toInt();
        };
        const auto file = [&db] {
            return db
                .value("select dateiname from rel_sendungen_dateien where sendungen_id=900 "
                       "order by index_nr")
                .toString();
        };
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         run.output();
                         return status() == 3;
                     },
                     kStartTimeoutMs + 30000),
                 qPrintable(run.output()));
        // The stored length is the file's: three seconds from here, and more than two seconds of
        // audio.
        QElapsedTimer recording;
        recording.start();
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         run.output();
                         return recording.elapsed() >= 3000 && !file().isEmpty() &&
                                QFileInfo(file()).size() > twoSeconds;
                     },
                     30000),
                 qPrintable(run.output()));

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(run.terminate(30000), 0);
        const qint64 exitMs = clock.elapsed();
        qInfo("time to exit after SIGTERM while recording: %lld ms", exitMs);
        QVERIFY2(exitMs >= closeMs, qPrintable(run.output()));
        QVERIFY2(exitMs < closeMs + kExitBoundMs, qPrintable(run.output()));
        QVERIFY2(run.output().contains("Programmende ohne Rückfrage: Signal 15"),
                 qPrintable(run.output()));

        QCOMPARE(status(), 2);
        const int dauer = db.value("select dauer from pdb_sendungen where id=900").toInt();
        QVERIFY2(dauer >= 2, qPrintable(QString::number(dauer) + "\n" + run.output()));
        const Mp3Probe probe = Mp3Probe::probe(file());
        QVERIFY2(probe.ok, qPrintable(probe.error));
        QCOMPARE(probe.format, container);
        QCOMPARE(probe.decodeErrors, 0);
        // The header holds the data size written: the file is complete.
        QVERIFY(probe.duration >= 2.0);
        const double seconds = double(probe.decodedFrames) / probe.sampleRate;
        QVERIFY(qAbs(probe.duration - seconds) < 0.1);
        // The row holds the file's length, not the planned one.
        QVERIFY2(qAbs(dauer - seconds) <= 1.0,
                 qPrintable(QString("%1 s stored for %2 s in the file").arg(dauer).arg(seconds)));
    }

    // SIGTERM at moments of the start before its event loop runs, and one in the splash's wait:
    // the program ends by itself with 0 each time, leaves no database half written (nor a
    // half-made copy) and starts again as usual.
    void sigtermEarlyInTheStartEndsCleanly_data()
    {
        QTest::addColumn<int>("home");
        // A line of the program's output, "handler" (its SIGTERM handler is in place) or "copy"
        // (the first run copies the shipped database: the program has it open).
        QTest::addColumn<QString>("moment");
        QTest::addColumn<int>("afterMs");
        QTest::newRow("first run, at the first instant") << int(NewHome) << "handler" << 0;
        QTest::newRow("first run, copying the shipped database")
            << int(NewHomeWithShippedDatabase) << "copy" << 0;
        QTest::newRow("first run, copying the skins") << int(NewHome) << "kopiere " << 0;
        QTest::newRow("first run, making the program's parts")
            << int(NewHome) << "cChannelPlayer::run()" << 0;
        QTest::newRow("at the first instant") << int(UsedHome) << "handler" << 0;
        QTest::newRow("making the program's parts")
            << int(UsedHome) << "cChannelPlayer::run()" << 0;
        QTest::newRow("loading the skin") << int(UsedHome) << "lade skin: " << 0;
        QTest::newRow("in the splash's wait")
            << int(UsedHome) << "Starting new Player session" << 1000;
    }

    void sigtermEarlyInTheStartEndsCleanly()
    {
        QFETCH(int, home);
        QFETCH(QString, moment);
        QFETCH(int, afterMs);
        QTemporaryDir newRoot;
        const QString root = home == UsedHome ? usedHome() : newRoot.path();
        QVERIFY(!root.isEmpty());
        const QString folder =
            StartedProgram::makeProgramFolder(root, kEarlyPlayer, m_live.serviceIni());
        const QString data = root + "/home/.local/share/quillmere GmbH/" + kEarlyPlayer + "/";
        qint64 shippedBytes = 0;
        if (home == NewHomeWithShippedDatabase) {
            QVERIFY(QFile::copy(usedHome() + "/home/.local/share/quillmere GmbH/" + kEarlyPlayer +
                                    "/ql_db.db",
                                folder + "ql_db.db"));
            ProgramDatabase shipped(folder + "ql_db.db");
            QVERIFY(shipped.exec("create table ballast (b blob)"));
            QVERIFY(shipped.exec("insert into ballast values (zeroblob(?))",
                                 {kShippedBallastMb << 20}));
            shippedBytes = QFileInfo(folder + "ql_db.db").size();
        }

        StartedProgram run(folder + "quillmere", StartedProgram::environment(root));
        QVERIFY(run.process().waitForStarted());
        const qint64 pid = run.process().processId();
        bool reached = false;
        if (moment == "handler") {
            reached = pollUntil(run.process(), [pid] { return catchesSigterm(pid); });
        } else if (moment == "copy") {
            reached = pollUntil(run.process(),
                                [pid, &folder] { return hasOpen(pid, folder + "ql_db.db"); });
            QVERIFY2(!QFile::exists(data + "ql_db.db"), "the copy was over before the signal");
        } else {
            reached = run.waitForOutput(moment, kStartTimeoutMs);
        }
        QVERIFY2(reached, qPrintable(run.output()));
        QTest::qWait(afterMs);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(run.terminate(kExitBoundMs), 0);
        qInfo("ended %lld ms after the signal", clock.elapsed());

        // No copy's temporary file is left over.
        QVERIFY2(QDir(data).entryList({"qt_temp*"}).isEmpty(), qPrintable(data));
        if (QFile::exists(data + "ql_db.db")) {
            ProgramDatabase db(data + "ql_db.db");
            QCOMPARE(db.value("PRAGMA integrity_check").toString(), QString("ok"));
        }
        if (shippedBytes > 0)
            QCOMPARE(QFileInfo(data + "ql_db.db").size(), shippedBytes);
        StartedProgram again(folder + "quillmere", StartedProgram::environment(root));
        QVERIFY2(again.waitForOutput("Hauptfenster angezeigt", kStartTimeoutMs),
                 qPrintable(again.output()));
        QCOMPARE(again.terminate(kExitBoundMs), 0);
    }

    // A second start hands its link to the running one and ends with 0, also when SIGTERM comes
    // at its first instant.
    void forwardingStartEndsWithZero()
    {
        const QString root = usedHome();
        QVERIFY(!root.isEmpty());
        const QString folder =
            StartedProgram::makeProgramFolder(root, kEarlyPlayer, m_live.serviceIni());
        const QProcessEnvironment env = StartedProgram::environment(root);
        StartedProgram first(folder + "quillmere", env);
        QVERIFY2(first.waitForOutput("Hauptfenster angezeigt", kStartTimeoutMs),
                 qPrintable(first.output()));

        StartedProgram second(folder + "quillmere", env, {"qlradio:|channelid|7"});
        QVERIFY(second.process().waitForStarted());
        const qint64 pid = second.process().processId();
        pollUntil(second.process(), [pid] { return catchesSigterm(pid); });
        QCOMPARE(second.terminate(kExitBoundMs), 0);
        QVERIFY2(first.waitForOutput("Aufruf von aussen: qlradio:|channelid|7", 5000),
                 qPrintable(first.output()));
        QCOMPARE(first.terminate(kExitBoundMs), 0);
    }

private:
    // A home whose database an earlier run made, shared by the tests; empty when that run failed.
    QString usedHome()
    {
        if (m_usedHomeMade)
            return m_usedRoot.path();
        const QString folder =
            StartedProgram::makeProgramFolder(m_usedRoot.path(), kEarlyPlayer, m_live.serviceIni());
        StartedProgram first(folder + "quillmere", StartedProgram::environment(m_usedRoot.path()));
        m_usedHomeMade = first.waitForOutput("Hauptfenster angezeigt", kStartTimeoutMs) &&
                         first.terminate(kExitBoundMs) == 0;
        if (!m_usedHomeMade)
            qWarning().noquote() << first.output();
        return m_usedHomeMade ? m_usedRoot.path() : QString();
    }

    LiveStation m_live;
    QTemporaryDir m_usedRoot;
    bool m_usedHomeMade = false;
};

QL_TEST_MAIN(TestSignalEnd)
#include "tst_signalend.moc"

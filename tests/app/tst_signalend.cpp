// The built program, recording, ends on SIGTERM without a question: the recording's file is
// finished, its row stored with its real length, and the program is gone within seconds, also
// when the file takes seconds to close.

#include "testenv.h"

#include "livestation.h"
#include "mp3fixtureprobe.h"
#include "startfixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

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

private:
    LiveStation m_live;
};

QL_TEST_MAIN(TestSignalEnd)
#include "tst_signalend.moc"

// The built program started on a recordings folder above its size limit, with a recording planned
// a few seconds ahead: the start's maintenance thread deletes old recordings while the window
// starts, the planned recording still starts on time, the program ends cleanly, and Qt never
// warns of an object or timer used across threads.

#include "testenv.h"

#include "blowfish.h"
#include "crossthreadwarnings.h"
#include "livestation.h"
#include "pastguide.h"
#include "startfixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
constexpr int kStartTimeoutMs = 30000;
constexpr int kChannel = 31;
constexpr int kRecordingAheadS = 12;
constexpr int kPlanned = 900;
constexpr int kFirstOld = 800;
constexpr int kOldRecordings = 3;
// Sparse files: together above the smallest limit (setting 1: 5 GB), one of them below it.
constexpr qint64 kOldFileBytes = 3LL * 1024 * 1024 * 1024;
constexpr const char* kConnection = "quotastart";

} // namespace

class TestQuotaStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString failed = m_live.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void walkDeletesWhileARecordingIsDue()
    {
        QTemporaryDir root;
        const QString folder =
            StartedProgram::makeProgramFolder(root.path(), "quotaplayer", m_live.serviceIni());
        const QProcessEnvironment env = StartedProgram::environment(root.path());
        {
            // The first start makes the database.
            StartedProgram first(folder + "quillmere", env);
            QVERIFY2(first.waitForOutput("Hauptfenster angezeigt", kStartTimeoutMs),
                     qPrintable(first.output()));
            QCOMPARE(first.terminate(10000), 0);
        }

        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kConnection);
            db.setDatabaseName(root.path() +
                               "/home/.local/share/quillmere GmbH/quotaplayer/ql_db.db");
            QVERIFY(db.open());
        }
        const QSqlDatabase db = QSqlDatabase::database(kConnection);
        const QString recordings = root.path() + "/recordings/";
        QVERIFY(QDir().mkpath(recordings));
        const cBlowfish cipher(cBlowfish::serviceKey());
        QVERIFY(PastGuide::exec(db, "delete from sys_val where key in (?,?)",
                                {"AUFNAHME_ORDNER", "MaxFileSystemSpace"}));
        QVERIFY(PastGuide::exec(db, "insert into sys_val (key,value) values (?,?),(?,?)",
                                {"AUFNAHME_ORDNER", recordings, "MaxFileSystemSpace",
                                 QString::fromLatin1(cipher.encipherPadded("1").toBase64())}));

        QVERIFY(PastGuide::addStreamedChannel(db, kChannel, m_live.streamUrl()));

        // Heard recordings, the oldest first, each with a sparse file of its own.
        const QDateTime past = QDateTime::currentDateTime().addDays(-10);
        for (int i = 0; i < kOldRecordings; ++i) {
            const int id = kFirstOld + i;
            const QString path = recordings + QString("alt%1.mp3").arg(i);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(kOldFileBytes));
            QVERIFY(file.setFileTime(past.addSecs(i * 3600), QFileDevice::FileModificationTime));
            file.close();
            QVERIFY(PastGuide::exec(db,
                                    "insert into pdb_sendungen (id,channel_id,datum,dauer,status,"
                                    "schon_gehoert,geschuetzt,sendung_name) values "
                                    "(?,?,?,600,2,1,0,'Alt')",
                                    {id, kChannel, past.toString("yyyy-MM-ddTHH:mm:ss")}));
            QVERIFY(PastGuide::exec(db,
                                    "insert into rel_sendungen_dateien (sendungen_id,dateiname,"
                                    "index_nr) values (?,?,0)",
                                    {id, path}));
        }

        QVERIFY(PastGuide::addPlannedRecording(
            db, kPlanned, kChannel, QDateTime::currentDateTime().addSecs(kRecordingAheadS)));

        const auto count = [&db](const QString& statement) {
            return PastGuide::value(db, statement);
        };
        const auto status = [&] {
            return count("select status from pdb_sendungen where id=" + QString::number(kPlanned));
        };
        StartedProgram run(folder + "quillmere", env);
        QVERIFY2(run.waitForOutput("Hauptfenster angezeigt", kStartTimeoutMs),
                 qPrintable(run.output()));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         run.output();
                         return status() == 3 || run.process().state() == QProcess::NotRunning;
                     },
                     kRecordingAheadS * 1000 + kStartTimeoutMs),
                 qPrintable(run.output()));
        QVERIFY2(run.process().state() == QProcess::Running, qPrintable(run.output()));
        QCOMPARE(status(), 3);

        // The walk deleted the oldest recordings until the rest fit, files and rows.
        QVERIFY2(run.output().contains("successfully removed file"), qPrintable(run.output()));
        QCOMPARE(count("select count(*) from pdb_sendungen where sendung_name='Alt'"), 1);
        QVERIFY(!QFile::exists(recordings + "alt0.mp3"));
        QVERIFY(!QFile::exists(recordings + "alt1.mp3"));
        QVERIFY(QFile::exists(recordings + "alt2.mp3"));

        QCOMPARE(run.terminate(30000), 0);
        QCOMPARE(status(), 2); // the recording ended with the program and was stored
        const QString warning = crossThreadWarning(run.output());
        QVERIFY2(warning.isEmpty(), qPrintable(warning + "\n" + run.output()));
    }

private:
    LiveStation m_live;
};

QL_TEST_MAIN(TestQuotaStart)
#include "tst_quotastart.moc"

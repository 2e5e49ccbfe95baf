// The built program started on a recordings folder above its size limit: the start's
// maintenance thread deletes old recordings while the window starts, a planned recording due
// meanwhile still starts on time, and so does the member of a regular recording that falls
// inside a long walk; the program ends cleanly, and Qt never warns of an object or timer used
// across threads.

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
constexpr qint64 kLimitBytes = 5LL * 1024 * 1024 * 1024;

// The long walk: this many heard recordings of 1 MB over the limit, beside a protected one that
// alone fills the limit but for half a megabyte, so that the walk deletes every heard one.
constexpr int kWalkRecordings = 20000;
constexpr int kFirstWalked = 100000;
constexpr qint64 kWalkedBytes = 1024 * 1024;
// The member is due this long after the program starts: the walk begins after the splash's
// three seconds and runs well beyond it (an idle machine deletes about a thousand a second).
constexpr int kDueAfterS = 10;
// It records within this of its time.
constexpr qint64 kDueLateMs = 5000;

QDateTime toSeconds(const QDateTime& time)
{
    return QDateTime::fromString(time.toString(Qt::ISODate), Qt::ISODate);
}

QString walkedPath(const QString& folder, int i)
{
    return folder + QString("Alt %1.mp3").arg(i);
}

// A heard recording with a sparse file of its own, last changed at modified.
bool addRecording(const QSqlDatabase& db, int id, const QString& path, qint64 bytes,
                  const QDateTime& modified, bool isProtected)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(bytes) &&
           file.setFileTime(modified, QFileDevice::FileModificationTime) &&
           PastGuide::exec(db,
                           "insert into pdb_sendungen (id,channel_id,datum,dauer,status,"
                           "schon_gehoert,geschuetzt,sendung_name) values (?,?,?,600,2,1,?,'Alt')",
                           {id, kChannel, modified.toString(Qt::ISODate), isProtected ? 1 : 0}) &&
           PastGuide::exec(db,
                           "insert into rel_sendungen_dateien (sendungen_id,dateiname,index_nr) "
                           "values (?,?,0)",
                           {id, path});
}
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
        const QString folder = prepare(root.path(), "quotastart");
        QVERIFY(!folder.isEmpty());
        const QSqlDatabase db = QSqlDatabase::database("quotastart");
        const QString recordings = root.path() + "/recordings/";
        const QProcessEnvironment env = StartedProgram::environment(root.path());

        // Heard recordings, the oldest first, each with a sparse file of its own.
        const QDateTime past = toSeconds(QDateTime::currentDateTime().addDays(-10));
        for (int i = 0; i < kOldRecordings; ++i)
            QVERIFY(addRecording(db, kFirstOld + i, recordings + QString("alt%1.mp3").arg(i),
                                 kOldFileBytes, past.addSecs(i * 3600), false));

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

    // A regular recording whose member falls inside a walk of thousands of deletions, with none
    // of its members planned before: the member is planned and armed before the walk, records
    // from its time while the walk deletes, and is planned once.
    void regularRecordingDueDuringALongWalk()
    {
        QTemporaryDir root;
        const QString folder = prepare(root.path(), "longwalk");
        QVERIFY(!folder.isEmpty());
        const QSqlDatabase db = QSqlDatabase::database("longwalk");
        const QString recordings = root.path() + "/recordings/";
        const QProcessEnvironment env = StartedProgram::environment(root.path());

        const QDateTime past = toSeconds(QDateTime::currentDateTime().addDays(-10));
        QVERIFY(PastGuide::exec(db, "begin"));
        QVERIFY(addRecording(db, kFirstWalked - 1, recordings + "Geschützt.mp3",
                             kLimitBytes - kWalkedBytes / 2, past.addSecs(-60), true));
        for (int i = 0; i < kWalkRecordings; ++i)
            QVERIFY(addRecording(db, kFirstWalked + i, walkedPath(recordings, i), kWalkedBytes,
                                 past.addSecs(i), false));
        QVERIFY(PastGuide::exec(db, "commit"));

        // Weekly on the weekday it is due, in WAV (no MP3 encoder beside the program).
        const QDateTime due = toSeconds(QDateTime::currentDateTime().addSecs(kDueAfterS));
        QVERIFY(PastGuide::exec(
            db,
            "insert into pdb_periodical_recording (id,sendungen_id,eintrag_typ,channel_id,"
            "sendung_name,datum,dauer,genre_id,wiederholungs_art,wiederholungs_art_details,"
            "wiederholung_tage) values (70,0,4,?,'Regelmäßig',?,600,0,2,0,?)",
            {kChannel, due.toString(Qt::ISODate), QString::number(due.date().dayOfWeek() - 1)}));
        QVERIFY(PastGuide::exec(db, "insert into pdb_recording_settings (sendungen_id,runterfahren,"
                                    "anfang_verlaengern,ende_verlaengern,aufnahme_format,"
                                    "format_setting,schneiden) values (-70,0,0,0,1,4,0)"));

        StartedProgram run(folder + "quillmere", env);
        const QString members = "select %1 from pdb_sendungen where sendung_name='Regelmäßig'";
        const QString dueMember =
            members.arg("status") + " and datum='" + due.toString(Qt::ISODate) + "'";
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         run.output();
                         return PastGuide::value(db, dueMember) == 3 ||
                                run.process().state() == QProcess::NotRunning;
                     },
                     (kDueAfterS + 30) * 1000),
                 qPrintable(run.output().right(4000)));
        const qint64 lateMs = due.msecsTo(QDateTime::currentDateTime());
        // The walk deletes the heard recordings oldest first: the last one is there while it runs.
        const bool walking = QFile::exists(walkedPath(recordings, kWalkRecordings - 1));
        qInfo("the member records %lld ms after its time, the walk %s", lateMs,
              walking ? "still deleting" : "over");
        QVERIFY2(run.process().state() == QProcess::Running, qPrintable(run.output().right(4000)));
        QVERIFY2(walking, qPrintable("the walk ended before the member's time: make it longer\n" +
                                     run.output().right(4000)));
        QVERIFY2(lateMs <= kDueLateMs, qPrintable(run.output().right(4000)));

        // Planned once, with the next three.
        QCOMPARE(PastGuide::value(db, members.arg("count(*)")), 4);
        QCOMPARE(PastGuide::value(db, members.arg("count(distinct datum)")), 4);

        // The end comes in the walk (or after it).
        QCOMPARE(run.terminate(30000), 0);
        QCOMPARE(PastGuide::value(db, dueMember), 2); // ended with the program and stored
        const QString warning = crossThreadWarning(run.output());
        QVERIFY2(warning.isEmpty(), qPrintable(warning + "\n" + run.output().right(4000)));
    }

private:
    // A program folder whose first start made the database, opened on the test's connection
    // `connection`, with a recordings folder under root at the smallest limit and a channel of
    // the live station; empty when something failed.
    QString prepare(const QString& root, const QString& connection)
    {
        const QString folder =
            StartedProgram::makeProgramFolder(root, "quotaplayer", m_live.serviceIni());
        {
            StartedProgram first(folder + "quillmere", StartedProgram::environment(root));
            if (!first.waitForOutput("Hauptfenster angezeigt", kStartTimeoutMs) ||
                first.terminate(10000) != 0) {
                qWarning().noquote() << first.output();
                return QString();
            }
        }
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(root + "/home/.local/share/quillmere GmbH/quotaplayer/ql_db.db");
        const QString recordings = root + "/recordings/";
        const cBlowfish cipher(cBlowfish::serviceKey());
        const bool ready =
            db.open() && QDir().mkpath(recordings) &&
            PastGuide::exec(db, "delete from sys_val where key in (?,?)",
                            {"AUFNAHME_ORDNER", "MaxFileSystemSpace"}) &&
            PastGuide::exec(db, "insert into sys_val (key,value) values (?,?),(?,?)",
                            {"AUFNAHME_ORDNER", recordings, "MaxFileSystemSpace",
                             QString::fromLatin1(cipher.encipherPadded("1").toBase64())}) &&
            PastGuide::addStreamedChannel(db, kChannel, m_live.streamUrl());
        return ready ? folder : QString();
    }

    LiveStation m_live;
};

QL_TEST_MAIN(TestQuotaStart)
#include "tst_quotastart.moc"

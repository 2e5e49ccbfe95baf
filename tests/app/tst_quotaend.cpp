// The built program over its recordings limit, ended by SIGTERM early in the start's quota walk:
// the walk stops after at most one more deletion and the program ends within half a second,
// also when the window's thread is busy with the start (building the window) as the signal
// comes.

#include "testenv.h"

#include "blowfish.h"
#include "database.h"
#include "fakewebservice.h"
#include "fsmaintenance.h"
#include "pastguide.h"
#include "startfixture.h"
#include "startupsignals.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace
{
constexpr int kStartTimeoutMs = 30000;
// 400 heard recordings of 25 MB (sparse): 10 GB against the smallest limit, 5 GB, so that the
// walk would delete about half of them.
constexpr int kRecordings = 400;
constexpr int kFirstId = 500000;
constexpr qint64 kRecordingMb = 25;
// The program ends this soon after the signal. An idle machine measures 0.1 to 0.2 s; the margin
// is for a loaded one (the suite runs in parallel), where busy cores delay the program's threads.
// The deletions after the signal are counted strictly.
constexpr qint64 kExitBoundMs = 500;
constexpr qint64 kLoadMarginMs = 500;
constexpr const char* kConnection = "quotaend";

int filesIn(const QString& folder)
{
    return int(QDir(folder).entryList(QDir::Files).size());
}

QString recordingPath(const QString& folder, int i)
{
    return folder + QString("/Aufnahme %1_00.mp3").arg(i);
}

// SIGSTOP returns before every thread has stopped (a thread in a call stops when it leaves it):
// true once all of them have.
bool allThreadsStopped(pid_t pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + "/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        // "pid (name) state ...": the name may hold spaces and brackets.
        const QByteArray line = stat.readAll();
        const qsizetype end = line.lastIndexOf(')');
        const char state = end >= 0 && end + 2 < line.size() ? line.at(end + 2) : '?';
        if (state != 'T' && state != 't')
            return false;
    }
    return true;
}

// The walk deletes the recordings in their order: how many are gone, found in a few looks.
int deletedSoFar(const QString& folder)
{
    int gone = 0;
    int kept = kRecordings;
    while (gone < kept) {
        const int middle = (gone + kept) / 2;
        if (QFile::exists(recordingPath(folder, middle)))
            kept = middle;
        else
            gone = middle + 1;
    }
    return gone;
}

// Heard recordings, the oldest first, each with its file, on the given connection; those of
// an earlier round go.
bool writeRecordings(const QSqlDatabase& db, const QString& folder)
{
    if (!PastGuide::exec(db, "begin") ||
        !PastGuide::exec(db, "delete from rel_sendungen_dateien where sendungen_id >= ?",
                         {kFirstId}) ||
        !PastGuide::exec(db, "delete from pdb_sendungen where id >= ?", {kFirstId}))
        return false;
    for (int i = 0; i < kRecordings; ++i) {
        QFile file(recordingPath(folder, i));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(kRecordingMb << 20) ||
            !file.setFileTime(QDateTime(QDate(2029, 1, 1), QTime(0, 0)).addSecs(i),
                              QFileDevice::FileModificationTime) ||
            !PastGuide::exec(db,
                             "insert into pdb_sendungen (id,channel_id,datum,dauer,status,"
                             "schon_gehoert,geschuetzt,sendung_name) values "
                             "(?,1,'2029-01-01T20:00:00',60,2,1,0,'Aufnahme')",
                             {kFirstId + i}) ||
            !PastGuide::exec(db,
                             "insert into rel_sendungen_dateien (sendungen_id,dateiname,"
                             "index_nr) values (?,?,0)",
                             {kFirstId + i, file.fileName()}))
            return false;
    }
    return PastGuide::exec(db, "commit");
}
} // namespace

class TestQuotaEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        QVERIFY(m_root.isValid());
        m_folder =
            StartedProgram::makeProgramFolder(m_root.path(), "quotaplayer", m_service.serviceIni());
        m_env = StartedProgram::environment(m_root.path());
        {
            // The first start makes the database.
            StartedProgram first(m_folder + "quillmere", m_env);
            QVERIFY2(first.waitForOutput("Hauptfenster angezeigt", kStartTimeoutMs),
                     qPrintable(first.output()));
            QCOMPARE(first.terminate(10000), 0);
        }
        m_recordings = m_root.path() + "/Aufnahmen";
        QVERIFY(QDir().mkpath(m_recordings));
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kConnection);
        db.setDatabaseName(m_root.path() +
                           "/home/.local/share/quillmere GmbH/quotaplayer/ql_db.db");
        QVERIFY(db.open());
        const cBlowfish cipher(cBlowfish::serviceKey());
        QVERIFY(cipher.isValid());
        const QString smallestLimit = QString::fromLatin1(cipher.encipherPadded("1").toBase64());
        for (const auto& [key, value] : {std::pair{QString("AUFNAHME_ORDNER"), m_recordings + "/"},
                                         std::pair{QString("MaxFileSystemSpace"), smallestLimit}}) {
            QVERIFY(PastGuide::exec(db, "delete from sys_val where key=?", {key}));
            QVERIFY(
                PastGuide::exec(db, "insert into sys_val (key,value) values (?,?)", {key, value}));
        }
    }

    // The instant: the walk's first line, or the line after which the window's thread goes on
    // to the window (its writes wait behind the walk's, its building takes tenths of a second)
    // while the walk deletes.
    void signalEarlyInTheWalk_data()
    {
        QTest::addColumn<bool>("busyWindow");
        QTest::newRow("the walk's first line") << false;
        QTest::newRow("the window's thread starts the window") << true;
    }

    void signalEarlyInTheWalk()
    {
        QFETCH(bool, busyWindow);
        QVERIFY(writeRecordings(QSqlDatabase::database(kConnection), m_recordings));
        StartedProgram run(m_folder + "quillmere", m_env);
        QVERIFY2(run.waitForOutput(busyWindow ? "version_info komplett" : "max allowed FS space",
                                   kStartTimeoutMs),
                 qPrintable(run.output()));
        const pid_t pid = pid_t(run.process().processId());
        QVERIFY(pid > 0);

        // The program stands still while the files are counted, and the signal comes with its
        // next step: every deletion counted after it came after the signal (one may have been
        // under way).
        ::kill(pid, SIGSTOP);
        QVERIFY(QTest::qWaitFor([pid] { return allThreadsStopped(pid); }, 5000));
        const int before = filesIn(m_recordings);
        ::kill(pid, SIGTERM);
        QElapsedTimer clock;
        clock.start();
        ::kill(pid, SIGCONT);
        const int code = run.waitForExit(30000);
        const qint64 exitMs = clock.elapsed();
        const int deletedAfter = before - filesIn(m_recordings);
        qInfo("%d of %d recordings left at the signal, %d deleted after it; exit after %lld ms",
              before, kRecordings, deletedAfter, exitMs);
        QCOMPARE(code, 0);
        QVERIFY2(before > kRecordings / 2, "the walk was far along already");
        QVERIFY2(deletedAfter <= 1, qPrintable(run.output().right(4000)));
        QVERIFY2(exitMs <= kExitBoundMs + kLoadMarginMs, qPrintable(run.output().right(4000)));
    }

    // The maintenance run as the program starts it, on its own: the signal comes at the walk's
    // first deletion while the window's thread (this one) is at work and never asks the run to
    // stop. The walk sees the request itself.
    void walkSeesTheSignalWhileTheWindowIsBusy()
    {
        QTemporaryDir folder;
        Database* db = Database::instance();
        QVERIFY(db->isOpen());
        QVERIFY(db->setSysVal("MaxFileSystemSpace", "1", true));
        QVERIFY(writeRecordings(db->connection(), folder.path()));
        const TerminationSignals termination;
        const std::unique_ptr<fs_maintenance> maintenance =
            startFsMaintenance(folder.path(), &TerminationSignals::requested);
        QVERIFY(QTest::qWaitFor([&] { return deletedSoFar(folder.path()) > 0; }, kStartTimeoutMs));
        const int before = deletedSoFar(folder.path());
        // To this thread: the handler has run when raise() returns.
        ::raise(SIGTERM);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(maintenance->wait(QDeadlineTimer(kExitBoundMs + kLoadMarginMs)));
        const qint64 endMs = clock.elapsed();
        const int deletedAfter = deletedSoFar(folder.path()) - before;
        qInfo("%d deleted at the signal, %d after it; the run ended after %lld ms", before,
              deletedAfter, endMs);
        QVERIFY(deletedAfter <= 1);
    }

private:
    FakeWebService m_service;
    QTemporaryDir m_root;
    QString m_folder;
    QProcessEnvironment m_env;
    QString m_recordings;
};

QL_TEST_MAIN(TestQuotaEnd)
#include "tst_quotaend.moc"

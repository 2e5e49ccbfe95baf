// The recording schedule's housekeeping at scale: the recordings-folder quota over 10,000
// registered recording files (sparse, in series sub-folders), once within the limit and once
// over it, and RecordingControl with 1,000 armed broadcasts: the time to arm them and the CPU
// time of one tick.
#include "apppaths.h"
#include "database.h"
#include "dbtransaction.h"
#include "recordingclock.h"
#include "recordingcontrol.h"
#include "recordingquota.h"
#include "sendung.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace
{
const int kFiles = 10000;
const int kFolders = 20;
const int kArmed = 1000;
const int kTicks = 2000;
const int kLimitGb = 5;

// Registered recordings of `kb` KB each, the oldest first; false on failure.
bool makeRecordings(const QString& root, qint64 kb)
{
    DbTransaction transaction;
    QSqlQuery broadcast(Database::instance()->connection());
    QSqlQuery file(Database::instance()->connection());
    broadcast.prepare("insert into pdb_sendungen (channel_id,datum,dauer,status,schon_gehoert,"
                      "geschuetzt,sendung_name) values (1,'2029-01-01T20:00:00',60,2,1,0,'b')");
    file.prepare("insert into rel_sendungen_dateien (sendungen_id,dateiname,index_nr) values "
                 "(?,?,0)");
    for (int i = 0; i < kFiles; ++i) {
        const QString folder = root + QString("/Serie %1").arg(i % kFolders);
        QDir().mkpath(folder);
        const QString path = folder + QString("/Aufnahme %1_00.mp3").arg(i);
        QFile recording(path);
        if (!recording.open(QIODevice::WriteOnly) || !recording.resize(kb * 1024) ||
            !recording.setFileTime(QDateTime(QDate(2029, 1, 1), QTime(0, 0)).addSecs(i),
                                   QFileDevice::FileModificationTime))
            return false;
        if (!broadcast.exec())
            return false;
        file.bindValue(0, broadcast.lastInsertId());
        file.bindValue(1, path);
        if (!file.exec())
            return false;
    }
    return transaction.commit();
}

void clearRecordings()
{
    QSqlQuery query(Database::instance()->connection());
    query.exec("delete from rel_sendungen_dateien");
    query.exec("delete from pdb_sendungen");
}

void quota(const char* label, qint64 kb)
{
    QTemporaryDir dir;
    clearRecordings();
    if (!makeRecordings(dir.path(), kb)) {
        std::fprintf(stderr, "could not make the recordings\n");
        return;
    }
    QElapsedTimer timer;
    timer.start();
    const RecordingQuota::Result result = RecordingQuota::enforce(dir.path(), kLimitGb);
    std::printf("quota, %s: %d files of %lld KB, limit %d GB: %lld ms, %d deleted, %lld MB left\n",
                label, kFiles, kb, kLimitGb, timer.elapsed(), result.deleted,
                result.totalKb / 1024);
}

double cpuMs()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

void schedule()
{
    clearRecordings();
    const QDateTime now(QDate(2030, 1, 1), QTime(12, 0));
    RecordingClock::setSource([now] { return now; });
    QList<int> ids;
    {
        DbTransaction transaction;
        QSqlQuery insert(Database::instance()->connection());
        insert.prepare("insert into pdb_sendungen (channel_id,datum,dauer,status,sendung_name) "
                       "values (1,?,3600,1,'geplant')");
        for (int i = 0; i < kArmed; ++i) {
            insert.bindValue(0, now.addSecs(3600 + 60 * i).toString("yyyy-MM-ddTHH:mm:ss"));
            insert.exec();
            ids.append(insert.lastInsertId().toInt());
        }
        transaction.commit();
    }
    QElapsedTimer timer;
    timer.start();
    startRecordTimers();
    std::printf("schedule: %d broadcasts armed in %lld ms (%d start entries)\n", kArmed,
                timer.elapsed(), int(RecordingControl::instance()->startList().size()));

    RecordingControl* control = RecordingControl::instance();
    const double before = cpuMs();
    timer.restart();
    for (int i = 0; i < kTicks; ++i)
        control->OnTimer();
    const double cpu = cpuMs() - before;
    std::printf("schedule: %d ticks with %d armed: %.1f us CPU per tick (%.1f us wall)\n", kTicks,
                kArmed, 1000.0 * cpu / kTicks,
                1000.0 * double(timer.nsecsElapsed()) / 1e6 / kTicks);
}
} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QCoreApplication app(argc, argv);
    AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder("benchplayer"));
    if (!Database::instance()->isOpen()) {
        std::fprintf(stderr, "database not ready\n");
        return 1;
    }
    qputenv("QT_LOGGING_RULES", "default.debug=false");
    quota("within the limit", 512); // 4.9 GB
    quota("over the limit", 1024);  // 9.8 GB: about half of them go
    schedule();
    return 0;
}

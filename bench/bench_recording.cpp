// Recording at scale and its cost.
//
// "housekeeping": the recordings-folder quota over 10,000 registered recording files (sparse,
// in series sub-folders), once within the limit and once over it, and RecordingControl with
// 1,000 armed broadcasts: the time to arm them and the CPU time of one tick. The walk over the
// limit also runs on a thread of its own beside a stand-in of the window's thread: how late its
// ticks come, how long its writes take, and how soon a walk ends when the program quits.
//
// "stream": CPU time per minute recording a 128 kbit/s MP3 stream served by icecast2, joined
// mid-stream: ours is this program run as a child ("--record URL SECONDS FILE KBPS"), a
// recording channel player with the MP3 recorder at the chosen quality; the peer is
// "ffmpeg -c copy" of the same mount in the same run. Both are measured over their whole
// process per minute of its run; ours also from the start to the stop of the recording alone
// (the child's own figure, without the start-up of a test process). Five rounds each: min,
// median, max.
//
// No argument runs both.
#include "apppaths.h"
#include "benchchannel.h"
#include "cchannelplayer.h"
#include "clamemp3.h"
#include "database.h"
#include "dbtransaction.h"
#include "icecast.h"
#include "mp3fixture.h"
#include "recordingclock.h"
#include "recordingcontrol.h"
#include "recordingquota.h"
#include "sendung.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <sys/resource.h>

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

// A walk over the limit on a thread of its own, as the maintenance thread runs it, while this
// thread plays the window: a tick every 10 ms, the recordings list read anew whenever the walk
// asks the views to, and a setting written every 100 ms. Prints how late the ticks came and how
// long the writes took; with stopAfterMs, how long the walk took to end once asked to.
void walkBesideTheWindow(const char* label, int stopAfterMs)
{
    QTemporaryDir dir;
    clearRecordings();
    if (!makeRecordings(dir.path(), 1024)) {
        std::fprintf(stderr, "could not make the recordings\n");
        return;
    }
    int reloads = 0;
    const QMetaObject::Connection reload =
        QObject::connect(Database::instance(), &Database::currentModelRefreshRequested, [&reloads] {
            ++reloads;
            QSqlQuery rows(Database::instance()->connection());
            rows.exec("select s.id, s.sendung_name, d.dateiname from pdb_sendungen s join "
                      "rel_sendungen_dateien d on d.sendungen_id = s.id where s.status = 2");
            while (rows.next()) {
            }
        });
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    RecordingQuota::Result result;
    std::unique_ptr<QThread> walk(QThread::create([&] {
        result = RecordingQuota::enforce(dir.path(), kLimitGb, [&stop] { return stop.load(); });
        done = true;
    }));
    QElapsedTimer clock;
    clock.start();
    walk->start();
    qint64 lastTick = 0;
    qint64 lateTick = 0;
    qint64 slowWrite = 0;
    qint64 nextWrite = 100;
    qint64 stoppedAt = -1;
    while (!done) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
        const qint64 now = clock.elapsed();
        lateTick = std::max(lateTick, now - lastTick - 10);
        lastTick = now;
        if (now >= nextWrite) {
            QElapsedTimer write;
            write.start();
            Database::instance()->setSysVal("BenchWindowWrite", QString::number(now), false);
            slowWrite = std::max(slowWrite, write.elapsed());
            nextWrite = now + 100;
        }
        if (stopAfterMs >= 0 && stoppedAt < 0 && now >= stopAfterMs) {
            stop = true;
            stoppedAt = now;
        }
    }
    walk->wait();
    QCoreApplication::processEvents();
    const qint64 total = clock.elapsed();
    QObject::disconnect(reload);
    std::printf("walk, %s: %d deleted in %lld ms; the window's tick at most %lld ms late, a "
                "write at most %lld ms, %d list reloads",
                label, result.deleted, total, lateTick, slowWrite, reloads);
    if (stoppedAt >= 0)
        std::printf("; ended %lld ms after it was asked to", total - stoppedAt);
    std::printf("\n");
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
constexpr int kChannelId = 4343;
constexpr int kRounds = 5;
constexpr int kRecordSeconds = 30;

void waitFor(int ms, const std::function<bool()>& done = {})
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && !(done && done())) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

double ownCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The child: records the URL as a catalogue channel for seconds into path at kbps.
int record(const QString& url, int seconds, const QString& path, int kbps)
{
    if (!Database::instance()->isOpen() || !addBenchChannel(kChannelId, url))
        return 1;
    QFile::copy(Mp3Fixture::libraryPath(), AppPaths::programFolder() + cLameMP3::libraryFileName());
    cChannelPlayer player;
    std::atomic<bool> started{false};
    QObject::connect(&player, &cChannelPlayer::StatusChanged,
                     [&](int status) { started = started || !status; });
    player.startThread();
    player.PlayChannel(Database::instance()->getChannel(kChannelId));
    waitFor(20000, [&] { return started.load(); });
    auto* recorder = new cLameMP3(path);
    if (!started || recorder->LoadEncoder(kbps, false, false, 0) != 1) {
        delete recorder;
        return 1;
    }
    const double before = ownCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    player.StartRecording(recorder);
    waitFor(seconds * 1000);
    player.StopRecording();
    std::printf("recording-cpu-per-minute %.4f\n",
                (ownCpuSeconds() - before) * 60000 / double(clock.elapsed()));
    std::fflush(stdout);
    player.Stop();
    waitFor(500);
    return 0;
}

double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Recorded {
    double cpuPerMinute = -1;       // CPU seconds per minute of the process's run
    double recordingPerMinute = -1; // ours: per minute from the start to the stop of recording
    qint64 bytes = 0;
};

Recorded runRecorder(const QString& program, const QStringList& arguments, const QString& file)
{
    QFile::remove(file);
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    const double before = childCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    process.waitForFinished((kRecordSeconds + 40) * 1000);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    Recorded result;
    const double seconds = double(clock.elapsed()) / 1000;
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && seconds > 0)
        result.cpuPerMinute = (childCpuSeconds() - before) * 60 / seconds;
    result.bytes = QFileInfo(file).size();
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (line.startsWith("recording-cpu-per-minute "))
            result.recordingPerMinute = line.mid(25).toDouble();
    return result;
}

void printSpread(const char* name, QList<double> values, qint64 bytes)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty()) {
        std::printf("  %-38s failed\n", name);
        return;
    }
    std::printf("  %-38s min %6.3f  median %6.3f  max %6.3f s  (%d of %d rounds, last file %lld "
                "KB)\n",
                name, values.first(), values.at(values.size() / 2), values.last(),
                int(values.size()), kRounds, bytes / 1024);
}

int streamRecording()
{
    IcecastServer icecast;
    if (!icecast.available()) {
        std::printf("icecast2 is not available: %s\n", qPrintable(icecast.unavailableReason()));
        return 1;
    }
    QTemporaryDir folder;
    const QString tune = folder.filePath(QStringLiteral("Bench Tune.mp3"));
    if (!Mp3Fixture::writeTone(tune, 60.0) || !icecast.start({tune})) {
        std::printf("the stream server did not start: %s\n", qPrintable(icecast.errorString()));
        return 1;
    }
    QThread::sleep(4);
    const QString url = icecast.streamUrl();
    const QString ours = folder.filePath(QStringLiteral("ours.mp3"));
    const QString theirs = folder.filePath(QStringLiteral("ffmpeg.mp3"));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    std::printf("CPU seconds per minute recording a 128 kbit/s MP3 stream (%d s a round):\n",
                kRecordSeconds);
    for (const int kbps : {128, 256, 96}) {
        QList<double> cpu;
        QList<double> recording;
        qint64 bytes = 0;
        for (int round = 0; round < kRounds; ++round) {
            const Recorded result = runRecorder(
                QCoreApplication::applicationFilePath(),
                {"--record", url, QString::number(kRecordSeconds), ours, QString::number(kbps)},
                ours);
            if (result.cpuPerMinute >= 0)
                cpu.append(result.cpuPerMinute);
            if (result.recordingPerMinute >= 0)
                recording.append(result.recordingPerMinute);
            bytes = result.bytes;
        }
        const QString name = QString("quillmere at %1 kbit/s").arg(kbps);
        printSpread(qPrintable(name + ", process"), cpu, bytes);
        printSpread(qPrintable(name + ", recording"), recording, bytes);
    }
    if (ffmpeg.isEmpty()) {
        std::printf("  ffmpeg is not installed (apt-get install ffmpeg)\n");
        return 0;
    }
    QList<double> cpu;
    qint64 bytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        const Recorded result =
            runRecorder(ffmpeg,
                        {"-nostdin", "-v", "quiet", "-i", url, "-t",
                         QString::number(kRecordSeconds), "-c", "copy", "-f", "mp3", "-y", theirs},
                        theirs);
        if (result.cpuPerMinute >= 0)
            cpu.append(result.cpuPerMinute);
        bytes = result.bytes;
    }
    printSpread("ffmpeg -c copy", cpu, bytes);
    return 0;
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
    qputenv("QT_LOGGING_RULES", "default.debug=false;quillmere.*.debug=false");
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("--record"))
        return record(arguments.value(2), arguments.value(3).toInt(), arguments.value(4),
                      arguments.value(5).toInt());
    const QString section = arguments.value(1);
    if (section.isEmpty() || section == QLatin1String("housekeeping")) {
        quota("within the limit", 512); // 4.9 GB
        quota("over the limit", 1024);  // 9.8 GB: about half of them go
        walkBesideTheWindow("whole", -1);
        walkBesideTheWindow("ended after 2 s", 2000);
        schedule();
    }
    if (section.isEmpty() || section == QLatin1String("stream"))
        return streamRecording();
    return 0;
}

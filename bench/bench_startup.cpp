// Start of the player to its shown main window (the fake web service answering at once, the
// splash's time line and the fixed stage timers left out), on an empty home (the web panel open,
// as on a first start) and on a home whose database holds a large catalogue (10,000 stations,
// 15,000 channels, 40,000 streams, 20,000 broadcasts) with the web panel closed. Every start runs
// in a fresh process, five times; the figures (min, median, max) are the time from the process's
// start to main(), from main() to the open database and to the splash's first paint, the shared
// libraries mapped at that paint, the time from the process's start to the shown window and to
// its first paint, and the PSS of the process tree (the web engine's helpers included) three
// seconds after the start (bench_playcpu gives it while playing). The machine's load is printed
// before and after. Offscreen unless DISPLAY names an X server (then the starts draw there, e.g.
// through bench/run-on-xvfb.sh); there the empty home also starts as a listener starts it, with
// the splash's whole time line, and the time from the splash's end to the window's first paint
// is given.
#include "apppaths.h"
#include "benchmemory.h"
#include "benchpanel.h"
#include "browserdummy.h"
#include "browserview.h"
#include "dbcore.h"
#include "fakewebservice.h"
#include "medialibrary.h"
#include "player.h"
#include "playerprogram.h"
#include "splash.h"
#include "startfixture.h"
#include "startupfirstrun.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace
{
const int kRounds = 5;
const int kSettleMs = 3000;

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Milliseconds since the parent started this process (its stamp in QL_BENCH_T0).
qint64 sinceProcessStartMs()
{
    return (monotonicNs() - qEnvironmentVariable("QL_BENCH_T0").toLongLong()) / 1000000;
}

// The shared libraries this process has mapped.
int mappedLibraries()
{
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash >= 0 && (line.endsWith(".so") || line.contains(".so.")))
            files.insert(line.mid(slash));
    }
    return files.size();
}

bool run(QSqlQuery& query, const QString& sql)
{
    if (query.exec(sql))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(sql));
    return false;
}

// Fills the user database with the large catalogue.
int fill()
{
    copyFirstRunFiles();
    DbCore* db = DbCore::instance();
    if (!db->isOpen())
        return 1;
    QSqlQuery query(db->connection());
    run(query, "BEGIN IMMEDIATE");
    query.prepare("insert into rdb_stations (id,name,typ_id,land_id) values (?,?,?,?)");
    for (int i = 1; i <= 10000; ++i) {
        query.addBindValue(i);
        query.addBindValue(QString("Station %1").arg(i));
        query.addBindValue(i % 7);
        query.addBindValue(i % 60);
        query.exec();
    }
    query.prepare("insert into rdb_channels (id,station_id,name,changetime) values (?,?,?,?)");
    for (int i = 1; i <= 15000; ++i) {
        query.addBindValue(i);
        query.addBindValue(1 + i % 10000);
        query.addBindValue(QString("Channel %1").arg(i));
        query.addBindValue("2024-01-01 00:00:00");
        query.exec();
    }
    query.prepare("insert into rdb_streams (id,channel_id,url,format_id,quality) values "
                  "(?,?,?,?,?)");
    for (int i = 1; i <= 40000; ++i) {
        query.addBindValue(i);
        query.addBindValue(1 + i % 15000);
        query.addBindValue(QString("http://stream%1.example:8000/live").arg(i));
        query.addBindValue(1 + i % 4);
        query.addBindValue(128);
        query.exec();
    }
    query.prepare("insert into pdb_sendungen (channel_id,sendung_name,datum,dauer,status) values "
                  "(?,?,?,?,?)");
    for (int i = 1; i <= 20000; ++i) {
        query.addBindValue(1 + i % 15000);
        query.addBindValue(QString("Broadcast %1").arg(i));
        query.addBindValue("2030-01-01 00:00:00");
        query.addBindValue(3600);
        query.addBindValue(i % 50 == 0 ? 1 : 0);
        query.exec();
    }
    run(query, "COMMIT");
    // Not the first start: no wizard; the web panel closed.
    db->setSysVal("ErsterStart", "nein", true);
    db->setSysVal(BrowserDummy::StateKey, "false", true);
    return 0;
}

// One start, printing "main_ms database_ms splash_ms libraries window_ms tree_pss_kib engine
// media splash_end_ms painted_ms" (database and splash from main(); engine and media: 1 when the
// web engine or the media library was loaded; splash_end_ms when the splash's time ran out,
// painted_ms the window's first paint). With QL_BENCH_SPLASH set the splash keeps its time line,
// otherwise it closes once it has painted.
int start(int argc, char* argv[], qint64 mainMs)
{
    QApplication app(argc, argv);
    copyFirstRunFiles();
    if (!DbCore::instance()->isOpen())
        return 1;
    const qint64 storageMs = sinceProcessStartMs() - mainMs;

    // The splash's first paint and end, the window's first paint.
    struct PaintWatch : QObject {
        qint64 splashMs = -1;
        qint64 splashEndMs = -1;
        qint64 paintedMs = -1;
        int libraries = -1;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::Paint)
                return false;
            if (auto* splash = qobject_cast<Splash*>(watched); splash && splashMs < 0) {
                splashMs = sinceProcessStartMs();
                libraries = mappedLibraries();
                connect(splash, &Splash::splash_closed, this, [this] {
                    if (splashEndMs < 0)
                        splashEndMs = sinceProcessStartMs();
                });
            } else if (paintedMs < 0 && qobject_cast<Player*>(watched)) {
                paintedMs = sinceProcessStartMs();
            }
            return false;
        }
    } watch;
    app.installEventFilter(&watch);
    const bool timeLine = qEnvironmentVariableIsSet("QL_BENCH_SPLASH");

    if (!timeLine)
        Player::setStartupDelays({0, 15000});
    PlayerProgram program;
    Player* player = program.window();
    qint64 windowMs = -1;
    QObject::connect(player, &Player::startupFinished, &app, [&] {
        windowMs = sinceProcessStartMs();
        QTimer::singleShot(kSettleMs, &app, [] { QCoreApplication::exit(0); });
    });
    if (!player->init())
        return 1;
    if (!timeLine) {
        QElapsedTimer waited;
        waited.start();
        while (watch.splashMs < 0 && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        watch.splashEndMs = sinceProcessStartMs();
        player->splash_closed();
    }
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(1); });
    QApplication::exec();
    std::printf("%lld %lld %lld %d %lld %ld %d %d %lld %lld\n", mainMs, storageMs,
                watch.splashMs - mainMs, watch.libraries, windowMs,
                BenchMemory::treePss(QCoreApplication::applicationPid()).totalKib,
                BrowserEngine::isLoaded() ? 1 : 0, MediaLibrary::isLoaded() ? 1 : 0,
                watch.splashEndMs, watch.paintedMs);
    return windowMs < 0 ? 1 : 0;
}

QString programFolder(const QString& root, const QString& serviceIni)
{
    const QString folder = root + "/program/";
    QDir().mkpath(folder + "skins");
    QFile::copy(QStringLiteral(QL_SKIN_DIR) + "/quillmereSkin.so",
                folder + "skins/quillmereSkin.so");
    QFile ini(folder + "quillmere.ini");
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[player]\nname=benchplayer\ndef_skin=quillmereSkin\n" + serviceIni.toUtf8());
    return folder;
}

// Runs this program in a mode with its own home; its output line.
QByteArray child(const QString& root, const QString& program, const QString& mode,
                 QCoreApplication& app, bool timeLine = false)
{
    QProcess process;
    QProcessEnvironment env = StartedProgram::environment(root);
    if (timeLine)
        env.insert("QL_BENCH_SPLASH", "1");
    env.insert("QUILLMERE_PROGRAM_FOLDER", program);
    if (qEnvironmentVariableIsSet("DISPLAY"))
        env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QL_BENCH_T0", QString::number(monotonicNs()));
    // As the program does for root, whose web engine cannot use its sandbox.
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), {mode});
    while (!process.waitForFinished(20))
        app.processEvents();
    return process.readAllStandardOutput().trimmed();
}
} // namespace

int main(int argc, char* argv[])
{
    const qint64 mainMs = qEnvironmentVariableIsSet("QL_BENCH_T0") ? sinceProcessStartMs() : 0;
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (!mode.isEmpty()) {
        BrowserEngine::drawInSoftware(); // as the program does
        BrowserEngine::addEngineFlags();
        AppPaths::setProgramFolder(qEnvironmentVariable("QUILLMERE_PROGRAM_FOLDER"));
        if (mode == "--fill") {
            QCoreApplication app(argc, argv);
            return fill();
        }
        return start(argc, argv, mainMs);
    }

    QCoreApplication app(argc, argv);
    FakeWebService service;
    if (!service.start())
        return 1;
    const QString ini = servePanelPage(service);
    std::printf("%s, %d starts each (min / median / max), load average %s\n",
                qEnvironmentVariableIsSet("DISPLAY") ? "X server" : "offscreen", kRounds,
                BenchMemory::loadAverage().constData());
    // Child columns: main, database, splash (both from main()), libraries, window, PSS, engine,
    // media, splash end, window painted.
    const char* const headings[] = {
        "start>main ms", "main>db ms",      "main>splash ms",   "start>splash ms",
        "libraries",     "start>window ms", "start>painted ms", "splash end>painted ms",
        "tree PSS MiB"};
    std::printf("%-40s", "home");
    for (const char* heading : headings)
        std::printf(" %16s", heading);
    std::printf(" %6s %6s\n", "engine", "media");
    QList<const char*> scenarios{"empty (panel open)", "large catalogue (panel closed)"};
    if (qEnvironmentVariableIsSet("DISPLAY"))
        scenarios << "empty (panel open), splash's time line";
    for (const char* scenario : scenarios) {
        QTemporaryDir root;
        const QString program = programFolder(root.path(), ini);
        const bool large = QByteArray(scenario).startsWith("large");
        const bool timeLine = QByteArray(scenario).endsWith("time line");
        if (large)
            child(root.path(), program, "--fill", app);
        QList<double> columns[9];
        int engine = 0;
        int media = 0;
        for (int i = 0; i < kRounds; ++i) {
            const QList<QByteArray> figures =
                child(root.path(), program, "--start", app, timeLine).split(' ');
            if (figures.size() != 10) {
                std::printf("%-40s start failed\n", scenario);
                continue;
            }
            columns[0] << figures[0].toDouble();
            columns[1] << figures[1].toDouble();
            columns[2] << figures[2].toDouble();
            columns[3] << figures[0].toDouble() + figures[2].toDouble();
            columns[4] << figures[3].toDouble();
            columns[5] << figures[4].toDouble();
            columns[6] << figures[9].toDouble();
            columns[7] << figures[9].toDouble() - figures[8].toDouble();
            columns[8] << figures[5].toDouble() / 1024.0;
            engine += figures[6].toInt();
            media += figures[7].toInt();
        }
        std::printf("%-40s", scenario);
        for (QList<double>& column : columns) {
            std::sort(column.begin(), column.end());
            if (column.isEmpty())
                column << -1;
            std::printf("  %4.0f/%4.0f/%4.0f", column.first(), column.at(column.size() / 2),
                        column.last());
        }
        std::printf(" %4d/%d %4d/%d\n", engine, kRounds, media, kRounds);
    }
    std::printf("load average after: %s\n", BenchMemory::loadAverage().constData());
    return 0;
}

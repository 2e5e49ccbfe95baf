// CPU time of the whole program while it plays a live stream: the real quillmere binary starts
// on a home whose last station plays at start (a local ICY stream, 128 kbit/s MP3 with a title
// every 16 KiB, fake web service), the web panel closed. Once the stream has played for a few
// seconds, the program's CPU time and the voluntary context switches of each of its threads
// (how often they sleep and wake) are read from /proc over kSeconds; five rounds, min, median
// and max, then the threads of the median round. The PSS of the program's process tree is read
// at the end of each round, while it plays. Where mpv is installed it plays the same stream
// through the same ALSA device in every round, measured the same way.
//
// Sound goes where QUILLMERE_AUDIO_DEVICE says ("null" unless set). For PulseAudio start a
// server with a null sink and name its socket, e.g.
//   XDG_RUNTIME_DIR=/tmp/pa pulseaudio -n --daemonize=yes --exit-idle-time=-1
//     --load=module-null-sink --load=module-native-protocol-unix (one line)
//   PULSE_SERVER=unix:/tmp/pa/pulse/native QUILLMERE_AUDIO_DEVICE=default bench_playcpu
// Offscreen unless DISPLAY names an X server.
//
// "bench_playcpu paints" runs the main window in this process instead and counts the paint,
// timer and queued call events of every class over kSeconds of playing (on an X server also
// over kSeconds idle with the web panel open): what repaints or wakes while nothing changes.
//
// "bench_playcpu desktop" measures as a new listener runs the program: on the X server of
// DISPLAY (bench/run-on-xvfb.sh starts Xvfb with openbox, a session bus and a PulseAudio null
// sink around it), the web panel open (a fresh home's default) and closed, Goodvibes and mpv as
// peers in the same rounds (a peer that is not installed is skipped, and said so). Each round
// (seven unless QL_BENCH_ROUNDS says otherwise) measures every player, in an order that turns by
// one from round to round, while it plays with its window shown, again while it plays with every
// window of it minimised (xdotool), and idle with its window shown (nothing playing); figures:
// CPU per minute of the process tree (the web engine's helpers included), the sound server's
// over the same time (bench/run-on-xvfb.sh's, named by QL_BENCH_SOUND_SERVER_PID) and the two
// together, the seconds in which the server spent ten times its usual kernel time, its wake-ups,
// the tree's PSS and its distinct resident pages (each physical page once, from pagemap); then the
// program's CPU, wake-ups and CPU with the server's as ratios to Goodvibes' of the same round,
// shown and minimised (the median of the rounds' ratios beside the goals); then the threads of the
// median round and the paint events per second per widget with the panel open and closed.
// QL_BENCH_OTHER=<another build's bin folder> adds that build's program to the same rounds, panel
// open and closed, playing with its window shown, under the name QL_BENCH_OTHER_NAME ("other"
// unless set): two builds measured side by side, e.g. before and after a change.
//
// "bench_playcpu latency" times the controls as a listener hears them, at the monitor of
// bench/run-on-xvfb.sh's null sink "bench" (parec, 10 ms windows): the volume set to a quarter
// and back, the program's also to near the top of its boost above unity and back, and unmute (until
// the first window from which the sink stays within 1.5 dB of the level it settles at), mute and
// Stop (until the first window from which it stays 40 dB below the level before). The program (a
// fresh home, web panel open) is clicked on its main window's slider and buttons through XTest from
// the bench itself, timed from the moment the click is sent; Goodvibes through its session bus
// interface (the one goodvibes-client uses) and mpv through its JSON socket, their volume set to 25
// of 100, each from the moment the command is sent. A window is stamped when parec hands it over,
// so every figure holds the recorder's own delay too. Every player starts anew each round (ten
// unless QL_BENCH_ROUNDS says otherwise), gets the volume and mute twice each way and Stop once; a
// peer that is not installed, or whose control fails, is skipped and said so. Figures: min, median,
// the figure 9 of 10 presses meet, and max in ms per player and control.
//
// "bench_playcpu footprint" is the desktop mode's playing rounds alone (the program with the
// panel open and closed, the peers) and shows, for the program's median round, where the
// distinct resident pages lie: by process of the tree (the web engine's helpers by their
// "--type") and by mapping (libraries by file name, anonymous memory by process).
#include "apppaths.h"
#include "benchlatency.h"
#include "benchmemory.h"
#include "benchpanel.h"
#include "browserdummy.h"
#include "browserview.h"
#include "dbcore.h"
#include "fakewebservice.h"
#include "icyserver.h"
#include "mp3fixture.h"
#include "player.h"
#include "playercontrol.h"
#include "playerprogram.h"
#include "startfixture.h"
#include "startupfirstrun.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{
constexpr int kRounds = 5;
constexpr int kDesktopRounds = 7;
constexpr int kLatencyRounds = 10;
constexpr int kMinimisedSettleMs = 1000; // from minimising until the measurement starts
constexpr int kSeconds = 20;
constexpr int kPlayBeforeMs = 4000; // playing before the measurement starts

constexpr int kIdleSettleMs = 8000; // from the start until the window is shown and settled
constexpr char kSink[] = "bench";   // as bench/run-on-xvfb.sh names its null sink

struct ThreadUsage {
    QString name;
    double cpuSeconds = 0;
    qint64 switches = 0;
};

// The name of a process from its status file.
QString processName(const QString& pid)
{
    QFile status("/proc/" + pid + "/status");
    if (!status.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(status.readLine().mid(5).trimmed());
}

// Every thread of one process by its id.
QMap<QString, ThreadUsage> processThreads(const QString& pid)
{
    QMap<QString, ThreadUsage> result;
    const QString base = QStringLiteral("/proc/%1/task/").arg(pid);
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString& tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadUsage usage;
        QFile status(base + tid + "/status");
        QFile stat(base + tid + "/stat");
        if (!status.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Name:"))
                usage.name = QString::fromUtf8(line.mid(5).trimmed());
            if (line.startsWith("voluntary_ctxt_switches:"))
                usage.switches = line.mid(24).trimmed().toLongLong();
        }
        // "tid (name) state ..." : utime and stime are the 12th and 13th fields after the name.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        usage.cpuSeconds = (fields.value(11).toDouble() + fields.value(12).toDouble()) / tick;
        result.insert(tid, usage);
    }
    return result;
}

// Every thread of the process tree of `root` by its id; threads of other processes than the
// root carry their process's name before their own.
QMap<QString, ThreadUsage> threads(qint64 root)
{
    QMap<QString, ThreadUsage> result;
    const QString rootPid = QString::number(root);
    for (const QString& pid : BenchMemory::processTree(root)) {
        const QString prefix = pid == rootPid ? QString() : processName(pid) + QStringLiteral(": ");
        for (auto [tid, usage] : processThreads(pid).asKeyValueRange()) {
            usage.name.prepend(prefix);
            result.insert(tid, usage);
        }
    }
    return result;
}

double sum(const QMap<QString, ThreadUsage>& all, bool cpu)
{
    double total = 0;
    for (const ThreadUsage& usage : all)
        total += cpu ? usage.cpuSeconds : double(usage.switches);
    return total;
}

// The fields of a process's /proc stat after its name (utime is the 12th, stime the 13th); empty
// when it is gone.
QList<QByteArray> statFields(const QString& pid)
{
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

// The CPU seconds a process has used, its ended threads included.
double processCpuSeconds(const QString& pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
           double(sysconf(_SC_CLK_TCK));
}

// The kernel time a process has used, its ended threads included, in clock ticks.
qint64 processKernelTicks(const QString& pid)
{
    return statFields(pid).value(12).toLongLong();
}

// The CPU seconds of the process tree of `root` by process id.
QMap<QString, double> treeCpu(qint64 root)
{
    QMap<QString, double> result;
    for (const QString& pid : BenchMemory::processTree(root))
        result.insert(pid, processCpuSeconds(pid));
    return result;
}

// Fills the home's database: channel 1 plays the stream and was the last station played; it
// plays at start unless QL_BENCH_IDLE is set; no first-start wizard, no update offer, the web
// panel open when QL_BENCH_PANEL is "open", else closed.
int fill(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    copyFirstRunFiles();
    DbCore* db = DbCore::instance();
    if (!db->isOpen())
        return 1;
    QSqlQuery query(db->connection());
    query.prepare("insert into rdb_stations (id,name,typ_id,land_id) values (1,'Bench',1,1)");
    query.exec();
    query.prepare("insert into rdb_channels (id,station_id,name,changetime) values "
                  "(1,1,'Bench Channel','2024-01-01 00:00:00')");
    query.exec();
    query.prepare("insert into rdb_streams (id,channel_id,url,format_id,quality) values "
                  "(1,1,?,3,128)");
    query.addBindValue(qEnvironmentVariable("QL_BENCH_STREAM"));
    if (!query.exec())
        return 1;
    query.prepare("insert into rdb_recent_sender (id) values (1)");
    query.exec();
    db->setSysVal("ErsterStart", "nein", true);
    db->setSysVal("CFG_Channel_Play_last_Channel",
                  qEnvironmentVariableIsSet("QL_BENCH_IDLE") ? "0" : "1", false);
    db->setSysVal("CFG_General_Get_UpdateInfo", "0", false);
    db->setSysVal(BrowserDummy::StateKey,
                  qEnvironmentVariable("QL_BENCH_PANEL") == "open" ? "true" : "false", true);
    return 0;
}

// In this process: the main window plays channel 1; paint events per widget class are counted
// over kSeconds once it plays.
int paints(int argc, char* argv[])
{
    QApplication app(argc, argv);
    copyFirstRunFiles();
    if (!DbCore::instance()->isOpen())
        return 1;
    struct PaintCount : QObject {
        bool counting = false;
        QMap<QString, int> counts;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            const QEvent::Type type = event->type();
            const char* kind = type == QEvent::Paint      ? "paint "
                               : type == QEvent::Timer    ? "timer "
                               : type == QEvent::MetaCall ? "queued call "
                                                          : nullptr;
            if (counting && kind) {
                QString name = QString::fromLatin1(kind) + watched->metaObject()->className();
                if (!watched->objectName().isEmpty())
                    name += " " + watched->objectName();
                if (type != QEvent::Paint && watched->parent())
                    name += QStringLiteral(" in ") + watched->parent()->metaObject()->className();
                ++counts[name];
            }
            return false;
        }
    } count;
    app.installEventFilter(&count);
    Player::setStartupDelays({0, 15000});
    PlayerProgram program;
    Player* player = program.window();
    QObject::connect(player, &Player::startupFinished, &app, [&] {
        QTimer::singleShot(kPlayBeforeMs, &app, [&] { count.counting = true; });
        QTimer::singleShot(kPlayBeforeMs + kSeconds * 1000, &app,
                           [] { QCoreApplication::exit(0); });
    });
    if (!player->init())
        return 1;
    QTimer::singleShot(100, player, &Player::splash_closed);
    QApplication::exec();
    std::printf("Paint, timer and queued call events in %d s, by receiver class:\n", kSeconds);
    QList<QPair<int, QString>> sorted;
    for (auto it = count.counts.cbegin(); it != count.counts.cend(); ++it)
        sorted.append({it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (const auto& [n, name] : sorted)
        std::printf("  %6d  %5.1f/s  %s\n", n, double(n) / kSeconds, qPrintable(name));
    return 0;
}

// Serves events for up to ms without spinning: the bench must not load the machine it measures.
void serveEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QProcessEnvironment environment(const QString& root, const QString& program)
{
    QProcessEnvironment env = StartedProgram::environment(root);
    env.insert("QUILLMERE_PROGRAM_FOLDER", program);
    env.insert("QUILLMERE_AUDIO_DEVICE", qEnvironmentVariable("QUILLMERE_AUDIO_DEVICE", "null"));
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        env.remove("QT_LOGGING_RULES");
    if (qEnvironmentVariableIsSet("DISPLAY"))
        env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return env;
}

struct Round {
    int index = -1; // of the round, for the ratios to a peer of the same round
    double cpuPerMinute = -1;
    double switchesPerSecond = -1;
    double serverCpuPerMinute = -1;  // the sound server's over the same time, where it is known
    QList<qint64> serverKernelTicks; // the server's kernel time in each second of that time
    BenchMemory::Pss pss;            // at the end of the measured time
    BenchMemory::ResidentBreakdown resident; // distinct resident pages of the tree, then
    QMap<QString, ThreadUsage> before;
    QMap<QString, ThreadUsage> after;
};

// Minimises every window of the process `pid` (openbox takes the ICCCM request xdotool sends);
// false when it has none or xdotool is missing.
bool minimiseWindows(qint64 pid)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {"search", "--onlyvisible", "--pid", QString::number(pid), "--name", ""});
    if (!search.waitForFinished(5000))
        return false;
    const QList<QByteArray> windows = search.readAllStandardOutput().split('\n');
    int minimised = 0;
    for (const QByteArray& window : windows) {
        if (window.trimmed().isEmpty())
            continue;
        QProcess minimise;
        minimise.start(QStringLiteral("xdotool"),
                       {"windowminimize", QString::fromLatin1(window.trimmed())});
        minimised += minimise.waitForFinished(5000) && minimise.exitCode() == 0 ? 1 : 0;
    }
    return minimised > 0;
}

// One round of a player: `command` started with `arguments`, its output in `log`. Playing, the
// measurement starts once the player reads the stream and has played for a while (and, with
// `minimised`, once its windows are minimised); idle, once its window has had time to show and
// settle, and it must not read the stream.
Round playRound(const QString& command, const QStringList& arguments,
                const QProcessEnvironment& env, const QString& log, IcyServer& stream, bool idle,
                bool minimised)
{
    Round round;
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(log);
    process.start(command, arguments);
    if (!process.waitForStarted(10000))
        return round;
    const auto waitFor = [&](const std::function<bool()>& done, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms && process.state() == QProcess::Running)
            serveEvents(20);
        return done();
    };
    const auto readsStream = [&] { return stream.openConnections() > 0; };
    bool ready = idle
                     ? !waitFor(readsStream, kIdleSettleMs)
                     : waitFor(readsStream, 20000) && !waitFor([] { return false; }, kPlayBeforeMs);
    if (ready && minimised) {
        ready = minimiseWindows(process.processId());
        if (!ready)
            std::printf("  the windows of %s could not be minimised\n", qPrintable(command));
        waitFor([] { return false; }, kMinimisedSettleMs);
    }
    if (ready && process.state() == QProcess::Running) {
        const QString server = qEnvironmentVariable("QL_BENCH_SOUND_SERVER_PID");
        const double serverBefore = server.isEmpty() ? 0 : processCpuSeconds(server);
        const QMap<QString, double> cpuBefore = treeCpu(process.processId());
        round.before = threads(process.processId());
        qint64 kernel = server.isEmpty() ? 0 : processKernelTicks(server);
        for (int second = 0; second < kSeconds; ++second) {
            waitFor([] { return false; }, 1000);
            if (server.isEmpty())
                continue;
            const qint64 now = processKernelTicks(server);
            round.serverKernelTicks << now - kernel;
            kernel = now;
        }
        const QMap<QString, double> cpuAfter = treeCpu(process.processId());
        if (!server.isEmpty())
            round.serverCpuPerMinute = (processCpuSeconds(server) - serverBefore) * 60 / kSeconds;
        round.after = threads(process.processId());
        round.pss = BenchMemory::treePss(process.processId());
        round.resident = BenchMemory::residentBreakdown(process.processId());
        if (readsStream() != idle && process.state() == QProcess::Running) {
            double cpu = 0;
            for (auto [pid, seconds] : cpuAfter.asKeyValueRange())
                cpu += seconds - cpuBefore.value(pid);
            round.cpuPerMinute = cpu * 60 / kSeconds;
            round.switchesPerSecond =
                (sum(round.after, false) - sum(round.before, false)) / kSeconds;
        }
    }
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return round;
}

QString spread(QList<double> values, const char* unit)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty())
        return QStringLiteral("failed");
    return QString::asprintf("min %7.2f  median %7.2f  max %7.2f %s", values.first(),
                             values.at(values.size() / 2), values.last(), unit);
}

void printThreads(const Round& round)
{
    QList<QPair<double, QString>> rows;
    for (auto it = round.after.cbegin(); it != round.after.cend(); ++it) {
        const ThreadUsage start = round.before.value(it.key());
        const double wakeups = double(it->switches - start.switches) / kSeconds;
        const double cpu = (it->cpuSeconds - start.cpuSeconds) * 60 / kSeconds;
        if (wakeups < 0.05 && cpu < 0.005)
            continue;
        rows.append({cpu, QString::asprintf("    %-34s %8.1f/s %7.2f s/min",
                                            qPrintable(it->name.left(34)), wakeups, cpu)});
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a > b; });
    for (const auto& row : rows)
        std::printf("%s\n", qPrintable(row.second));
}

// The seconds in which the sound server spent at least 10 times its median second's kernel time
// and at least 50 ms (the bursts of kernel time once seen while the program played), over all
// rounds of a player.
void printKernelHeavySeconds(const QList<Round>& rounds)
{
    QList<qint64> seconds;
    for (const Round& round : rounds)
        seconds += round.serverKernelTicks;
    if (seconds.isEmpty())
        return;
    QList<qint64> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    const double tickMs = 1000.0 / double(sysconf(_SC_CLK_TCK));
    const qint64 median = sorted.at(sorted.size() / 2);
    const qint64 least = std::max<qint64>(10 * median, qint64(std::ceil(50 / tickMs)));
    QStringList heavy;
    for (int i = 0; i < seconds.size(); ++i)
        if (seconds.at(i) >= least)
            heavy << QString::asprintf("%.0f ms", double(seconds.at(i)) * tickMs);
    std::printf("  server's kernel time a second: median %.0f ms, max %.0f ms; seconds of at least "
                "%.0f ms: %lld of %lld%s%s\n",
                double(median) * tickMs, double(sorted.last()) * tickMs, double(least) * tickMs,
                qint64(heavy.size()), qint64(seconds.size()), heavy.isEmpty() ? "" : ": ",
                qPrintable(heavy.join(", ")));
}

// A player measured in every round, playing or idle with its window shown.
struct Contender {
    QString name;
    QString command;
    QStringList arguments;
    QProcessEnvironment env;
    bool idle = false;
    QList<Round> played;
    bool minimised = false; // playing with every window minimised
};

enum class Figure { Cpu, WakeUps, CpuWithServer };

// A round's figure; the CPU with the server's is -1 when the server's is not known.
double figure(const Round& round, Figure which)
{
    switch (which) {
    case Figure::Cpu:
        return round.cpuPerMinute;
    case Figure::WakeUps:
        return round.switchesPerSecond;
    case Figure::CpuWithServer:
        return round.serverCpuPerMinute < 0 ? -1 : round.cpuPerMinute + round.serverCpuPerMinute;
    }
    return -1;
}

// The median of the rounds' ratios of `ours` to `peer`'s figure of the same round, with how many
// rounds both have; -1 when none.
QPair<double, int> medianRatio(const Contender& ours, const Contender& peer, Figure which)
{
    QList<double> ratios;
    for (const Round& round : ours.played)
        for (const Round& other : peer.played)
            if (other.index == round.index) {
                const double base = figure(other, which);
                if (base > 0 && figure(round, which) >= 0)
                    ratios << figure(round, which) / base;
            }
    std::sort(ratios.begin(), ratios.end());
    if (ratios.isEmpty())
        return {-1, 0};
    const int n = int(ratios.size());
    const double median = n % 2 ? ratios.at(n / 2) : (ratios.at(n / 2 - 1) + ratios.at(n / 2)) / 2;
    return {median, n};
}

// The program's CPU and wake-ups as ratios to Goodvibes' of the same rounds, playing with the
// window shown and minimised, beside the goals.
void printRatios(const QList<Contender>& contenders)
{
    const auto peerOf = [&](bool minimised) -> const Contender* {
        for (const Contender& c : contenders)
            if (c.name.startsWith("Goodvibes") && !c.idle && c.minimised == minimised)
                return &c;
        return nullptr;
    };
    bool any = false;
    for (const Contender& ours : contenders) {
        const Contender* peer = peerOf(ours.minimised);
        if (!ours.name.startsWith("quillmere") || ours.idle || !peer)
            continue;
        if (!any)
            std::printf("Ratios to Goodvibes of the same round (median of the rounds' ratios; "
                        "goals: CPU shown <= 1.4, minimised <= 1.1, wake-ups <= 1.25; with the "
                        "sound server's CPU <= 1.25):\n");
        any = true;
        const QPair<double, int> cpu = medianRatio(ours, *peer, Figure::Cpu);
        const QPair<double, int> wakeups = medianRatio(ours, *peer, Figure::WakeUps);
        const QPair<double, int> together = medianRatio(ours, *peer, Figure::CpuWithServer);
        std::printf("  %-44s CPU %5.2fx  wake-ups %5.2fx  with the server %5.2fx  (%d rounds)\n",
                    qPrintable(ours.name), cpu.first, wakeups.first, together.first, cpu.second);
    }
}

// Where the distinct resident pages of a round lie: by process, then by mapping (each of at
// least 1 MiB, the rest summed).
void printResident(const BenchMemory::ResidentBreakdown& resident)
{
    std::printf("  by process:\n");
    for (const auto& [process, kib] : resident.processes)
        std::printf("    %-40s %8.1f MiB\n", qPrintable(process), kib / 1024.0);
    QList<QPair<long, QString>> mappings;
    long smaller = 0;
    for (auto [mapping, kib] : resident.mappings.asKeyValueRange()) {
        if (kib >= 1024)
            mappings.append({kib, mapping});
        else
            smaller += kib;
    }
    std::sort(mappings.begin(), mappings.end(), std::greater<>());
    std::printf("  by mapping:\n");
    for (const auto& [kib, mapping] : mappings)
        std::printf("    %-58s %8.1f MiB\n", qPrintable(mapping.left(58)), kib / 1024.0);
    std::printf("    %-58s %8.1f MiB\n", "each under 1 MiB", smaller / 1024.0);
}

// Runs every contender once a round, one after the other, so that the machine's load weighs
// on all of them alike; then the figures of each, and the threads of its median round (with
// `breakdown`: where the resident pages of the program's median round lie instead).
int measure(QList<Contender>& contenders, int rounds, const QString& logFolder, IcyServer& stream,
            bool breakdown)
{
    for (int i = 0; i < rounds; ++i) {
        // Each round starts one player later, so that none always runs first or after another.
        for (int turn = 0; turn < contenders.size(); ++turn) {
            Contender& contender = contenders[(turn + i) % contenders.size()];
            const QString log = logFolder + "/program.log";
            Round round = playRound(contender.command, contender.arguments, contender.env, log,
                                    stream, contender.idle, contender.minimised);
            round.index = i;
            if (round.cpuPerMinute < 0) {
                QFile output(log);
                output.open(QIODevice::ReadOnly);
                std::printf(
                    "  round %d: %s did not %s; its output ends:\n%s\n", i + 1,
                    qPrintable(contender.name), contender.idle ? "stay idle" : "play",
                    output.readAll()
                        .replace("This plugin does not support setting window opacity\n", "")
                        .right(3000)
                        .constData());
                continue;
            }
            contender.played.append(round);
        }
        std::fflush(stdout);
    }
    bool allPlayed = true;
    for (Contender& contender : contenders) {
        QList<double> cpu;
        QList<double> server;
        QList<double> together;
        QList<double> switches;
        QList<double> pss[3];
        QList<double> resident;
        for (const Round& round : contender.played) {
            cpu << round.cpuPerMinute;
            if (round.serverCpuPerMinute >= 0) {
                server << round.serverCpuPerMinute;
                together << figure(round, Figure::CpuWithServer);
            }
            switches << round.switchesPerSecond;
            pss[0] << round.pss.totalKib / 1024.0;
            pss[1] << round.pss.anonKib / 1024.0;
            pss[2] << round.pss.fileKib / 1024.0;
            if (round.resident.totalKib >= 0)
                resident << round.resident.totalKib / 1024.0;
        }
        std::printf("%s (%lld rounds)\n", qPrintable(contender.name),
                    qint64(contender.played.size()));
        std::printf("  CPU per minute      %s\n", qPrintable(spread(cpu, "s")));
        if (!server.isEmpty()) {
            std::printf("  sound server's      %s\n", qPrintable(spread(server, "s")));
            std::printf("  the two together    %s\n", qPrintable(spread(together, "s")));
            printKernelHeavySeconds(contender.played);
        }
        std::printf("  wake-ups            %s\n", qPrintable(spread(switches, "/s")));
        std::printf("  process tree PSS    %s\n", qPrintable(spread(pss[0], "MiB")));
        std::printf("    anonymous         %s\n", qPrintable(spread(pss[1], "MiB")));
        std::printf("    files             %s\n", qPrintable(spread(pss[2], "MiB")));
        if (!resident.isEmpty())
            std::printf("  distinct resident   %s\n", qPrintable(spread(resident, "MiB")));
        allPlayed = allPlayed && !contender.played.isEmpty();
    }
    if (!breakdown)
        printRatios(contenders);
    for (Contender& contender : contenders) {
        QList<Round>& played = contender.played;
        if (played.isEmpty())
            continue;
        if (breakdown) {
            if (!contender.name.startsWith("quillmere"))
                continue;
            std::sort(played.begin(), played.end(), [](const Round& a, const Round& b) {
                return a.resident.totalKib < b.resident.totalKib;
            });
            std::printf("Distinct resident pages of %s, median round:\n",
                        qPrintable(contender.name));
            printResident(played.at(played.size() / 2).resident);
            continue;
        }
        std::sort(played.begin(), played.end(),
                  [](const Round& a, const Round& b) { return a.cpuPerMinute < b.cpuPerMinute; });
        std::printf("Threads of %s, median round (wake-ups, CPU per minute):\n",
                    qPrintable(contender.name));
        printThreads(played.at(played.size() / 2));
    }
    return allPlayed ? 0 : 1;
}

// Goodvibes' environment: a home of its own under root, settings in memory.
QProcessEnvironment goodvibesEnvironment(const QString& root)
{
    QProcessEnvironment env = StartedProgram::environment(root + "/goodvibes");
    env.remove("QT_QPA_PLATFORM");
    env.insert("GSETTINGS_BACKEND", "memory");
    env.insert("NO_AT_BRIDGE", "1");
    return env;
}

// The players of the latency mode: the program from its home, the peers that are installed (a
// missing one is named).
std::vector<std::unique_ptr<BenchLatency::Contender>>
latencyContenders(const QString& name, const QString& program, const QProcessEnvironment& env,
                  const QString& address, const QString& root)
{
    std::vector<std::unique_ptr<BenchLatency::Contender>> result;
    result.push_back(BenchLatency::program(
        name, program, env, QCoreApplication::applicationDirPath() + "/skins/quillmereSkin.so"));
    const QString goodvibes = QStandardPaths::findExecutable(QStringLiteral("goodvibes"));
    if (goodvibes.isEmpty())
        std::printf("Goodvibes is not installed: skipped (apt-get install goodvibes)\n");
    else
        result.push_back(BenchLatency::goodvibes(goodvibes, address, goodvibesEnvironment(root)));
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (mpv.isEmpty())
        std::printf("mpv is not installed: skipped (apt-get install mpv)\n");
    else
        result.push_back(BenchLatency::mpv(mpv, address, root + "/mpv.socket"));
    return result;
}

// The peers of the desktop mode that are installed, playing the stream or idle; a missing one
// is named.
QList<Contender> peers(const QString& address, const QString& device, const QString& root)
{
    QList<Contender> result;
    const QString goodvibes = QStandardPaths::findExecutable(QStringLiteral("goodvibes"));
    if (goodvibes.isEmpty()) {
        std::printf("Goodvibes is not installed: skipped (apt-get install goodvibes)\n");
    } else {
        // It plays the station given on its command line.
        const QProcessEnvironment env = goodvibesEnvironment(root);
        result.append({"Goodvibes, playing", goodvibes, {address}, env, false, {}});
        result.append({"Goodvibes, playing minimised", goodvibes, {address}, env, false, {}, true});
        result.append({"Goodvibes, idle", goodvibes, {}, env, true, {}});
    }
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (mpv.isEmpty()) {
        std::printf("mpv is not installed: skipped (apt-get install mpv)\n");
    } else {
        const QStringList common{"--no-config", "--really-quiet", "--no-video"};
        const QString output = device == "null" ? QString("--ao=null") : QString("--ao=alsa");
        result.append({"mpv, playing",
                       mpv,
                       common + QStringList{output, "--audio-device=alsa/" + device, address},
                       QProcessEnvironment::systemEnvironment(),
                       false,
                       {}});
        result.append({"mpv, idle (window shown)",
                       mpv,
                       common + QStringList{"--idle=yes", "--force-window=yes"},
                       QProcessEnvironment::systemEnvironment(),
                       true,
                       {}});
    }
    return result;
}
} // namespace

int main(int argc, char* argv[])
{
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (mode == "--fill" || mode == "--paints") {
        BrowserEngine::drawInSoftware(); // as the program does
        BrowserEngine::addEngineFlags();
        AppPaths::setProgramFolder(qEnvironmentVariable("QUILLMERE_PROGRAM_FOLDER"));
        return mode == "--fill" ? fill(argc, argv) : paints(argc, argv);
    }
    const bool footprint = mode == "footprint";
    const bool latency = mode == "latency";
    const bool desktop = mode == "desktop" || footprint;
    if ((desktop || latency) && !qEnvironmentVariableIsSet("DISPLAY")) {
        std::printf("bench_playcpu %s: no X server in DISPLAY (bench/run-on-xvfb.sh)\n",
                    qPrintable(mode));
        return 1;
    }

    if (latency && (!qEnvironmentVariableIsSet("PULSE_SERVER") ||
                    QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty())) {
        std::printf("bench_playcpu latency: no PulseAudio server in PULSE_SERVER, or no parec "
                    "(bench/run-on-xvfb.sh)\n");
        return 1;
    }

    // The latency mode draws the skin's pictures to find its controls.
    const std::unique_ptr<QCoreApplication> app =
        latency ? std::make_unique<QGuiApplication>(argc, argv)
                : std::make_unique<QCoreApplication>(argc, argv);
    FakeWebService service;
    IcyServer stream;
    const QTemporaryDir files;
    const QString tone = files.filePath("tone.mp3");
    QFile toneFile(tone);
    if (!service.start() || !Mp3Fixture::writeTone(tone, 30.0) ||
        !toneFile.open(QIODevice::ReadOnly))
        return 1;
    IcyServer::Route route = IcyServer::liveRoute(toneFile.readAll(), 64 * 1024);
    route.metaInterval = 16000;
    route.metaBlocks = {IcyServer::streamTitle("Bench Artist - Bench Title")};
    stream.setRoute("/live", route);
    const QString ini = servePanelPage(service);
    qputenv("QL_BENCH_STREAM", stream.url("/live").toUtf8());

    // A home of its own for each way the program starts: web panel open or closed, playing or
    // idle.
    const QTemporaryDir root;
    struct Home {
        QString name;
        bool open;
        bool idle;
        QString folder;
        QString program;
        bool minimised = false;
        QString built; // the build folder the program comes from, this bench's own if empty
    };
    const QString otherBuild = qEnvironmentVariable("QL_BENCH_OTHER");
    const QString otherName = qEnvironmentVariable("QL_BENCH_OTHER_NAME", "other");
    QList<Home> homes;
    if (desktop || (mode == "paints" && qEnvironmentVariableIsSet("DISPLAY"))) {
        homes = {{"quillmere, panel open, playing", true, false, {}, {}},
                 {"quillmere, panel closed, playing", false, false, {}, {}}};
        // QL_BENCH_OTHER=<build's bin folder> plays another build beside this one, shown.
        if (desktop && !otherBuild.isEmpty())
            homes += {{"quillmere " + otherName + ", panel open, playing",
                       true,
                       false,
                       {},
                       {},
                       false,
                       otherBuild},
                      {"quillmere " + otherName + ", panel closed, playing",
                       false,
                       false,
                       {},
                       {},
                       false,
                       otherBuild}};
        if (!footprint && mode != "paints")
            homes += {{"quillmere, panel open, playing minimised", true, false, {}, {}, true},
                      {"quillmere, panel closed, playing minimised", false, false, {}, {}, true},
                      {"quillmere, panel open, idle", true, true, {}, {}}};
    } else if (latency) {
        homes = {{"quillmere, panel open", true, false, {}, {}}};
    } else {
        homes = {{"quillmere", false, false, {}, {}}};
    }
    for (int i = 0; i < homes.size(); ++i) {
        Home& home = homes[i];
        home.folder = root.path() + "/home" + QString::number(i + 1);
        QDir().mkpath(home.folder);
        home.program =
            StartedProgram::makeProgramFolder(home.folder, "benchplayer", ini, true, home.built);
        QProcessEnvironment env = environment(home.folder, home.program);
        env.insert("QL_BENCH_PANEL", home.open ? "open" : "closed");
        if (home.idle)
            env.insert("QL_BENCH_IDLE", "1");
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--fill"});
        while (child.state() != QProcess::NotRunning)
            serveEvents(20);
        if (child.exitCode() != 0) {
            std::printf("the home could not be filled\n");
            return 1;
        }
    }
    const auto paintsOf = [&](const Home& home) {
        QProcess child;
        QProcessEnvironment env = environment(home.folder, home.program);
        env.insert("QL_BENCH_PANEL", home.open ? "open" : "closed");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--paints"});
        while (child.state() != QProcess::NotRunning)
            serveEvents(20);
        std::printf("%s\n%s", qPrintable(home.name), child.readAllStandardOutput().constData());
        return child.exitCode() == 0;
    };
    if (mode == "paints") {
        bool painted = true;
        for (const Home& home : homes)
            painted = paintsOf(home) && painted;
        return painted ? 0 : 1;
    }

    // The latency mode judges 9 of 10 presses: ten rounds, one Stop each.
    const int rounds = qEnvironmentVariableIntValue("QL_BENCH_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("QL_BENCH_ROUNDS")
                       : latency ? kLatencyRounds
                       : desktop ? kDesktopRounds
                                 : kRounds;
    if (latency) {
        std::printf("Controls heard at the sink \"%s\", %d rounds, load average %s, %d cores\n",
                    kSink, rounds, BenchMemory::loadAverage().constData(),
                    QThread::idealThreadCount());
        const Home& home = homes.first();
        auto contenders = latencyContenders(home.name, home.program + "quillmere",
                                            environment(home.folder, home.program),
                                            stream.url("/live"), root.path());
        const int result = BenchLatency::measure(contenders, rounds, kSink,
                                                 QProcessEnvironment::systemEnvironment());
        std::printf("load average after: %s\n", BenchMemory::loadAverage().constData());
        return result;
    }
    const QString device = qEnvironmentVariable("QUILLMERE_AUDIO_DEVICE", "null");
    std::printf("Whole program playing a 128 kbit/s MP3 stream, %s, sound device \"%s\", %d s a "
                "round, %d rounds, load average %s, %d cores\n",
                desktop                                ? qPrintable("X server (" + mode + " mode)")
                : qEnvironmentVariableIsSet("DISPLAY") ? "X server"
                                                       : "offscreen",
                qPrintable(device), kSeconds, rounds, BenchMemory::loadAverage().constData(),
                QThread::idealThreadCount());
    QList<Contender> contenders;
    for (const Home& home : homes)
        contenders.append({home.name,
                           home.program + "quillmere",
                           {},
                           environment(home.folder, home.program),
                           home.idle,
                           {},
                           home.minimised});
    if (desktop) {
        contenders += peers(stream.url("/live"), device, root.path());
        if (footprint)
            contenders.removeIf([](const Contender& c) { return c.idle; });
        // QL_BENCH_ONLY=<text>[|<text>...] keeps the players whose name holds one of the texts;
        // a text ending in "$" must end the name.
        if (const QStringList only =
                qEnvironmentVariable("QL_BENCH_ONLY").split('|', Qt::SkipEmptyParts);
            !only.isEmpty())
            contenders.removeIf([&](const Contender& c) {
                return std::none_of(only.begin(), only.end(), [&](const QString& text) {
                    return text.endsWith('$') ? c.name.endsWith(text.chopped(1))
                                              : c.name.contains(text);
                });
            });
    } else if (const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
               !mpv.isEmpty()) {
        // The peer plays the same stream through the same ALSA device.
        contenders.append({"mpv",
                           mpv,
                           {"--no-config", "--really-quiet", "--no-video",
                            device == "null" ? QString("--ao=null") : QString("--ao=alsa"),
                            "--audio-device=alsa/" + device, stream.url("/live")},
                           QProcessEnvironment::systemEnvironment(),
                           false,
                           {}});
    }
    const int result = measure(contenders, rounds, root.path(), stream, footprint);
    std::printf("load average after: %s\n", BenchMemory::loadAverage().constData());
    if (desktop && !footprint) {
        std::printf(
            "Paint, timer and queued call events while playing (in-process main window):\n");
        for (const Home& home : homes)
            if (!home.idle && !home.minimised && home.built.isEmpty())
                paintsOf(home);
    }
    return result;
}

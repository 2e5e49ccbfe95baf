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
// timer and queued call events of every class over kSeconds of playing: what repaints or wakes
// while nothing changes.
#include "apppaths.h"
#include "benchmemory.h"
#include "browserdummy.h"
#include "dbcore.h"
#include "fakewebservice.h"
#include "icyserver.h"
#include "mp3fixture.h"
#include "player.h"
#include "playercontrol.h"
#include "startfixture.h"
#include "startupfirstrun.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{
constexpr int kRounds = 5;
constexpr int kSeconds = 20;
constexpr int kPlayBeforeMs = 4000; // playing before the measurement starts

struct ThreadUsage {
    QString name;
    double cpuSeconds = 0;
    qint64 switches = 0;
};

// Every thread of the process by its id.
QMap<QString, ThreadUsage> threads(qint64 pid)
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

double sum(const QMap<QString, ThreadUsage>& all, bool cpu)
{
    double total = 0;
    for (const ThreadUsage& usage : all)
        total += cpu ? usage.cpuSeconds : double(usage.switches);
    return total;
}

// Fills the home's database: channel 1 plays the stream and was the last station played; it
// plays at start; no first-start wizard, no update offer, the web panel closed.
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
    db->setSysVal("CFG_Channel_Play_last_Channel", "1", false);
    db->setSysVal("CFG_General_Get_UpdateInfo", "0", false);
    db->setSysVal(BrowserDummy::StateKey, "false", true);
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
    Player::setStartupDelays({0, 10, 15000});
    Player* player = Player::instance();
    QObject::connect(player, &Player::startupFinished, &app, [&] {
        QTimer::singleShot(kPlayBeforeMs, &app, [&] { count.counting = true; });
        QTimer::singleShot(kPlayBeforeMs + kSeconds * 1000, &app,
                           [] { QCoreApplication::exit(0); });
    });
    if (!player->init())
        return 1;
    QTimer::singleShot(100, player, &Player::splash_closed);
    QApplication::exec();
    std::printf("Paint, timer and queued call events in %d s of playing, by receiver class:\n",
                kSeconds);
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
    double cpuPerMinute = -1;
    double switchesPerSecond = -1;
    BenchMemory::Pss pss; // at the end of the measured time
    QMap<QString, ThreadUsage> before;
    QMap<QString, ThreadUsage> after;
};

// One round of a player: `command` started with `arguments`, its output in `log`.
Round playRound(const QString& command, const QStringList& arguments,
                const QProcessEnvironment& env, const QString& log, IcyServer& stream)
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
    if (waitFor([&] { return stream.openConnections() > 0; }, 20000)) {
        waitFor([] { return false; }, kPlayBeforeMs);
        round.before = threads(process.processId());
        waitFor([] { return false; }, kSeconds * 1000);
        round.after = threads(process.processId());
        round.pss = BenchMemory::treePss(process.processId());
        if (stream.openConnections() > 0 && !round.after.isEmpty()) {
            round.cpuPerMinute = (sum(round.after, true) - sum(round.before, true)) * 60 / kSeconds;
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
        rows.append({wakeups, QString::asprintf("  %-18s %8.1f/s %7.2f s/min", qPrintable(it->name),
                                                wakeups, cpu)});
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a > b; });
    std::printf("Threads of the median round (wake-ups, CPU per minute):\n");
    for (const auto& row : rows)
        std::printf("%s\n", qPrintable(row.second));
}
} // namespace

int main(int argc, char* argv[])
{
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (mode == "--fill" || mode == "--paints") {
        AppPaths::setProgramFolder(qEnvironmentVariable("QUILLMERE_PROGRAM_FOLDER"));
        return mode == "--fill" ? fill(argc, argv) : paints(argc, argv);
    }

    QCoreApplication app(argc, argv);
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

    const QTemporaryDir root;
    const QString program =
        StartedProgram::makeProgramFolder(root.path(), "benchplayer", service.serviceIni());
    qputenv("QL_BENCH_STREAM", stream.url("/live").toUtf8());
    const auto runChild = [&](const QString& childMode, bool print) {
        QProcess child;
        child.setProcessEnvironment(environment(root.path(), program));
        child.start(QCoreApplication::applicationFilePath(), {childMode});
        while (child.state() != QProcess::NotRunning)
            serveEvents(20);
        if (print)
            std::printf("%s", child.readAllStandardOutput().constData());
        return child.exitCode() == 0;
    };
    if (!runChild("--fill", false)) {
        std::printf("the home could not be filled\n");
        return 1;
    }
    if (mode == "paints")
        return runChild("--paints", true) ? 0 : 1;

    const int rounds = qEnvironmentVariableIntValue("QL_BENCH_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("QL_BENCH_ROUNDS")
                           : kRounds;
    std::printf("Whole program playing a 128 kbit/s MP3 stream, %s, sound device \"%s\", %d s a "
                "round, %d rounds, load average %s\n",
                qEnvironmentVariableIsSet("DISPLAY") ? "X server" : "offscreen",
                qPrintable(qEnvironmentVariable("QUILLMERE_AUDIO_DEVICE", "null")), kSeconds,
                rounds, BenchMemory::loadAverage().constData());
    // The peer plays the same stream through the same ALSA device.
    struct Contender {
        QString name;
        QString command;
        QStringList arguments;
        QProcessEnvironment env;
        QList<Round> played;
    };
    QList<Contender> contenders{
        {"quillmere", program + "quillmere", {}, environment(root.path(), program), {}}};
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (!mpv.isEmpty()) {
        const QString device = qEnvironmentVariable("QUILLMERE_AUDIO_DEVICE", "null");
        contenders.append({"mpv",
                           mpv,
                           {"--no-config", "--really-quiet", "--no-video",
                            device == "null" ? QString("--ao=null") : QString("--ao=alsa"),
                            "--audio-device=alsa/" + device, stream.url("/live")},
                           QProcessEnvironment::systemEnvironment(),
                           {}});
    }
    for (int i = 0; i < rounds; ++i) {
        for (Contender& contender : contenders) {
            const QString log = root.path() + "/program.log";
            const Round round =
                playRound(contender.command, contender.arguments, contender.env, log, stream);
            if (round.cpuPerMinute < 0) {
                QFile output(log);
                output.open(QIODevice::ReadOnly);
                std::printf(
                    "  round %d: %s did not play; its output ends:\n%s\n", i + 1,
                    qPrintable(contender.name),
                    output.readAll()
                        .replace("This plugin does not support setting window opacity\n", "")
                        .right(3000)
                        .constData());
                continue;
            }
            contender.played.append(round);
        }
    }
    for (Contender& contender : contenders) {
        QList<double> cpu;
        QList<double> switches;
        QList<double> pss[3];
        for (const Round& round : contender.played) {
            cpu << round.cpuPerMinute;
            switches << round.switchesPerSecond;
            pss[0] << round.pss.totalKib / 1024.0;
            pss[1] << round.pss.anonKib / 1024.0;
            pss[2] << round.pss.fileKib / 1024.0;
        }
        std::printf("%s\n", qPrintable(contender.name));
        std::printf("  CPU per minute      %s\n", qPrintable(spread(cpu, "s")));
        std::printf("  context switches    %s\n", qPrintable(spread(switches, "/s")));
        std::printf("  process tree PSS    %s\n", qPrintable(spread(pss[0], "MiB")));
        std::printf("    anonymous         %s\n", qPrintable(spread(pss[1], "MiB")));
        std::printf("    files             %s\n", qPrintable(spread(pss[2], "MiB")));
    }
    std::printf("load average after: %s\n", BenchMemory::loadAverage().constData());
    QList<Round>& played = contenders.first().played;
    if (!played.isEmpty()) {
        std::sort(played.begin(), played.end(),
                  [](const Round& a, const Round& b) { return a.cpuPerMinute < b.cpuPerMinute; });
        printThreads(played.at(played.size() / 2));
    }
    return played.isEmpty() ? 1 : 0;
}

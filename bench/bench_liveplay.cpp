// Live-play benchmark: a channel of the catalogue whose stream is a local 128 kbit/s MP3 ICY
// stream (64 KiB start-up burst, then paced). Measures the time from the channel player's play
// request to the first buffer handed to the loudspeaker sink (null sound device), and the CPU
// time per minute of playback; beside them the same figures for ffplay or mpv when installed.

#include "cchannelplayer.h"
#include "cwavoutput.h"
#include "database.h"
#include "icyserver.h"
#include "mp3fixture.h"
#include "sqlhelpers.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/resource.h>

namespace
{

constexpr int kChannelId = 4242;
constexpr int kRuns = 7;
constexpr int kCpuSeconds = 20;

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

void waitFor(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
}

// The loudspeaker, noting when the first buffer arrives.
class TimedSpeaker : public cWavOutput
{
public:
    void Write(quint32 output, qint64 time, qint64 duration, quint32 flags, const uchar* data,
               quint32 length) override
    {
        qint64 none = -1;
        m_first.compare_exchange_strong(none, m_clock.nsecsElapsed());
        cWavOutput::Write(output, time, duration, flags, data, length);
    }
    void restart()
    {
        m_first = -1;
        m_clock.start();
    }
    double firstMs() const { return double(m_first) / 1e6; }
    bool hasFirst() const { return m_first >= 0; }

private:
    QElapsedTimer m_clock;
    std::atomic<qint64> m_first{-1};
};

bool addChannel(const QString& url)
{
    return Sql::exec(QStringLiteral("insert into rdb_stations (id,name) values (?,?)"),
                     {kChannelId, "Bench"}) &&
           Sql::exec(QStringLiteral("insert into rdb_channels (id,station_id,name,changetime) "
                                    "values (?,?,?,?)"),
                     {kChannelId, kChannelId, "Bench", "2024-01-01T00:00:00"}) &&
           Sql::exec(QStringLiteral("insert into rdb_streams (id,channel_id,url,format_id,quality) "
                                    "values (?,?,?,?,?)"),
                     {kChannelId, kChannelId, url, 3, 100});
}

// A channel player with the loudspeaker attached, thread ready, playing the channel until the
// first buffer has reached the loudspeaker (measured from the play request).
class BenchPlay
{
public:
    explicit BenchPlay(cChannel* channel)
    {
        m_player.startThread();
        m_player.SetOutputDevice(&m_speaker);
        m_speaker.restart();
        m_player.PlayChannel(channel);
        waitFor([this] { return m_speaker.hasFirst(); }, 10000);
    }
    ~BenchPlay()
    {
        m_player.Stop();
        m_player.RemoveOutputDevice(&m_speaker);
    }
    double firstBufferMs() const { return m_speaker.hasFirst() ? m_speaker.firstMs() : -1; }

private:
    TimedSpeaker m_speaker;
    cChannelPlayer m_player;
};

// CPU of this process over kCpuSeconds of playback; the server runs in a process of its own and
// this thread sleeps, so everything counted is the player's.
double cpuWhilePlaying(cChannel* channel)
{
    BenchPlay play(channel);
    const double cpu = cpuSeconds();
    QThread::sleep(kCpuSeconds);
    return cpuSeconds() - cpu;
}

struct External {
    QString name;
    QStringList firstAudioArgs; // plays a moment and exits
    QStringList playArgs;       // plays kCpuSeconds and exits
};

// Time to first audio (the program's whole run for a few milliseconds of audio) and CPU per
// minute of an external player on the same stream.
void measureExternal(const External& player, const QString& url)
{
    const QString program = QStandardPaths::findExecutable(player.name);
    if (program.isEmpty()) {
        std::printf("  %-36s not installed\n", qPrintable(player.name));
        return;
    }
    QList<double> first;
    for (int i = 0; i < kRuns; ++i) {
        QProcess process;
        QElapsedTimer clock;
        clock.start();
        process.start(program, QStringList(player.firstAudioArgs) << url);
        process.waitForFinished(30000);
        first.append(double(clock.nsecsElapsed()) / 1e6);
    }
    QProcess process;
    const double cpu = childCpuSeconds();
    process.start(program, QStringList(player.playArgs) << url);
    process.waitForFinished((kCpuSeconds + 30) * 1000);
    const double used = childCpuSeconds() - cpu;
    std::printf("  %-36s first audio %7.1f ms   cpu %6.3f s per minute\n", qPrintable(player.name),
                median(first), used * 60 / kCpuSeconds);
}

} // namespace

// The stream server, run as a child process: prints its port and serves until killed.
int serve()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stream.mp3"));
    if (!Mp3Fixture::writeTone(path, 60.0)) {
        std::printf("0 %s\n", qPrintable(Mp3Fixture::errorString()));
        return 1;
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    IcyServer server;
    IcyServer::Route route;
    route.body = file.readAll();
    route.loop = true;
    route.name = "Bench Radio";
    route.metaInterval = 8192;
    route.metaBlocks = {IcyServer::streamTitle("Bench - Tone")};
    route.bytesPerSecond = 16000;
    route.burstBytes = 64 * 1024;
    server.setRoute("/live", route);
    std::printf("%d\n", int(server.port()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--serve")))
        return serve();

    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    server.waitForReadyRead(60000);
    const int port = server.readLine().trimmed().toInt();
    if (port <= 0) {
        std::printf("the stream server did not start\n");
        return 1;
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1/live").arg(port);
    if (!Database::instance()->isOpen() || !addChannel(url)) {
        std::printf("cannot prepare the catalogue channel\n");
        return 1;
    }
    cChannel* channel = Database::instance()->getChannel(kChannelId);

    QList<double> first;
    for (int i = 0; i < kRuns; ++i)
        first.append(BenchPlay(channel).firstBufferMs());
    std::printf("Play request to the first buffer at the loudspeaker (null device), local "
                "128 kbit/s ICY stream, 64 KiB burst, 3 s pre-roll, median of %d:\n",
                kRuns);
    std::printf("  %-36s %7.1f ms (min %.1f, max %.1f)\n", "cChannelPlayer::PlayChannel",
                median(first), *std::min_element(first.begin(), first.end()),
                *std::max_element(first.begin(), first.end()));

    const double playing = cpuWhilePlaying(channel);
    std::printf("\nCPU time per minute of playback (%d s measured, paced stream):\n", kCpuSeconds);
    std::printf("  %-36s %6.3f s (%.2f %% of one core)\n", "cChannelPlayer + loudspeaker",
                playing * 60 / kCpuSeconds, playing * 100 / kCpuSeconds);

    std::printf("\nOther players on the same stream (null audio output):\n");
    const QString seconds = QString::number(kCpuSeconds);
    measureExternal({QStringLiteral("ffplay"),
                     {"-nodisp", "-autoexit", "-loglevel", "quiet", "-t", "0.05"},
                     {"-nodisp", "-autoexit", "-loglevel", "quiet", "-t", seconds}},
                    url);
    measureExternal({QStringLiteral("mpv"),
                     {"--no-video", "--ao=null", "--really-quiet", "--length=0.05"},
                     {"--no-video", "--ao=null", "--really-quiet", "--length=" + seconds}},
                    url);
    server.kill();
    server.waitForFinished();
    return 0;
}

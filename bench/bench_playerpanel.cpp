// Player panel benchmark: a local 128 kbit/s ICY stream played for 60 s, first by the headless
// channel player with the loudspeaker sink (null sound device), then through the playback
// controller with the default skin's main panel shown offscreen (display lines, level meter and
// time bar updating). Prints the CPU seconds per minute of each and the peak resident size after
// each phase.

#include "benchchannel.h"
#include "cchannelplayer.h"
#include "cwavoutput.h"
#include "database.h"
#include "icyserver.h"
#include "mp3fixture.h"
#include "playercontrol.h"
#include "playerpanelhost.h"
#include "playerview.h"
#include "skinfixture.h"
#include "sqlhelpers.h"
#include "testenv.h"
#include "windowhostdouble.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>

namespace
{

// Both phases play the same channel record: main registers the local stream under this id, and
// each player is then given the channel by it.
constexpr int kChannelId = 4343;
constexpr int kSeconds = 60;

// Counts the CPU time of all threads of this process, so work done on playback threads is included
// while the stream server, a child process, is not. Only the difference of two readings means
// anything.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Linux gives ru_maxrss in KiB, hence the division. It is a high-water mark that never falls, so
// the second phase's figure can't be lower than the first's.
double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Runs the event loop for the given time.
void run(int seconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Without this pause the loop would spin whenever no event is pending, and the spinning
        // would be counted as player CPU time.
        QThread::msleep(5);
    }
}

// The main window around the panel and the controller.
class BenchHost : public PlayerPanelHost
{
public:
    BenchHost()
    {
        PlayerPanelHost::setInstance(this);
        window.main = main.get();
    }

    std::unique_ptr<QWidget> main = std::make_unique<QWidget>();
    PlayerControl* control = nullptr;
    PlayerView* view = nullptr;
    WindowHostDouble window;
};

// Child mode. The first line printed is the whole protocol with the parent: a port number, or "0
// reason", which fails to convert there and so also reads as 0.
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
    // 128 kbit/s is 128000 / 8 = 16000 bytes per second. At that rate the 8192-byte metadata
    // interval is about half a second of audio.
    route.bytesPerSecond = 16000;
    route.burstBytes = 64 * 1024;
    server.setRoute("/live", route);
    std::printf("%d\n", int(server.port()));
    // Standard output is a pipe here and therefore block-buffered; unflushed, the port would stay
    // in this process while the parent waits.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    // Has to be settled before QApplication is constructed, which loads the platform plugin. A
    // platform already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--serve")))
        return serve();

    // The server runs as a second copy of this program so that its CPU time and memory stay out of
    // the figures.
    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    server.waitForReadyRead(60000);
    const int port = server.readLine().trimmed().toInt();
    if (port <= 0 || !Database::instance()->isOpen() ||
        !addBenchChannel(kChannelId, QStringLiteral("http://127.0.0.1:%1/live").arg(port))) {
        std::printf("cannot start the stream server or prepare the channel\n");
        return 1;
    }
    cChannel* channel = Database::instance()->getChannel(kChannelId);

    double headless = 0;
    {
        cWavOutput speaker;
        cChannelPlayer player;
        player.startThread();
        player.SetOutputDevice(&speaker);
        player.PlayChannel(channel);
        // Read after PlayChannel has returned, so the setup calls above are not counted.
        const double cpu = cpuSeconds();
        run(kSeconds);
        headless = cpuSeconds() - cpu;
        player.Stop();
        // The sink is detached while both objects still exist; the figure is already taken, so
        // stopping costs nothing in it.
        player.RemoveOutputDevice(&speaker);
    }
    const double headlessRss = peakRssMiB();

    double panel = 0;
    {
        SkinFixture::load(QStringLiteral("default"));
        BenchHost host;
        host.control = new PlayerControl;
        host.view = new PlayerView(host.main.get());
        host.view->setPlayerControl(host.control);
        host.window.view = host.view;
        host.view->adjustToBackground();
        SkinAtlas::instance()->entryPoints()->SetupElements(host.view);
        host.main->resize(host.view->size());
        host.main->show();
        host.control->playChannel(kChannelId);
        const double cpu = cpuSeconds();
        run(kSeconds);
        panel = cpuSeconds() - cpu;
        // BenchHost holds only a plain pointer, so the controller is deleted by hand, after the
        // measurement.
        delete host.control;
    }
    const double panelRss = peakRssMiB();

    std::printf("Local 128 kbit/s ICY stream, %d s each, null sound device, offscreen:\n",
                kSeconds);
    std::printf("  %-44s cpu %6.3f s per minute   peak RSS %6.1f MiB\n",
                "cChannelPlayer + loudspeaker (headless)", headless * 60 / kSeconds, headlessRss);
    std::printf("  %-44s cpu %6.3f s per minute   peak RSS %6.1f MiB\n",
                "PlayerControl + main panel (default skin)", panel * 60 / kSeconds, panelRss);
    // The child sits in its event loop and doesn't end by itself.
    server.kill();
    server.waitForFinished();
    return 0;
}

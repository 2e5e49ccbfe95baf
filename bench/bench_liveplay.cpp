// Live-play benchmark on a real stream server: Debian's icecast2 serves an MP3 mount (fed by
// ezstream), an AAC (ADTS) mount and an Ogg Vorbis mount (fed at their rate by this program),
// 128 kbit/s with the server's 64 KiB start-up burst. Every player joins the running stream
// mid-stream, as every listener does.
//
// Time to first sound, the same for every player: from starting the player's process to the
// first non-silent sample it puts out. Ours is this program run as a child ("--play URL"): a
// channel player of the catalogue playing into a sink that writes its samples to standard
// output; the peers decode to standard output as well (ffmpeg to raw PCM, mpv through its PCM
// output, VLC through its file output). Process start-up, connecting, probing, pre-roll and
// decoding are all included. Also printed: our play request to the first buffer at the sink
// (inside the child). Five rounds each: min, median, max.
//
// CPU time per minute of playback through the sound output: ours plays into the loudspeaker
// sink ("--speaker URL SECONDS": ALSA "default", or $QUILLMERE_AUDIO_DEVICE), mpv and VLC
// through ALSA as well; with PulseAudio running, "default" is its ALSA plug-in. Printed with
// the voluntary context switches per second (how often the process's threads sleep and wake).

#include "avfixture.h"
#include "benchchannel.h"
#include "cchannelplayer.h"
#include "coutputdevice.h"
#include "cwavoutput.h"
#include "database.h"
#include "icecast.h"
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
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

constexpr int kChannelId = 4242;
// Started first thing in main(): the child's own start-up (test folders, a new database, the
// catalogue row) before its play request.
QElapsedTimer g_sinceMain;
constexpr int kRuns = 5;
constexpr int kCpuSeconds = 20;
constexpr int kSilence = 64; // sample values below this count as silence

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

QString spread(QList<double> values, const char* unit)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty())
        return QStringLiteral("failed");
    return QString::asprintf("min %8.1f  median %8.1f  max %8.1f %s", values.first(),
                             values.at(values.size() / 2), values.last(), unit);
}

struct ChildUsage {
    double cpuSeconds = 0;
    double voluntarySwitches = 0;
};

ChildUsage childUsage()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return {double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
            double(usage.ru_nvcsw)};
}

bool audible(const char* data, qint64 bytes)
{
    const auto* samples = reinterpret_cast<const qint16*>(data);
    for (qint64 i = 0; i < bytes / 2; ++i)
        if (samples[i] > kSilence || samples[i] < -kSilence)
            return true;
    return false;
}

// The loudspeaker of the child: its samples go to standard output; the first buffer's time
// after the play request goes to standard error.
class StdoutSink : public cOutputDevice
{
public:
    void Init(const PcmFormat*) override { m_open = true; }
    bool IsOpen() override { return m_open; }
    void Write(quint32, qint64, qint64, quint32, const uchar* data, quint32 length) override
    {
        if (!m_reported.exchange(true))
            std::fprintf(stderr, "first-buffer %.1f\n", double(m_clock.nsecsElapsed()) / 1e6);
        const char* bytes = reinterpret_cast<const char*>(data);
        while (length > 0) {
            const ssize_t written = ::write(STDOUT_FILENO, bytes, length);
            if (written <= 0)
                return;
            bytes += written;
            length -= quint32(written);
        }
    }
    void DeInit() override { m_open = false; }
    void start() { m_clock.start(); }

private:
    QElapsedTimer m_clock;
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_reported{false};
};

// The child: plays the URL as a catalogue channel for seconds (until killed when 0), into
// standard output or the loudspeaker.
int play(const QString& url, int seconds, bool speaker)
{
    if (!Database::instance()->isOpen() || !addBenchChannel(kChannelId, url))
        return 1;
    cChannelPlayer player;
    StdoutSink stdoutSink;
    cWavOutput loudspeaker;
    cOutputDevice& sink = speaker ? static_cast<cOutputDevice&>(loudspeaker) : stdoutSink;
    player.startThread();
    player.SetOutputDevice(&sink);
    std::fprintf(stderr, "play-request %.1f\n", double(g_sinceMain.nsecsElapsed()) / 1e6);
    stdoutSink.start();
    player.PlayChannel(Database::instance()->getChannel(kChannelId));
    if (seconds > 0) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        player.Stop();
        player.RemoveOutputDevice(&sink);
        return 0;
    }
    return QCoreApplication::exec();
}

struct Player {
    QString name;
    QString program;
    std::function<QStringList(const QString& url, int seconds)> arguments;
    // Through the sound output (CPU section); empty when the player has no such mode here.
    std::function<QStringList(const QString& url, int seconds)> speakerArguments;
    QString speakerProgram; // when it is not program
};

struct FirstSound {
    double ms = -1;            // process start to the first non-silent sample
    double firstBufferMs = -1; // ours only: play request to the first buffer
    double playRequestMs = -1; // ours only: the child's main() to its play request
};

// Starts the player and reads its output until a sample is not silent.
FirstSound firstSound(const Player& player, const QString& url)
{
    FirstSound result;
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(player.program, player.arguments(url, 0));
    QByteArray pending;
    while (clock.elapsed() < 20000 && process.state() != QProcess::NotRunning) {
        if (!process.waitForReadyRead(20))
            continue;
        pending += process.readAllStandardOutput();
        const qint64 whole = pending.size() & ~qint64(1);
        if (audible(pending.constData(), whole)) {
            result.ms = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
        pending.remove(0, int(whole));
    }
    process.kill();
    process.waitForFinished(5000);
    const QList<QByteArray> lines = process.readAllStandardError().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("first-buffer "))
            result.firstBufferMs = line.mid(13).toDouble();
        if (line.startsWith("play-request "))
            result.playRequestMs = line.mid(13).toDouble();
    }
    return result;
}

// CPU time per minute of playback through the sound output, and voluntary context switches
// per second.
ChildUsage usagePerMinute(const Player& player, const QString& url)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const ChildUsage before = childUsage();
    process.start(player.speakerProgram.isEmpty() ? player.program : player.speakerProgram,
                  player.speakerArguments(url, kCpuSeconds));
    process.waitForFinished((kCpuSeconds + 30) * 1000);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    const ChildUsage after = childUsage();
    return {(after.cpuSeconds - before.cpuSeconds) * 60 / kCpuSeconds,
            (after.voluntarySwitches - before.voluntarySwitches) / kCpuSeconds};
}

QList<Player> players()
{
    QList<Player> list;
    list.append({QStringLiteral("quillmere (cChannelPlayer)"),
                 QCoreApplication::applicationFilePath(),
                 [](const QString& url, int seconds) {
                     return QStringList{"--play", url, QString::number(seconds)};
                 },
                 [](const QString& url, int seconds) {
                     return QStringList{"--speaker", url, QString::number(seconds)};
                 }});
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (!ffmpeg.isEmpty())
        list.append({QStringLiteral("ffmpeg"),
                     ffmpeg,
                     [](const QString& url, int seconds) {
                         QStringList arguments{"-nostdin", "-v", "quiet", "-i", url};
                         if (seconds > 0)
                             arguments << "-t" << QString::number(seconds);
                         return arguments << "-f"
                                          << "s16le"
                                          << "-ac"
                                          << "2"
                                          << "-ar"
                                          << "44100"
                                          << "-";
                     },
                     {}});
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (!mpv.isEmpty())
        list.append({QStringLiteral("mpv"), mpv,
                     [](const QString& url, int seconds) {
                         QStringList arguments{"--no-config",
                                               "--really-quiet",
                                               "--no-video",
                                               "--ao=pcm",
                                               "--ao-pcm-waveheader=no",
                                               "--ao-pcm-file=/dev/stdout",
                                               "--audio-channels=stereo",
                                               "--audio-format=s16"};
                         if (seconds > 0)
                             arguments << "--length=" + QString::number(seconds);
                         return arguments << url;
                     },
                     [](const QString& url, int seconds) {
                         return QStringList{"--no-config",
                                            "--really-quiet",
                                            "--no-video",
                                            "--ao=alsa",
                                            "--length=" + QString::number(seconds),
                                            url};
                     }});
    const QString vlc = QStandardPaths::findExecutable(QStringLiteral("cvlc"));
    if (!vlc.isEmpty()) {
        // VLC refuses to run as root: there it runs as "nobody", its file output through a
        // named pipe that the shell copies to standard output.
        const bool root = ::geteuid() == 0;
        const QStringList asNobody = {"setpriv",
                                      "--reuid=nobody",
                                      "--regid=nogroup",
                                      "--clear-groups",
                                      "--",
                                      "env",
                                      "HOME=/tmp",
                                      vlc};
        const auto vlcArguments = [](const QString& output, const QString& url, int seconds) {
            QStringList arguments{"--quiet",
                                  "--intf=dummy",
                                  "--no-video",
                                  "--no-media-library",
                                  "--aout=afile",
                                  "--audiofile-file=" + output,
                                  "--audiofile-format=s16",
                                  "--audiofile-channels=2",
                                  "--no-audiofile-wav"};
            if (seconds > 0)
                arguments << "--run-time=" + QString::number(seconds) << "--play-and-exit";
            return arguments << url;
        };
        const auto quote = [](QStringList words) {
            for (QString& word : words)
                word = "'" + word + "'";
            return words.join(' ');
        };
        list.append({QStringLiteral("VLC"), root ? QStringLiteral("/bin/sh") : vlc,
                     [=](const QString& url, int seconds) {
                         if (!root)
                             return vlcArguments("/dev/stdout", url, seconds);
                         const QString pipe = QStringLiteral("/tmp/bench-liveplay-vlc-%1")
                                                  .arg(QCoreApplication::applicationPid());
                         return QStringList{"-c",
                                            "rm -f " + pipe + "; mkfifo -m 666 " + pipe + "; " +
                                                quote(asNobody + vlcArguments(pipe, url, seconds)) +
                                                " & exec cat " + pipe};
                     },
                     [=](const QString& url, int seconds) {
                         const QStringList arguments{
                             "--quiet",         "--intf=dummy",
                             "--no-video",      "--no-media-library",
                             "--aout=alsa",     "--run-time=" + QString::number(seconds),
                             "--play-and-exit", url};
                         return root ? asNobody.mid(1) + arguments : arguments;
                     }});
        if (root)
            list.last().speakerProgram = QStringLiteral("setpriv");
    }
    return list;
}

} // namespace

int main(int argc, char* argv[])
{
    g_sinceMain.start();
    TestEnvironment::setUp();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("--play") ||
        arguments.value(1) == QLatin1String("--speaker"))
        return play(arguments.value(2), arguments.value(3).toInt(),
                    arguments.value(1) == QLatin1String("--speaker"));

    IcecastServer icecast;
    if (!icecast.available()) {
        std::printf("icecast2 is not available: %s\n", qPrintable(icecast.unavailableReason()));
        return 1;
    }
    QTemporaryDir folder;
    const QString mp3 = folder.filePath(QStringLiteral("Bench Tune.mp3"));
    const QByteArray aac = AvFixture::tone(QStringLiteral("aac"), 60.0);
    const QByteArray ogg = AvFixture::tone(QStringLiteral("ogg"), 60.0);
    if (!Mp3Fixture::writeTone(mp3, 60.0) || aac.isEmpty() || ogg.isEmpty()) {
        std::printf("cannot make the stream files\n");
        return 1;
    }
    if (!icecast.start({mp3}) ||
        !icecast.addSource(QStringLiteral("/bench.aac"), "audio/aac", aac, int(aac.size() / 60)) ||
        !icecast.addSource(QStringLiteral("/bench.ogg"), "application/ogg", ogg,
                           int(ogg.size() / 60))) {
        std::printf("the stream server did not start: %s\n", qPrintable(icecast.errorString()));
        return 1;
    }
    QThread::sleep(6); // the server's burst buffer fills up, as on a station that runs

    const QList<Player> all = players();
    const QList<QPair<QString, QString>> streams = {
        {QStringLiteral("MP3"), icecast.streamUrl()},
        {QStringLiteral("AAC"), icecast.url(QStringLiteral("/bench.aac"))},
        {QStringLiteral("Ogg"), icecast.url(QStringLiteral("/bench.ogg"))}};
    const QString section = arguments.value(1);
    if (section.isEmpty() || section == QLatin1String("first")) {
        std::printf("Time to first sound on icecast2, joined mid-stream: process start to the "
                    "first non-silent sample on standard output, %d rounds\n",
                    kRuns);
        for (const auto& stream : streams) {
            std::printf("%s (%s)\n", qPrintable(stream.first), qPrintable(stream.second));
            double ours = -1;
            double best = -1;
            QString bestName;
            for (const Player& player : all) {
                QList<double> times;
                QList<double> buffers;
                QList<double> requests;
                for (int run = 0; run < kRuns; ++run) {
                    const FirstSound sound = firstSound(player, stream.second);
                    if (sound.ms >= 0)
                        times.append(sound.ms);
                    if (sound.firstBufferMs >= 0)
                        buffers.append(sound.firstBufferMs);
                    if (sound.playRequestMs >= 0)
                        requests.append(sound.playRequestMs);
                }
                std::printf("  %-28s %s  (%d of %d sounded)", qPrintable(player.name),
                            qPrintable(spread(times, "ms")), int(times.size()), kRuns);
                if (!buffers.isEmpty())
                    std::printf("  (medians: child start-up to play request %.1f ms, play "
                                "request to first buffer %.1f ms)",
                                median(requests), median(buffers));
                std::printf("\n");
                const double time = median(times);
                if (&player == &all.first()) {
                    ours = time;
                } else if (time >= 0 && (best < 0 || time < best)) {
                    best = time;
                    bestName = player.name;
                }
            }
            if (best > 0 && ours > 0)
                std::printf("  ratio of the medians to the best peer (%s): %.2f\n",
                            qPrintable(bestName), ours / best);
            else
                std::printf("  no peer installed (apt-get install ffmpeg mpv vlc-bin)\n");
        }
    }

    if (section.isEmpty() || section == QLatin1String("cpu")) {
        std::printf("\nPlaying the MP3 mount through the sound output (\"%s\"), %d s a round, %d "
                    "rounds:\n",
                    qPrintable(qEnvironmentVariable("QUILLMERE_AUDIO_DEVICE", "default")),
                    kCpuSeconds, kRuns);
        for (const Player& player : all) {
            if (!player.speakerArguments)
                continue;
            QList<double> cpu;
            QList<double> switches;
            for (int run = 0; run < kRuns; ++run) {
                const ChildUsage usage = usagePerMinute(player, icecast.streamUrl());
                cpu.append(usage.cpuSeconds);
                switches.append(usage.voluntarySwitches);
            }
            std::printf("  %-28s CPU per minute %s; context switches %s\n", qPrintable(player.name),
                        qPrintable(spread(cpu, "s")), qPrintable(spread(switches, "/s")));
        }
    }
    return 0;
}

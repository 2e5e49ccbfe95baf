// Desktop steps: what the loudspeaker sends to the sound server, recorded from a null sink's
// monitor: the level a new home plays at, and how soon the volume, mute and Stop are heard.
#include "desktoptest.h"
#include "mp3fixture.h"
#include "sinkrecorder.h"
#include "tone.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>

namespace
{
constexpr int MuteButton = 145;
constexpr const char* kSink = kSoundSink;
// The stream's test tone: a sine of amplitude 0.5, so its RMS is 0.354 of full scale.
constexpr double kSourceRms = 0.5 / 1.41421356;

double toDb(double share)
{
    return share > 0 ? 20 * std::log10(share) : -120;
}

// A programme whose place can be heard: each second a tone kProgrammeStepDb louder than the one
// before, kProgrammeSeconds in all, looped.
constexpr int kProgrammeSeconds = 16;
constexpr double kProgrammeStepDb = 1.5;

QByteArray programmeMp3(const QString& folder)
{
    QByteArray pcm;
    for (int second = 0; second < kProgrammeSeconds; ++second) {
        const double db = kProgrammeStepDb * (second - (kProgrammeSeconds - 1));
        pcm += Tone::pcm16(44100, 44100, 2, 440.0, 0.5 * std::pow(10.0, db / 20));
    }
    const QString path = QDir(folder).filePath("programme.mp3");
    if (!Mp3Fixture::write(path, pcm, 44100, 2))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Seconds of the programme from a level heard to a later one, within half a loop either way.
int programmeSecondsBetween(double before, double after)
{
    const int steps = int(std::lround((toDb(after) - toDb(before)) / kProgrammeStepDb));
    const int wrapped = ((steps % kProgrammeSeconds) + kProgrammeSeconds) % kProgrammeSeconds;
    return wrapped >= kProgrammeSeconds / 2 ? wrapped - kProgrammeSeconds : wrapped;
}
} // namespace

void DesktopTest::startSoundServer()
{
    const QString pulseaudio = QStandardPaths::findExecutable("pulseaudio");
    if (pulseaudio.isEmpty() || QStandardPaths::findExecutable("parec").isEmpty()) {
        qWarning("PulseAudio is not installed: the program plays to the null device and the sink "
                 "is not recorded (scripts/install-deps)");
        return;
    }
    const QString runtime = m_root.filePath("pulse-runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("HOME", m_root.filePath("pulse-home"));
    env.remove("PULSE_SERVER");
    m_soundServer = std::make_unique<QProcess>();
    m_soundServer->setProcessEnvironment(env);
    m_soundServer->setProcessChannelMode(QProcess::MergedChannels);
    m_soundServer->start(pulseaudio,
                         {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                          "--use-pid-file=no",
                          QStringLiteral("--load=module-null-sink sink_name=%1").arg(kSink),
                          "--load=module-native-protocol-unix"});
    const QString socket = runtime + "/pulse/native";
    if (!m_soundServer->waitForStarted(5000) ||
        !waitUntil([&] { return QFile::exists(socket); }, 10000, 50)) {
        qWarning().noquote() << "PulseAudio did not start:" << m_soundServer->readAll();
        m_soundServer.reset();
        return;
    }
    m_soundEnv = QProcessEnvironment::systemEnvironment();
    m_soundEnv.insert("PULSE_SERVER", "unix:" + socket);
    m_soundEnv.insert("HOME", m_root.filePath("pulse-home"));
    m_env.insert("PULSE_SERVER", "unix:" + socket);
    m_env.insert("QUILLMERE_AUDIO_DEVICE", "default");
}

// The station the steps before left playing, at a new home's volume: the sink gets the stream's
// tone at unity gain or below and never at full scale. A click at a quarter of the volume slider
// and the speaker are heard at the sink within 150 ms, Stop is silent within 50 ms; then the
// station plays again for the steps after.
void DesktopTest::theSinkHearsTheDefaultLevelAndTheControlsAtOnce()
{
    if (!m_soundServer)
        QSKIP("no PulseAudio sink to record");
    Findings& findings = m_findings;
    QElapsedTimer clock;
    clock.start();
    SinkRecorder sink(m_soundEnv, kSink, clock);
    QVERIFY2(sink.started(), "parec did not start");
    const auto playing = [&] {
        sink.drain();
        sink.record(300);
        return sink.rmsOver(0, clock.elapsed() + 1) > kSourceRms / 4;
    };
    findings.check(waitUntil(playing, 20000, 0),
                   QStringLiteral("the sink gets no sound while the station plays"));
    shoot("sink-default-level");

    // A new home's level against the source tone.
    sink.drain();
    sink.record(1500);
    bool fullScale = false;
    const double level = sink.rmsOver(0, clock.elapsed() + 1, &fullScale);
    qInfo("default level at the sink: %.1f dBFS RMS, source tone %.1f dBFS RMS", toDb(level),
          toDb(kSourceRms));
    findings.check(level <= kSourceRms * 1.06 && level > kSourceRms / 2 && !fullScale,
                   QStringLiteral("at a new home's volume the sink gets the tone at %1 dB against "
                                  "the source's %2 dB (unity gain or below, not silent)%3")
                       .arg(toDb(level), 0, 'f', 1)
                       .arg(toDb(kSourceRms), 0, 'f', 1)
                       .arg(fullScale ? ", with samples at full scale" : ""));

    // The delay from a click to the sink: what the sink got before, then the first 10 ms
    // window past the threshold.
    const auto heardAfter = [&](const QPoint& place, auto reached, const QString& shot) {
        sink.drain();
        sink.record(300);
        const double before = sink.rmsOver(clock.elapsed() - 250, clock.elapsed() + 1);
        Xdotool::click(place);
        const qint64 clicked = clock.elapsed();
        sink.record(1000);
        parkPointer();
        shoot(shot);
        const qint64 heard =
            sink.firstFrom(clicked, [&](double rms) { return reached(rms, before); });
        return heard < 0 ? qint64(-1) : heard - clicked;
    };
    const QRect volume = onScreen(m_skin.volume());
    const QPoint quarter(volume.left() + volume.width() / 4, volume.center().y());
    const QPoint mute = onScreen(m_skin.button(MuteButton)).center();
    const QPoint stop = onScreen(m_skin.button(StopButton)).center();
    const QPoint defaultPlace(volume.left() + volume.width() * 7 / 10, volume.center().y());
    const auto quieter = [](double rms, double before) { return rms < before / 2; };
    const auto silent = [](double rms, double before) { return rms < before / 100; };
    const auto louder = [](double rms, double before) { return rms > before * 2; };

    struct Control {
        QString what;
        QPoint place;
        std::function<bool(double, double)> reached;
        int limitMs;
        QString shot;
    };
    const QList<Control> controls = {
        {"a click at a quarter of the volume slider", quarter, quieter, 150, "sink-volume-quarter"},
        {"a click at the slider's default place", defaultPlace, louder, 150, "sink-volume-back"},
        {"a click on the speaker (mute)", mute, silent, 150, "sink-muted"},
        {"a second click on the speaker", mute, louder, 150, "sink-unmuted"},
        {"the stop button", stop, silent, 50, "sink-stopped"},
    };
    for (const Control& control : controls) {
        const qint64 delay = heardAfter(control.place, control.reached, control.shot);
        qInfo("%s heard at the sink after %lld ms", qPrintable(control.what), delay);
        findings.check(delay >= 0 && delay <= control.limitMs,
                       QStringLiteral("%1: %2 was heard at the sink after %3 ms (at most %4)")
                           .arg(m_shots.lastName(), control.what)
                           .arg(delay)
                           .arg(control.limitMs));
    }

    // The station plays again for the steps after.
    click(onScreen(m_skin.button(PlayButton)).center(), "the play button");
    parkPointer();
    findings.check(waitUntil(playing, 30000, 0),
                   QStringLiteral("the station did not play again after Stop and Play"));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

// A station paused live some seconds after its start, as a listener does it, plays on from where
// it was paused: the programme heard right after the resume is the one heard at the pause,
// although the station sent seconds of it ahead at the start. What the loudspeaker had queued
// but not yet played at the pause (up to a second) is not in the time-shift file; losing the
// seconds sent ahead would be four or more.
void DesktopTest::aLivePauseResumesWhereItWasPaused()
{
    if (!m_soundServer)
        QSKIP("no PulseAudio sink to record");
    Findings& findings = m_findings;
    const QByteArray programme = programmeMp3(m_root.path());
    QVERIFY2(!programme.isEmpty(), qPrintable(Mp3Fixture::errorString()));
    // A real station's first burst: five seconds at once.
    m_stream.setRoute("/live1", IcyServer::liveRoute(programme, 5 * 16000));
    const auto restore = qScopeGuard([this] { m_stream.setRoute("/live1", stationRoute(1)); });
    QElapsedTimer clock;
    clock.start();
    SinkRecorder sink(m_soundEnv, kSink, clock);
    QVERIFY2(sink.started(), "parec did not start");

    openList({kSearchEntry});
    click(at(kFirstStationRow), "a station row");
    parkPointer();
    const auto sounds = [&] {
        sink.drain();
        sink.record(300);
        return sink.rmsOver(0, clock.elapsed() + 1) > 0.01;
    };
    findings.check(waitUntil(sounds, 20000, 0), QStringLiteral("the station plays no sound"));
    sink.record(7000); // some seconds in, as the listener pauses
    sink.drain();
    sink.record(600);
    const QPoint pause = onScreen(m_skin.button(PauseButton)).center();
    Xdotool::click(pause);
    const qint64 pausedAt = clock.elapsed();
    const double before = sink.rmsOver(pausedAt - 450, pausedAt - 50);
    parkPointer();
    sink.record(800);
    const bool silent = sink.rmsOver(pausedAt + 500, clock.elapsed() + 1) < before / 100;
    shoot("live-paused");
    findings.check(
        silent,
        QStringLiteral("%1: the pause button did not silence the station").arg(m_shots.lastName()));

    QTest::qWait(9000);
    sink.drain();
    sink.record(200);
    Xdotool::click(pause);
    const qint64 resumedAt = clock.elapsed();
    parkPointer();
    sink.record(3000);
    const qint64 heard = sink.firstFrom(resumedAt, [&](double rms) { return rms > before / 10; });
    const double after = heard < 0 ? 0 : sink.rmsOver(heard + 150, heard + 550);
    const int moved = programmeSecondsBetween(before, after);
    qInfo("paused at %.1f dBFS, resumed at %.1f dBFS after %lld ms: %d s of the programme apart",
          toDb(before), toDb(after), heard < 0 ? -1 : heard - resumedAt, moved);
    shoot("live-resumed");
    findings.check(heard >= 0 && std::abs(moved) <= 2,
                   QStringLiteral("%1: the programme resumed %2 s from where it was paused")
                       .arg(m_shots.lastName())
                       .arg(moved));
    click(onScreen(m_skin.button(StopButton)).center(), "the stop button");
    parkPointer();
    QL_VERIFY_FINDINGS(findings, m_shots);
}

// Desktop steps: what the loudspeaker sends to the sound server, recorded from a null sink's
// monitor: the level a new home plays at, and how soon the volume, mute and Stop are heard.
#include "desktoptest.h"
#include "mp3fixture.h"
#include "sinkrecorder.h"
#include "tone.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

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
    auto server = std::make_unique<SoundServer>(m_root.path(), kSink);
    if (!server->start()) {
        qWarning("no PulseAudio: the program plays to the null device and the sink is not "
                 "recorded");
        return;
    }
    m_soundServer = std::move(server);
    m_soundEnv = m_soundServer->environment();
    m_env.insert("PULSE_SERVER", m_soundServer->address());
    m_env.insert("QUILLMERE_AUDIO_DEVICE", "default");
}

// The station the steps before left playing, at a new home's volume: the sink gets the stream's
// tone at unity gain or below and never at full scale. Clicks on the volume slider and the
// speaker are heard at the sink within 150 ms, Stop is silent within 50 ms, each in 9 of 10
// presses from the moment the click is sent; then the station plays again for the steps after.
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
    // window past the threshold. The click goes through XTest from here, stamped as it is sent.
    const auto heardAfter = [&](const QPoint& place, auto reached, const QString& shot) {
        QCoreApplication::processEvents(); // reads the program's output
        sink.drain();
        sink.record(300);
        const double before = sink.rmsOver(clock.elapsed() - 250, clock.elapsed() + 1);
        if (!m_x.click(place))
            return qint64(-1);
        const qint64 clicked = clock.elapsed();
        sink.record(700);
        parkPointer();
        if (!shot.isEmpty())
            shoot(shot);
        const qint64 heard =
            sink.firstFrom(clicked, [&](double rms) { return reached(rms, before); });
        return heard < 0 ? qint64(-1) : heard - clicked;
    };
    const QRect volume = onScreen(m_skin.volume());
    const QPoint quarter(volume.left() + volume.width() / 4, volume.center().y());
    const QPoint mute = onScreen(m_skin.button(MuteButton)).center();
    const QPoint stop = onScreen(m_skin.button(StopButton)).center();
    const QPoint play = onScreen(m_skin.button(PlayButton)).center();
    const QPoint defaultPlace = defaultVolumePlace();
    const auto quieter = [](double rms, double before) { return rms < before / 2; };
    const auto silent = [](double rms, double before) { return rms < before / 100; };
    const auto louder = [](double rms, double before) { return rms > before * 2; };

    // Ten presses of each control, judged by the delay that 9 of 10 meet (not heard counts as
    // late): the volume to a quarter and back, mute and unmute in turn, Stop with Play between.
    constexpr int kPresses = 10;
    struct Control {
        QString what;
        int limitMs;
        QList<qint64> delays;
    };
    Control volumeClicks{"a click on the volume slider (to a quarter and back)", 150, {}};
    Control muteClicks{"a click on the speaker (mute)", 150, {}};
    Control unmuteClicks{"a second click on the speaker (unmute)", 150, {}};
    Control stopClicks{"the stop button", 50, {}};
    for (int press = 0; press < kPresses; ++press) {
        volumeClicks.delays << (press % 2 == 0 ? heardAfter(quarter, quieter,
                                                            press == 0 ? "sink-volume-quarter" : "")
                                               : heardAfter(defaultPlace, louder,
                                                            press == 1 ? "sink-volume-back" : ""));
        muteClicks.delays << heardAfter(mute, silent, press == 0 ? "sink-muted" : "");
        unmuteClicks.delays << heardAfter(mute, louder, press == 0 ? "sink-unmuted" : "");
    }
    for (int press = 0; press < kPresses; ++press) {
        stopClicks.delays << heardAfter(stop, silent, press == 0 ? "sink-stopped" : "");
        if (press + 1 < kPresses) {
            m_x.click(play);
            parkPointer();
            findings.check(waitUntil(playing, 15000, 0),
                           QStringLiteral("the station did not play again after Stop and Play "
                                          "(press %1)")
                               .arg(press + 1));
            sink.record(1500); // past the start, as a listener stops a station that plays
        }
    }
    for (const Control* control : {&volumeClicks, &muteClicks, &unmuteClicks, &stopClicks}) {
        QList<qint64> sorted = control->delays;
        for (qint64& delay : sorted)
            delay = delay < 0 ? std::numeric_limits<qint64>::max() : delay;
        std::sort(sorted.begin(), sorted.end());
        QStringList text;
        for (qint64 delay : control->delays)
            text << (delay < 0 ? QStringLiteral("not heard") : QString::number(delay));
        qInfo("%s heard at the sink after (ms): %s", qPrintable(control->what),
              qPrintable(text.join(", ")));
        const qint64 ninth = sorted.value(kPresses * 9 / 10 - 1);
        findings.check(ninth <= control->limitMs,
                       QStringLiteral("%1 was heard at the sink after more than %2 ms in more "
                                      "than 1 of %3 presses: %4 ms")
                           .arg(control->what)
                           .arg(control->limitMs)
                           .arg(kPresses)
                           .arg(text.join(", ")));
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
    clickStop();
    QL_VERIFY_FINDINGS(findings, m_shots);
}

// A station whose tone comes for a second and goes for a second: the level meter's bars rise
// within 30 ms of the tone's start at the sink, before or after, and begin to fall within 110 ms
// of its end, in 9 of 10 edges.
QPoint DesktopTest::defaultVolumePlace() const
{
    const QRect volume = onScreen(m_skin.volume());
    return QPoint(volume.left() + volume.width() * 7 / 10, volume.center().y());
}

void DesktopTest::theLevelMeterMovesWithTheSink()
{
    if (!m_soundServer)
        QSKIP("no PulseAudio sink to record");
    Findings& findings = m_findings;
    QTemporaryDir folder;
    QByteArray pcm = Tone::pcm16(44100, 44100, 2, 1000.0, 0.5);
    pcm += QByteArray(44100 * 4, '\0');
    const QString path = folder.filePath("beat.mp3");
    QVERIFY2(Mp3Fixture::write(path, pcm, 44100, 2), qPrintable(Mp3Fixture::errorString()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_stream.setRoute("/live1", IcyServer::liveRoute(file.readAll(), 2 * 16000));
    const auto restore = qScopeGuard([this] { m_stream.setRoute("/live1", stationRoute(1)); });
    QElapsedTimer clock;
    clock.start();
    SinkRecorder sink(m_soundEnv, kSink, clock);
    QVERIFY2(sink.started(), "parec did not start");

    const QRect meter(at(m_skin.spectrum()), kMeterSize);
    // Whatever an earlier step left playing ends, so that the row's click connects afresh to
    // the station's new stream.
    click(onScreen(m_skin.button(StopButton)).center(), "the stop button");
    // The meter shows the level after the volume: a new home's, whatever an earlier step set.
    click(defaultVolumePlace(), "the volume slider at a new home's level");
    parkPointer();
    QTest::qWait(1000);
    openList({kSearchEntry});
    click(at(kFirstStationRow), "a station row");
    parkPointer();
    const auto sounds = [&] {
        sink.drain();
        sink.record(300);
        return sink.rmsOver(0, clock.elapsed() + 1) > 0.01;
    };
    findings.check(waitUntil(sounds, 20000, 0), QStringLiteral("the station plays no sound"));

    // The meter's lit share (its bars are orange, their empty slots grey on a dark display),
    // grabbed every few ms beside the sink's windows, for 12 s.
    const auto litShare = [](const QImage& picture) {
        int lit = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                lit += qRed(pixel) - qBlue(pixel) > 80 ? 1 : 0;
            }
        return picture.isNull() ? 0.0 : double(lit) / (picture.width() * picture.height());
    };
    struct Grab {
        qint64 atMs;
        double lit;
    };
    QList<Grab> grabs;
    sink.drain();
    const qint64 from = clock.elapsed();
    while (clock.elapsed() < from + 12000) {
        sink.record(4);
        grabs.append({clock.elapsed(), litShare(m_x.grab(meter))});
    }
    shoot("meter-with-the-tone");
    clickStop();

    // The tone's edges at the sink, and when the meter followed each (the bars fall a step a
    // tick and need not have gone dark before the tone comes again).
    const double loud = 0.05;
    QList<qint64> edges;
    bool sounding = false;
    for (const SinkRecorder::Window& w : sink.windows()) {
        if (w.atMs < from + 1000) // the bars have shown the sound of the start by then
            continue;
        if (sounding != (w.rms > loud)) {
            sounding = !sounding;
            edges << w.atMs * (sounding ? 1 : -1);
        }
    }
    QStringList text;
    int late = 0;
    int judged = 0;
    for (int i = 0; i < edges.size(); ++i) {
        const bool rise = edges[i] > 0;
        const qint64 edge = std::abs(edges[i]);
        const qint64 next = i + 1 < edges.size() ? std::abs(edges[i + 1]) : from + 12000;
        if (next - edge < 600)
            continue; // cut off by the end
        // A rise once the bars stand higher than the lowest they had fallen to since 300 ms
        // before the edge; a fall once they stand lower than they did at the edge (the tone's
        // bars need not stand still while it lasts).
        double atEdge = 0;
        for (const Grab& g : grabs)
            if (g.atMs <= edge)
                atEdge = g.lit;
        double low = 1;
        qint64 followed = -1;
        for (const Grab& g : grabs) {
            if (g.atMs < (rise ? edge - 300 : edge) || g.atMs > next)
                continue;
            low = std::min(low, g.lit);
            if (rise ? g.lit > low + 0.02 : g.lit < atEdge - 0.01) {
                followed = g.atMs;
                break;
            }
        }
        const qint64 delay = followed < 0 ? -1 : followed - edge;
        text << QStringLiteral("%1 %2").arg(rise ? "rise" : "fall", followed < 0
                                                                        ? QStringLiteral("not seen")
                                                                        : QString::number(delay));
        ++judged;
        const int within = rise ? 30 : 110;
        late += followed < 0 || delay < (rise ? -within : -50) || delay > within ? 1 : 0;
    }
    qInfo("level meter after the sink (ms): %s", qPrintable(text.join(", ")));
    findings.check(judged >= 8, QStringLiteral("the sink heard %1 edges of the tone in 10 s, not "
                                               "10")
                                    .arg(judged));
    findings.check(late * 10 <= judged,
                   QStringLiteral("%1: the level meter's bars rose more than 30 ms after or "
                                  "before the sink's tone, or fell more than 110 ms after it, in "
                                  "more than 1 of 10 edges: %2")
                       .arg(m_shots.lastName(), text.join(", ")));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

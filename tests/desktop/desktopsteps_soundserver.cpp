// Desktop step: the sound server goes away while a station plays and comes back, as when it
// crashes and its session starts it again.
#include "desktoptest.h"
#include "sinkrecorder.h"

#include <QElapsedTimer>
#include <QtTest>

#include <optional>

namespace
{
// The stream's test tone: a sine of amplitude 0.5; a quarter of its RMS is sound for sure.
constexpr double kHeardRms = 0.5 / 1.41421356 / 4;
} // namespace

// The station the steps before left playing goes on while the sound server is away: the
// listener is told once by a message, Play 2 s after the server ended changes nothing of that,
// and once the server is back (3 s after it ended) the sink gets the station within 2 s without
// the listener acting, and the message closes. The station plays on for the steps after.
void DesktopTest::aLostSoundServerIsWaitedFor()
{
    if (!m_soundServer)
        QSKIP("no PulseAudio sink to record");
    Findings& findings = m_findings;
    QElapsedTimer clock;
    clock.start();
    const QPoint play = onScreen(m_skin.button(PlayButton)).center();
    const auto playing = [&] {
        SinkRecorder sink(m_soundEnv, kSoundSink, clock);
        if (!sink.started())
            return false;
        sink.record(300);
        return sink.rmsOver(0, clock.elapsed() + 1) > kHeardRms;
    };
    if (!waitUntil(playing, 5000, 0)) {
        click(play, "the play button");
        parkPointer();
    }
    QVERIFY2(waitUntil(playing, 20000, 0), "the sink gets no sound before the server goes");
    const auto message = [this]() -> std::optional<TopWindow> {
        for (const TopWindow& window : m_windows)
            if (window.client != m_main.client && window.transientFor == m_main.client)
                return window;
        return std::nullopt;
    };
    const int from = m_program->output().size();
    const auto logged = [&](const QString& line) {
        return m_program->output().mid(from).contains(line);
    };

    const qint64 killedAt = clock.elapsed();
    m_soundServer->kill();
    const bool told = waitUntil(
        [&] {
            waitForMainWindow(200);
            return logged(QStringLiteral("PlayerControl: the sound device is lost")) && message();
        },
        5000, 200);
    shoot("sound-server-lost");
    findings.check(told, QStringLiteral("%1: no message within 5 s told that the sound server "
                                        "ended")
                             .arg(m_shots.lastName()));

    QTest::qWait(int(qMax<qint64>(0, killedAt + 2000 - clock.elapsed())));
    click(play, "the play button");
    parkPointer();
    QTest::qWait(int(qMax<qint64>(0, killedAt + 3000 - clock.elapsed())));
    waitForMainWindow(200);
    findings.check(message().has_value(),
                   QStringLiteral("the message closed while the server was still away"));

    QVERIFY2(m_soundServer->start(), "the sound server did not start again");
    const qint64 startedAt = clock.elapsed();
    SinkRecorder sink(m_soundEnv, kSoundSink, clock);
    QVERIFY2(sink.started(), "parec did not start");
    while (sink.firstFrom(startedAt, [](double rms) { return rms > kHeardRms; }) < 0 &&
           clock.elapsed() - startedAt < 10000)
        sink.record(20);
    const qint64 heardAt = sink.firstFrom(startedAt, [](double rms) { return rms > kHeardRms; });
    findings.check(heardAt >= 0 && heardAt - startedAt <= 2000,
                   heardAt < 0 ? QStringLiteral("the sink got nothing within 10 s of the server's "
                                                "return")
                               : QStringLiteral("the sink got the station %1 ms after the "
                                                "server's return (2000 at most)")
                                     .arg(heardAt - startedAt));
    const bool closed = waitUntil(
        [&] {
            waitForMainWindow(200);
            return logged(QStringLiteral("PlayerControl: the sound device is back")) && !message();
        },
        3000, 200);
    shoot("sound-server-back");
    findings.check(
        closed,
        QStringLiteral("%1: the message stays once the sound is back").arg(m_shots.lastName()));
    checkWindows(findings);
    QL_VERIFY_FINDINGS(findings, m_shots);
}

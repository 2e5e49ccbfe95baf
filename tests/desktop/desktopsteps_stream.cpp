// Steps of a live stream that misbehaves while it plays.
#include "desktoptest.h"
#include "sinkrecorder.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

namespace
{
// The server's silence: longer than the program waits for sound before it tells the listener,
// and longer than a connection made during it waits for the server's answer.
constexpr int kStallMs = 35000;
// From the server sending again to the sound at the sink, at most.
constexpr int kSoundBackMs = 2000;

// The seconds the program's debug line of that pattern last named; -1 when it said none.
int secondsSaid(const QString& output, const QString& pattern)
{
    int seconds = -1;
    for (QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(output);
         it.hasNext();)
        seconds = it.next().captured(1).toInt();
    return seconds;
}
} // namespace

// A playing station whose server stops sending for 35 s, twice: each time the status line says
// that nothing comes while the program connects again, and a message tells it; the sound is back
// at the sink within 2 s of the server sending again, the message then closes by itself, and the
// time goes on from where it stood instead of starting at 00:00:00.
void DesktopTest::aStalledStationIsToldAndItsTimeGoesOn()
{
    Findings& findings = m_findings;
    const QRect status = onScreen(m_skin.displayLine(0));
    const QRect time = onScreen(m_skin.displayLine(2));
    openList({kSearchEntry});
    int from = m_program->output().size();
    const auto said = [&] { return m_program->output().mid(from); };
    click(at(kFirstStationRow), "a station row");
    parkPointer();
    // Playing: the time line counts.
    const auto counts = [&] {
        const QImage first = m_x.grab();
        return waitUntil(
            [&] { return ScreenPicture::changedShare(first, m_x.grab(), time) > 0.01; }, 3000, 250);
    };
    const bool playing = waitUntil(counts, 30000, 0);
    shoot("stall-playing");
    QImage played = m_shot;
    findings.check(playing, QStringLiteral("%1: the time (%2) does not count while the station "
                                           "plays")
                                .arg(m_shots.lastName(), rectText(time)));
    // The message beside the window while nothing comes.
    const auto message = [this] {
        for (const TopWindow& window : m_windows)
            if (window.client != m_main.client && window.transientFor == m_main.client)
                return true;
        return false;
    };

    for (int dropOut = 1; dropOut <= 2; ++dropOut) {
        const QString name = QStringLiteral("stall-%1").arg(dropOut);
        from = m_program->output().size();
        m_stream.stallAll(kStallMs);
        QElapsedTimer stall;
        stall.start();
        const QString noSound = QStringLiteral("PlayerControl: no sound for \\d+ ms at (\\d+) s");
        const bool told =
            waitUntil([&] { return secondsSaid(said(), noSound) >= 0; }, kStallMs + 15000, 300);
        waitUntil([&] { return waitForMainWindow(200); }, 2000);
        shoot(name + "-told");
        const QImage toldShot = m_shot;
        const int toldAt = secondsSaid(said(), noSound);
        // The silence counts from the last sound: the end of the stalled stream still brings
        // the sound it had received when the program connects again.
        qInfo("drop-out %d told %lld ms after the stall began", dropOut, stall.elapsed());
        findings.check(told, QStringLiteral("%1: the program did not tell the silence (%2 ms "
                                            "after the stall began)")
                                 .arg(m_shots.lastName())
                                 .arg(stall.elapsed()));
        findings.check(ScreenPicture::inkPixels(toldShot, status) >= kTextInk &&
                           ScreenPicture::changedShare(played, toldShot, status) > 0.02,
                       QStringLiteral("%1: the status line (%2) does not change to say that "
                                      "nothing comes")
                           .arg(m_shots.lastName(), rectText(status)));
        // The message beside it stays while nothing comes.
        findings.check(waitUntil([&] { return waitForMainWindow(200) && message(); }, 5000),
                       QStringLiteral("drop-out %1: no message tells the silence").arg(dropOut));

        // The sound at the sink once the server sends again.
        const QString again = QStringLiteral("PlayerControl: sound again at (\\d+) s");
        if (m_soundServer) {
            QElapsedTimer clock;
            clock.start();
            SinkRecorder sink(m_soundEnv, kSoundSink, clock);
            findings.check(sink.started(), QStringLiteral("parec did not start"));
            // Until then the status line says that nothing comes: it does not show the song
            // title as it did while the station played.
            int titled = 0;
            waitUntil(
                [&] {
                    titled += ScreenPicture::changedShare(played, m_x.grab(), status) <= 0.02;
                    return stall.elapsed() >= kStallMs - 1000;
                },
                kStallMs, 1000);
            findings.check(titled == 0, QStringLiteral("drop-out %1: the status line (%2) showed "
                                                       "the song title while nothing came")
                                            .arg(dropOut)
                                            .arg(rectText(status)));
            sink.drain();
            const qint64 sendsAgain = clock.elapsed() + (kStallMs - stall.elapsed());
            sink.record(int(kStallMs + 2 * kSoundBackMs - stall.elapsed()));
            const qint64 heardAt =
                sink.firstFrom(sendsAgain, [](double rms) { return rms > 0.02; });
            qInfo("drop-out %d: sound at the sink %lld ms after the server sent again", dropOut,
                  heardAt - sendsAgain);
            findings.check(heardAt >= 0 && heardAt - sendsAgain <= kSoundBackMs,
                           QStringLiteral("drop-out %1: the sound came back %2 ms after the "
                                          "server sent again (at most %3 ms)")
                               .arg(dropOut)
                               .arg(heardAt < 0
                                        ? QStringLiteral("more than %1").arg(2 * kSoundBackMs)
                                        : QString::number(heardAt - sendsAgain))
                               .arg(kSoundBackMs));
        }
        const bool back = waitUntil([&] { return secondsSaid(said(), again) >= 0; }, 45000, 300);
        // The message closes by itself once the sound is back.
        findings.check(waitUntil([&] { return waitForMainWindow(200) && !message(); }, 5000),
                       QStringLiteral("drop-out %1: the message about the silence stays "
                                      "although the sound is back")
                           .arg(dropOut));
        const bool countsAgain = back && counts();
        shoot(name + "-over");
        played = m_shot;
        const int backAt = secondsSaid(said(), again);
        findings.check(back && countsAgain,
                       QStringLiteral("%1: no sound and no counting time (%2) after the server "
                                      "sent again")
                           .arg(m_shots.lastName(), rectText(time)));
        findings.check(toldAt > 0 && backAt >= toldAt,
                       QStringLiteral("%1: the time fell back across the reconnect: %2 s before "
                                      "the stall, %3 s after it")
                           .arg(m_shots.lastName())
                           .arg(toldAt)
                           .arg(backAt));
        findings.check(ScreenPicture::changedShare(toldShot, m_shot, status) > 0.02,
                       QStringLiteral("%1: the status line (%2) still says that nothing comes")
                           .arg(m_shots.lastName(), rectText(status)));
        // The program connects again while the first stall lasts.
        if (dropOut == 1)
            findings.check(said().contains(QLatin1String("cChannelPlayer::Resignal - //reconnect")),
                           QStringLiteral("the program did not connect again during the stall"));
    }
    checkWindows(findings);
    // Nothing plays for the steps after this one.
    click(onScreen(m_skin.button(StopButton)).center(), "the stop button");
    parkPointer();
    QL_VERIFY_FINDINGS(findings, m_shots);
}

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
// Between the sound stopping at the sink and line 0 saying that the player buffers (either
// way), and from the sound coming back to the song title, at most (the screen is looked at every
// 100 ms or so).
constexpr int kBufferingToldMs = 1000;
constexpr int kTitleBackMs = 500;
// The sink hears nothing below this level.
constexpr double kSilentRms = 0.02;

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
// that the player buffers once the sound has stopped, then that nothing comes while the program
// connects again, and a message tells it; the sound is back at the sink within 2 s of the server
// sending again, the song title with it, the message then closes by itself, and the time goes on
// from where it stood instead of starting at 00:00:00.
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
        if (m_soundServer) {
            // Once the sound has stopped, the status line no longer shows the song title.
            SinkRecorder sink(m_soundEnv, kSoundSink, stall);
            findings.check(sink.started(), QStringLiteral("parec did not start"));
            qint64 changedAt = -1;
            while (changedAt < 0 && stall.elapsed() < 10000) {
                sink.record(100);
                if (ScreenPicture::changedShare(played, m_x.grab(), status) > 0.02)
                    changedAt = stall.elapsed();
            }
            shoot(name + "-buffering");
            // The monitor brings what the sink played a little later; the reader reckons the
            // sound by its own clock, so the device may still play out its last buffers when
            // the line changes (more so right after the device opened).
            const auto silentFrom = [&] {
                return sink.holdsFrom(0, [](double rms) { return rms < kSilentRms; });
            };
            sink.record(500);
            while ((silentFrom() < 0 || stall.elapsed() - silentFrom() < 300) &&
                   stall.elapsed() < changedAt + 3000)
                sink.record(100);
            const qint64 silent = silentFrom();
            qInfo("drop-out %d: the sound stopped %lld ms and the status line changed %lld ms "
                  "after the stall began",
                  dropOut, silent, changedAt);
            findings.check(changedAt >= 0 && silent >= 0 &&
                               qAbs(changedAt - silent) <= kBufferingToldMs,
                           QStringLiteral("%1: the status line (%2) said that the player "
                                          "buffers %3 ms after the sound had stopped")
                               .arg(m_shots.lastName(), rectText(status))
                               .arg(changedAt < 0 || silent < 0
                                        ? QStringLiteral("more than %1").arg(stall.elapsed())
                                        : QString::number(changedAt - silent)));
        }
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

        const QString goesOn = QStringLiteral("PlayerControl: the time goes on at (\\d+) s");
        // The sound at the sink once the server sends again.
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
            // The status line while the sound comes back: when it shows the song title again.
            qint64 titleAt = -1;
            while (clock.elapsed() < sendsAgain + 2 * kSoundBackMs) {
                sink.record(50);
                if (titleAt < 0 && ScreenPicture::changedShare(played, m_x.grab(), status) <= 0.02)
                    titleAt = clock.elapsed();
            }
            const qint64 heardAt =
                sink.firstFrom(sendsAgain, [](double rms) { return rms > kSilentRms; });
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
            qInfo("drop-out %d: the song title %lld ms after the sound", dropOut,
                  titleAt - heardAt);
            findings.check(heardAt >= 0 && titleAt >= 0 && qAbs(titleAt - heardAt) <= kTitleBackMs,
                           QStringLiteral("drop-out %1: the status line (%2) showed the song title "
                                          "%3 ms after the sound came back")
                               .arg(dropOut)
                               .arg(rectText(status))
                               .arg(titleAt < 0 || heardAt < 0
                                        ? QStringLiteral("not")
                                        : QString::number(titleAt - heardAt)));
        }
        const bool back = waitUntil([&] { return secondsSaid(said(), goesOn) >= 0; }, 45000, 300);
        // The message closes by itself once the sound is back.
        findings.check(waitUntil([&] { return waitForMainWindow(200) && !message(); }, 5000),
                       QStringLiteral("drop-out %1: the message about the silence stays "
                                      "although the sound is back")
                           .arg(dropOut));
        const bool countsAgain = back && counts();
        shoot(name + "-over");
        played = m_shot;
        const int backAt = secondsSaid(said(), goesOn);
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
    clickStop();
    QL_VERIFY_FINDINGS(findings, m_shots);
}

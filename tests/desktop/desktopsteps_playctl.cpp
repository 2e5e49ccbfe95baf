// Desktop steps: what the status line says after the player's controls.
#include "desktoptest.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

namespace
{
// The text the status line was last given since an output position: the program logs every
// text of its scrolling lines (the status line is the only one Stop writes), also when the busy
// animation leaves and the line is painted again.
QString lastScrollText(const QString& output)
{
    static const QRegularExpression line(QStringLiteral("ScrollLabel::setText \"([^\"]*)\""));
    QString text;
    QRegularExpressionMatchIterator it = line.globalMatch(output);
    while (it.hasNext())
        text = it.next().captured(1);
    return text;
}
} // namespace

// Stop while a station buffers, its song title come during the buffering (the title stops the
// busy animation, the percent shows after it): the status line no longer says that it buffers,
// it shows the title, and nothing queued before the stop paints over it.
void DesktopTest::stopWhileBufferingLeavesNoBusyLine()
{
    Findings& findings = m_findings;
    // Station 3's stream trickles in after a short burst that holds its title: the player
    // buffers for many seconds.
    IcyServer::Route slow = stationRoute(3);
    slow.burstBytes = 6 * 1024;
    slow.metaInterval = 4096;
    slow.bytesPerSecond = 2000;
    m_stream.setRoute("/live3", slow);
    const auto restore = qScopeGuard([this] { m_stream.setRoute("/live3", stationRoute(3)); });
    const QRect status = onScreen(m_skin.displayLine(0));

    const int from = m_program->output().size();
    StartedProgram second(m_folder + "quillmere", m_env, {"qlradio:%7Cchannelid%7C30"});
    const int code = second.waitForExit(30000);
    findings.check(code == 0, QStringLiteral("the second start ended with %1: %2")
                                  .arg(code)
                                  .arg(second.output().right(2000)));
    const bool buffering = waitUntil(
        [&] {
            const QString said = m_program->output().mid(from);
            return said.contains(QStringLiteral("OnStatus(5)")) &&
                   lastScrollText(said).startsWith(QStringLiteral("Puffern ...: "));
        },
        20000, 200);
    QTest::qWait(1000);
    shoot("buffering");
    const QImage before = m_shot;
    findings.check(buffering,
                   QStringLiteral("%1: the station did not show its buffering "
                                  "percent (the status line says \"%2\")")
                       .arg(m_shots.lastName(), lastScrollText(m_program->output().mid(from))));

    const int stopped = m_program->output().size();
    clickStop();
    QTest::qWait(1500);
    shoot("stopped-while-buffering");
    const QImage after = m_shot;
    // The title shows once it came, else nothing.
    const QString output = m_program->output();
    const bool titled = output.mid(from, stopped - from)
                            .contains(QStringLiteral("ScrollLabel::setText \"Testlied 3\""));
    const QString title = titled ? QStringLiteral("Testlied 3") : QString();
    const QString shown = lastScrollText(output.mid(stopped));
    findings.check(shown == title, QStringLiteral("%1: after Stop the status line says \"%2\", "
                                                  "not \"%3\"")
                                       .arg(m_shots.lastName(), shown, title));
    const int ink = ScreenPicture::inkPixels(after, status);
    findings.check(ScreenPicture::changedShare(before, after, status) > 0.01 &&
                       (titled ? ink >= kTextInk : ink < 5),
                   QStringLiteral("%1: the status line (%2) did not change from its buffering "
                                  "text to \"%3\"")
                       .arg(m_shots.lastName(), rectText(status), title));
    // Nothing queued before the stop writes over it, and no animation runs.
    QTest::qWait(1500);
    m_shot = m_x.grab();
    findings.check(ScreenPicture::changedShare(after, m_shot, status) < 0.002,
                   QStringLiteral("%1: the status line (%2) changed after the stop")
                       .arg(m_shots.lastName(), rectText(status)));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

// Stop, then Play: the play button shows that the station plays (its lit look, not the idle one
// it had while stopped), round after round.
void DesktopTest::playAfterStopLightsThePlayButton()
{
    Findings& findings = m_findings;
    const QRect play = onScreen(m_skin.button(PlayButton));
    for (int round = 1; round <= 3; ++round) {
        clickStop();
        QTest::qWait(1000);
        const QImage idle = m_x.grab();
        const qsizetype connections = m_stream.requests().size();
        click(play.center(), "the play button");
        parkPointer();
        const bool plays =
            waitUntil([&] { return m_stream.requests().size() > connections; }, 10000, 200);
        // Long enough for the player's reports after its start.
        QTest::qWait(2000);
        shoot(QStringLiteral("play-after-stop-%1").arg(round));
        findings.check(
            plays,
            QStringLiteral("%1: Play after Stop connected to no station").arg(m_shots.lastName()));
        findings.check(ScreenPicture::changedShare(idle, m_shot, play) > 0.05,
                       QStringLiteral("%1: after Stop then Play the play button (%2) keeps its "
                                      "idle look")
                           .arg(m_shots.lastName(), rectText(play)));
    }
    clickStop();
    QL_VERIFY_FINDINGS(findings, m_shots);
}

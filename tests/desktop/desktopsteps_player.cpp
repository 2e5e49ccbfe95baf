// Desktop steps: the player panel's controls do what they show while something plays.
#include "desktoptest.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

namespace
{
constexpr int MuteButton = 145;
constexpr int kOptionButton = 188;
// The option panel's open width, and the height of its rows below its button.
constexpr int kOptionPanelWidth = 210;
constexpr int kOptionRowsHeight = 50;
// The navigation entries that lead to every recording.
constexpr QPoint kRecordingsNavigation[] = {{45, 147}, {45, 274}, {45, 202}};
// A long recording, built from the stream's tone.
constexpr int kLongRecordingId = 900;
constexpr int kLongRecordingRepeats = 300; // of the 4-second tone: 20 minutes

// The last value a program's debug line gave for a pattern with one number, or -1.
double lastNumber(const QString& output, const QString& pattern)
{
    double value = -1;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(output);
    while (it.hasNext())
        value = it.next().captured(1).toDouble();
    return value;
}
} // namespace

// While a station plays (the steps before leave one playing): a click at a quarter of the volume
// slider, the wheel over it and a drag of its knob set the loudspeaker's level; the speaker
// mutes and unmutes; the knob's drag does not move the window. With the option panel opened by
// Ctrl+O the slider answers too. The levels come from the program's own report of what it set.
void DesktopTest::theVolumeAndMuteAnswerWhilePlaying()
{
    Findings& findings = m_findings;
    const QRect volume = onScreen(m_skin.volume());
    const QRect mute = onScreen(m_skin.button(MuteButton));
    const auto saidSince = [this](int from, const QString& line) {
        return m_program->output().mid(from).contains(line);
    };
    const auto levelSince = [this](int from) {
        return lastNumber(m_program->output().mid(from),
                          QStringLiteral("loudspeaker volume (\\d+\\.\\d+)"));
    };
    shoot("volume-before");

    int from = m_program->output().size();
    click(QPoint(volume.left() + volume.width() / 4, volume.center().y()),
          "a quarter of the volume slider");
    parkPointer();
    // A quarter of the slider is (25 / 70)^2 of unity gain.
    findings.check(waitUntil([&] { return levelSince(from) == 0.13; }, 3000),
                   QStringLiteral("a click at a quarter of the volume slider (%1) did not set the "
                                  "loudspeaker to 0.13 (it reports %2)")
                       .arg(rectText(volume))
                       .arg(levelSince(from)));

    from = m_program->output().size();
    Xdotool::moveTo(volume.center());
    Xdotool::run({"click", "4"});
    parkPointer();
    findings.check(waitUntil([&] { return levelSince(from) > 0.13; }, 3000),
                   QStringLiteral("the wheel over the volume slider did not raise the level"));

    from = m_program->output().size();
    click(mute.center(), "the speaker");
    parkPointer();
    findings.check(waitUntil([&] { return saidSince(from, "loudspeaker muted"); }, 3000),
                   QStringLiteral("a click on the speaker (%1) did not mute the loudspeaker")
                       .arg(rectText(mute)));
    shoot("volume-muted");
    from = m_program->output().size();
    click(mute.center(), "the speaker");
    parkPointer();
    findings.check(waitUntil([&] { return saidSince(from, "loudspeaker unmuted"); }, 3000),
                   QStringLiteral("a second click on the speaker did not unmute the loudspeaker"));

    // The knob (at the level the wheel left) dragged to the right.
    from = m_program->output().size();
    const QPoint home = m_main.geometry.topLeft();
    const QPoint knob(volume.left() + volume.width() / 4 + 3, volume.center().y());
    Xdotool::run({"mousemove", "--sync", QString::number(knob.x()), QString::number(knob.y()),
                  "mousedown", "1"});
    const bool windowMoves = windowFollowsPointer();
    Xdotool::run({"mousemove_relative", "--sync", "25", "0"});
    Xdotool::run({"mousemove_relative", "--sync", "20", "0"});
    Xdotool::run({"mouseup", "1"});
    if (windowMoves) {
        findings.add(QStringLiteral("dragging the volume knob moved the window"));
        Xdotool::key("Escape");
        waitUntil([this] { return !m_x.pointerGrabbed(); }, 3000, 50);
    }
    parkPointer();
    waitForMainWindow(1000);
    findings.check(m_main.geometry.topLeft() == home,
                   QStringLiteral("the window moved from %1,%2 to %3,%4 with the volume knob")
                       .arg(home.x())
                       .arg(home.y())
                       .arg(m_main.geometry.x())
                       .arg(m_main.geometry.y()));
    // Place 60 or beyond: (60 / 70)^2 of unity gain.
    findings.check(waitUntil([&] { return levelSince(from) >= 0.73; }, 3000),
                   QStringLiteral("dragging the volume knob 45 px to the right left the level at "
                                  "%1")
                       .arg(levelSince(from)));
    shoot("volume-dragged");

    // The option panel opens downward from its button, below the slider's row: by the mouse
    // resting on the button, and by Ctrl+O, after which it closes when the focus leaves it.
    const QList<int> optionAt = m_skin.numbers("MAIN-OptionButtonPos");
    const QRect option(at(QPoint(optionAt.value(0), optionAt.value(1))),
                       m_skin.buttonSize(kOptionButton));
    const QRect rows(option.right() + 1 - kOptionPanelWidth, option.bottom() + 1, kOptionPanelWidth,
                     kOptionRowsHeight);
    const QImage closed = m_x.grab();
    const auto rowsShown = [&](const QImage& before) {
        return waitUntil(
            [&] { return ScreenPicture::changedShare(before, m_x.grab(), rows) > 0.2; }, 3000, 100);
    };
    // Open, the panel covers the left end of its rows' place too; then its captions, whole, end
    // before its right edge and the panel lies inside the window.
    const QRect leftEnd(rows.left(), rows.top(), 3, rows.height());
    const QRect rightEnd(rows.right() - 5, rows.top(), 4, rows.height());
    const auto shootWholeRows = [&](const QString& shot) {
        const bool open = waitUntil(
            [&] { return ScreenPicture::changedShare(closed, m_x.grab(), leftEnd) > 0.25; }, 3000,
            100);
        waitForStillScreen(2000, rows);
        shoot(shot);
        findings.check(open && m_main.geometry.contains(rows),
                       QStringLiteral("%1: the option panel did not open to its width inside the "
                                      "window (%2 in %3)")
                           .arg(m_shots.lastName(), rectText(rows), rectText(m_main.geometry)));
        findings.check(ScreenPicture::inkPixels(m_shot, rightEnd) <= 2,
                       QStringLiteral("%1: the option panel's captions are cut at its right edge "
                                      "(%2)")
                           .arg(m_shots.lastName(), rectText(rightEnd)));
    };
    Xdotool::moveTo(option.center());
    const bool hovered = rowsShown(closed);
    shootWholeRows("option-panel-open");
    findings.check(hovered, QStringLiteral("%1: the option panel's rows (%2) did not open below "
                                           "its button")
                                .arg(m_shots.lastName(), rectText(rows)));
    from = m_program->output().size();
    click(QPoint(volume.left() + volume.width() / 2, volume.center().y()),
          "the middle of the volume slider beside the open option panel");
    parkPointer();
    // The middle of the slider is (50 / 70)^2 of unity gain.
    findings.check(waitUntil([&] { return levelSince(from) == 0.51; }, 3000),
                   QStringLiteral("with the option panel open, a click in the middle of the "
                                  "volume slider did not set 0.51 (it reports %1)")
                       .arg(levelSince(from)));
    waitUntil([&] { return ScreenPicture::changedShare(closed, m_x.grab(), rows) < 0.02; }, 3000,
              100);
    const QImage before = m_x.grab();
    Xdotool::key("ctrl+o");
    const bool byKey = rowsShown(before);
    shootWholeRows("option-panel-by-key");
    findings.check(byKey, QStringLiteral("%1: Ctrl+O did not open the option panel (%2)")
                              .arg(m_shots.lastName(), rectText(rows)));
    click(QPoint(volume.left() + volume.width() / 4, volume.center().y()),
          "the volume slider after Ctrl+O");
    parkPointer();
    const bool closedAgain = waitUntil(
        [&] { return ScreenPicture::changedShare(closed, m_x.grab(), rows) < 0.02; }, 3000, 100);
    shoot("option-panel-closed");
    findings.check(closedAgain, QStringLiteral("%1: the option panel opened by Ctrl+O stays open "
                                               "after a click on the volume slider")
                                    .arg(m_shots.lastName()));
    checkWindows(findings);
    QL_VERIFY_FINDINGS(findings, m_shots);
}

// The time bar of a long recording while it plays: a press at its middle seeks there, a drag
// of the knob to a quarter seeks where it is let go, and the recording plays on from there. The
// positions come from the program's own report.
void DesktopTest::aClickOnTheTimeBarSeeksInARecording()
{
    Findings& findings = m_findings;
    // The recording, added beside the running program: its tone repeated, with its file.
    const QString file = m_root.filePath("hoerprobe.mp3");
    {
        QFile tone(m_root.filePath("tone.mp3"));
        QFile out(file);
        QVERIFY(tone.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        const QByteArray frames = tone.readAll();
        for (int i = 0; i < kLongRecordingRepeats; ++i)
            out.write(frames);
    }
    // Newest of all recordings: the first row of the list.
    const QString date =
        QDateTime::currentDateTime().addSecs(-60).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // Written beside the running program, and taken away again for the lists' steps.
    QVERIFY(writeStored("insert into pdb_sendungen (id,channel_id,datum,dauer,status,sendung_name,"
                        "schon_gehoert,geschuetzt) values (?,10,?,1200,2,?,0,0)",
                        {kLongRecordingId, date, QString::fromUtf8("Hörprobe: Der lange Ton")}));
    QVERIFY(
        writeStored("insert into rel_sendungen_dateien (sendungen_id,dateiname,index_nr) values "
                    "(?,?,0)",
                    {kLongRecordingId, file}));
    const auto remove = qScopeGuard([&] {
        writeStored("delete from rel_sendungen_dateien where sendungen_id=?", {kLongRecordingId});
        writeStored("delete from pdb_sendungen where id=?", {kLongRecordingId});
    });

    openList({std::begin(kRecordingsNavigation), std::end(kRecordingsNavigation)});
    const int rowsAbove =
        storedValue(QStringLiteral("select count(*) from pdb_sendungen where status = 2 and "
                                   "datum > '%1'")
                        .arg(date))
            .toInt();
    const QRect row = listRow(rowsAbove);
    shoot("long-recording-row");
    const int from = m_program->output().size();
    const QRect bar = onScreen(m_skin.timebar());
    const int y = bar.center().y();
    const QPoint middle(bar.left() + bar.width() / 2, y);
    const QPoint quarter(bar.left() + bar.width() / 4, y);
    const auto said = [&] { return m_program->output().mid(from); };
    const QString seekTo = QStringLiteral("PlayerControl: seek to (\\d+) s");
    // The bar, resting while the station played, changes its picture once the recording plays.
    const QImage resting = m_x.grab();
    click(row.topLeft() + QPoint(200, 36), "the long recording's row");
    Xdotool::moveTo(middle);
    // Active once the recording's time counts (the bar knows the length then).
    const QRect time = onScreen(m_skin.displayLine(2));
    const bool active =
        waitUntil([&] { return ScreenPicture::changedShare(resting, m_x.grab(), bar) > 0.05; },
                  10000, 100) &&
        waitUntil(
            [&] {
                const QImage first = m_x.grab();
                return waitUntil(
                    [&] { return ScreenPicture::changedShare(first, m_x.grab(), time) > 0.01; },
                    3000, 250);
            },
            15000, 0);
    Xdotool::run({"mousedown", "1"});
    const bool pressed = waitUntil(
        [&] { return said().contains(QLatin1String("PlayerControl: seek to")); }, 3000, 50);
    const double pressedAt = lastNumber(said(), seekTo);
    Xdotool::run({"mousemove", "--sync", QString::number(quarter.x() + 20), QString::number(y)});
    Xdotool::run({"mousemove", "--sync", QString::number(quarter.x()), QString::number(y)});
    Xdotool::run({"mouseup", "1"});
    parkPointer();
    const QRegularExpression after(
        QStringLiteral("PlayerControl: position (\\d+) s after a seek to (\\d+) s"));
    QRegularExpressionMatch shown;
    waitUntil(
        [&] {
            for (QRegularExpressionMatchIterator it = after.globalMatch(said()); it.hasNext();)
                shown = it.next();
            return shown.hasMatch() && shown.captured(2).toInt() < 500;
        },
        10000, 200);
    shoot("long-recording-after-seek");
    const double released = lastNumber(said(), seekTo);
    findings.check(pressed && pressedAt >= 580 && pressedAt <= 630,
                   QStringLiteral("a press at the middle of the time bar (%1, %2) asked no seek "
                                  "to about 600 s (%3)")
                       .arg(rectText(bar), active ? "active" : "never active")
                       .arg(pressedAt));
    findings.check(released >= 280 && released <= 320,
                   QStringLiteral("letting the knob go at a quarter of the time bar asked no seek "
                                  "to about 300 s (the last seek asked: %1 s)")
                       .arg(released));
    const int position = shown.hasMatch() ? shown.captured(1).toInt() : -1;
    findings.check(shown.hasMatch() && position >= released && position <= released + 5,
                   QStringLiteral("%1: after the seek to %2 s the recording shows %3 s")
                       .arg(m_shots.lastName())
                       .arg(released)
                       .arg(position));
    // It plays on from there: its time counts (the sound server plays it in real time).
    const QImage seeked = m_x.grab();
    findings.check(
        waitUntil([&] { return ScreenPicture::changedShare(seeked, m_x.grab(), time) > 0.01; },
                  5000, 250),
        QStringLiteral("the recording's time (%1) does not count after the seek")
            .arg(rectText(time)));
    checkWindows(findings);
    // Nothing plays for the steps after this one.
    clickStop();
    waitUntil([&] { return said().contains(QLatin1String("AUDIO_STOP....processed")); }, 10000,
              200);
    QL_VERIFY_FINDINGS(findings, m_shots);
}

// A station whose stream never answers: the program keeps trying, and tells the listener once,
// in the status line and by a message, instead of connecting for ever in silence.
void DesktopTest::aSilentStationIsTold()
{
    Findings& findings = m_findings;
    IcyServer::Route silent;
    silent.answerDelayMs = 10 * 60 * 1000; // takes the request and never answers
    for (int i = 1; i <= kStations; ++i)
        m_stream.setRoute("/live" + QByteArray::number(i), silent);
    const auto restore = qScopeGuard([this] {
        for (int i = 1; i <= kStations; ++i)
            m_stream.setRoute("/live" + QByteArray::number(i), stationRoute(i));
    });
    const QRect status = onScreen(m_skin.displayLine(0));
    // The stations branch first: the step before left the recordings open.
    openList({kRecordingsNavigation[0], kSearchEntry});
    const int from = m_program->output().size();
    click(at(kFirstStationRow), "a station row");
    parkPointer();
    const auto popup = [this]() -> std::optional<TopWindow> {
        for (const TopWindow& window : m_windows)
            if (window.client != m_main.client && window.transientFor == m_main.client)
                return window;
        return std::nullopt;
    };
    const bool told = waitUntil(
        [&] {
            waitForMainWindow(200);
            return m_program->output().mid(from).contains(
                       QLatin1String("PlayerControl: no sound")) &&
                   popup();
        },
        45000, 500);
    shoot("silent-station-told");
    findings.check(told, QStringLiteral("%1: no message told that the station sends nothing")
                             .arg(m_shots.lastName()));
    findings.check(ScreenPicture::inkPixels(m_shot, status) >= kTextInk,
                   QStringLiteral("%1: the status line (%2) says nothing")
                       .arg(m_shots.lastName(), rectText(status)));
    // The message's answer sits at the right end of its answer row.
    if (const std::optional<TopWindow> message = popup()) {
        const QRect frame = message->geometry;
        click(QPoint(frame.right() - 45, frame.top() + 109), "the message's answer");
        if (!waitUntil([&] { return waitForMainWindow(200) && !popup(); }, 3000))
            Xdotool::key("Escape");
        waitUntil([&] { return waitForMainWindow(200) && !popup(); }, 3000);
    }
    findings.check(!popup(), QStringLiteral("the message stays after its answer"));
    checkWindows(findings);
    // Nothing plays for the steps after this one.
    clickStop();
    QL_VERIFY_FINDINGS(findings, m_shots);
}

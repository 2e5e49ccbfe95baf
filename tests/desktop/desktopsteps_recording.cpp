// Desktop steps: what a recording of a live station holds and shows.
#include "desktoptest.h"

#include "mp3fixtureprobe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <optional>
#include <utility>

namespace
{
constexpr int kRecordedSeconds = 20;
// Navigation entries: the stations' top entry, then the recordings' one and its list of all.
constexpr QPoint kStationsTop(45, 147);
constexpr QPoint kRecordingsTop(45, 274);
constexpr QPoint kAllRecordingsEntry(45, 202);
constexpr int kStationRowHeight = 73;
// The test stations' names differ in their numbers alone: the share of the name line changed.
constexpr double kOtherName = 0.003;
// Line 3's skin font.
constexpr int kTotalLineFont = 7;
constexpr QPoint kBroadcastsTop(45, 256);
constexpr QPoint kOnAirEntry(45, 202);
// From a list row's top left: its hover button, the left end of its opened panel, and the
// panel's first option on the right ("Timer" for a programme entry, "Stoppen" for a planned or
// running recording).
constexpr QPoint kRowHoverButton(420, 33);
constexpr QPoint kPanelLeftEnd(222, 10);
constexpr QPoint kRightOption(374, 13);
// The guide's broadcasts on air.
constexpr char kOnAir[] =
    "sendung_name in ('Klassik am Nachmittag', 'Jazzlounge', 'Nachrichtenmagazin')";
// Seconds each recording runs at least before it is ended.
constexpr int kCutShortAfter = 8;
// A wish list whose hits are the two guide broadcasts the step plans: the list of what runs now
// shows the listener's broadcasts only.
constexpr int kCutShortWishList = 9101;
} // namespace

// About twenty seconds of the playing station's 128 kbit/s stream, recorded by the record button:
// the file decodes to a length near the time recorded, and the player, playing it from its row,
// takes that length as the total it shows (the program reports the length it opened; the null
// sound device plays a file faster than the display could be read).
void DesktopTest::aRecordingShowsItsRealLength()
{
    Findings& findings = m_findings;
    openList({kStationsTop, kSearchEntry});
    int from = m_program->output().size();
    click(at(kFirstStationRow), "a station row");
    parkPointer();
    const QRect name = onScreen(m_skin.displayLine(1));
    findings.check(waitUntil([&] { return ScreenPicture::inkPixels(m_x.grab(), name) >= kTextInk; },
                             8000, 300),
                   QStringLiteral("the station did not start playing"));
    const QRect record = onScreen(m_skin.button(RecordButton));
    const QImage idle = m_x.grab();
    const int newest = storedValue("select coalesce(max(id), 0) from pdb_sendungen").toInt();
    click(record.center(), "the record button");
    parkPointer();
    QElapsedTimer recorded;
    recorded.start();
    const bool lit = waitUntil(
        [&] { return ScreenPicture::changedShare(idle, m_x.grab(), record) > 0.1; }, 6000, 200);
    waitUntil([&] { return recorded.elapsed() >= kRecordedSeconds * 1000; },
              kRecordedSeconds * 1000 + 1000, 500);
    click(record.center(), "the record button");
    const double heldFor = recorded.elapsed() / 1000.0;
    parkPointer();
    const bool ended = waitUntil(
        [&] { return ScreenPicture::changedShare(idle, m_x.grab(), record) < 0.05; }, 6000, 200);
    shoot("recording-of-twenty-seconds");
    findings.check(
        lit && ended,
        QStringLiteral("%1: the record button did not light and go out").arg(m_shots.lastName()));
    clickStop();

    // The new recording and its file, once the program has stored it as recorded.
    int id = 0;
    waitUntil(
        [&] {
            id = storedValue(QStringLiteral("select id from pdb_sendungen where id > %1 and "
                                            "status = 2 order by id desc limit 1")
                                 .arg(newest))
                     .toInt();
            return id > 0;
        },
        10000, 300);
    QVERIFY2(id > 0, "the recording was not stored as recorded");
    // Taken away again for the lists' steps, which count the recordings; the stations' search
    // list is open again for the steps after this one.
    const auto remove = qScopeGuard([this, id] {
        writeStored("delete from rel_sendungen_dateien where sendungen_id=?", {id});
        writeStored("delete from pdb_sendungen where id=?", {id});
        openList({kStationsTop, kSearchEntry});
    });
    const QString file = storedValue(QStringLiteral("select dateiname from rel_sendungen_dateien "
                                                    "where sendungen_id = %1 order by index_nr")
                                         .arg(id))
                             .toString();
    const Mp3Probe probe = Mp3Probe::probe(file);
    QVERIFY2(probe.ok && probe.sampleRate > 0, qPrintable(file + ": " + probe.error));
    const double decoded = double(probe.decodedFrames) / probe.sampleRate;
    qInfo("recorded %.1f s between the clicks, the file decodes to %.1f s", heldFor, decoded);
    // The record button's time, give or take the buffer a recording may start from.
    findings.check(decoded >= heldFor - 2 && decoded <= heldFor + 10,
                   QStringLiteral("%1 decodes to %2 s after %3 s of recording")
                       .arg(file)
                       .arg(decoded, 0, 'f', 1)
                       .arg(heldFor, 0, 'f', 1));
    // The stored length is the file's, buffered audio included.
    const int stored =
        storedValue(QStringLiteral("select dauer from pdb_sendungen where id = %1").arg(id))
            .toInt();
    findings.check(
        qAbs(stored - decoded) <= 1.0,
        QStringLiteral("%1 s stored for a file of %2 s").arg(stored).arg(decoded, 0, 'f', 1));

    // Played from its row (the newest recording, below those dated later), it shows that length.
    openList({kStationsTop, kRecordingsTop, kAllRecordingsEntry});
    const QString date =
        storedValue(QStringLiteral("select datum from pdb_sendungen where id = %1").arg(id))
            .toString();
    const int rowsAbove =
        storedValue(QStringLiteral("select count(*) from pdb_sendungen where status = 2 and "
                                   "(datum > '%1' or (datum = '%1' and id > %2))")
                        .arg(date)
                        .arg(id))
            .toInt();
    const QRect row = listRow(rowsAbove);
    shoot("recording-of-twenty-seconds-row");
    from = m_program->output().size();
    click(row.topLeft() + QPoint(200, 36), "the recording's row");
    parkPointer();
    const QRegularExpression length(QStringLiteral("CAudioPlay: length (\\d+) s"));
    QRegularExpressionMatch shown;
    waitUntil(
        [&] {
            shown = length.match(m_program->output().mid(from));
            return shown.hasMatch();
        },
        10000, 200);
    const int total = shown.hasMatch() ? shown.captured(1).toInt() : -1;
    findings.check(total >= 0 && qAbs(total - decoded) <= 1.5,
                   QStringLiteral("%1: the player takes %2 s as the length of %3, which decodes "
                                  "to %4 s")
                       .arg(m_shots.lastName())
                       .arg(total)
                       .arg(file)
                       .arg(decoded, 0, 'f', 1));
    clickStop();
    checkWindows(findings);
    QL_VERIFY_FINDINGS(findings, m_shots);
}

// Station A records, B is chosen and A's recording goes on: the record button shows whether the
// station that plays is being recorded, line 3 shows every recording that runs (all of them at
// the pointer), and a click does what the button shows. The recordings folder holds what each
// recording wrote, and only while it ran.
void DesktopTest::theRecordButtonShowsTheStationThatPlays()
{
    Findings& findings = m_findings;
    openList({kStationsTop, kSearchEntry});
    const QRect record = onScreen(m_skin.button(RecordButton));
    const QRect name = onScreen(m_skin.displayLine(1));
    const QRect total = onScreen(m_skin.displayLine(3));
    const QPoint secondStationRow = kFirstStationRow + QPoint(0, kStationRowHeight);
    const int newest = storedValue("select coalesce(max(id), 0) from pdb_sendungen").toInt();
    // The recordings made here go again, for the lists' steps, which count them.
    const auto remove = qScopeGuard([this, newest] {
        writeStored("delete from rel_sendungen_dateien where sendungen_id > ?", {newest});
        writeStored("delete from pdb_sendungen where id > ?", {newest});
    });
    const auto popup = [this]() -> std::optional<TopWindow> {
        waitForMainWindow(200);
        for (const TopWindow& window : m_windows)
            if (window.client != m_main.client && window.transientFor == m_main.client)
                return window;
        return std::nullopt;
    };
    const auto play = [&](const QPoint& row, const QString& what) {
        const QImage before = m_x.grab();
        click(at(row), what);
        parkPointer();
        return waitUntil(
            [&] {
                const QImage now = m_x.grab();
                return ScreenPicture::inkPixels(now, name) >= kTextInk &&
                       ScreenPicture::changedShare(before, now, name) > kOtherName;
            },
            8000, 300);
    };
    // The newest recording of the playing station since the step began, and its status.
    const auto newRecording = [&](int other) {
        return storedValue(QStringLiteral("select id from pdb_sendungen where id > %1 and id <> "
                                          "%2 order by id desc limit 1")
                               .arg(newest)
                               .arg(other))
            .toInt();
    };
    const auto status = [&](int id) {
        return storedValue(QStringLiteral("select status from pdb_sendungen where id = %1").arg(id))
            .toInt();
    };
    const auto fileSize = [&](int id) {
        const QString file =
            storedValue(QStringLiteral("select dateiname from rel_sendungen_dateien where "
                                       "sendungen_id = %1 order by index_nr desc")
                            .arg(id))
                .toString();
        return file.isEmpty() ? qint64(-1) : QFileInfo(file).size();
    };
    QImage unlit; // the screen with the record button out
    const auto lit = [&] {
        return waitUntil(
            [&] { return ScreenPicture::changedShare(unlit, m_x.grab(), record) > 0.1; }, 6000,
            200);
    };
    const auto out = [&] {
        return waitUntil(
            [&] { return ScreenPicture::changedShare(unlit, m_x.grab(), record) < 0.05; }, 6000,
            200);
    };
    // The height of line 3's tooltip, 0 when none shows. The pointer jumps onto the line in one
    // move and rests there, twice: the second time from outside the window straight back to the
    // same place, which brings the program an enter and no move.
    const auto tooltipHeight = [&] {
        int lowest = -1;
        for (int arrival = 0; arrival < 2; ++arrival) {
            Xdotool::moveTo(total.center());
            int height = 0;
            waitUntil(
                [&] {
                    for (const TopWindow& window : m_x.viewableWindowsOf(m_pid))
                        if (window.types.contains("TOOLTIP"))
                            height = window.geometry.height();
                    return height > 0;
                },
                4000, 200);
            shoot(QStringLiteral("recordings-at-the-pointer-%1").arg(height));
            parkPointer();
            waitUntil(
                [&] {
                    for (const TopWindow& window : m_x.viewableWindowsOf(m_pid))
                        if (window.types.contains("TOOLTIP"))
                            return false;
                    return true;
                },
                3000, 200);
            lowest = lowest < 0 ? height : qMin(lowest, height);
        }
        return lowest;
    };

    // A plays and is recorded.
    findings.check(play(kFirstStationRow, "the first station row"),
                   QStringLiteral("the first station did not start playing"));
    unlit = m_x.grab();
    click(record.center(), "the record button");
    parkPointer();
    findings.check(lit(), QStringLiteral("the record button did not light for the first station"));
    int a = 0;
    waitUntil([&] { return (a = newRecording(0)) > 0 && status(a) == 3; }, 10000, 300);
    shoot("first-station-recorded");

    // B chosen, A's recording kept ("Weiter aufnehmen", the question's first answer).
    click(at(secondStationRow), "the second station row");
    parkPointer();
    const bool asked = waitUntil([&] { return popup().has_value(); }, 8000, 200);
    shoot("station-change-question");
    findings.check(asked, QStringLiteral("%1: no question before the station changed while "
                                         "recording")
                              .arg(m_shots.lastName()));
    Xdotool::key("Return");
    // The notice that the recording goes on closes by itself or at a click.
    if (!waitUntil([&] { return !popup(); }, 8000, 300))
        if (const std::optional<TopWindow> notice = popup())
            click(notice->geometry.center(), "the notice");
    waitUntil([&] { return !popup(); }, 3000, 300);
    const bool secondPlays = waitUntil(
        [&] {
            const QImage now = m_x.grab();
            return ScreenPicture::inkPixels(now, name) >= kTextInk &&
                   ScreenPicture::changedShare(m_shot, now, name) > kOtherName;
        },
        8000, 300);
    findings.check(secondPlays, QStringLiteral("the second station did not start playing"));
    const bool bOut = out();
    shoot("second-station-plays-first-records");
    findings.check(bOut, QStringLiteral("%1: the record button (%2) is lit while the station "
                                        "that plays is not recorded")
                             .arg(m_shots.lastName(), rectText(record)));
    findings.check(ScreenPicture::inkPixels(m_shot, total) >= kTextInk,
                   QStringLiteral("%1: line 3 (%2) shows no running recording")
                       .arg(m_shots.lastName(), rectText(total)));
    findings.check(status(a) == 3, QStringLiteral("the first station's recording did not go on"));
    const int oneTip = tooltipHeight();

    // A click on the button out records B: lit, and line 3 names both.
    click(record.center(), "the record button");
    parkPointer();
    const bool bLit = lit();
    int b = 0;
    waitUntil([&] { return (b = newRecording(a)) > 0 && status(b) == 3; }, 10000, 300);
    shoot("both-stations-recorded");
    findings.check(bLit && b > 0,
                   QStringLiteral("%1: a click on the record button out did not record the "
                                  "station that plays")
                       .arg(m_shots.lastName()));
    const int bothTip = tooltipHeight();
    // The two take turns on line 3, each named by what tells it from the other: the line's name
    // part (left of the time) changes at a turn.
    const int timeWidth =
        QFontMetrics(m_skin.font(kTotalLineFont)).horizontalAdvance(QStringLiteral(" 00:00:00"));
    const QRect names = total.adjusted(0, 0, -timeWidth, 0);
    const QImage firstTurn = m_x.grab();
    const bool turned = waitUntil(
        [&] { return ScreenPicture::changedShare(firstTurn, m_x.grab(), names) > kOtherName; },
        6000, 200);
    m_shots.keep(firstTurn.copy(total.adjusted(-8, -4, 8, 4)), "line-3-first-turn");
    shoot("line-3-second-turn");
    findings.check(turned && ScreenPicture::inkPixels(m_shot, names) >= kTextInk,
                   QStringLiteral("%1: line 3 (%2) does not name the two recordings in turn")
                       .arg(m_shots.lastName(), rectText(names)));
    findings.check(oneTip > 0 && bothTip > oneTip,
                   QStringLiteral("line 3 does not name both recordings at the pointer (the "
                                  "tooltip's height %1 px with one, %2 px with two)")
                       .arg(oneTip)
                       .arg(bothTip));
    const qint64 bWrote = fileSize(b);
    findings.check(waitUntil([&] { return fileSize(b) > qMax<qint64>(0, bWrote); }, 10000, 500),
                   QStringLiteral("the second station's recording file does not grow"));

    // A click on the lit button ends B's recording only.
    click(record.center(), "the record button");
    parkPointer();
    const bool bEnded = waitUntil([&] { return status(b) == 2; }, 10000, 300);
    const bool outAgain = out();
    shoot("second-station-recording-ended");
    findings.check(bEnded && outAgain, QStringLiteral("%1: a click on the lit record button did "
                                                      "not end the recording of the station "
                                                      "that plays")
                                           .arg(m_shots.lastName()));
    findings.check(status(a) == 3,
                   QStringLiteral("the first station's recording ended with the second's"));
    const qint64 aWrote = fileSize(a);
    const qint64 bStopped = fileSize(b);
    findings.check(waitUntil([&] { return fileSize(a) > aWrote; }, 10000, 500),
                   QStringLiteral("the first station's recording file does not grow on"));
    findings.check(fileSize(b) == bStopped,
                   QStringLiteral("the second station's file grows after its recording ended"));

    // Back on A: the button shows A's recording, and a click ends it.
    findings.check(play(kFirstStationRow, "the first station row"),
                   QStringLiteral("the first station did not play again"));
    const bool aLit = lit();
    shoot("first-station-again-recorded");
    findings.check(aLit, QStringLiteral("%1: the record button is out while the station that "
                                        "plays is being recorded")
                             .arg(m_shots.lastName()));
    click(record.center(), "the record button");
    parkPointer();
    const bool aEnded = waitUntil([&] { return status(a) == 2; }, 10000, 300);
    out();
    shoot("first-station-recording-ended");
    findings.check(aEnded, QStringLiteral("%1: a click on the lit record button did not end the "
                                          "first station's recording")
                               .arg(m_shots.lastName()));
    findings.check(
        storedValue(QStringLiteral("select count(*) from pdb_sendungen where id > %1").arg(newest))
                .toInt() == 2,
        QStringLiteral("a recording was started that the button did not show"));
    clickStop();
    checkWindows(findings);
    QL_VERIFY_FINDINGS(findings, m_shots);
}

std::optional<TopWindow> DesktopTest::questionWindow()
{
    waitForMainWindow(200);
    for (const TopWindow& window : m_windows)
        if (window.client != m_main.client && window.geometry.width() >= 200)
            return window;
    return std::nullopt;
}

// The answers of a question as the screen shows them: its lowest line of ink (the answers and
// the separators between them) inside the popup's card.
struct AnswerLine {
    int left = -1; // first and last column with ink, in screen coordinates; -1: none
    int right = -1;
    int top = -1;
    int bottom = -1;
};

static AnswerLine answerLine(const QImage& screen, const QRect& popup)
{
    const QImage card = screen.copy(popup);
    // Below the answers the card shows its paper.
    const QRgb paper = card.pixel(card.width() / 2, card.height() - 5);
    const auto ink = [&](int x, int y) {
        const QRgb pixel = card.pixel(x, y);
        return qAbs(qRed(pixel) - qRed(paper)) + qAbs(qGreen(pixel) - qGreen(paper)) +
                   qAbs(qBlue(pixel) - qBlue(paper)) >
               90;
    };
    const auto inkedRow = [&](int y) {
        for (int x = 6; x < card.width() - 6; ++x)
            if (ink(x, y))
                return true;
        return false;
    };
    AnswerLine line;
    int y = card.height() - 6;
    while (y > card.height() / 2 && !inkedRow(y))
        --y;
    if (y <= card.height() / 2)
        return line;
    line.bottom = y;
    while (y > 0 && inkedRow(y))
        --y;
    line.top = y + 1;
    for (int x = 6; x < card.width() - 6; ++x)
        for (int row = line.top; row <= line.bottom; ++row)
            if (ink(x, row)) {
                if (line.left < 0)
                    line.left = x;
                line.right = x;
                break;
            }
    line.left += popup.left();
    line.right += popup.left();
    line.top += popup.top();
    line.bottom += popup.top();
    return line;
}

// While a recording runs, the quit question and the station change's question show their answers
// whole, in the skin's answer font: their line is as wide as the answers and the separators
// between them (an answer cut at the row's end or run under a separator makes it shorter) and
// ends inside the card. "Aufnahme beenden", clicked where it shows, ends the recording.
void DesktopTest::theQuestionsShowTheirAnswersWhole()
{
    Findings& findings = m_findings;
    openList({kStationsTop, kSearchEntry});
    const QRect record = onScreen(m_skin.button(RecordButton));
    const QRect name = onScreen(m_skin.displayLine(1));
    const int newest = storedValue("select coalesce(max(id), 0) from pdb_sendungen").toInt();
    const auto remove = qScopeGuard([this, newest] {
        writeStored("delete from rel_sendungen_dateien where sendungen_id > ?", {newest});
        writeStored("delete from pdb_sendungen where id > ?", {newest});
    });
    const auto question = [this] { return questionWindow(); };
    const QFont font = m_skin.font(33); // the answers' skin font
    const QFontMetrics metrics(font);
    // Opens a question, shoots it and checks its answer line; the line.
    const auto check = [&](const std::function<void()>& open, const QStringList& answers,
                           const QString& shot) {
        open();
        parkPointer();
        const bool asked = waitUntil([&] { return question().has_value(); }, 8000, 200);
        waitForStillScreen(2000, m_main.geometry.adjusted(0, -250, 0, 0));
        shoot(shot);
        const std::optional<TopWindow> popup = question();
        if (!findings.check(
                asked && popup,
                QStringLiteral("%1: no question while recording").arg(m_shots.lastName())))
            return AnswerLine();
        const AnswerLine line = answerLine(m_shot, popup->geometry);
        int needed = metrics.horizontalAdvance(QStringLiteral("|")) * int(answers.size() - 1);
        for (const QString& answer : answers)
            needed += metrics.horizontalAdvance(answer);
        // The ink leaves out the outer letters' side bearings, a pixel or two.
        findings.check(line.left >= 0 && line.right - line.left + 1 >= needed - 4 &&
                           line.right < popup->geometry.right() - 6,
                       QStringLiteral("%1: the answers \"%2\" span %3..%4 in a card ending at "
                                      "%5; whole they need %6 px in %7 %8 px")
                           .arg(m_shots.lastName(), answers.join(" | "))
                           .arg(line.left)
                           .arg(line.right)
                           .arg(popup->geometry.right())
                           .arg(needed)
                           .arg(font.family())
                           .arg(font.pixelSize()));
        return line;
    };

    // The first station plays and is recorded.
    click(at(kFirstStationRow), "the first station row");
    parkPointer();
    findings.check(waitUntil([&] { return ScreenPicture::inkPixels(m_x.grab(), name) >= kTextInk; },
                             8000, 300),
                   QStringLiteral("the first station did not start playing"));
    const QImage unlit = m_x.grab();
    click(record.center(), "the record button");
    parkPointer();
    const bool lit = waitUntil(
        [&] { return ScreenPicture::changedShare(unlit, m_x.grab(), record) > 0.1; }, 6000, 200);
    if (!findings.check(lit, QStringLiteral("the record button did not light")))
        QL_VERIFY_FINDINGS(findings, m_shots);

    // The quit question; Esc keeps the program.
    check([&] { click(centreOf(m_skin.button(CloseButton)), "the close button"); },
          {QStringLiteral("Ja"), QStringLiteral("Nein")}, "quit-question-answers");
    Xdotool::key("Escape");
    findings.check(waitUntil([&] { return !question(); }, 5000, 200),
                   QStringLiteral("Esc did not answer the quit question"));

    // The station change's question; its second answer ends the recording.
    const AnswerLine line =
        check([&] { click(at(kFirstStationRow + QPoint(0, kStationRowHeight)), "the second row"); },
              {QStringLiteral("Weiter aufnehmen"), QStringLiteral("Aufnahme beenden")},
              "station-change-answers");
    if (line.left >= 0) {
        const int stop = line.right - metrics.horizontalAdvance(QStringLiteral("Aufnahme")) / 2;
        click(QPoint(stop, (line.top + line.bottom) / 2), "Aufnahme beenden");
        parkPointer();
        findings.check(waitUntil(
                           [&] {
                               return storedValue(QStringLiteral("select count(*) from "
                                                                 "pdb_sendungen where id > %1 "
                                                                 "and status = 3")
                                                      .arg(newest))
                                          .toInt() == 0;
                           },
                           10000, 300),
                       QStringLiteral("\"Aufnahme beenden\" did not end the recording"));
    }
    waitUntil([&] { return !question(); }, 8000, 300);
    clickStop();
    checkWindows(findings);
    QL_VERIFY_FINDINGS(findings, m_shots);
}

// Two guide broadcasts on air, hits of a wish list, planned with "Timer" from the list of what
// runs now (which shows the listener's broadcasts), recorded for a few seconds of their hour: the
// first ended by its row's "Stoppen", the second by the end of the program (SIGTERM, as the
// session ends it). Each row holds the length its file decodes to, and keeps it after the next
// start, which fetches the guide with both broadcasts again.
void DesktopTest::aPlannedRecordingCutShortKeepsItsLengthAfterARestart()
{
    Findings& findings = m_findings;
    // The values of a column of the program's database, in the order the query gives them.
    const auto storedColumn = [this](const QString& column, const QString& from) {
        return storedValue(QStringLiteral("select group_concat(%1, '|') from (select %1 from %2)")
                               .arg(column, from))
            .toString()
            .split('|', Qt::SkipEmptyParts);
    };
    const QString onAirIds =
        QStringLiteral("(select id from pdb_sendungen where %1)").arg(QLatin1String(kOnAir));
    // The broadcasts on air that are planned, recording or recorded.
    const auto recordings = [&] {
        QList<int> ids;
        for (const QString& id :
             storedColumn("id", QStringLiteral("pdb_sendungen where %1 and status in (1, 2, 3) "
                                               "order by id")
                                    .arg(QLatin1String(kOnAir))))
            ids.append(id.toInt());
        return ids;
    };
    const auto status = [this](int id) {
        return storedValue(QStringLiteral("select status from pdb_sendungen where id = %1").arg(id))
            .toInt();
    };
    const auto stored = [this](int id) {
        return storedValue(QStringLiteral("select dauer from pdb_sendungen where id = %1").arg(id))
            .toInt();
    };
    // The hover panel of a row of the list, opened as a listener's pointer opens it, and its
    // first option on the right clicked.
    const auto rowOption = [&](int row, const QString& what) {
        const QRect place = listRow(row);
        const QImage before = m_x.grab();
        Xdotool::moveTo(place.topLeft() + kRowHoverButton - QPoint(3, 0));
        Xdotool::moveTo(place.topLeft() + kRowHoverButton);
        const QRect panelEnd(place.topLeft() + kPanelLeftEnd, QSize(4, place.height() - 20));
        const bool opened = waitUntil(
            [&] { return ScreenPicture::changedShare(before, m_x.grab(), panelEnd) > 0.3; }, 3000,
            100);
        waitForStillScreen(2000, place);
        shoot(what + "-panel");
        if (!findings.check(opened, QStringLiteral("%1: the row's hover panel did not open (%2)")
                                        .arg(m_shots.lastName(), rectText(place))))
            return false;
        click(place.topLeft() + kRightOption, what);
        parkPointer();
        return true;
    };
    QCOMPARE(recordings(), QList<int>());
    // What the step recorded goes again, and the broadcasts are plain guide entries again, for
    // the lists' steps; the stations' search list is open for the steps after this one.
    const auto restore = qScopeGuard([&] {
        for (const QString& file :
             storedColumn("dateiname", "rel_sendungen_dateien where sendungen_id in " + onAirIds))
            QFile::remove(file);
        const QString& ids = onAirIds;
        writeStored("delete from rel_sendungen_dateien where sendungen_id in " + ids);
        writeStored("delete from pdb_recording_settings where sendungen_id in " + ids);
        writeStored("delete from relation_sendung_wishlist where pdb_periodical_recording_id=?",
                    {kCutShortWishList});
        writeStored("delete from pdb_periodical_recording where id=?", {kCutShortWishList});
        writeStored(QStringLiteral("update pdb_sendungen set status = 0, dauer = ?, "
                                   "schon_gehoert = 0 where %1")
                        .arg(QLatin1String(kOnAir)),
                    {kOnAirSeconds});
        if (m_program->process().state() != QProcess::Running)
            return;
        searchFor(QString(), QStringLiteral("search-cleared"));
        openList({kStationsTop, kSearchEntry});
    });

    const auto idOf = [this](const char* name) {
        return storedValue(QStringLiteral("select id from pdb_sendungen where sendung_name = '%1'")
                               .arg(name))
            .toInt();
    };
    const int stopped = idOf("Klassik am Nachmittag");
    const int ended = idOf("Nachrichtenmagazin");
    QVERIFY(stopped > 0 && ended > 0);
    QVERIFY(writeStored("insert into pdb_periodical_recording (id,eintrag_typ,stichwort,genre_id) "
                        "values (?,3,'Nachmittag',0)",
                        {kCutShortWishList}));
    for (int id : {stopped, ended})
        QVERIFY(writeStored("insert into relation_sendung_wishlist (pdb_periodical_recording_id,"
                            "sendungen_id) values (?,?)",
                            {kCutShortWishList, id}));
    // Each found by its name in the list, so that it is the first row.
    openList({kStationsTop, kBroadcastsTop, kOnAirEntry});
    shoot("on-air-before-timers");
    for (const auto& [id, word] :
         {std::pair(stopped, "Klassik"), std::pair(ended, "Nachrichten")}) {
        searchFor(QString::fromLatin1(word), QStringLiteral("on-air-%1").arg(word));
        if (!rowOption(0, QStringLiteral("timer-of-%1").arg(word)))
            QL_VERIFY_FINDINGS(findings, m_shots);
        QVERIFY2(waitUntil([&] { return status(id) == 1 || status(id) == 3; }, 5000, 200),
                 qPrintable(QStringLiteral("\"Timer\" did not plan %1").arg(word)));
        // A notice may tell it; it goes by itself.
        QTest::qWait(3500);
        waitForStillScreen(4000);
    }
    QCOMPARE(recordings(), (QList<int>{stopped, ended}));
    // On air already, both recordings begin at once.
    QElapsedTimer clock;
    clock.start();
    const bool began =
        waitUntil([&] { return status(stopped) == 3 && status(ended) == 3; }, 30000, 300);
    shoot("on-air-recording");
    QVERIFY2(began, "the planned broadcasts on air did not begin to record");
    waitUntil([&] { return clock.elapsed() >= kCutShortAfter * 1000; },
              kCutShortAfter * 1000 + 1000, 500);

    // The first one's "Stoppen" in its row.
    searchFor(QStringLiteral("Klassik"), QStringLiteral("on-air-recording-Klassik"));
    if (!rowOption(0, QStringLiteral("stop-of-Klassik")))
        QL_VERIFY_FINDINGS(findings, m_shots);
    const bool storedAtStop = waitUntil([&] { return status(stopped) == 2; }, 10000, 300);
    waitForStillScreen(4000);
    shoot("on-air-after-stop");
    QVERIFY2(storedAtStop, "the stopped recording was not stored as recorded");
    QVERIFY2(status(ended) == 3, "the other recording did not go on");

    // The file of a recording, what it decodes to.
    const auto fileSeconds = [this](int id) {
        const QString file = storedValue(QStringLiteral("select dateiname from "
                                                        "rel_sendungen_dateien where "
                                                        "sendungen_id = %1 order by index_nr")
                                             .arg(id))
                                 .toString();
        const Mp3Probe probe = Mp3Probe::probe(file);
        return probe.ok && probe.sampleRate > 0 ? double(probe.decodedFrames) / probe.sampleRate
                                                : -1.0;
    };
    const auto checkLength = [&](int id, const QString& what, const QString& when) {
        const double seconds = fileSeconds(id);
        const int dauer = stored(id);
        qInfo("%s: %d s stored %s, the file decodes to %.1f s", qPrintable(what), dauer,
              qPrintable(when), seconds);
        findings.check(seconds >= kCutShortAfter - 2 && seconds < 120,
                       QStringLiteral("%1: its file decodes to %2 s after %3 s of recording")
                           .arg(what)
                           .arg(seconds, 0, 'f', 1)
                           .arg(kCutShortAfter));
        findings.check(status(id) == 2 && qAbs(dauer - seconds) <= 1.0,
                       QStringLiteral("%1 %2: status %3 with %4 s stored for a file of %5 s")
                           .arg(what, when)
                           .arg(status(id))
                           .arg(dauer)
                           .arg(seconds, 0, 'f', 1));
    };
    checkLength(stopped, QStringLiteral("the recording stopped from its row"),
                QStringLiteral("after \"Stoppen\""));

    // The second records on until the program ends.
    QTest::qWait(3000);
    const int guideRequests = m_service.serviceRequests("UpdateSkinDependSendungen").size();
    restartProgram();
    if (QTest::currentTestFailed())
        return;
    // The start fetches the guide, which delivers both broadcasts again, and merges it.
    findings.check(waitUntil(
                       [&] {
                           return m_service.serviceRequests("UpdateSkinDependSendungen").size() >
                                  guideRequests;
                       },
                       30000, 300),
                   QStringLiteral("the restarted program fetched no guide"));
    QTest::qWait(3000);
    checkLength(stopped, QStringLiteral("the recording stopped from its row"),
                QStringLiteral("after the restart"));
    checkLength(ended, QStringLiteral("the recording ended with the program"),
                QStringLiteral("after the restart"));

    // Listed with those lengths among the recordings (newest first).
    openList({kStationsTop, kRecordingsTop, kAllRecordingsEntry});
    shoot("recordings-after-restart");
    checkWindows(findings);
    QL_VERIFY_FINDINGS(findings, m_shots);
}

namespace
{
// Two recordings of one station begin this long after their links and run this long.
constexpr int kFollowLeadSeconds = 8;
constexpr int kFollowSeconds = 8;
// A wish list whose hit is the recording whose page the step follows.
constexpr int kFollowWishList = 9102;
// The names of the two recordings share a long start and part at their end.
const QString kFollowName = QStringLiteral("Radio Beispielstadt am Niederrhein Kanal %1");
} // namespace

// Two recordings of one station, planned by timer links for the same few seconds. The page of
// the one opened last by its link, a wish list's hit, follows it from planned with the options'
// 256 kbit/s to running with the 128 kbit/s of the stream's frames in its file, and to recorded
// within two seconds of its end (the program's trace tells what the page's labels show). Line 3
// names the two by what tells them apart, the ends of their names.
void DesktopTest::anOpenPageFollowsItsRecordingAndLine3TellsTwoOfOneStationApart()
{
    Findings& findings = m_findings;
    // The program's database answers once the first start has stored what it fetched.
    QVariant newestId;
    QVERIFY2(waitUntil(
                 [&] {
                     newestId = storedValue("select coalesce(max(id), 0) from pdb_sendungen");
                     return newestId.isValid();
                 },
                 20000, 200),
             "the program's database does not answer");
    const int newest = newestId.toInt();
    // The options' recording settings: no lead or overtime, MP3 at 256 kbit/s.
    const QStringList before =
        storedValue("select anfang_verlaengern || ',' || ende_verlaengern || ',' || "
                    "aufnahme_format || ',' || format_setting from pdb_recording_settings where "
                    "sendungen_id = 0")
            .toString()
            .split(',');
    if (before.size() != 4)
        QVERIFY(writeStored("insert into pdb_recording_settings (sendungen_id, runterfahren, "
                            "anfang_verlaengern, ende_verlaengern, aufnahme_format, "
                            "format_setting, schneiden) values (0, 0, 0, 0, 0, 0, 0)"));
    QVERIFY(writeStored("update pdb_recording_settings set anfang_verlaengern = 0, "
                        "ende_verlaengern = 0, aufnahme_format = 0, format_setting = 0 where "
                        "sendungen_id = 0"));
    // What the step recorded goes again, for the lists' steps, which count the recordings; the
    // stations' search list is open for the steps after this one.
    const auto restore = qScopeGuard([&] {
        const QString ids =
            QStringLiteral("(select id from pdb_sendungen where id > %1)").arg(newest);
        const QString files = storedValue("select group_concat(dateiname, '|') from "
                                          "rel_sendungen_dateien where sendungen_id in " +
                                          ids)
                                  .toString();
        for (const QString& file : files.split('|', Qt::SkipEmptyParts))
            QFile::remove(file);
        writeStored("delete from rel_sendungen_dateien where sendungen_id in " + ids);
        writeStored("delete from pdb_recording_settings where sendungen_id in " + ids);
        writeStored("delete from relation_sendung_wishlist where pdb_periodical_recording_id=?",
                    {kFollowWishList});
        writeStored("delete from pdb_periodical_recording where id=?", {kFollowWishList});
        writeStored("delete from pdb_sendungen where id > ?", {newest});
        if (before.size() == 4)
            writeStored("update pdb_recording_settings set anfang_verlaengern = ?, "
                        "ende_verlaengern = ?, aufnahme_format = ?, format_setting = ? where "
                        "sendungen_id = 0",
                        {before.at(0), before.at(1), before.at(2), before.at(3)});
        else
            writeStored("delete from pdb_recording_settings where sendungen_id = 0");
        Xdotool::key("Escape");
        openList({kStationsTop, kSearchEntry});
    });
    const auto status = [this](int id) {
        return storedValue(QStringLiteral("select status from pdb_sendungen where id = %1").arg(id))
            .toInt();
    };
    const auto idOf = [&](int channel) {
        return storedValue(QStringLiteral("select id from pdb_sendungen where id > %1 and "
                                          "sendung_name = '%2'")
                               .arg(newest)
                               .arg(kFollowName.arg(channel)))
            .toInt();
    };
    // Cut in their middle to what line 3 has room for, the names would lose what tells them
    // apart ("Rad…l 1").
    const QRect total = onScreen(m_skin.displayLine(3));
    const QFontMetrics metrics(m_skin.font(kTotalLineFont));
    const int room = total.width() - metrics.horizontalAdvance(QString::fromUtf8("●  00:00:00"));
    const QString middle = metrics.elidedText(kFollowName.arg(1), Qt::ElideMiddle, room);
    QVERIFY2(!middle.contains(QStringLiteral("Kanal 1")),
             qPrintable("the names fit line 3 cut in their middle: " + middle));

    // The links, each answered "Ja" (the questions and the notices after them take the keys).
    const QDateTime start = QDateTime::currentDateTime().addSecs(kFollowLeadSeconds);
    const QString period = start.toString("yyyyMMddHHmmss") + "%7C" +
                           start.addSecs(kFollowSeconds - 1).toString("yyyyMMddHHmmss");
    const auto popup = [this] { return questionWindow(); };
    const int from = m_program->output().size();
    // One question at a time: a second link's question takes the first one's place.
    for (int channel : {1, 2}) {
        StartedProgram second(m_folder + "quillmere", m_env,
                              {"qlradio:%7Ctimer%7C" +
                               QString(QUrl::toPercentEncoding(kFollowName.arg(channel))) +
                               "%7C10%7C" + period});
        QCOMPARE(second.waitForExit(30000), 0);
        const bool asked = waitUntil([&] { return popup().has_value(); }, 8000, 200);
        shoot(QStringLiteral("timer-link-%1").arg(channel));
        QVERIFY2(asked, qPrintable(m_shots.lastName() + ": the timer link asked nothing"));
        QVERIFY2(
            waitUntil(
                [&] {
                    if (popup())
                        Xdotool::key("Return");
                    return status(idOf(channel)) == 1;
                },
                8000, 400),
            qPrintable(
                QStringLiteral("the timer link did not plan %1").arg(kFollowName.arg(channel))));
    }
    qInfo("both planned %lld ms into the step", m_stepClock.elapsed());

    // The page each link opens, from the trace of its layouts: the id of the last page laid
    // out, and what it shows.
    const QString pageLine = QStringLiteral("BroadcastDetailView ");
    const auto lastPage = [&]() -> std::pair<int, QString> {
        const QString said = m_program->output().mid(from);
        const int last = said.lastIndexOf(pageLine);
        if (last < 0)
            return {0, QString()};
        const QString line = said.mid(last + pageLine.size()).section('\n', 0, 0);
        return {line.section(' ', 0, 0).toInt(), line.section(QStringLiteral(" shows: "), 1)};
    };
    const auto holds = [](const QString& texts, const QString& text) {
        return texts.contains(text, Qt::CaseInsensitive);
    };
    const QString plannedText = QStringLiteral("Aufnahme geplant");
    const QString running = QStringLiteral("Wird gerade aufgenommen");
    const QString cancel = QStringLiteral("Aufnahme abbrechen");
    // Each page opens a second after its link planned it; the one opened last stays.
    const auto traced = [&](int channel) {
        return m_program->output().mid(from).contains(
            QStringLiteral("BroadcastDetailView %1 shows").arg(idOf(channel)));
    };
    int followed = 0;
    const bool opened = waitUntil(
        [&] {
            followed = lastPage().first;
            return traced(1) && traced(2) && (followed == idOf(1) || followed == idOf(2));
        },
        8000, 200);
    QString texts = lastPage().second;
    waitForStillScreen(2000);
    shoot("page-planned");
    QVERIFY2(opened, qPrintable(m_shots.lastName() + ": the links did not open both pages"));
    QVERIFY(writeStored("insert into pdb_periodical_recording (id,eintrag_typ,stichwort,genre_id) "
                        "values (?,3,'Beispielstadt',0)",
                        {kFollowWishList}));
    QVERIFY(writeStored("insert into relation_sendung_wishlist (pdb_periodical_recording_id,"
                        "sendungen_id) values (?,?)",
                        {kFollowWishList, followed}));
    // Shown before it begins (else the lead is too short for this machine), with the options.
    findings.check(status(followed) == 1 && holds(texts, plannedText) &&
                       holds(texts, QStringLiteral("MP3, 256 kbit/s")),
                   QStringLiteral("%1: the page of the planned recording shows \"%2\"")
                       .arg(m_shots.lastName(), texts));

    // Running, once its file holds the stream's frames: that, and their rate.
    QVERIFY2(waitUntil([&] { return status(followed) == 3; }, (kFollowLeadSeconds + 8) * 1000, 200),
             "the planned recording did not begin");
    const bool runningShown = waitUntil(
        [&] {
            const auto [id, shown] = lastPage();
            texts = shown;
            return id == followed && holds(texts, running) &&
                   holds(texts, QStringLiteral("MP3, 128 kbit/s"));
        },
        6000, 200);
    shoot("page-recording");
    findings.check(runningShown && holds(texts, cancel) && !holds(texts, plannedText) &&
                       !holds(texts, QStringLiteral("256")),
                   QStringLiteral("%1: the page of the running recording shows \"%2\"")
                       .arg(m_shots.lastName(), texts));

    // Line 3 names both in turn, each by the end of its name: the name it shows (traced at each
    // report) and its picture change at a turn.
    const QRegularExpression named(QStringLiteral("PlayerPresenter: line 3 names (.*)"));
    const auto lastNamed = [&] {
        QString name;
        for (auto match = named.globalMatch(m_program->output().mid(from)); match.hasNext();)
            name = match.next().captured(1);
        return name;
    };
    const int timeWidth = metrics.horizontalAdvance(QStringLiteral(" 00:00:00"));
    const QRect names = total.adjusted(0, 0, -timeWidth, 0);
    QHash<int, QImage> turns;
    QStringList seen;
    // A name is looked at from the second look that finds it on: the line is painted after
    // the trace, so the first look may still show the name before it.
    QString lookedAt;
    waitUntil(
        [&] {
            const QString name = lastNamed();
            const QImage now = m_x.grab();
            if (!seen.contains(name))
                seen.append(name);
            const bool steady = std::exchange(lookedAt, name) == name && lastNamed() == name;
            for (int channel : {1, 2})
                if (steady && name.endsWith(QStringLiteral("Kanal %1").arg(channel)) &&
                    !turns.contains(channel)) {
                    turns.insert(channel, now);
                    m_shots.keep(now.copy(total.adjusted(-8, -4, 8, 4)),
                                 QStringLiteral("line-3-kanal-%1").arg(channel));
                }
            return turns.size() == 2;
        },
        6000, 200);
    shoot("line-3-two-of-one-station");
    findings.check(turns.size() == 2 &&
                       ScreenPicture::changedShare(turns.value(1), turns.value(2), names) >
                           kOtherName &&
                       !seen.contains(middle),
                   QStringLiteral("%1: line 3 (%2) does not name the two recordings of one "
                                  "station by their ends in turn (it named: %3)")
                       .arg(m_shots.lastName(), rectText(total), seen.join(" / ")));
    qInfo("line 3 named: %s", qPrintable(seen.join(" / ")));

    // Ended: the page shows the recording done within about two seconds.
    const bool ended =
        waitUntil([&] { return status(followed) == 2; }, (kFollowSeconds + 10) * 1000, 100);
    QElapsedTimer sinceEnd;
    sinceEnd.start();
    QVERIFY2(ended, "the recording did not end");
    const bool doneShown = waitUntil(
        [&] {
            const auto [id, shown] = lastPage();
            texts = shown;
            return id == followed && !holds(texts, running) &&
                   holds(texts, QStringLiteral("Anhören"));
        },
        6000, 100);
    const qint64 after = sinceEnd.elapsed();
    shoot("page-recorded");
    findings.check(doneShown && after <= 2500 && !holds(texts, cancel),
                   QStringLiteral("%1: %2 ms after the recording ended the page shows \"%3\"")
                       .arg(m_shots.lastName())
                       .arg(after)
                       .arg(texts));
    qInfo("the page showed the end after %lld ms", after);
    checkWindows(findings);
    QL_VERIFY_FINDINGS(findings, m_shots);
}

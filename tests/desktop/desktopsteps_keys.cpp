// Desktop steps: the keyboard in popups, the wizard and the lists, the start's hand-over from
// the splash to the window, a refused folder, and the button that hides the browse screen.
#include "desktoptest.h"

#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace
{
// The browse screen's button in the main panel, and the folder button at the end of a folder
// field.
constexpr int kExtraScreenButton = 338;
constexpr int kFolderButton = 298;
// In main window coordinates: the options button in its strip, the recording page's entry in
// the options tree (its settings branch open) and its link to the second screen, the page.
constexpr QPoint kOptionsButton(390, 8);
constexpr QPoint kRecordEntry(52, 185);
// The navigation's stations branch, above the favourites entry.
constexpr QPoint kStationsBranch(46, 147);
// The search field at the top of the filter column beside the result list.
constexpr QPoint kSearchField(251, 148);
constexpr QPoint kRecordForward(614, 413);
constexpr QRect kOptionsPage(210, 110, 560, 310);
// The first box of the recording page: the lead time's on its first screen, the disk space's on
// its second (where an earlier step leaves the page).
constexpr QPoint kRecordPageBox(309, 152);
// The main panel's option button, the option panel's open width and the height of its rows
// below the button.
constexpr int kOptionButton = 188;
constexpr int kOptionPanelWidth = 210;
constexpr int kOptionRowsHeight = 50;
// How long the catalogue service keeps the start waiting for its first answer: longer than the
// splash lasts.
constexpr int kSlowPingMs = 7000;

// Runs a statement on the program's database while the program is not running.
bool changeStored(const QString& file, const QString& sql)
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "desktop-change");
        db.setDatabaseName(file);
        if (db.open())
            done = QSqlQuery(db).exec(sql);
    }
    QSqlDatabase::removeDatabase("desktop-change");
    return done;
}

// The program's windows of a kind (_NET_WM_WINDOW_TYPE without its prefix).
int windowsOfType(const QList<TopWindow>& windows, const QString& type)
{
    return int(std::count_if(windows.cbegin(), windows.cend(),
                             [&](const TopWindow& window) { return window.types.contains(type); }));
}
} // namespace

void DesktopTest::aRefusedRecordingsFolderIsNotStored()
{
    Findings& findings = m_findings;
    const QString query = QStringLiteral("select value from sys_val where key='AUFNAHME_ORDNER'");
    const QString stored = storedValue(query).toString();
    // A file where the page asks for a folder.
    const QString file = m_root.path() + "/kein-ordner.txt";
    QFile plain(file);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    openOptionsPanel();
    showOptionsPage(kRecordEntry);
    click(at(kRecordForward), "the recording page's forward link");
    parkPointer();
    waitForStillScreen(3000, onScreen(kOptionsPage));
    shoot("record-folder-before");
    const QImage before = m_shot;
    const QList<QPoint> button = findButton(kFolderButton, onScreen(kOptionsPage));
    if (!findings.check(!button.isEmpty(), QStringLiteral("%1: no folder field on the recording "
                                                          "page's second screen")
                                               .arg(m_shots.lastName()))) {
        closeOptionsPanel("record-folder-closed");
        QL_VERIFY_FINDINGS(findings, m_shots);
    }
    const int buttonHeight = m_skin.buttonSize(kFolderButton).height();
    // The field's text, left of its button.
    const QRect text(button.first() + QPoint(-200, 2), QSize(190, buttonHeight - 4));
    typeInto(text.center(), file, "the recordings folder");
    // Backtab leaves the field for the disk-space box; Down there stores the page.
    Xdotool::key("shift+Tab");
    const QRect reason(text.left(), text.bottom() + 6, 300, 30);
    const bool told = waitUntil(
        [&] { return ScreenPicture::inkPixels(m_x.grab(), reason) >= kTextInk; }, 5000, 200);
    shoot("record-folder-refused");
    findings.check(told, QStringLiteral("%1: no line says why the folder was refused (%2)")
                             .arg(m_shots.lastName(), rectText(reason)));
    Xdotool::key("Down");
    waitForStillScreen(2000, onScreen(kOptionsPage));
    shoot("record-page-stored-again");
    const QString now = storedValue(query).toString();
    findings.check(now == stored, QStringLiteral("the refused folder reached the store: %1 "
                                                 "(before: %2)")
                                      .arg(now, stored));
    findings.check(ScreenPicture::changedShare(before, m_shot, text) < 0.02,
                   QStringLiteral("%1: the folder field (%2) does not show the stored folder "
                                  "again")
                       .arg(m_shots.lastName(), rectText(text)));
    // The disk-space limit goes back to what it was.
    Xdotool::key("Up");
    closeOptionsPanel("record-folder-closed");
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::theListButtonLeavesNoHoleAndTheButtonsTellWhatTheyDo()
{
    Findings& findings = m_findings;
    waitForStillScreen(3000);
    shoot("before-list-button");
    const QImage before = m_shot;
    const QPoint listButton = onScreen(m_skin.button(kExtraScreenButton)).center();

    // Resting on either button brings its tooltip.
    const QList<int> strip = m_skin.numbers("MAIN-PlayerOptionPos");
    const QList<QPair<QString, QPoint>> buttons = {
        {"browse-screen", listButton},
        {"options", at(QPoint(strip.value(0), strip.value(1)) + kOptionsButton)}};
    for (const auto& [name, place] : buttons) {
        // Onto the button from beside it, as a listener's pointer comes.
        Xdotool::moveTo(place - QPoint(6, 0));
        Xdotool::moveTo(place);
        const bool tip = waitUntil(
            [&] { return windowsOfType(m_x.viewableWindowsOf(m_pid), "TOOLTIP") > 0; }, 4000, 100);
        shoot(name + "-button-tooltip");
        findings.check(
            tip,
            QStringLiteral("%1: the %2 button shows no tooltip").arg(m_shots.lastName(), name));
        parkPointer();
        waitUntil([&] { return windowsOfType(m_x.viewableWindowsOf(m_pid), "TOOLTIP") == 0; }, 3000,
                  100);
    }
    click(listButton, "the browse screen's button");
    parkPointer();
    waitForStillScreen(3000, m_main.geometry);
    shoot("browse-screen-hidden");
    const QList<int> extra = m_skin.numbers("EXTRA-Pos");
    const QRect content = onScreen(QRect(QPoint(extra.value(0), extra.value(1)),
                                         m_main.geometry.size() - QSize(extra.value(0), 100)));
    findings.check(ScreenPicture::changedShare(before, m_shot, content) > 0.05,
                   QStringLiteral("%1: the button did not hide the browse screen (%2)")
                       .arg(m_shots.lastName(), rectText(content)));
    const QRect hole = ScreenPicture::largestRectOf(m_shot, m_main.geometry, kDesktop);
    findings.check(hole.width() * hole.height() <= kDesktopHole,
                   QStringLiteral("%1: the desktop shows through %2 of the window where the "
                                  "browse screen was")
                       .arg(m_shots.lastName(), rectText(hole)));
    // The place shows the browse screen's own background, empty: an empty spot of the screen
    // (below the tree) looks as it did, with or without a compositor.
    const QRect emptySpot(m_main.geometry.left() + 40, m_main.geometry.bottom() - 76, 24, 16);
    findings.check(ScreenPicture::changedShare(before, m_shot, emptySpot) < 0.05,
                   QStringLiteral("%1: the browse screen's place is not painted as the screen "
                                  "(%2 is #%3, was #%4)")
                       .arg(m_shots.lastName(), rectText(emptySpot))
                       .arg(m_shot.pixel(emptySpot.center()) & 0xffffff, 6, 16, QLatin1Char('0'))
                       .arg(before.pixel(emptySpot.center()) & 0xffffff, 6, 16, QLatin1Char('0')));
    checkNoBlackArea(findings, m_main.geometry, "the window without its browse screen");
    checkWindows(findings);

    click(listButton, "the browse screen's button");
    parkPointer();
    waitForStillScreen(3000, m_main.geometry);
    shoot("browse-screen-back");
    findings.check(ScreenPicture::changedShare(before, m_shot, content) < 0.05,
                   QStringLiteral("%1: the button did not bring the browse screen back")
                       .arg(m_shots.lastName()));

    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::aListRowIsChosenWithTheArrowsAndPlayedWithEnter()
{
    Findings& findings = m_findings;
    const QRect name = onScreen(m_skin.displayLine(1));
    click(at(kStationsBranch), "the stations entry");
    waitForStillScreen(3000);
    click(at(kSearchEntry), "the navigation's search entry");
    parkPointer();
    waitForStillScreen(3000);
    // A click plays the first row and gives the list the keyboard.
    click(at(kFirstStationRow), "the first station row");
    parkPointer();
    waitUntil([&] { return ScreenPicture::inkPixels(m_x.grab(), name) >= kTextInk; }, 8000, 300);
    waitForStillScreen(3000, onScreen(QRect(kFirstStationRow - QPoint(200, 30), QSize(420, 200))));
    shoot("list-first-row-playing");
    const QImage first = m_shot;
    const QRect rows = onScreen(QRect(kFirstStationRow - QPoint(200, 30), QSize(420, 200)));

    // Return on the clicked row, whose station plays, leaves it playing: no new connection.
    const auto connections = [this] {
        qsizetype count = 0;
        for (const IcyServer::Request& request : m_stream.requests())
            count += request.path == "/live1" ? 1 : 0;
        return count;
    };
    const qsizetype connected = connections();
    Xdotool::key("Return");
    QTest::qWait(2000);
    findings.check(connections() == connected,
                   QStringLiteral("Return on the clicked row connected its playing station anew "
                                  "(%1 connections, %2 before)")
                       .arg(connections())
                       .arg(connected));

    Xdotool::key("Down");
    const bool moved = waitUntil(
        [&] { return ScreenPicture::changedShare(first, m_x.grab(), rows) > 0.01; }, 3000, 200);
    shoot("list-second-row-chosen");
    findings.check(moved, QStringLiteral("%1: Down marks no other row of the list (%2)")
                              .arg(m_shots.lastName(), rectText(rows)));
    enterPlaysTheChosenRow(m_x.grab(), name, "list-second-row-playing");
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::enterPlaysTheChosenRow(QImage chosen, const QRect& name, const QString& shot)
{
    Xdotool::key("Return");
    const bool played = waitUntil(
        [&] {
            m_shot = m_x.grab();
            return ScreenPicture::changedShare(chosen, m_shot, name) > 0.005 &&
                   ScreenPicture::inkPixels(m_shot, name) >= kTextInk;
        },
        8000, 300);
    shoot(shot);
    m_findings.check(played, QStringLiteral("%1: Enter on the chosen row does not play its "
                                            "station (%2)")
                                 .arg(m_shots.lastName(), rectText(name)));
}

void DesktopTest::escClosesTheOptionPanelOrTheOpenListOnly()
{
    Findings& findings = m_findings;
    // The option panel opened by Ctrl+O holds the keyboard: Esc closes it.
    const QList<int> optionAt = m_skin.numbers("MAIN-OptionButtonPos");
    const QRect option(at(QPoint(optionAt.value(0), optionAt.value(1))),
                       m_skin.buttonSize(kOptionButton));
    const QRect rows(option.right() + 1 - kOptionPanelWidth, option.bottom() + 1, kOptionPanelWidth,
                     kOptionRowsHeight);
    // Open to its width, the panel covers the left end of its rows' place too.
    const QRect leftEnd(rows.left(), rows.top(), 3, rows.height());
    const QImage closed = m_x.grab();
    Xdotool::key("ctrl+o");
    const bool opened = waitUntil(
        [&] { return ScreenPicture::changedShare(closed, m_x.grab(), leftEnd) > 0.25; }, 3000, 100);
    waitForStillScreen(2000, rows);
    shoot("option-panel-before-esc");
    Xdotool::key("Escape");
    const bool closedByEsc = waitUntil(
        [&] { return ScreenPicture::changedShare(closed, m_x.grab(), rows) < 0.02; }, 3000, 100);
    shoot("option-panel-after-esc");
    findings.check(opened, QStringLiteral("%1: Ctrl+O did not open the option panel (%2)")
                               .arg(m_shots.lastName(), rectText(rows)));
    findings.check(closedByEsc, QStringLiteral("%1: Esc did not close the option panel (%2)")
                                    .arg(m_shots.lastName(), rectText(rows)));

    // Esc in an open drop-down of the options panel closes the drop-down alone: the page stays
    // as it was; a second Esc closes the panel.
    openOptionsPanel();
    showOptionsPage(kRecordEntry);
    shoot("options-record-before-list");
    const QImage page = m_shot;
    const QRect area = onScreen(kOptionsPage);
    QSet<xcb_window_t> shownBefore;
    for (const TopWindow& window : m_x.viewableWindowsOf(m_pid))
        shownBefore.insert(window.client);
    const auto listShown = [&] {
        for (const TopWindow& window : m_x.viewableWindowsOf(m_pid))
            if (!shownBefore.contains(window.client) && !window.types.contains("TOOLTIP"))
                return true;
        return false;
    };
    click(at(kRecordPageBox), "the recording page's first box");
    const bool listOpen = waitUntil(listShown, 3000, 100);
    shoot("options-record-list-open");
    findings.check(listOpen, QStringLiteral("%1: the recording page's first box opened no list")
                                 .arg(m_shots.lastName()));
    Xdotool::key("Escape");
    const bool listClosed = waitUntil([&] { return !listShown(); }, 3000, 100);
    parkPointer();
    waitForStillScreen(2000, area);
    shoot("options-record-list-esc");
    findings.check(listClosed,
                   QStringLiteral("%1: Esc did not close the box's list").arg(m_shots.lastName()));
    findings.check(ScreenPicture::changedShare(page, m_shot, area) < 0.01,
                   QStringLiteral("%1: Esc in the list did not leave the options page as it was "
                                  "(%2)")
                       .arg(m_shots.lastName(), rectText(area)));
    closeOptionsPanel("options-closed-by-second-esc");
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::theQuitQuestionTakesEscAndEnter()
{
    Findings& findings = m_findings;
    // A recording runs, so closing asks first.
    const QRect record = onScreen(m_skin.button(RecordButton));
    const QImage before = m_x.grab();
    click(record.center(), "the record button");
    parkPointer();
    const bool recording = waitUntil(
        [&] { return ScreenPicture::changedShare(before, m_x.grab(), record) > 0.1; }, 6000, 200);
    shoot("recording-before-quit");
    if (!findings.check(recording, QStringLiteral("%1: no recording runs").arg(m_shots.lastName())))
        QL_VERIFY_FINDINGS(findings, m_shots);

    const auto question = [&] {
        waitForMainWindow(0);
        for (const TopWindow& window : m_windows) {
            if (window.client != m_mainId && window.geometry.width() >= 200)
                return true;
        }
        return false;
    };
    const auto ask = [&](const QString& shot) {
        click(centreOf(m_skin.button(CloseButton)), "the close button");
        parkPointer();
        const bool asked = waitUntil(question, 5000, 200);
        waitForStillScreen(2000, m_main.geometry.adjusted(0, -200, 0, 0));
        shoot(shot);
        return findings.check(
            asked,
            QStringLiteral("%1: closing while recording asks nothing").arg(m_shots.lastName()));
    };

    // Esc answers "no": the question goes, the program stays and records on.
    if (ask("quit-question")) {
        Xdotool::key("Escape");
        const bool gone = waitUntil([&] { return !question(); }, 3000, 200);
        shoot("quit-question-esc");
        findings.check(
            gone,
            QStringLiteral("%1: Esc does not answer the quit question").arg(m_shots.lastName()));
        findings.check(
            m_program->process().state() == QProcess::Running &&
                ScreenPicture::changedShare(before, m_shot, record) > 0.1,
            QStringLiteral("%1: after Esc the program does not record on").arg(m_shots.lastName()));
    }

    // Enter answers "yes": the recording ends with the program.
    if (ask("quit-question-again")) {
        Xdotool::key("Return");
        const int code = m_program->waitForExit(20000);
        findings.check(
            code == 0,
            QStringLiteral("Enter on the quit question did not end the program (%1)").arg(code));
    }
    if (m_program->process().state() == QProcess::Running) {
        // Ended the way the session ends it, for the next step.
        m_program->terminate(20000);
    }
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::theSplashStaysUntilTheWindowAndTheWizardKeepsTheKeyboard()
{
    Findings& findings = m_findings;
    if (m_program->process().state() == QProcess::Running)
        QCOMPARE(m_program->terminate(20000), 0);
    // A first start again, and a service that answers its first request late.
    const QString database =
        m_root.path() + "/home/.local/share/quillmere GmbH/" + kPlayerName + "/ql_db.db";
    QVERIFY(changeStored(database, "delete from sys_val where key='ErsterStart'"));
    FakeWebReply slow = FakeWebReply::ok("pong");
    slow.delayMs = kSlowPingMs;
    m_service.setRoute("/ping.html", slow);

    m_program = std::make_unique<StartedProgram>(m_folder + "quillmere", m_env);
    QVERIFY2(m_program->process().waitForStarted(10000), "the program did not start again");
    m_pid = quint32(m_program->process().processId());
    m_mainId = 0;
    // From its first window to the main window the program always shows something.
    bool seen = false;
    int emptyPolls = 0;
    const bool shown = waitUntil(
        [&] {
            const QList<TopWindow> windows = m_x.viewableWindowsOf(m_pid);
            seen = seen || !windows.isEmpty();
            if (seen && windows.isEmpty())
                ++emptyPolls;
            return waitForMainWindow(0);
        },
        60000, 40);
    m_service.setRoute("/ping.html", FakeWebReply::ok("pong"));
    QVERIFY2(shown, qPrintable("no main window after the start; the program said:\n" +
                               m_program->output().right(3000)));
    m_home = m_main.geometry.topLeft();
    m_mainId = m_main.client;
    shoot("started-again");
    findings.check(seen, QStringLiteral("no splash before the main window"));
    findings.check(emptyPolls == 0,
                   QStringLiteral("between the splash and the main window the screen showed "
                                  "nothing of the program (%1 looks of 40 ms)")
                       .arg(emptyPolls));

    // The wizard of the first start, its close button besides the main panel's.
    const QPoint mainClose = at(m_skin.button(CloseButton).topLeft());
    QList<QPoint> close;
    const bool wizard = waitUntil(
        [&] {
            m_shot = m_x.grab();
            close = findButton(CloseButton);
            close.removeAll(mainClose);
            return !close.isEmpty();
        },
        10000, 300);
    if (!findings.check(wizard,
                        QStringLiteral("%1: no wizard on the first start").arg(m_shots.lastName())))
        QL_VERIFY_FINDINGS(findings, m_shots);
    const QSize closeSize = m_skin.buttonSize(CloseButton);
    const QRect area(close.first() - QPoint(kWizardSize.width() - closeSize.width() - 22, 16),
                     kWizardSize);
    // The list fills behind the veil a while after the start.
    waitForStillScreen(20000, m_main.geometry);
    shoot("wizard-again");

    // Tab walks the wizard's own controls: no button of the main panel behind the veil takes
    // the focus (a focused button shows its hover picture).
    QRect buttons;
    for (int id : {int(PlayButton), int(StopButton), int(RecordButton), int(CloseButton),
                   int(MinimiseButton), kExtraScreenButton})
        buttons |= onScreen(m_skin.button(id));
    const QImage untouched = m_x.grab();
    bool outside = false;
    for (int i = 0; i < 14 && !outside; ++i) {
        Xdotool::key("Tab");
        QTest::qWait(150);
        outside = ScreenPicture::changedShare(untouched, m_x.grab(), buttons) > 0.002;
    }
    shoot("wizard-after-tabs");
    findings.check(!outside, QStringLiteral("%1: Tab left the wizard for the main panel's buttons "
                                            "(%2)")
                                 .arg(m_shots.lastName(), rectText(buttons)));

    // Enter goes forward: the empty address refuses the newsletter page and says why.
    click(area.topLeft() + kWizardEmail, "the wizard's e-mail field");
    parkPointer();
    Xdotool::key("Return");
    const QRect reason(area.topLeft() + kWizardReason.topLeft(), kWizardReason.size());
    const bool refused = waitUntil(
        [&] { return ScreenPicture::inkPixels(m_x.grab(), reason) >= kTextInk; }, 3000, 200);
    shoot("wizard-enter");
    findings.check(refused, QStringLiteral("%1: Enter does not go forward in the wizard (no "
                                           "reason in %2)")
                                .arg(m_shots.lastName(), rectText(reason)));

    // Esc closes it.
    Xdotool::key("Escape");
    const auto closed = [&] {
        m_shot = m_x.grab();
        QList<QPoint> places = findButton(CloseButton);
        places.removeAll(mainClose);
        return places.isEmpty();
    };
    const bool gone = waitUntil(closed, 3000, 200);
    shoot("wizard-esc");
    findings.check(gone,
                   QStringLiteral("%1: Esc does not close the wizard").arg(m_shots.lastName()));
    if (!gone) {
        click(close.first() + QPoint(closeSize.width() / 2, closeSize.height() / 2),
              "the wizard's close button");
        waitUntil(closed, 3000, 200);
    }
    checkWindows(findings);
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::tabReachesTheResultListAndEnterPlaysARow()
{
    Findings& findings = m_findings;
    const QRect name = onScreen(m_skin.displayLine(1));
    const QRect rows = onScreen(QRect(kFirstStationRow - QPoint(200, 30), QSize(420, 200)));
    click(at(kStationsBranch), "the stations entry");
    waitForStillScreen(3000);
    click(at(kSearchEntry), "the navigation's search entry");
    parkPointer();
    waitForStillScreen(3000);
    click(at(kSearchField), "the search field");
    parkPointer();
    waitForStillScreen(3000);
    const QImage before = m_x.grab();

    // From the search field: the filter tree, then the list, which shows that it has the keys.
    Xdotool::key("Tab");
    Xdotool::key("Tab");
    const bool framed = waitUntil(
        [&] { return ScreenPicture::changedShare(before, m_x.grab(), rows) > 0.005; }, 3000, 200);
    shoot("list-reached-by-tab");
    findings.check(framed, QStringLiteral("%1: two Tabs from the search field show no focus on "
                                          "the result list (%2)")
                               .arg(m_shots.lastName(), rectText(rows)));
    const QImage reached = m_shot;
    // Down marks a row: the first in sight, or the one after the row chosen before.
    Xdotool::key("Down");
    const bool marked = waitUntil(
        [&] { return ScreenPicture::changedShare(reached, m_x.grab(), rows) > 0.01; }, 3000, 200);
    shoot("list-row-by-down");
    findings.check(
        marked,
        QStringLiteral("%1: Down marks no row (%2)").arg(m_shots.lastName(), rectText(rows)));
    enterPlaysTheChosenRow(m_shot, name, "list-row-played-by-enter");
    QL_VERIFY_FINDINGS(findings, m_shots);
}

// A station paused through the player is not what plays: Return on its row in the list plays it
// live again, as a click on the row does. The station is left playing for the steps after.
void DesktopTest::enterOnAPausedStationsRowPlaysItLive()
{
    Findings& findings = m_findings;
    const QRect name = onScreen(m_skin.displayLine(1));
    const QRect pause = onScreen(m_skin.button(PauseButton));
    // The list keeps the place an earlier step scrolled it to: the top row may be any station.
    const auto connections = [this] {
        qsizetype count = 0;
        for (const IcyServer::Request& request : m_stream.requests())
            count += request.path.startsWith("/live") ? 1 : 0;
        return count;
    };
    openList({kSearchEntry});
    click(at(kFirstStationRow), "the first station row");
    parkPointer();
    waitUntil([&] { return ScreenPicture::inkPixels(m_x.grab(), name) >= kTextInk; }, 8000, 300);
    waitForStillScreen(3000, pause);
    const QImage playing = m_x.grab();

    click(pause.center(), "the pause button");
    parkPointer();
    const auto pauseShown = [&] {
        return ScreenPicture::changedShare(playing, m_x.grab(), pause) > 0.05;
    };
    const bool paused = waitUntil(pauseShown, 3000, 100);
    shoot("station-paused");
    if (!findings.check(paused, QStringLiteral("%1: the pause button does not show the pause "
                                               "(%2)")
                                    .arg(m_shots.lastName(), rectText(pause))))
        QL_VERIFY_FINDINGS(findings, m_shots);

    // The keyboard back to the list, whose chosen row is still the paused station's.
    click(at(kSearchField), "the search field");
    parkPointer();
    Xdotool::key("Tab");
    Xdotool::key("Tab");
    QTest::qWait(500);
    const qsizetype connected = connections();
    Xdotool::key("Return");
    const bool live =
        waitUntil([&] { return connections() > connected && !pauseShown(); }, 8000, 200);
    shoot("paused-station-enter");
    findings.check(live, QStringLiteral("%1: Return on the paused station's row does not play it "
                                        "live again (%2 connections, %3 before; the pause "
                                        "button %4)")
                             .arg(m_shots.lastName())
                             .arg(connections())
                             .arg(connected)
                             .arg(pauseShown() ? "still shows the pause" : "is back"));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

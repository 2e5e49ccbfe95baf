// Drives the real program on the X server of DISPLAY (started by run-desktop-test.sh with a window
// manager, with or without a compositing manager) and checks what the server shows: the
// program's top-level windows and their stacking, and the pixels of root-window screenshots.
#include "desktoptest.h"

#include "mp3fixture.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPolygon>
#include <QScopeGuard>
#include <QtTest>

// ---- set-up --------------------------------------------------------------------------------

void DesktopTest::initTestCase()
{
    QVERIFY2(m_x.isOpen(), "no X display: run through run-desktop-test.sh");
    // The window manager may still be starting when the test begins, so its announcement is polled
    // for up to 20 s. Moving, minimising and the stacking list all depend on it.
    QVERIFY2(waitUntil([this] { return m_x.hasWindowManager(); }, 20000),
             "no window manager announced itself on the root window");
    // Looked up before the variant is considered. The "comp" variant may still wait for an owner
    // of the selection, while any other variant fails if one is there at this moment.
    const bool composited = m_x.selectionHasOwner("_NET_WM_CM_S0");
    if (m_variant == QLatin1String("comp"))
        QVERIFY2(waitUntil([this] { return m_x.selectionHasOwner("_NET_WM_CM_S0"); }, 20000),
                 "no compositing manager owns _NET_WM_CM_S0");
    else
        QVERIFY2(!composited, "a compositing manager runs where none should");
    // The root window gets one known colour. Later steps take pixels of kDesktop for bare desktop,
    // both after minimising and inside the window where nothing was painted.
    m_x.setRootColour(kDesktop);

    const QString built = QCoreApplication::applicationDirPath();
    // The steps take their expected button pictures, positions and display lines from this skin,
    // so a failed load ends the set-up here.
    QVERIFY2(m_skin.load(built + "/skins/quillmereSkin.so"), qPrintable(m_skin.errorString()));

    // The local stream: a tone in MP3 with a song title in its ICY metadata, one mount per
    // station.
    const QString tone = m_root.filePath("tone.mp3");
    // Must be written before the routes are set, because stationRoute() reads the file back for
    // the body of its stream.
    QVERIFY2(Mp3Fixture::writeTone(tone, 4.0), qPrintable(Mp3Fixture::errorString()));
    for (int i = 1; i <= kStations; ++i)
        m_stream.setRoute("/live" + QByteArray::number(i), stationRoute(i));

    // The catalogue service with a web panel page of its own.
    QVERIFY(m_service.start());
    m_service.setRoute("/ping.html", FakeWebReply::ok("pong"));
    m_service.setServiceAnswer("UpdateDB", FakeWebService::serviceAnswer(catalogue(m_stream)));
    m_service.setRoute("/panel.html", FakeWebReply::ok(webPanelPage(), "text/html; charset=utf-8"));
    m_service.setRoute("/typed", FakeWebReply::ok(""));

    // What the steps by topic need from the service before the program starts.
    addListFixtures();
    addDialogFixtures();

    // The settings are the service's own lines plus a [browser] section. The newline in front puts
    // the section header on a line of its own, whatever the service's text ends with.
    m_folder = StartedProgram::makeProgramFolder(
        m_root.path(), kPlayerName,
        m_service.serviceIni() + "\n[browser]\nURL=" + m_service.url("/panel.html").toString() +
            "\n");
    // The encoder library ships beside the program.
    QFile::copy(built + "/liblame_enc.so", m_folder + "liblame_enc.so");
    // QFile::copy() creates no folders, so the target folder has to exist before the translations
    // are copied.
    QDir().mkpath(m_folder + "i18n");
    for (const QString& file : QDir(built + "/i18n").entryList(QDir::Files))
        QFile::copy(built + "/i18n/" + file, m_folder + "i18n/" + file);

    m_env = StartedProgram::environment(m_root.path());
    // The program chooses the X server of DISPLAY itself.
    m_env.remove("QT_QPA_PLATFORM");
    // With a Wayland display in the environment Qt could pick that platform, and the windows would
    // not be on the X server that the test looks at.
    m_env.remove("WAYLAND_DISPLAY");
    m_env.remove("DBUS_SESSION_BUS_ADDRESS");
    m_env.insert("QUILLMERE_KEYRING", "memory");
    // Qt WebEngine then runs without Chromium's sandbox, which cannot be set up in every test
    // environment, for instance when everything runs as root.
    m_env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Started before the program, so that a sound server is there when the program opens its
    // output. cleanupTestCase() ends the two in the reverse order.
    startSoundServer();
    m_program = std::make_unique<StartedProgram>(m_folder + "quillmere", m_env);
    QVERIFY2(m_program->process().waitForStarted(10000), "the program did not start");
    // QProcess has a process id only once the process has started, hence after waitForStarted().
    // The windows are looked up on the X server by this id.
    m_pid = quint32(m_program->process().processId());
    // m_mainId is not set yet, so this first wait picks the window by its kind and width. The
    // later waits go by the id stored below.
    QVERIFY2(waitForMainWindow(60000),
             qPrintable("no main window was shown within 60 s; the program said:\n" +
                        m_program->output().right(3000)));
    // init() moves the window back to this place before a step, and from here on
    // waitForMainWindow() accepts no window but the one with this id.
    m_home = m_main.geometry.topLeft();
    m_mainId = m_main.client;
}

IcyServer::Route DesktopTest::stationRoute(int station) const
{
    QFile tone(m_root.filePath("tone.mp3"));
    // A tone file that cannot be opened gives a route with an empty body rather than an error
    // here.
    IcyServer::Route route = IcyServer::liveRoute(
        tone.open(QIODevice::ReadOnly) ? tone.readAll() : QByteArray(), 32 * 1024);
    // In an ICY stream a metadata block follows each such run of sound bytes, so the song title
    // reaches the player only after the first 8192 bytes.
    route.metaInterval = 8192;
    // Title and name both carry the station's number. Two stations therefore differ in the
    // display, if only by a few pixels, which the step with the link relies on.
    route.metaBlocks = {IcyServer::streamTitle("Testlied " + QByteArray::number(station))};
    route.name = "Testkanal " + QByteArray::number(station);
    return route;
}

void DesktopTest::init()
{
    // Qt Test calls init() before each test function and each data row, so what an earlier step
    // found does not count against this one.
    m_findings = Findings();
    m_stepClock.start();
    // Whatever the program said since the last look belongs to no step. It is set aside now, so
    // that cleanup() does not blame this step for it.
    if (m_program)
        m_crossThread.lookOutsideSteps(m_program.get(), m_program->output());
    // The program and the length of its output mark where the step begins. cleanup() cuts the log
    // there, but only if the same program is still the current one.
    m_stepProgram = m_program.get();
    m_stepOutputFrom = m_program ? m_program->output().size() : 0;
    // Every step starts with the window where it was first shown (a step that failed may have
    // left it elsewhere) and the pointer away from it.
    parkPointer();
    // Refreshes m_main before its position is compared. If the window is not shown within 2 s,
    // m_main keeps its last known geometry.
    waitForMainWindow(2000);
    if (m_main.geometry.topLeft() == m_home)
        return;
    Xdotool::run({"windowmove", QString::number(m_main.client), QString::number(m_home.x()),
                  QString::number(m_home.y())});
    // The window manager carries out a move in its own time, so the geometry is read again until
    // it matches. Going on earlier would give clicks computed from the old place.
    waitUntil([this] { return waitForMainWindow(500) && m_main.geometry.topLeft() == m_home; },
              3000);
}

void DesktopTest::cleanup()
{
    qInfo("step took %lld ms", m_stepClock.elapsed());
    if (!m_program)
        return;
    // Looks at what was added since init(), so a warning found here arose during the step.
    const QStringList warned = m_crossThread.look(m_program.get(), m_program->output());
    if (!warned.isEmpty()) {
        const QString text =
            "the program warned of an object or timer used across threads:\n" + warned.join('\n');
        // A step that has already failed keeps its own failure as the reason, and the warning is
        // only printed. A step that passed so far is turned into a failure, and the check below
        // then keeps its logs too.
        if (QTest::currentTestFailed())
            qWarning().noquote() << text;
        else
            QTest::qFail(qPrintable(text), __FILE__, __LINE__);
    }
    if (!QTest::currentTestFailed())
        return;
    // A program started during the step said all of its output in it.
    const QString said =
        m_program->output().mid(m_program.get() == m_stepProgram ? m_stepOutputFrom : 0);
    // The file is named after the test function without its data tag. Rows of one data-driven step
    // share the name, and a later failing row replaces the text of an earlier one.
    const auto keep = [this](const char* suffix, const QString& text) {
        QFile file(m_shots.folder() + "/" + QTest::currentTestFunction() + suffix);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text.toUtf8());
    };
    keep(".program.log", said);
    if (m_soundServer)
        keep(".pulseaudio.log", m_soundServer->report());
}

void DesktopTest::cleanupTestCase()
{
    // The sound server goes after the program.
    const auto endSoundServer = qScopeGuard([this] { m_soundServer.reset(); });
    if (!m_program)
        return;
    // The last picture has to be taken while the program still runs, since its windows go with it.
    shoot("end");
    // A non-zero code is only warned of and fails nothing. The warnings about threads are what
    // decides the result of this function.
    const int code = m_program->terminate(20000);
    if (code != 0)
        qWarning() << "the program did not end cleanly:" << code;
    // What the program said, beside the shots.
    QFile log(m_shots.folder() + "/program.log");
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        log.write(m_program->output().toUtf8());
    // Output from the end of the program is included, as this comes after terminate(). The added
    // newline closes a last line that the program may have left open.
    m_crossThread.lookOutsideSteps(m_program.get(), m_program->output() + '\n');
    const QStringList warned = m_crossThread.outsideSteps();
    // Checked last, because QVERIFY2 returns from the function on failure and the log would then
    // not have been written.
    QVERIFY2(warned.isEmpty(),
             qPrintable("outside the steps (at the start, between steps or at the end) the program "
                        "warned of an object or timer used across threads:\n" +
                        warned.join('\n')));
}

// ---- windows and screenshots ----------------------------------------------------------------

std::optional<TopWindow> DesktopTest::findMainWindow(const QList<TopWindow>& windows,
                                                     QString* problem)
{
    // Main windows: the program's managed windows that are no popup and not transient for
    // another of its shown windows.
    QList<TopWindow> mains;
    // Example: a main window, a menu and a dialog transient for the main window give one entry. If
    // the dialog is not transient for a shown window, it counts as a second main window.
    for (const TopWindow& window : windows) {
        if (window.isPopupKind())
            continue;
        // The owner has to be in the list itself. A window that is transient for a hidden window,
        // or for one of another program, is still counted as a main window.
        const bool ownedByShown =
            std::any_of(windows.cbegin(), windows.cend(), [&window](const TopWindow& other) {
                return other.client == window.transientFor;
            });
        if (!ownedByShown)
            mains.append(window);
    }
    // With exactly one window the text behind problem is left untouched. The caller therefore
    // passes an empty string and reads "still empty" as success.
    if (mains.size() == 1)
        return mains.first();
    // A null problem is allowed: waitForMainWindow() wants the window and not the explanation.
    if (problem) {
        QStringList list;
        for (const TopWindow& window : mains)
            list << window.describe();
        *problem = QStringLiteral("%1 main windows shown: %2")
                       .arg(mains.size())
                       .arg(list.isEmpty() ? QStringLiteral("none") : list.join("; "));
    }
    // The largest stands in for the main window, so that the other checks still run.
    std::optional<TopWindow> largest;
    // The comparison is strict, so of two windows with equal area the first in the list stays.
    // With no main window at all the result is empty.
    for (const TopWindow& window : mains) {
        if (!largest || window.geometry.width() * window.geometry.height() >
                            largest->geometry.width() * largest->geometry.height())
            largest = window;
    }
    return largest;
}

bool DesktopTest::waitForMainWindow(int timeoutMs)
{
    // Beside its answer, each poll replaces m_windows, and a hit replaces m_main. Other methods
    // call this just to refresh the two, often without looking at the result.
    return waitUntil(
        [this] {
            m_windows = m_x.viewableWindowsOf(m_pid);
            // Once known, the main window is followed by its id.
            for (const TopWindow& window : m_windows) {
                if (m_mainId && window.client == m_mainId) {
                    m_main = window;
                    return true;
                }
            }
            // The known window is not viewable, for instance because it is minimised. No other
            // window may take its place; m_main keeps its old values while m_windows already holds
            // what is left.
            if (m_mainId)
                return false;
            // Reached only while no id is stored. A window narrower than half the default width,
            // 390 of 780 px, is passed over even if it is the only one, and the polling goes on.
            const std::optional<TopWindow> main = findMainWindow(m_windows, nullptr);
            if (!main || main->geometry.width() < kDefaultSize.width() / 2)
                return false;
            m_main = *main;
            return true;
        },
        timeoutMs, 200);
}

QImage DesktopTest::shoot(const QString& what)
{
    // The window list is refreshed just before the picture is taken, so that m_windows and m_main
    // fit m_shot. The timeout of 0 keeps a missing window from delaying the shot.
    waitForMainWindow(0);
    m_shot = m_shots.take(m_x, what);
    return m_shot;
}

void DesktopTest::checkWindows(Findings& findings)
{
    // The checks work on m_windows and the name of the last shot, both as shoot() left them. A
    // call without a fresh shoot() would judge an old state.
    const QString shot = m_shots.lastName();
    QString problem;
    findMainWindow(m_windows, &problem);
    // Any other number than one, including none, has filled problem with the count and a
    // description of the windows.
    findings.check(problem.isEmpty(),
                   QStringLiteral("%1: exactly one main window expected; %2").arg(shot, problem));
    std::optional<TopWindow> main;
    for (const TopWindow& window : m_windows) {
        // Taken by id and not from findMainWindow(), whose result may be the largest of several
        // windows and so a different one.
        if (window.client == m_mainId)
            main = window;
    }
    // Everything below compares with the main window, so without it there is nothing to measure
    // against. check() returns its condition, which is what allows the early return.
    if (!findings.check(main.has_value(),
                        QStringLiteral("%1: the main window is not shown").arg(shot)))
        return;
    // The window manager lists the windows it manages in this property, so a window that bypasses
    // it would be missing there.
    findings.check(
        m_x.clientStacking().contains(main->client),
        QStringLiteral("%1: the main window is not in _NET_CLIENT_LIST_STACKING").arg(shot));
    for (const TopWindow& window : m_windows) {
        if (window.client == main->client)
            continue;
        findings.check(window.isPopupKind(),
                       QStringLiteral("%1: a top-level window that is no popup: %2")
                           .arg(shot, window.describe()));
        // The owner must be the main window itself. A popup that is transient for another popup is
        // reported as well.
        findings.check(window.transientFor == main->client,
                       QStringLiteral("%1: not transient for the main window: %2")
                           .arg(shot, window.describe()));
        // A higher index is nearer to the viewer. A popup with a lower one would be hidden behind
        // the main window.
        findings.check(
            window.stackIndex > main->stackIndex,
            QStringLiteral("%1: stacked below the main window: %2").arg(shot, window.describe()));
    }
}

void DesktopTest::checkNoBlackArea(Findings& findings, const QRect& area, const QString& where)
{
    // What counts is the largest single dark rectangle, not the sum of dark pixels, so dark text
    // and thin lines spread over the area do not add up to a finding.
    const QRect dark = ScreenPicture::largestDarkRect(m_shot, area);
    // The limit is on width times height. An empty rectangle has the area 0 and passes.
    findings.check(dark.width() * dark.height() <= kBlackArea,
                   QStringLiteral("%1: a black area of %2 in %3")
                       .arg(m_shots.lastName(), rectText(dark), where));
}

QList<QPoint> DesktopTest::findPicture(const QImage& picture, const QRect& area) const
{
    // Searches the last picture and takes no new one, so callers that wait for something have to
    // renew m_shot themselves. An empty area stands for the whole screen.
    return ScreenPicture::find(m_shot, picture, area.isEmpty() ? m_shot.rect() : area);
}

QList<QPoint> DesktopTest::waitForPicture(const QImage& picture, const QRect& area, int timeoutMs,
                                          int pollMs)
{
    QList<QPoint> places;
    waitUntil(
        [&] {
            // The fresh grab goes into m_shot because findPicture() reads it there. It gets no
            // file and no name, so steps call shoot() afterwards, before they report anything.
            m_shot = m_x.grab();
            places = findPicture(picture, area);
            return !places.isEmpty();
        },
        timeoutMs, pollMs);
    // Holds the places found by the last poll, and is empty after a timeout.
    return places;
}

QList<QPoint> DesktopTest::findButton(int id, const QRect& area) const
{
    // In any of its states: normal, hovered, pressed, checked, disabled.
    for (int state = 0; state < 5; ++state) {
        // The places of the first state that matches are returned and later states are not
        // searched. Two copies of a button are found together only if both are in the same state.
        const QList<QPoint> places = findPicture(m_skin.buttonPicture(id, state), area);
        if (!places.isEmpty())
            return places;
    }
    return {};
}

bool DesktopTest::waitForStillScreen(int timeoutMs, QRect area)
{
    // Without an area the window is taken from the top of its content downwards, with 100 px more
    // on the other sides. With a content top of 150, a 780x560 window gives 980x510. Changes above
    // the content then do not hold up the wait.
    if (area.isEmpty()) {
        const int top = m_skin.numbers("EXTRA-Pos").value(1);
        area = m_main.geometry.adjusted(-100, top, 100, 100);
    }
    // A window near the edge would give an area reaching beyond the screen, where there are no
    // pixels to compare.
    area &= QRect(QPoint(0, 0), m_x.screenSize());
    // The screen counts as still when two grabs in a row are equal. The steps ignore the result:
    // after a timeout they go on with the screen as it is.
    QImage previous = m_x.grab().copy(area);
    return waitUntil(
        [&] {
            const QImage next = m_x.grab().copy(area);
            const bool still = next == previous;
            previous = next;
            return still;
        },
        timeoutMs, 250);
}

void DesktopTest::parkPointer()
{
    // Below the window, where no hover changes a picture.
    Xdotool::moveTo(QPoint(m_x.screenSize().width() - 5, m_x.screenSize().height() - 5));
}

void DesktopTest::clickStop()
{
    click(onScreen(m_skin.button(StopButton)).center(), "the stop button");
    parkPointer();
}

bool DesktopTest::windowFollowsPointer(bool afterPress)
{
    // The window manager holds the pointer while it moves a window (a popup menu would too, so
    // the window must also go with the pointer). Where a move is expected that hold is not
    // waited for.
    if (!waitUntil([this] { return m_x.pointerGrabbed(); }, 400, 50) && afterPress)
        return false;
    // Reached when the pointer is held, or without a hold when afterPress is false. The geometry
    // is read anew so that an earlier move is not mistaken for one caused by the nudge.
    waitForMainWindow(1000);
    const QPoint before = m_main.geometry.topLeft();
    // With --sync the call waits until the pointer has really moved. Without a real movement even
    // a window that is being dragged would stay in place and look free.
    Xdotool::run({"mousemove_relative", "--sync", "9", "7"});
    // Any change of the top-left corner counts, for example from (200,100) to (209,107). A window
    // that stays put costs the full second.
    return waitUntil([&] { return waitForMainWindow(200) && m_main.geometry.topLeft() != before; },
                     1000, 50);
}

bool DesktopTest::click(const QPoint& at, const QString& what)
{
    Xdotool::click(at);
    // The return value tells of trouble: true means that the window followed the pointer, false is
    // the normal case. After a normal click this costs the wait of up to 400 ms for a hold.
    if (!windowFollowsPointer())
        return false;
    m_findings.add(QStringLiteral("a click on %1 left the window following the pointer").arg(what));
    // Escape ends the window manager's move and puts the window back.
    Xdotool::key("Escape");
    // The next input must wait until the window manager has let go of the pointer, or it would
    // still go to the move. Afterwards m_main is read again for the window that was put back.
    waitUntil([this] { return !m_x.pointerGrabbed(); }, 3000, 50);
    waitForMainWindow(1000);
    return true;
}

// ---- paths ----------------------------------------------------------------------------------

void DesktopTest::firstStartShowsTheWizardAboveTheWindow()
{
    // click() adds to m_findings as well. Working on the same list by reference means that trouble
    // with a click is reported together with the step's own findings.
    Findings& findings = m_findings;
    // The wizard shows a close button besides the main panel's.
    const QPoint mainClose = at(m_skin.button(CloseButton).topLeft());
    const auto wizardClose = [&] {
        // findButton() stops at the first state it finds, so the main panel's button and the
        // wizard's must look alike to be found together. The pointer parked by init() keeps both
        // unhovered.
        QList<QPoint> places = findButton(CloseButton);
        places.removeAll(mainClose);
        return places;
    };
    const bool shown = waitUntil(
        [&] {
            m_shot = m_x.grab();
            return !wizardClose().isEmpty();
        },
        6000, 300);
    // Taken whether or not the wizard appeared, so that a finding has a picture to go with it.
    shoot("first-start");
    checkWindows(findings);
    checkNoBlackArea(findings, m_main.geometry, "the main window");
    findings.check(m_main.geometry.size() == kDefaultSize,
                   QStringLiteral("%1: the first start's window is %2, not 780x560")
                       .arg(m_shots.lastName(), rectText(m_main.geometry)));
    findings.check(shown, QStringLiteral("%1: the first-start wizard is not visible above the "
                                         "main window")
                              .arg(m_shots.lastName()));
    if (!shown) {
        // Brought up by hand, so that it can be closed and the next steps see the window alone.
        for (const TopWindow& window : m_windows) {
            if (window.client != m_main.client && !window.isPopupKind() &&
                window.geometry.width() >= 200)
                Xdotool::activate(window.client);
        }
        // Gives the raised window time to be painted. The finding recorded above stays even if the
        // wizard comes up now.
        waitUntil(
            [&] {
                m_shot = m_x.grab();
                return !wizardClose().isEmpty();
            },
            3000, 300);
    }
    // Searched again, because m_shot is now either the named shot or the last grab after the
    // wizard was raised.
    const QList<QPoint> close = wizardClose();
    if (!close.isEmpty()) {
        // The size also leads from the button back to the wizard's corner. With a wizard 600 px
        // wide and a button 20 px wide, the button starts 600 - 20 - 22 = 558 px right of the
        // wizard's left edge.
        const QSize closeSize = m_skin.buttonSize(CloseButton);
        findings.check(m_main.geometry.contains(QRect(close.first(), closeSize)),
                       QStringLiteral("%1: the wizard's close button lies outside the main window")
                           .arg(m_shots.lastName()));
        // The close button sits 16 px below the wizard's top and 22 px left of its right edge.
        walkTheWizard(close.first() - QPoint(kWizardSize.width() - closeSize.width() - 22, 16));
    }
    // If the wizard was never found, this is true at once. That case has already been recorded
    // through shown.
    const bool closed = waitUntil(
        [&] {
            m_shot = m_x.grab();
            return wizardClose().isEmpty();
        },
        4000, 300);
    shoot("wizard-done");
    findings.check(
        closed, QStringLiteral("%1: the wizard stays after its last page").arg(m_shots.lastName()));
    checkWindows(findings);
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::playingShowsTheStationInTheDisplay()
{
    Findings& findings = m_findings;
    shoot("before-play");
    // The reference for "something changed": the status line may hold text before anything plays,
    // so ink alone would prove nothing there.
    const QImage idle = m_shot;
    const QRect status = onScreen(m_skin.displayLine(0));
    const QRect name = onScreen(m_skin.displayLine(1));
    // The search list shows every station; a click on a row plays it.
    click(at(kSearchEntry), "the navigation's search entry");
    // The row can be clicked only once the list has been painted.
    waitForStillScreen(3000);
    shoot("station-list");
    click(at(kFirstStationRow), "a station row");
    parkPointer();
    // The song title arrives with the stream's first metadata.
    const bool titled = waitUntil(
        [&] {
            // Both must hold in the same picture: enough text pixels in the name line, and more
            // than 2 % of the status line different from the idle picture.
            m_shot = m_x.grab();
            return ScreenPicture::inkPixels(m_shot, name) >= kTextInk &&
                   ScreenPicture::changedShare(idle, m_shot, status) > 0.02;
        },
        8000, 300);
    shoot("playing");
    findings.check(titled, QStringLiteral("%1: no station name and song title in the display "
                                          "lines (%2 and %3) while playing")
                               .arg(m_shots.lastName(), rectText(status), rectText(name)));
    const QRect meter(at(m_skin.spectrum()), kMeterSize);
    // All later grabs are compared with this one and not with each other. Of a meter of 100 by 50
    // px, more than 20 of the 5000 pixels would have to differ.
    const QImage first = m_x.grab();
    const bool moving = waitUntil(
        // The meter moves once the stream's buffer has filled, which takes long on a loaded
        // machine; a quiet test tone lights only a few of its cells.
        [&] { return ScreenPicture::changedShare(first, m_x.grab(), meter) > 0.004; }, 30000, 200);
    findings.check(moving, QStringLiteral("%1: the level meter (%2) does not move while playing")
                               .arg(m_shots.lastName(), rectText(meter)));
    checkWindows(findings);
    checkNoBlackArea(findings, m_main.geometry, "the playing window");
    // m_shot is still the shot named "playing", because the grabs for the meter were not stored in
    // it. The station goes on playing when the step ends.
    m_playing = m_shot;
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::recordingLightsTheRecordButton()
{
    Findings& findings = m_findings;
    const QRect record = onScreen(m_skin.button(RecordButton));
    const QRect time = onScreen(m_skin.displayLine(2));
    shoot("before-record");
    // Serves twice: the button must differ from it while recording and look like it again
    // afterwards.
    const QImage before = m_shot;
    click(record.center(), "the record button");
    parkPointer();
    // More than a tenth of the button's pixels must change. The pointer was parked first, so that
    // a hover picture is not taken for the light.
    const bool lit = waitUntil(
        [&] { return ScreenPicture::changedShare(before, m_x.grab(), record) > 0.1; }, 6000, 200);
    shoot("recording");
    findings.check(lit, QStringLiteral("%1: the record button (%2) is not lit while recording")
                            .arg(m_shots.lastName(), rectText(record)));
    const QImage first = m_shot;
    const bool counting = waitUntil(
        [&] { return ScreenPicture::changedShare(first, m_x.grab(), time) > 0.01; }, 3000, 250);
    // A changing line alone could also be one that was just cleared, so the recording shot must
    // show text in it too.
    findings.check(counting && ScreenPicture::inkPixels(m_shot, time) >= kTextInk,
                   QStringLiteral("%1: no elapsed recording time counting in %2")
                       .arg(m_shots.lastName(), rectText(time)));
    checkWindows(findings);
    checkNoBlackArea(findings, m_main.geometry, "the recording window");

    // The same button ends the recording, so the same point is clicked again.
    click(record.center(), "the record button");
    parkPointer();
    // Compared with the picture from before the recording. Less than 5 % instead of none leaves
    // room for small differences, and lies well below the 10 % that counted as lit.
    const bool ended = waitUntil(
        [&] { return ScreenPicture::changedShare(before, m_x.grab(), record) < 0.05; }, 6000, 200);
    shoot("recording-ended");
    findings.check(ended, QStringLiteral("%1: the record button stays lit after the recording "
                                         "was ended")
                              .arg(m_shots.lastName()));
    checkWindows(findings);
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::minimisingLeavesNothingBehind()
{
    Findings& findings = m_findings;
    click(centreOf(m_skin.button(MinimiseButton)), "the minimise button");
    parkPointer();
    const bool gone =
        waitUntil([this] { return m_x.viewableWindowsOf(m_pid).isEmpty(); }, 4000, 200);
    // The refresh inside shoot() does not find the main window now, but it still fills m_windows
    // with whatever is left. The list below is made from that.
    shoot("minimised");
    QStringList left;
    for (const TopWindow& window : m_windows)
        left << window.describe();
    findings.check(gone, QStringLiteral("%1: windows left on the desktop after minimising: %2")
                             .arg(m_shots.lastName(), left.join("; ")));
    // Looks at the whole screen and not just at the window's old place. Any pixel that is not the
    // root colour counts, whichever window drew it.
    const QRect drawn = ScreenPicture::otherThan(m_shot, m_shot.rect(), kDesktop);
    findings.check(drawn.isEmpty(),
                   QStringLiteral("%1: pixels left on the desktop after minimising, %2")
                       .arg(m_shots.lastName(), rectText(drawn)));

    // Back as a task bar brings it: activated through the window manager.
    Xdotool::activate(m_mainId);
    // The window must come back with its old id. A new window in its place would not be accepted.
    const bool restored = waitForMainWindow(3000);
    findings.check(restored, QStringLiteral("the minimised window did not come back when "
                                            "activated through the window manager"));
    if (!restored) {
        // A second start without a link brings the window to the front.
        StartedProgram second(m_folder + "quillmere", m_env);
        // The second process is expected to end by itself after it has reached the running one, so
        // its end is awaited before the window is looked for.
        second.waitForExit(20000);
        // The step has already failed at this point. This tells whether the window can be brought
        // back at all, and gives the later steps a window to work with.
        findings.check(waitForMainWindow(3000),
                       QStringLiteral("the minimised window did not come back on a second start "
                                      "either"));
    }
    waitForStillScreen(3000);
    shoot("restored");
    checkWindows(findings);
    checkNoBlackArea(findings, m_main.geometry, "the restored window");
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::aTapDoesNotMoveTheWindow_data()
{
    // Empty background of each panel.
    QTest::addColumn<QPoint>("place");
    // The places are relative to the window's top-left corner and are turned into screen positions
    // by at().
    QTest::newRow("main-panel") << QPoint(500, 60);
    QTest::newRow("browse-screen") << QPoint(235, 275);
    QTest::newRow("web-panel") << QPoint(396, 315);
}

void DesktopTest::aTapDoesNotMoveTheWindow()
{
    QFETCH(QPoint, place);
    Findings& findings = m_findings;
    // Not done with click(), which would record a finding of its own and end the move before the
    // picture could show it.
    Xdotool::click(at(place));
    // With false the nudge is made even if no hold on the pointer was seen within 400 ms, so a
    // window that follows without such a hold is noticed too.
    const bool follows = windowFollowsPointer(false);
    shoot(QStringLiteral("after-tap-on-%1").arg(QTest::currentDataTag()));
    findings.check(!follows, QStringLiteral("%1: after a tap on the background at %2,%3 the "
                                            "window follows the pointer")
                                 .arg(m_shots.lastName())
                                 .arg(place.x())
                                 .arg(place.y()));
    // A window still attached to the pointer would go along with every movement of the next row,
    // so the move is ended and its release awaited.
    if (follows) {
        Xdotool::key("Escape");
        waitUntil([this] { return !m_x.pointerGrabbed(); }, 3000, 50);
    }
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::dialogFitsTheDefaultWindow_data()
{
    // The navigation entries to click in turn for a list that shows the dialog's label.
    QTest::addColumn<QPolygon>("entries");
    // The polygon serves as a plain list of points that fits into one data column. The points are
    // clicked in their order.
    QTest::addColumn<QString>("label");
    QTest::newRow("own-station") << QPolygon({kFavouritesEntry}) << "the own-station label";
    QTest::newRow("own-podcast") << QPolygon({kPodcastsEntry, kSubscribedPodcastsEntry})
                                 << "the own-podcast label";
}

void DesktopTest::dialogFitsTheDefaultWindow()
{
    QFETCH(QPolygon, entries);
    QFETCH(QString, label);
    const QString dialogName = QString::fromLatin1(QTest::currentDataTag()) + "-dialog";
    Findings& findings = m_findings;
    // Whether the dialog fits is a question about the default size. With any other size the result
    // would mean nothing, so the step ends here.
    QCOMPARE(m_main.geometry.size(), kDefaultSize);
    // The list whose action label opens the dialog; the label sits at the top left of the
    // browse screen's host area.
    for (const QPoint& entry : entries) {
        click(at(entry), "a navigation entry");
        waitForStillScreen(3000);
    }
    const QList<int> extra = m_skin.numbers("EXTRA-Pos");
    const QList<int> margins = m_skin.numbers("EXTRA-DisplayPos");
    // With a content corner at (100,150) and margins of 4 and 5 this gives x = 100 + 4 + 9 + 40 =
    // 153 and y = 150 + 5 + 1 + 8 = 164. A number missing in the skin counts as 0.
    const QPoint place(extra.value(0) + margins.value(0) + 9 + 40,
                       extra.value(1) + margins.value(1) + 1 + 8);
    click(at(place), label);
    parkPointer();
    const QImage topLeft = m_skin.picture(PopupTopLeft);
    const QImage bottomRight = m_skin.picture(PopupBottomRight);
    // Ends as soon as the corner is seen, which may be before the dialog is fully painted. Hence
    // the wait for a still screen that follows.
    QList<QPoint> corners = waitForPicture(topLeft, QRect(), 4000, 300);
    const bool shown = !corners.isEmpty();
    waitForStillScreen(3000);
    shoot(dialogName);
    // Searched again in the named shot, since the dialog may have moved or gone since the first
    // sighting. The measurements below must belong to the picture that the findings name.
    corners = findPicture(topLeft);
    // The bottom-right corner of the same frame: right of and below the top-left one.
    const QList<QPoint> ends =
        corners.isEmpty()
            ? QList<QPoint>()
            : findPicture(bottomRight, QRect(corners.first() + QPoint(100, 100), m_shot.size()));
    // The code after this block calls first() on both lists, which must not happen on an empty
    // one. So the block has to leave the step, through the finding just recorded.
    if (!findings.check(shown && !corners.isEmpty() && !ends.isEmpty(),
                        QStringLiteral("%1: the dialog's frame is not whole on the "
                                       "screen (top-left corner %2, bottom-right corner %3)")
                            .arg(m_shots.lastName())
                            .arg(corners.isEmpty() ? "missing" : "found")
                            .arg(ends.isEmpty() ? "missing" : "found"))) {
        checkWindows(findings);
        // Closes a dialog that may be open although its frame was not found, so that it does not
        // cover the window in the next step.
        Xdotool::key("Escape");
        QL_VERIFY_FINDINGS(findings, m_shots);
    }
    // QRect's two corners are both inside the rectangle, hence the - 1: a corner picture 10 px
    // wide at x = 500 covers the columns 500 to 509.
    const QRect dialog(corners.first(),
                       ends.first() + QPoint(bottomRight.width() - 1, bottomRight.height() - 1));
    findings.check(m_main.geometry.contains(dialog),
                   QStringLiteral("%1: the dialog (%2) is not inside the window (%3)")
                       .arg(m_shots.lastName(), rectText(dialog), rectText(m_main.geometry)));
    const QRect title(dialog.left() + 18, dialog.top() + 4, 309, 30);
    findings.check(ScreenPicture::inkPixels(m_shot, title) >= kTextInk,
                   QStringLiteral("%1: no title in the dialog's header (%2)")
                       .arg(m_shots.lastName(), rectText(title)));
    // The area ends on the dialog's last row, as 48 rows start 47 above it. In a dialog 400 px
    // wide it starts 32 px from the left, is 333 px wide and leaves 35 px free at the right.
    const QRect footer(dialog.left() + 32, dialog.bottom() - 47, dialog.width() - 67, 48);
    findings.check(ScreenPicture::inkPixels(m_shot, footer) >= kTextInk,
                   QStringLiteral("%1: no button label in the dialog's footer (%2)")
                       .arg(m_shots.lastName(), rectText(footer)));
    // The search is limited to the top 48 rows of the dialog, because the main panel has the same
    // close button and would otherwise be found instead.
    findings.check(
        !findButton(CloseButton, QRect(dialog.topLeft(), QSize(dialog.width(), 48))).isEmpty(),
        QStringLiteral("%1: no close button in the dialog's header").arg(m_shots.lastName()));
    checkWindows(findings);

    Xdotool::key("Escape");
    const bool closed = waitUntil(
        [&] {
            // Each look needs a new grab. The dialog counts as closed when its corner picture is
            // nowhere on the screen.
            m_shot = m_x.grab();
            return findPicture(topLeft).isEmpty();
        },
        3000, 300);
    shoot(dialogName + "-closed");
    findings.check(closed,
                   QStringLiteral("%1: Esc did not close the dialog").arg(m_shots.lastName()));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::webPanelCollapsesAndReopens()
{
    Findings& findings = m_findings;
    waitForStillScreen(3000);
    shoot("web-panel-open");
    QList<QPoint> button = findButton(WebPanelButton, webPanelArea());
    // Ends the step at once, since everything below starts from the button's place. The picture
    // that was searched for is kept beside the shot for comparison.
    QVERIFY2(!button.isEmpty(),
             qPrintable(
                 QStringLiteral("%1: no web panel button (%2) in the window")
                     .arg(m_shots.lastName(), m_shots.keep(m_skin.buttonPicture(WebPanelButton, 0),
                                                           "expected-web-panel-button"))));
    // Kept relative to the window, so that the later comparison still holds if the window has
    // moved in the meantime.
    const QPoint openPlace = button.first() - m_main.geometry.topLeft();
    const QSize buttonSize = m_skin.buttonSize(WebPanelButton);
    const QSize size = m_main.geometry.size();

    click(button.first() + QPoint(buttonSize.width() / 2, buttonSize.height() / 2),
          "the web panel button");
    parkPointer();
    waitForStillScreen(5000);
    shoot("web-panel-collapsed");
    // Collapsing must change only what is inside the window. m_main was refreshed by the shoot()
    // just before.
    findings.check(m_main.geometry.size() == size,
                   QStringLiteral("%1: the window changed its size when the web panel collapsed")
                       .arg(m_shots.lastName()));
    checkNoBlackArea(findings, m_main.geometry, "the window with the web panel collapsed");
    // A part of the window that nobody paints can show the desktop instead of black, which the
    // check for black areas would miss. So the root colour is looked for as well.
    const QRect hole = ScreenPicture::largestRectOf(m_shot, m_main.geometry, kDesktop);
    findings.check(hole.width() * hole.height() <= kDesktopHole,
                   QStringLiteral("%1: the desktop shows through %2 of the window where the web "
                                  "panel was")
                       .arg(m_shots.lastName(), rectText(hole)));
    checkWindows(findings);

    // Collapsing may have moved the button, so it is found anew instead of being clicked at its
    // old place.
    button = findButton(WebPanelButton, webPanelArea());
    if (findings.check(!button.isEmpty(),
                       QStringLiteral("%1: no web panel button to reopen the panel")
                           .arg(m_shots.lastName()))) {
        click(button.first() + QPoint(buttonSize.width() / 2, buttonSize.height() / 2),
              "the web panel button");
        parkPointer();
        waitForStillScreen(5000);
        shoot("web-panel-reopened");
        button = findButton(WebPanelButton, webPanelArea());
        findings.check(!button.isEmpty() && button.first() - m_main.geometry.topLeft() == openPlace,
                       QStringLiteral("%1: the reopened web panel is not where it was")
                           .arg(m_shots.lastName()));
        checkNoBlackArea(findings, m_main.geometry, "the window with the web panel reopened");
    }

    // A wider window: the panel stays under the lists, centred, and nothing is black.
    Xdotool::resize(m_main.client, kWideSize);
    // Waits for the size that the X server reports. The window manager may refuse or change a
    // request, and the check further down reports that.
    waitUntil([this] { return waitForMainWindow(500) && m_main.geometry.size() == kWideSize; },
              5000);
    // X has the new size before the program has painted it: the panel's button then lies under
    // the middle of the wider window.
    const int centre = m_main.geometry.center().x();
    waitUntil(
        [&] {
            // The 2 px allow for whole-number halves: a window over the columns 0 to 999 has its
            // centre at 499, while a button 40 px wide starting at 480 has its middle at 500.
            m_shot = m_x.grab();
            button = findButton(WebPanelButton, webPanelArea());
            return !button.isEmpty() &&
                   qAbs(button.first().x() + buttonSize.width() / 2 - centre) <= 2;
        },
        5000, 250);
    // The button in its new place shows that the layout is done, but not that everything has been
    // painted.
    waitForStillScreen(5000);
    shoot("wide-window");
    findings.check(m_main.geometry.size() == kWideSize,
                   QStringLiteral("%1: the window did not take the size %2x%3")
                       .arg(m_shots.lastName())
                       .arg(kWideSize.width())
                       .arg(kWideSize.height()));
    checkNoBlackArea(findings, m_main.geometry, "the wider window");
    checkTopPartSpansTheWindow(findings);
    checkWindows(findings);
    // The same click first collapses the panel and then reopens it, so the order of the names
    // matters. The button is searched before each click because it moves with the panel.
    for (const char* step : {"wide-web-panel-collapsed", "wide-web-panel-reopened"}) {
        button = findButton(WebPanelButton, webPanelArea());
        if (!findings.check(!button.isEmpty(),
                            QStringLiteral("%1: no web panel button").arg(m_shots.lastName())))
            break;
        click(button.first() + QPoint(buttonSize.width() / 2, buttonSize.height() / 2),
              "the web panel button");
        parkPointer();
        waitForStillScreen(5000);
        shoot(step);
        checkNoBlackArea(findings, m_main.geometry, QString::fromLatin1(step));
    }
    // Across, the button must lie under the middle of the wide window. Down, it must have the same
    // distance from the window's top as it had at the default size.
    button = findButton(WebPanelButton, webPanelArea());
    findings.check(!button.isEmpty() &&
                       qAbs(button.first().x() + buttonSize.width() / 2 - centre) <= 2 &&
                       button.first().y() - m_main.geometry.y() == openPlace.y(),
                   QStringLiteral("%1: the web panel reopened after a width change is not under "
                                  "the lists")
                       .arg(m_shots.lastName()));

    // Other steps measure in the default size, so the window is given back in it.
    Xdotool::resize(m_main.client, kDefaultSize);
    waitUntil([this] { return waitForMainWindow(500) && m_main.geometry.size() == kDefaultSize; },
              5000);
    waitForStillScreen(5000);
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::optionsPanelShowsNoBlackArea()
{
    Findings& findings = m_findings;
    // The options panel's button sits in the middle of the panel's closed strip below the main
    // panel (as wide as the main panel, the window's default width).
    const QList<int> place = m_skin.numbers("MAIN-PlayerOptionPos");
    // The second height is that of the closed strip. With the strip at (0,120) and 20 px high, the
    // click goes to 780 / 2 = 390 across and 120 + 10 = 130 down.
    const QList<int> heights = m_skin.numbers("MAIN-OptionHeight");
    const QPoint button = at(
        QPoint(place.value(0) + kDefaultSize.width() / 2, place.value(1) + heights.value(1) / 2));
    shoot("before-options");
    const QImage before = m_shot;
    click(button, "the options button");
    parkPointer();
    waitForStillScreen(5000);
    shoot("options-open");
    const QList<int> extra = m_skin.numbers("EXTRA-Pos");
    // Everything right of and below the content's corner, up to the default window's far edges. A
    // corner at (100,150) leaves 780 - 100 = 680 by 560 - 150 = 410 px.
    const QRect content = onScreen(QRect(QPoint(extra.value(0), extra.value(1)),
                                         kDefaultSize - QSize(extra.value(0), extra.value(1))));
    // One per cent of a 780x560 window is 4368 pixels, so a changed button picture alone should
    // not pass for an opened panel.
    findings.check(
        ScreenPicture::changedShare(before, m_shot, m_main.geometry) > 0.01,
        QStringLiteral("%1: the options button changed nothing").arg(m_shots.lastName()));
    checkNoBlackArea(findings, m_main.geometry, "the window with the options panel open");
    // Ten times the ink that is enough for one line of text, so that a single remaining label does
    // not make the area count as filled.
    findings.check(ScreenPicture::inkPixels(m_shot, content) >= 10 * kTextInk,
                   QStringLiteral("%1: the content area (%2) is blank with the options panel open")
                       .arg(m_shots.lastName(), rectText(content)));
    checkWindows(findings);
    // Open, the panel's button lies at its lower edge; Esc closes the open panel.
    Xdotool::key("Escape");
    parkPointer();
    waitForStillScreen(5000);
    shoot("options-closed");
    // Compared with the picture from before the panel was opened, and only in the content area.
    // Changes elsewhere in the window do not count as a panel left open.
    findings.check(
        ScreenPicture::changedShare(before, m_shot, content) < 0.01,
        QStringLiteral("%1: Esc did not close the options panel").arg(m_shots.lastName()));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::aLinkFromASecondStartPlaysItsChannel()
{
    Findings& findings = m_findings;
    shoot("before-link");
    const QImage before = m_shot;
    const QRect status = onScreen(m_skin.displayLine(0));
    const QRect name = onScreen(m_skin.displayLine(1));
    // %7C is the percent-encoded form of the | character, so the link reads qlradio:|channelid|20
    // once decoded.
    StartedProgram second(m_folder + "quillmere", m_env, {"qlradio:%7Cchannelid%7C20"});
    // The second process has to end by itself, with code 0, while the first one goes on running
    // and plays the channel.
    const int code = second.waitForExit(30000);
    findings.check(code == 0, QStringLiteral("the second start ended with %1: %2")
                                  .arg(code)
                                  .arg(second.output().right(2000)));
    const bool switched = waitUntil(
        [&] {
            // The name line must have changed and still hold text. A line that was merely cleared
            // would differ from the earlier picture as well.
            m_shot = m_x.grab();
            // Another station of the fixture differs in a few letters of its name.
            return ScreenPicture::changedShare(before, m_shot, name) > 0.005 &&
                   ScreenPicture::inkPixels(m_shot, name) >= kTextInk;
        },
        8000, 300);
    shoot("link-played");
    findings.check(switched, QStringLiteral("%1: the display (%2) does not show the linked "
                                            "channel")
                                 .arg(m_shots.lastName(), rectText(name)));
    findings.check(
        ScreenPicture::inkPixels(m_shot, status) >= kTextInk,
        QStringLiteral("%1: no station name in %2").arg(m_shots.lastName(), rectText(status)));
    checkWindows(findings);
    checkNoBlackArea(findings, m_main.geometry, "the window playing the linked channel");

    // Stop clears the time and the bit rate.
    clickStop();
    const QRect time = onScreen(m_skin.displayLine(2));
    const QRect rate = onScreen(m_skin.displayLine(4));
    const bool cleared = waitUntil(
        [&] {
            // Both lines must be empty in the same picture. Up to 4 stray pixels are allowed in
            // each.
            m_shot = m_x.grab();
            return ScreenPicture::inkPixels(m_shot, time) < 5 &&
                   ScreenPicture::inkPixels(m_shot, rate) < 5;
        },
        3000, 250);
    shoot("stopped");
    findings.check(cleared, QStringLiteral("%1: stop left the time (%2) or the bit rate (%3)")
                                .arg(m_shots.lastName(), rectText(time), rectText(rate)));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

QL_TEST_GUI_MAIN(DesktopTest)

// Desktop steps: the web panel shows its page inside the main window.
#include "desktoptest.h"

#include <QUrlQuery>
#include <QtTest>

namespace
{
// The top left of the web panel's page in the default window, relative to its top left: the
// page's heading is there.
constexpr QRect kPanelPageTop(12, 336, 300, 80);
// Pixels darker than the skin's panel, as the heading's letters are.
constexpr int kTextGray = 90;
constexpr int kTextPixels = 40;
// The colour of the page's text field, found nowhere else on the screen.
constexpr QRgb kFieldColour = 0xffff00ff;
constexpr QSize kFieldSize(240, 28);
constexpr int kMuteButton = 145;
// In main window coordinates: the main panel's background, and the browse screen's lists above
// the web panel, which the options panel would cover.
constexpr QPoint kMainPanelBackground(500, 60);
constexpr QRect kListsArea(220, 130, 540, 150);
// An enlarged window, as the size grip makes one.
constexpr QSize kEnlargedSize(960, 713);
// The desktop shows in a rounded corner of a panel.
constexpr int kCornerPixels = 36;

int darkPixels(const QImage& shot, const QRect& area)
{
    int count = 0;
    const QRect inside = area & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += qGray(shot.pixel(x, y)) < kTextGray ? 1 : 0;
    return count;
}
} // namespace

void DesktopTest::webPanelShowsItsPage()
{
    Findings findings;
    // A fresh home opens the panel; its page loads once the window is on the screen.
    const QRect page = onScreen(kPanelPageTop);
    const bool shown =
        waitUntil([&] { return darkPixels(m_x.grab(), page) >= kTextPixels; }, 30000, 300);
    shoot("web-panel-page");
    findings.check(shown, QStringLiteral("%1: the web panel shows no page (no text in %2)")
                              .arg(m_shots.lastName(), rectText(page)));
    checkWindows(findings);
    checkNoBlackArea(findings, m_main.geometry, "the window with the web panel's page");
    QL_VERIFY_FINDINGS(findings, m_shots);
}

QByteArray DesktopTest::webPanelPage()
{
    return "<html><body style=\"background:#fdf9ed\"><h3>Willkommen</h3><p>Sender entdecken</p>"
           "<input id=\"field\" style=\"position:absolute;left:360px;top:16px;width:" +
           QByteArray::number(kFieldSize.width()) +
           "px;height:" + QByteArray::number(kFieldSize.height()) +
           "px;border:0;padding:0;background:#ff00ff;color:#000\" "
           "oninput=\"fetch('/typed?text=' + encodeURIComponent(this.value))\"></body></html>";
}

QRect DesktopTest::webPageField() const
{
    const QRect field = ScreenPicture::largestRectOf(m_shot, m_main.geometry, kFieldColour);
    // Letters typed into it take its left part.
    return field.width() >= kFieldSize.width() / 2 && field.height() >= kFieldSize.height() / 2
               ? field
               : QRect();
}

void DesktopTest::checkTopPartSpansTheWindow(Findings& findings)
{
    // The window's top part, right of the default width: the panels, and the desktop only in
    // its rounded corners.
    const int wider = m_main.geometry.width() - kDefaultSize.width();
    const int top = m_skin.numbers("EXTRA-Pos").value(1);
    const QRect beyond = onScreen(QRect(kDefaultSize.width(), 0, wider, top));
    const QRect desktop = ScreenPicture::largestRectOf(m_shot, beyond, kDesktop);
    findings.check(desktop.width() * desktop.height() <= kCornerPixels,
                   QStringLiteral("%1: the desktop shows through %2 of the window's top part")
                       .arg(m_shots.lastName(), rectText(desktop)));
    checkNoBlackArea(findings, beyond, "the window's top part right of the default width");
    for (const int id : {MinimiseButton, CloseButton}) {
        const QRect place = onScreen(m_skin.button(id).translated(wider, 0));
        const QList<QPoint> found = findButton(id, place.adjusted(-2, -2, 2, 2));
        findings.check(found.contains(place.topLeft()),
                       QStringLiteral("%1: the button %2 is not at the window's right edge (%3)")
                           .arg(m_shots.lastName())
                           .arg(id)
                           .arg(rectText(place)));
    }
}

QString DesktopTest::typedIntoThePage() const
{
    const QList<FakeWebRequest> sent = m_service.requestsTo("/typed");
    if (sent.isEmpty())
        return QString();
    return QUrlQuery(QUrl(QString::fromUtf8(sent.last().path)))
        .queryItemValue("text", QUrl::FullyDecoded);
}

void DesktopTest::thePageTakesTheKeysWhileItHasTheFocus()
{
    Findings& findings = m_findings;
    waitUntil(
        [&] {
            m_shot = m_x.grab();
            return !webPageField().isEmpty();
        },
        30000, 300);
    shoot("page-field");
    const QRect field = webPageField();
    if (!findings.check(!field.isEmpty(), QStringLiteral("%1: the web panel's page shows no text "
                                                         "field")
                                              .arg(m_shots.lastName())))
        QL_VERIFY_FINDINGS(findings, m_shots);
    const QImage before = m_shot;
    const QRect mute = onScreen(m_skin.button(kMuteButton));
    const QRect lists = onScreen(kListsArea);

    // Typed into the page: every key is the page's, the space and the window's shortcut too.
    const QString text = QStringLiteral("hallo welt");
    click(field.center(), "the page's text field");
    parkPointer();
    Xdotool::run({"type", "--delay", "60", text});
    Xdotool::key("ctrl+m");
    const bool typed = waitUntil([&] { return typedIntoThePage() == text; }, 10000, 200);
    waitForStillScreen(3000, lists);
    shoot("page-typed");
    findings.check(typed, QStringLiteral("%1: the page's field holds \"%2\", not \"%3\"")
                              .arg(m_shots.lastName(), typedIntoThePage(), text));
    // The lists lose only their focus frame; the options panel would cover them.
    findings.check(ScreenPicture::changedShare(before, m_shot, lists) < 0.2,
                   QStringLiteral("%1: typing into the page changed the window's lists (%2): a "
                                  "key went to the window")
                       .arg(m_shots.lastName(), rectText(lists)));
    findings.check(ScreenPicture::changedShare(before, m_shot, mute) < 0.05,
                   QStringLiteral("%1: Ctrl+M in the page pressed the mute button (%2)")
                       .arg(m_shots.lastName(), rectText(mute)));
    const QRect shownField = webPageField();
    findings.check(!shownField.isEmpty() && ScreenPicture::inkPixels(m_shot, field) >= kTextInk,
                   QStringLiteral("%1: no typed text in the page's field (%2)")
                       .arg(m_shots.lastName(), rectText(field)));

    // A click into the player: its shortcuts act again, and keys leave the page alone.
    click(at(kMainPanelBackground), "the main panel's background");
    parkPointer();
    Xdotool::key("ctrl+m");
    const bool muted = waitUntil(
        [&] { return ScreenPicture::changedShare(before, m_x.grab(), mute) > 0.1; }, 5000, 200);
    Xdotool::run({"type", "--delay", "60", "x"});
    shoot("shortcut-after-the-page");
    findings.check(muted, QStringLiteral("%1: after a click into the player, Ctrl+M does not "
                                         "press the mute button (%2)")
                              .arg(m_shots.lastName(), rectText(mute)));
    Xdotool::key("ctrl+m");
    const bool unmuted = waitUntil(
        [&] { return ScreenPicture::changedShare(before, m_x.grab(), mute) < 0.05; }, 5000, 200);
    findings.check(unmuted,
                   QStringLiteral("%1: a second Ctrl+M does not unmute").arg(m_shots.lastName()));
    QTest::qWait(500); // time for a key to reach the page
    findings.check(typedIntoThePage() == text,
                   QStringLiteral("%1: a key typed after the click into the player reached the "
                                  "page: \"%2\"")
                       .arg(m_shots.lastName(), typedIntoThePage()));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::thePageAndTheSizeComeBackAfterARestore()
{
    // Times the window goes to the tray and back in a row.
    constexpr int kTrayRounds = 10;
    Findings& findings = m_findings;
    const QSize buttonSize = m_skin.buttonSize(WebPanelButton);
    // The page's field and the panel's button at the bottom of the window.
    const auto panelShown = [&] {
        m_shot = m_x.grab();
        const QList<QPoint> button = findButton(WebPanelButton, webPanelArea());
        return !webPageField().isEmpty() && !button.isEmpty() &&
               button.first().y() + buttonSize.height() >= m_main.geometry.bottom() - 60;
    };
    // A right click on the tray icon and the menu it opens; none when no menu shows.
    const auto openTrayMenu = [this](const QPoint& icon) {
        // The icon just docked is embedded and painted first, as a listener sees it.
        waitUntil(
            [this] {
                m_trayHost.serve();
                return false;
            },
            500, 50);
        Xdotool::run({"mousemove", "--sync", QString::number(icon.x()), QString::number(icon.y()),
                      "click", "3"});
        std::optional<TopWindow> menu;
        waitUntil(
            [&] {
                m_trayHost.serve();
                for (const TopWindow& window : m_x.viewableWindowsOf(m_pid))
                    if (window.isPopupKind() && window.geometry.height() > 40)
                        menu = window;
                return menu.has_value();
            },
            5000, 20);
        return menu;
    };
    Xdotool::resize(m_main.client, kEnlargedSize);
    waitUntil([this] { return waitForMainWindow(500) && m_main.geometry.size() == kEnlargedSize; },
              5000);
    // After a restart the page may still be loading.
    waitUntil(panelShown, 30000, 250);
    waitForStillScreen(5000);
    shoot("enlarged");
    const QRect enlarged = m_main.geometry;
    findings.check(enlarged.size() == kEnlargedSize && panelShown(),
                   QStringLiteral("%1: the window did not take %2 with its page and panel button")
                       .arg(m_shots.lastName(), rectText(enlarged)));
    checkTopPartSpansTheWindow(findings);

    // Minimised (first by the window's own button, then through the window manager): first with
    // the window going to the tray icon and back from the icon's menu (the setting is read once, so
    // it is stored first), with the tray at the top and at the bottom of the screen, then with no
    // tray, brought back as a task bar does.
    const bool trayUp = m_trayHost.start() &&
                        writeStored("delete from sys_val where key="
                                    "'CFG_General_Player_in_SystemTray'") &&
                        writeStored("insert into sys_val (key, value) values "
                                    "('CFG_General_Player_in_SystemTray', '1')");
    findings.check(trayUp, QStringLiteral("no system tray could be offered"));
    enum Way { TrayAtTheTop, TrayAtTheBottom, WindowManager };
    for (const Way way : {TrayAtTheTop, TrayAtTheBottom, WindowManager}) {
        const bool toTray = way != WindowManager;
        const QString name = way == TrayAtTheTop      ? QStringLiteral("tray")
                             : way == TrayAtTheBottom ? QStringLiteral("tray-bottom")
                                                      : QStringLiteral("window-manager");
        if (toTray && !trayUp)
            continue;
        // A panel at the bottom of the screen: the menu opens upwards, ending at the pointer.
        if (way == TrayAtTheBottom) {
            m_trayHost.stop();
            findings.check(m_trayHost.start(TrayHost::Corner::BottomRight),
                           QStringLiteral("no system tray at the bottom could be offered"));
        }
        // Without a tray the window minimises the ordinary way.
        if (!toTray)
            m_trayHost.stop();
        // The first time by the window's own button, at the enlarged window's right edge.
        if (way == TrayAtTheTop)
            click(centreOf(m_skin.button(MinimiseButton)
                               .translated(kEnlargedSize.width() - kDefaultSize.width(), 0)),
                  "the minimise button");
        else
            Xdotool::run({"windowminimize", QString::number(m_main.client)});
        const bool gone = waitUntil(
            [this, toTray] {
                m_trayHost.serve();
                return m_x.viewableWindowsOf(m_pid).isEmpty() &&
                       (!toTray || !m_trayHost.iconPlace().isEmpty());
            },
            5000, 200);
        shoot("enlarged-minimised-" + name);
        findings.check(gone, QStringLiteral("%1: the window did not go (to the tray icon: %2)")
                                 .arg(m_shots.lastName())
                                 .arg(toTray ? "yes" : "no"));
        if (toTray) {
            // The icon's menu: its last entry restores the window.
            const QPoint icon = m_trayHost.iconPlace().center();
            const std::optional<TopWindow> menu = openTrayMenu(icon);
            shoot("tray-menu-" + name);
            if (!findings.check(
                    menu.has_value(),
                    QStringLiteral("%1: the tray icon shows no menu").arg(m_shots.lastName())))
                continue;
            if (way == TrayAtTheTop) {
                Xdotool::click(QPoint(menu->geometry.x() + 30, menu->geometry.bottom() - 8));
            } else {
                // The menu ends at the pointer: a nudge of a few pixels up onto the entry and a
                // click, and the first click restores.
                const QPoint entry(icon.x(), menu->geometry.bottom() - 3);
                findings.check((icon - entry).manhattanLength() <= 10,
                               QStringLiteral("%1: the menu %2 does not end at the pointer %3")
                                   .arg(m_shots.lastName(), rectText(menu->geometry))
                                   .arg(QStringLiteral("%1,%2").arg(icon.x()).arg(icon.y())));
                Xdotool::run({"mousemove", "--sync", QString::number(entry.x()),
                              QString::number(entry.y()), "click", "1"});
            }
        } else {
            Xdotool::activate(m_mainId);
        }
        waitForMainWindow(5000);
        if (way == TrayAtTheBottom) {
            // To the tray and back again and again, the menu's entry clicked as soon as the
            // menu shows: the window comes back each time and stays.
            for (int round = 1; round <= kTrayRounds; ++round) {
                Xdotool::run({"windowminimize", QString::number(m_main.client)});
                const bool hidden = waitUntil(
                    [this] {
                        m_trayHost.serve();
                        return m_x.viewableWindowsOf(m_pid).isEmpty() &&
                               !m_trayHost.iconPlace().isEmpty();
                    },
                    5000, 20);
                const QPoint icon = m_trayHost.iconPlace().center();
                const std::optional<TopWindow> menu = openTrayMenu(icon);
                if (menu)
                    Xdotool::click(QPoint(icon.x(), menu->geometry.bottom() - 3));
                const bool back = hidden && menu &&
                                  waitUntil([this] { return waitForMainWindow(100); }, 5000, 50);
                QTest::qWait(1000); // it stays
                const bool stays = waitForMainWindow(100);
                if (!back || !stays) {
                    shoot(QStringLiteral("tray-round-%1").arg(round));
                    findings.add(QStringLiteral("%1: round %2 to the tray and back: hidden %3, "
                                                "menu %4, back %5, stays %6")
                                     .arg(m_shots.lastName())
                                     .arg(round)
                                     .arg(hidden)
                                     .arg(menu.has_value())
                                     .arg(back)
                                     .arg(stays));
                    break;
                }
            }
        }
        parkPointer();
        const bool shown = waitUntil(panelShown, 10000, 250);
        waitForStillScreen(3000);
        shoot("enlarged-restored-" + name);
        findings.check(m_main.geometry == enlarged,
                       QStringLiteral("%1: the window came back at %2, not at %3")
                           .arg(m_shots.lastName(), rectText(m_main.geometry), rectText(enlarged)));
        findings.check(shown, QStringLiteral("%1: the restored window shows no page (%2) or no web "
                                             "panel button at its bottom")
                                  .arg(m_shots.lastName(),
                                       webPageField().isEmpty() ? "no field" : "field shown"));
        checkWindows(findings);
        checkNoBlackArea(findings, m_main.geometry, "the restored window");
        checkTopPartSpansTheWindow(findings);
    }
    writeStored("update sys_val set value='0' where key='CFG_General_Player_in_SystemTray'");
    Xdotool::resize(m_main.client, kDefaultSize);
    waitUntil([this] { return waitForMainWindow(500) && m_main.geometry.size() == kDefaultSize; },
              5000);
    waitForStillScreen(5000);
    QL_VERIFY_FINDINGS(findings, m_shots);
}

namespace
{
// In main window coordinates: the stations' top entry, the list/details toggle's "Details" above
// the lists, and on a station's detail page its title and the information column beside it.
constexpr QPoint kStationsTop(45, 147);
constexpr QPoint kDetailsToggle(661, 127);
constexpr QRect kStationDetailTitle(276, 158, 150, 44);
constexpr QRect kStationDetailInfo(515, 150, 80, 28);
} // namespace

void DesktopTest::detailsShowTheirPageFirstThingAfterARestart()
{
    Findings& findings = m_findings;
    const QRect firstRow = onScreen(QRect(kFirstStationRow - QPoint(200, 8), QSize(400, 16)));
    const QSize buttonSize = m_skin.buttonSize(WebPanelButton);
    // The station search, with a row for every station, is the list the program opens again.
    click(at(kStationsTop), "the stations entry");
    parkPointer();
    waitForStillScreen(3000);
    click(at(kSearchEntry), "the navigation's search entry");
    parkPointer();
    waitUntil([&] { return ScreenPicture::inkPixels(m_x.grab(), firstRow) >= kTextInk; }, 10000,
              300);
    // An open panel shows its page (a fresh home's panel is open).
    bool open = waitUntil(
        [&] { return darkPixels(m_x.grab(), onScreen(kPanelPageTop)) >= kTextPixels; }, 20000, 300);
    for (const bool panelOpen : {false, true}) {
        const QString name = panelOpen ? QStringLiteral("open") : QStringLiteral("closed");
        if (open != panelOpen) {
            waitForStillScreen(3000);
            shoot("details-restart-panel-" + name + "-before");
            const QList<QPoint> button = findButton(WebPanelButton, webPanelArea());
            QVERIFY2(!button.isEmpty(), qPrintable(m_shots.lastName() + ": no web panel button"));
            click(QRect(button.first(), buttonSize).center(), "the web panel button");
            parkPointer();
            waitForStillScreen(5000);
            open = panelOpen;
        }
        restartProgram();
        if (QTest::currentTestFailed())
            return;
        // The list fills; the page of its first row is the first thing asked for.
        const bool listed = waitUntil(
            [&] { return ScreenPicture::inkPixels(m_x.grab(), firstRow) >= kTextInk; }, 20000, 300);
        const QImage list = shoot("details-restart-panel-" + name);
        findings.check(listed, QStringLiteral("%1: the station list shows no row after the restart")
                                   .arg(m_shots.lastName()));
        click(at(kDetailsToggle), "the details toggle");
        parkPointer();
        QTest::qWait(1000);
        waitForStillScreen(5000);
        shoot("details-restart-panel-" + name + "-details");
        // The page took the lists' place and shows the station's name and its ratings.
        findings.check(
            ScreenPicture::changedShare(list, m_shot, onScreen(kListsArea)) > 0.2,
            QStringLiteral("%1: the lists stay; no detail page opened").arg(m_shots.lastName()));
        for (const QRect& part : {kStationDetailTitle, kStationDetailInfo})
            findings.check(
                ScreenPicture::inkPixels(m_shot, onScreen(part)) >= kTextInk,
                QStringLiteral("%1: the detail page shows no text in %2 (restarted with the web "
                               "panel %3)")
                    .arg(m_shots.lastName(), rectText(onScreen(part)), name));
        checkNoBlackArea(findings, m_main.geometry, "the detail page after the restart");
        // Esc on the page returns to the list.
        Xdotool::key("Escape");
        QTest::qWait(1000);
        waitForStillScreen(5000);
        shoot("details-restart-panel-" + name + "-list");
        findings.check(
            ScreenPicture::inkPixels(m_shot, firstRow) >= kTextInk,
            QStringLiteral("%1: Esc did not return to the list").arg(m_shots.lastName()));
    }
    QL_VERIFY_FINDINGS(findings, m_shots);
}

// Desktop steps: Dialogs, the first-start wizard and the settings pages.
#include "desktoptest.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtEndian>
#include <QtTest>

namespace
{
// Places inside the first-start wizard, relative to its top left.
constexpr QPoint kWizardMusicTopic(153, 198);
constexpr QPoint kWizardForward(342, 231);
constexpr QPoint kWizardImportBox(118, 59);
constexpr QPoint kWizardFolder(200, 144);
constexpr QRect kWizardPage(20, 39, 340, 170);
// The older installation's two files: favourites 10 and 20 are in the catalogue, 99 is not;
// of the two own stations the second has no web address.
constexpr int kImportedFavourites = 2;
const QString kImportedStation = QStringLiteral("Altes Radio");
const QString kSkippedStation = QStringLiteral("Ftp Sender");
// Places inside the own-station dialog, relative to its frame's top left.
constexpr QSize kDialogSize(367, 269);
constexpr QPoint kStationName(242, 68);
constexpr QPoint kStationGenre(242, 134);
constexpr QPoint kStationUrl(229, 167);
constexpr QRect kStationReason(20, 185, 340, 30);
// The wish lists below the opened broadcasts entry; inside the wish list dialog, relative to its
// frame's top left: its genre box and the sub-genre box below it.
constexpr QPoint kBroadcastsEntry(45, 256);
constexpr QPoint kWishListsEntry(45, 218);
constexpr QPoint kWishGenre(242, 100);
constexpr QPoint kWishSubGenre(242, 130);
// The wish list genre box offers "choose" and the fixture's main genres Musik, Wort, Magazin.
constexpr int kWishGenreLines = 4;
// A notice of the program (the wait notice is taller).
constexpr QSize kNoticeSize(300, 184);
// Inside a notice with answers, relative to its top left: the first of two answers.
constexpr QPoint kFirstAnswer(95, 113);
// The options panel, in main window coordinates: its button from the skin's place, the tree and
// the page.
constexpr QPoint kOptionsButton(390, 8);
constexpr int kOptionsButtonPicture = 100;
constexpr QRect kOptionsPage(210, 110, 560, 310);
// The tree opens with its settings branch closed; open, the imprint is its last row.
constexpr QPoint kSettingsBranch(73, 139);
constexpr QRect kImprintRowOpen(27, 250, 80, 14);
struct OptionsPage {
    const char* name;
    QPoint entry; // with the settings branch open
    QPoint value; // a control whose click changes a stored value; none on pages without values
};
const OptionsPage kOptionsPages[] = {
    {"equalizer", {58, 119}, {433, 162}}, // the "Rock" preset
    {"general", {52, 157}, {233, 134}},   // start at login
    {"station", {45, 171}, {233, 157}},   // a large buffer
    {"record", {52, 185}, {309, 152}},    // the lead time's box
    {"podcasts", {49, 199}, {231, 167}},  // fetch every episode
    {"internet", {47, 213}, {233, 198}},  // a proxy login (the proxy itself stays off)
    {"contact", {54, 238}, {}},           {"imprint", {64, 257}, {}},
};
// Where a changed value shows, around the control clicked: a box's mark, a radio button's dot,
// a preset's colour or the text of a list box; a radio dot alone is about one per cent of it.
constexpr double kChangedShare = 0.005;
QRect valueRect(const QPoint& control)
{
    return QRect(control - QPoint(12, 10), QSize(80, 20));
}
// The recording page's link to its second screen.
constexpr QPoint kRecordForward(614, 413);
// The navigation's stations branch, above the favourites entry.
constexpr QPoint kStationsEntry(46, 147);
// The hover panel's recommend option, from its row's top left; inside the recommend dialog,
// relative to its frame's top left: the two address fields, the recipient's label and the send
// label. The label's skin font and the warning look's, whose colour it takes when marked.
constexpr QPoint kRecommendOption(374, 51);
constexpr QPoint kRecommendSender(232, 66);
constexpr QPoint kRecommendRecipient(232, 95);
constexpr QRect kRecipientLabel(24, 84, 143, 22);
constexpr QPoint kRecommendSend(305, 235);
constexpr int kRecommendLabelFont = 32;
const QString kRecipientLabelText = QString::fromUtf8("E-Mail des Empfängers:");
// Columns without ink between two words of a label (a space), more than between two letters.
constexpr int kWordGap = 3;
// A port nothing listens on.
const QString kDeadStream = QStringLiteral("http://127.0.0.1:9/live");

// The program's notices: its shown windows besides the main window, at least this wide.
QList<QRect> notices(const QList<TopWindow>& windows, xcb_window_t main)
{
    QList<QRect> found;
    for (const TopWindow& window : windows) {
        if (window.client != main && window.geometry.width() >= 200)
            found.append(window.geometry);
    }
    return found;
}

QByteArray favouritesFile()
{
    // A pair list after the -1 marker: channel id, then its place.
    QByteArray data;
    for (const qint32 value : {-1, 10, 1, 20, 2, 99, 3}) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        data.append(bytes, 4);
    }
    return data;
}
} // namespace

void DesktopTest::addDialogFixtures()
{
    // An older installation in the fresh home, where the program looks for one first.
    const QString old = m_root.path() + "/home/.config/" + kPlayerName + "/";
    QDir().mkpath(old);
    QFile favourites(old + "zavuziz.rdb");
    QVERIFY(favourites.open(QIODevice::WriteOnly));
    favourites.write(favouritesFile());
    favourites.close();
    QFile stations(old + "user_stations.rdb");
    QVERIFY(stations.open(QIODevice::WriteOnly));
    stations.write("<UDSe><N>" + kImportedStation.toLatin1() + "</N><US>" +
                   m_stream.url("/live2").toUtf8() +
                   "</US><UH>http://radio.example</UH><K>7</K><F>1</F></UDSe>"
                   "<UDSe><N>" +
                   kSkippedStation.toLatin1() + "</N><US>ftp://radio.example/live</US></UDSe>");
    stations.close();

    // Genres (Pop with its sub-genre Dance for the station chart of the lists' steps) and stream
    // formats for the own-station dialog; the newsletter's answer.
    m_service.setServiceAnswer(
        "UpdateListen",
        FakeWebService::serviceAnswer(
            "<r><Genre><timestamp>g1</timestamp><item><id>7</id><name>Jazz</name><sequence>1"
            "</sequence></item><item><id>8</id><name>Pop</name><sequence>2</sequence><rel>9</rel>"
            "</item><item><id>9</id><name>Dance</name><sequence>3</sequence></item></Genre>"
            "<Formate><timestamp>f1</timestamp><item><id>2</id><name>MP3</name></item>"
            "</Formate></r>"));
    m_service.setServiceReply("NewsletterAbo", "<Resp>1</Resp>");
}

QVariant DesktopTest::storedValue(const QString& sql) const
{
    const QString file =
        m_root.path() + "/home/.local/share/quillmere GmbH/" + kPlayerName + "/ql_db.db";
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "desktop-check");
        db.setDatabaseName(file);
        db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=3000");
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                value = query.value(0);
        }
    }
    QSqlDatabase::removeDatabase("desktop-check");
    return value;
}

bool DesktopTest::writeStored(const QString& sql, const QVariantList& binds) const
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "desktop-write");
        db.setDatabaseName(m_root.path() + "/home/.local/share/quillmere GmbH/" + kPlayerName +
                           "/ql_db.db");
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
        QSqlQuery query(db);
        done = db.open() && query.prepare(sql);
        for (const QVariant& bind : binds)
            query.addBindValue(bind);
        done = done && query.exec();
    }
    QSqlDatabase::removeDatabase("desktop-write");
    return done;
}

void DesktopTest::typeInto(const QPoint& field, const QString& text, const QString& what)
{
    click(field, what);
    Xdotool::key("ctrl+a");
    Xdotool::run({"type", "--delay", "15", text});
    parkPointer();
}

void DesktopTest::walkTheWizard(const QPoint& origin)
{
    Findings& findings = m_findings;
    const QRect page(origin + kWizardPage.topLeft(), kWizardPage.size());
    const QRect reason(origin + kWizardReason.topLeft(), kWizardReason.size());
    const auto forward = [&](const QString& shot) {
        const QImage before = m_x.grab();
        click(origin + kWizardForward, "the wizard's forward link");
        parkPointer();
        waitUntil([&] { return ScreenPicture::changedShare(before, m_x.grab(), page) > 0.002; },
                  3000, 200);
        waitForStillScreen(3000, page);
        shoot(shot);
    };

    // The newsletter page refuses an address without "@" and says why.
    typeInto(origin + kWizardEmail, "hoerer", "the wizard's e-mail field");
    forward("wizard-newsletter-refused");
    checkWindows(findings);
    findings.check(ScreenPicture::inkPixels(m_shot, reason) >= kTextInk,
                   QStringLiteral("%1: no line says why the newsletter page was refused (%2)")
                       .arg(m_shots.lastName(), rectText(reason)));
    const QImage refused = m_shot;
    typeInto(origin + kWizardEmail, "hoerer@radio.example", "the wizard's e-mail field");
    click(origin + kWizardMusicTopic, "the music topic");
    parkPointer();
    forward("wizard-record-page");
    findings.check(ScreenPicture::changedShare(refused, m_shot, page) > 0.05,
                   QStringLiteral("%1: a valid address and a topic did not lead to the record "
                                  "page")
                       .arg(m_shots.lastName()));

    // The record page: the import of the older installation, MP3 (checked already) and a
    // recordings folder of the listener's choice.
    click(origin + kWizardImportBox, "the import box");
    const QString folder = m_root.path() + "/home/Aufnahmen";
    typeInto(origin + kWizardFolder, folder, "the recordings folder");
    waitForStillScreen(2000, page);
    shoot("wizard-record-filled");
    const QImage filled = m_shot;
    forward("wizard-final-page");
    findings.check(ScreenPicture::changedShare(filled, m_shot, page) > 0.05,
                   QStringLiteral("%1: the forward link did not lead to the last page")
                       .arg(m_shots.lastName()));

    // "Fertig": the import's counts over the main window, the wizard gone.
    click(origin + kWizardForward, "the wizard's finish link");
    parkPointer();
    QList<QRect> shown;
    const bool notice = waitUntil(
        [&] {
            waitForMainWindow(0);
            shown = notices(m_windows, m_mainId);
            return !shown.isEmpty();
        },
        5000, 200);
    waitForStillScreen(3000, m_main.geometry);
    shoot("import-counts");
    findings.check(notice && m_main.geometry.contains(shown.value(0)),
                   QStringLiteral("%1: no notice over the window tells what the import took over")
                       .arg(m_shots.lastName()));
    // A notice without answers goes by itself.
    findings.check(waitUntil(
                       [&] {
                           waitForMainWindow(0);
                           return notices(m_windows, m_mainId).isEmpty();
                       },
                       8000, 300),
                   QStringLiteral("the import's notice stays"));

    // What was stored: the choices, the import and the newsletter request.
    findings.check(storedValue("select count(*) from rdb_favoriten").toInt() == kImportedFavourites,
                   QStringLiteral("the import stored %1 favourites, not %2")
                       .arg(storedValue("select count(*) from rdb_favoriten").toInt())
                       .arg(kImportedFavourites));
    findings.check(
        storedValue("select count(*) from rdb_user_stations where name='" + kImportedStation + "'")
                    .toInt() == 1 &&
            storedValue("select count(*) from rdb_user_stations where name='" + kSkippedStation +
                        "'")
                    .toInt() == 0,
        QStringLiteral("the import did not take the own station with a web address "
                       "only"));
    findings.check(storedValue("select value from sys_val where key='AUFNAHME_ORDNER'")
                       .toString()
                       .startsWith(folder),
                   QStringLiteral("the recordings folder %1 was not stored: %2")
                       .arg(folder, storedValue("select value from sys_val where "
                                                "key='AUFNAHME_ORDNER'")
                                        .toString()));
    findings.check(storedValue("select aufnahme_format from pdb_recording_settings where "
                               "sendungen_id=0")
                           .toInt() == 0,
                   QStringLiteral("MP3 is not the stored recording format"));
    const QList<FakeWebRequest> newsletter = m_service.serviceRequests("NewsletterAbo");
    findings.check(newsletter.size() == 1 &&
                       newsletter.first().element("email") == "hoerer@radio.example",
                   QStringLiteral("the newsletter was asked for %1 times").arg(newsletter.size()));

    // The window is usable: the favourites list shows what was imported.
    click(at(kFavouritesEntry), "the favourites entry");
    parkPointer();
    waitForStillScreen(3000);
    shoot("favourites-after-import");
    const QRect row = onScreen(QRect(kFirstStationRow - QPoint(200, 8), QSize(400, 16)));
    findings.check(ScreenPicture::inkPixels(m_shot, row) >= kTextInk,
                   QStringLiteral("%1: the favourites list shows no imported station (%2)")
                       .arg(m_shots.lastName(), rectText(row)));
}

QList<QPoint> DesktopTest::openDialogFromLabel(const QString& what, const QString& shot)
{
    const QList<int> extra = m_skin.numbers("EXTRA-Pos");
    const QList<int> margins = m_skin.numbers("EXTRA-DisplayPos");
    return openDialogAt(
        at(QPoint(extra.value(0) + margins.value(0) + 49, extra.value(1) + margins.value(1) + 9)),
        what, shot);
}

QList<QPoint> DesktopTest::openDialogAt(const QPoint& place, const QString& what,
                                        const QString& shot)
{
    const QImage corner = m_skin.picture(PopupTopLeft);
    click(place, what);
    parkPointer();
    const QList<QPoint> corners = waitForPicture(corner, m_main.geometry, 4000, 200);
    waitForStillScreen(3000, m_main.geometry);
    shoot(shot);
    return corners;
}

bool DesktopTest::escClosesTheDialog(const QString& shot)
{
    const QImage corner = m_skin.picture(PopupTopLeft);
    Xdotool::key("Escape");
    const bool closed = waitUntil(
        [&] {
            m_shot = m_x.grab();
            return findPicture(corner, m_main.geometry).isEmpty();
        },
        3000, 200);
    shoot(shot);
    return closed;
}

void DesktopTest::ownStationIsTestedBeforeItIsStored()
{
    Findings& findings = m_findings;
    const QImage corner = m_skin.picture(PopupTopLeft);
    // The own-station label at the top left of the favourites list opens the dialog.
    const auto openDialog = [&](const QString& shot) -> std::optional<QPoint> {
        // The stations branch first: a step before may have left another one open.
        click(at(kStationsEntry), "the stations entry");
        waitForStillScreen(3000);
        click(at(kFavouritesEntry), "the favourites entry");
        waitForStillScreen(3000);
        const QList<QPoint> corners = openDialogFromLabel("the own-station label", shot);
        if (!findings.check(!corners.isEmpty(), QStringLiteral("%1: the own-station dialog did "
                                                               "not open")
                                                    .arg(m_shots.lastName())))
            return std::nullopt;
        return corners.first();
    };
    const auto stored = [&](const QString& name, const QString& column) {
        return storedValue("select " + column + " from rdb_user_stations where name='" + name +
                           "'");
    };

    std::optional<QPoint> dialog = openDialog("own-station-dialog");
    if (!dialog)
        QL_VERIFY_FINDINGS(findings, m_shots);
    QPoint frame = *dialog;
    findings.check(!findButton(HelpButton, QRect(frame, kDialogSize)).isEmpty(),
                   QStringLiteral("%1: the help button beside the stream address is not whole")
                       .arg(m_shots.lastName()));
    typeInto(frame + kStationName, "Mein Radio", "the name field");
    click(frame + kStationGenre, "the genre box");
    Xdotool::key("Down");
    Xdotool::key("Return");
    // An address without its scheme is refused with a line saying why.
    typeInto(frame + kStationUrl, "radio.example/live", "the stream address");
    Xdotool::key("Return");
    waitForStillScreen(3000, m_main.geometry);
    shoot("own-station-refused");
    const QRect reason(frame + kStationReason.topLeft(), kStationReason.size());
    findings.check(ScreenPicture::inkPixels(m_shot, reason) >= kTextInk,
                   QStringLiteral("%1: no line says why the address was refused (%2)")
                       .arg(m_shots.lastName(), rectText(reason)));
    findings.check(!findButton(HelpButton, QRect(frame, kDialogSize)).isEmpty(),
                   QStringLiteral("%1: the help button is covered beside the marked address")
                       .arg(m_shots.lastName()));

    // The local stream passes the test and is stored with its genre and format.
    typeInto(frame + kStationUrl, m_stream.url("/live3"), "the stream address");
    Xdotool::key("Return");
    const bool added =
        waitUntil([&] { return stored("Mein Radio", "count(*)").toInt() == 1; }, 20000, 300);
    // The wait notice closes as the row is stored: the shot waits for a still screen.
    waitForStillScreen(3000, m_main.geometry);
    shoot("own-station-stored");
    findings.check(added,
                   QStringLiteral("%1: the tested station was not stored").arg(m_shots.lastName()));
    findings.check(stored("Mein Radio", "genre_id").toInt() > 0 &&
                       stored("Mein Radio", "format_id").toInt() > 0,
                   QStringLiteral("the station was stored with genre %1 and format %2")
                       .arg(stored("Mein Radio", "genre_id").toInt())
                       .arg(stored("Mein Radio", "format_id").toInt()));
    checkNoBlackArea(findings, m_main.geometry, "the window after the station was added");
    waitUntil(
        [&] {
            waitForMainWindow(0);
            return notices(m_windows, m_mainId).isEmpty();
        },
        8000, 300);

    // A dead address: the failure notice offers to change it or to store it anyway.
    dialog = openDialog("own-station-dialog-again");
    if (!dialog)
        QL_VERIFY_FINDINGS(findings, m_shots);
    frame = *dialog;
    typeInto(frame + kStationName, "Stummes Radio", "the name field");
    typeInto(frame + kStationUrl, kDeadStream, "the stream address");
    Xdotool::key("Return");
    QRect failure;
    waitUntil(
        [&] {
            waitForMainWindow(0);
            for (const QRect& notice : notices(m_windows, m_mainId)) {
                if (notice.size() == kNoticeSize)
                    failure = notice;
            }
            return !failure.isEmpty();
        },
        20000, 300);
    waitForStillScreen(3000, m_main.geometry);
    shoot("own-station-failed");
    QStringList windows;
    for (const TopWindow& window : m_windows)
        windows << window.describe();
    if (findings.check(!failure.isEmpty(), QStringLiteral("%1: no notice says that the stream "
                                                          "did not play (%2; windows: %3)")
                                               .arg(m_shots.lastName(), rectText(failure))
                                               .arg(windows.join("; ")))) {
        findings.check(m_main.geometry.contains(failure),
                       QStringLiteral("%1: the failure notice (%2) is not over the window")
                           .arg(m_shots.lastName(), rectText(failure)));
        click(failure.topLeft() + kFirstAnswer, "the change answer");
        parkPointer();
        waitForStillScreen(3000, m_main.geometry);
        shoot("own-station-change");
        findings.check(
            !findPicture(corner, m_main.geometry).isEmpty(),
            QStringLiteral("%1: \"change\" did not bring the dialog back").arg(m_shots.lastName()));
    }
    escClosesTheDialog("own-station-closed");
    findings.check(stored("Stummes Radio", "count(*)").toInt() == 0,
                   QStringLiteral("the station that did not play was stored"));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::theWishListOffersEveryMainGenre()
{
    Findings& findings = m_findings;
    openList({kStationsEntry, kBroadcastsEntry, kWishListsEntry});
    const QList<QPoint> corners =
        openDialogFromLabel("the new wish list label", "wish-list-dialog");
    if (!findings.check(
            !corners.isEmpty(),
            QStringLiteral("%1: the wish list dialog did not open").arg(m_shots.lastName())))
        QL_VERIFY_FINDINGS(findings, m_shots);
    const QImage opened = m_shot;
    const QPoint frame = corners.first();
    const QRect genre(frame + kWishGenre - QPoint(80, 10), QSize(180, 20));
    const QRect subGenre(frame + kWishSubGenre - QPoint(80, 10), QSize(180, 20));

    // The genre box's list: a window of its own with a line of text for each entry inside its
    // border.
    QSet<xcb_window_t> shownBefore;
    for (const TopWindow& window : m_x.viewableWindowsOf(m_pid))
        shownBefore.insert(window.client);
    const auto newList = [&]() -> std::optional<QRect> {
        for (const TopWindow& window : m_x.viewableWindowsOf(m_pid))
            if (!shownBefore.contains(window.client) && !window.types.contains("TOOLTIP"))
                return window.geometry;
        return std::nullopt;
    };
    const auto chooseGenre = [&](int line, const QString& name) {
        click(frame + kWishGenre, "the genre box");
        parkPointer();
        std::optional<QRect> list;
        waitUntil([&] { return (list = newList()).has_value(); }, 3000, 100);
        waitForStillScreen(2000, m_main.geometry);
        shoot("wish-list-genres-for-" + name);
        const QRect inside = list ? list->adjusted(3, 2, -3, -2) : QRect();
        const QList<QRect> lines = ScreenPicture::inkLines(m_shot, inside);
        if (!findings.check(lines.size() == kWishGenreLines,
                            QStringLiteral("%1: the genre list (%2) shows %3 lines, not \"choose\" "
                                           "and the three main genres")
                                .arg(m_shots.lastName(), list ? rectText(*list) : "none")
                                .arg(lines.size()))) {
            if (list)
                Xdotool::key("Escape");
            return false;
        }
        click(QPoint(inside.center().x(), lines.at(line).center().y()), "the genre " + name);
        parkPointer();
        waitUntil([&] { return !newList().has_value(); }, 3000, 100);
        waitForStillScreen(2000, m_main.geometry);
        shoot("wish-list-" + name);
        return true;
    };

    // Musik has sub-genres: the sub-genre box is enabled. Magazin, the last line, has none: the
    // box is disabled again, looks so and opens nothing.
    if (!chooseGenre(1, "Musik")) {
        Xdotool::key("Escape");
        QL_VERIFY_FINDINGS(findings, m_shots);
    }
    const QImage musik = m_shot;
    findings.check(ScreenPicture::changedShare(opened, musik, subGenre) > 0.01,
                   QStringLiteral("%1: the sub-genre box (%2) does not turn enabled for Musik")
                       .arg(m_shots.lastName(), rectText(subGenre)));
    if (!chooseGenre(kWishGenreLines - 1, "Magazin")) {
        Xdotool::key("Escape");
        QL_VERIFY_FINDINGS(findings, m_shots);
    }
    findings.check(ScreenPicture::changedShare(musik, m_shot, genre) > 0.02,
                   QStringLiteral("%1: the genre box (%2) does not show the chosen genre")
                       .arg(m_shots.lastName(), rectText(genre)));
    findings.check(ScreenPicture::changedShare(musik, m_shot, subGenre) > 0.01,
                   QStringLiteral("%1: the sub-genre box (%2) looks as enabled as for Musik")
                       .arg(m_shots.lastName(), rectText(subGenre)));
    click(frame + kWishSubGenre, "the sub-genre box");
    parkPointer();
    const bool subList = waitUntil([&] { return newList().has_value(); }, 1500, 100);
    shoot("wish-list-sub-genre-clicked");
    findings.check(
        !subList,
        QStringLiteral("%1: the sub-genre box of Magazin opened a list").arg(m_shots.lastName()));
    if (subList)
        Xdotool::key("Escape");

    findings.check(
        escClosesTheDialog("wish-list-closed"),
        QStringLiteral("%1: Esc did not close the wish list dialog").arg(m_shots.lastName()));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::openOptionsPanel()
{
    const QList<int> place = m_skin.numbers("MAIN-PlayerOptionPos");
    click(at(QPoint(place.value(0), place.value(1)) + kOptionsButton), "the options button");
    parkPointer();
    waitForStillScreen(5000, m_main.geometry);
}

void DesktopTest::closeOptionsPanel(const QString& shot)
{
    // One Esc closes the open panel: its button is back in the strip below the main panel, in
    // its plain picture or, as it takes the keyboard focus from the pages, its focus picture.
    const QList<int> place = m_skin.numbers("MAIN-PlayerOptionPos");
    const QPoint centre = at(QPoint(place.value(0), place.value(1)) + kOptionsButton);
    const QSize size = m_skin.buttonSize(kOptionsButtonPicture);
    const QRect button =
        QRect(QPoint(), size + QSize(8, 8))
            .translated(centre - QPoint(size.width() / 2 + 4, size.height() / 2 + 4));
    const auto isBack = [&] {
        m_shot = m_x.grab();
        for (int state : {0, 1})
            if (!findPicture(m_skin.buttonPicture(kOptionsButtonPicture, state), button).isEmpty())
                return true;
        return false;
    };
    Xdotool::key("Escape");
    waitUntil(isBack, 5000, 250);
    waitForStillScreen(5000, m_main.geometry);
    const bool back = isBack();
    shoot(shot);
    m_findings.check(back, QStringLiteral("%1: one Esc did not close the options panel whole "
                                          "(its button is not back in %2)")
                               .arg(m_shots.lastName(), rectText(button)));
}

void DesktopTest::showOptionsPage(const QPoint& entry)
{
    m_shot = m_x.grab();
    if (ScreenPicture::inkPixels(m_shot, onScreen(kImprintRowOpen)) < kTextInk) {
        click(at(kSettingsBranch), "the settings branch of the options tree");
        parkPointer();
        waitForStillScreen(3000, m_main.geometry);
    }
    click(at(entry), "an entry of the options tree");
    parkPointer();
    waitForStillScreen(3000, onScreen(kOptionsPage));
}

void DesktopTest::optionsPanelStoresAValueOnEveryPage()
{
    Findings& findings = m_findings;
    const QRect area = onScreen(kOptionsPage);
    openOptionsPanel();
    for (const OptionsPage& page : kOptionsPages) {
        const QString name = QString::fromLatin1(page.name);
        showOptionsPage(page.entry);
        shoot("options-" + name);
        checkNoBlackArea(findings, m_main.geometry, name + " page");
        findings.check(ScreenPicture::inkPixels(m_shot, area) >= 10 * kTextInk,
                       QStringLiteral("%1: the %2 page is blank").arg(m_shots.lastName(), name));
        if (page.value.isNull())
            continue;
        const QImage before = m_shot;
        click(at(page.value), "a value of the " + name + " page");
        // A box opens its list: the next entry is taken.
        if (name == QLatin1String("record")) {
            Xdotool::key("Down");
            Xdotool::key("Return");
        }
        parkPointer();
        waitForStillScreen(3000, area);
        shoot("options-" + name + "-changed");
        const QRect value = onScreen(valueRect(page.value));
        findings.check(ScreenPicture::changedShare(before, m_shot, value) > kChangedShare,
                       QStringLiteral("%1: the click on the %2 page changed nothing in %3")
                           .arg(m_shots.lastName(), name, rectText(value)));
        // Kept as the page shows after the restart: chosen from the tree, the focus there and the
        // control clicked no longer under the pointer or focused.
        showOptionsPage(page.entry);
        m_optionPages.insert(name, m_x.grab().copy(value));
        if (name == QLatin1String("record")) {
            const QImage firstScreen = m_shot;
            click(at(kRecordForward), "the recording page's forward link");
            parkPointer();
            waitForStillScreen(3000, area);
            shoot("options-record-second-screen");
            findings.check(ScreenPicture::changedShare(firstScreen, m_shot, area) > 0.01,
                           QStringLiteral("%1: \"Weiter\" did not show the second screen")
                               .arg(m_shots.lastName()));
        }
    }
    closeOptionsPanel("options-closed-after-pages");
    checkWindows(findings);
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::restartProgram()
{
    QCOMPARE(m_program->terminate(20000), 0);
    m_program = std::make_unique<StartedProgram>(m_folder + "quillmere", m_env);
    QVERIFY2(m_program->process().waitForStarted(10000), "the program did not start again");
    m_pid = quint32(m_program->process().processId());
    m_mainId = 0;
    QVERIFY2(waitForMainWindow(60000),
             qPrintable("no main window after the restart; the program said:\n" +
                        m_program->output().right(3000)));
    m_home = m_main.geometry.topLeft();
    m_mainId = m_main.client;
    // Mapped before it is painted: the window's content, then a still screen.
    const bool painted = waitUntil(
        [&] { return ScreenPicture::inkPixels(m_x.grab(), m_main.geometry) >= 10 * kTextInk; },
        20000, 300);
    waitForStillScreen(10000, m_main.geometry);
    QVERIFY2(painted, "the restarted program shows an empty window");
}

void DesktopTest::aRestartShowsTheStoredSettings()
{
    Findings& findings = m_findings;
    QVERIFY2(!m_optionPages.isEmpty(), "the options step did not run");
    restartProgram();
    if (QTest::currentTestFailed())
        return;
    shoot("restarted");
    checkWindows(findings);
    checkNoBlackArea(findings, m_main.geometry, "the restarted window");

    const QRect area = onScreen(kOptionsPage);
    // The list fills a while after the start: its first row shown and the content area still
    // for two seconds before the panel opens over it.
    const QRect row = onScreen(QRect(kFirstStationRow - QPoint(200, 8), QSize(400, 16)));
    waitUntil([&] { return ScreenPicture::inkPixels(m_x.grab(), row) >= kTextInk; }, 20000, 300);
    QImage before = m_x.grab();
    waitUntil(
        [&] {
            const QImage next = m_x.grab();
            const bool still = ScreenPicture::changedShare(before, next, area) == 0.0;
            before = next;
            return still;
        },
        20000, 2000);
    openOptionsPanel();
    for (const OptionsPage& page : kOptionsPages) {
        const QString name = QString::fromLatin1(page.name);
        if (!m_optionPages.contains(name))
            continue;
        showOptionsPage(page.entry);
        shoot("restarted-options-" + name);
        const QImage stored = m_optionPages.value(name);
        const QRect value = onScreen(valueRect(page.value));
        findings.check(ScreenPicture::changedShare(stored, m_shot.copy(value),
                                                   QRect(QPoint(), value.size())) < kChangedShare,
                       QStringLiteral("%1: the %2 page does not show the value stored before the "
                                      "restart")
                           .arg(m_shots.lastName(), name));
    }
    closeOptionsPanel("restarted-options-closed");

    // The steps after this one find the program as before the restart: playing a station.
    const QImage idle = m_x.grab();
    click(at(kStationsEntry), "the stations entry");
    waitForStillScreen(3000);
    click(at(kSearchEntry), "the navigation's search entry");
    waitForStillScreen(3000);
    click(at(kFirstStationRow), "a station row");
    parkPointer();
    // The status line turns from its idle word to the song title.
    const QRect status = onScreen(m_skin.displayLine(0));
    const bool titled = waitUntil(
        [&] {
            const QImage now = m_x.grab();
            return ScreenPicture::changedShare(idle, now, status) > 0.02 &&
                   ScreenPicture::inkPixels(now, status) >= kTextInk;
        },
        15000, 300);
    shoot("restarted-playing");
    findings.check(
        titled,
        QStringLiteral("%1: the restarted program plays no station").arg(m_shots.lastName()));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

// The recommend dialog, opened from a station's hover panel, refuses a recipient address without
// its domain's end: the recipient's label turns to the warning colour and still shows its whole
// text in its own face, each word as wide as the label's font makes it. Esc closes the dialog.
void DesktopTest::aRefusedRecipientIsMarkedWhole()
{
    Findings& findings = m_findings;
    const QFont labelFont = m_skin.font(kRecommendLabelFont);
    const QFontMetrics metrics(labelFont);
    openList({kStationsEntry, kSearchEntry});
    const QRect row = listRow(0);
    const bool opened = openRowPanel(row, m_x.grab());
    shoot("recommend-station-panel");
    if (!findings.check(opened, QStringLiteral("%1: the station's hover panel did not open (%2)")
                                    .arg(m_shots.lastName(), rectText(row))))
        QL_VERIFY_FINDINGS(findings, m_shots);
    const QList<QPoint> corners = openDialogAt(row.topLeft() + kRecommendOption,
                                               "the panel's recommend option", "recommend-dialog");
    if (!findings.check(
            !corners.isEmpty(),
            QStringLiteral("%1: the recommend dialog did not open").arg(m_shots.lastName())))
        QL_VERIFY_FINDINGS(findings, m_shots);
    const QPoint frame = corners.first();
    const QRect label(frame + kRecipientLabel.topLeft(), kRecipientLabel.size());

    // The label's line shows the words of its whole text, each as wide as the label's font
    // draws it (a word cut short, or drawn in another weight, has another width).
    const auto showsWhole = [&](const QString& state) {
        const QStringList words = kRecipientLabelText.split(' ');
        QList<int> wanted;
        for (const QString& word : words)
            wanted.append(metrics.tightBoundingRect(word).width());
        const QList<QRect> lines = ScreenPicture::inkLines(m_shot, label);
        const QList<QRect> shown = lines.size() == 1
                                       ? ScreenPicture::inkWords(m_shot, lines.first(), kWordGap)
                                       : QList<QRect>();
        QStringList widths;
        bool whole = shown.size() == wanted.size();
        for (int i = 0; i < shown.size(); ++i) {
            widths << QString::number(shown.at(i).width());
            whole = whole && i < wanted.size() && qAbs(shown.at(i).width() - wanted.at(i)) <= 2;
        }
        QStringList expected;
        for (int width : wanted)
            expected << QString::number(width);
        findings.check(whole, QStringLiteral("%1: the %2 recipient label (%3) shows %4 line(s) "
                                             "with words %5 px wide; \"%6\" in %7 %8 px has "
                                             "words %9 px wide")
                                  .arg(m_shots.lastName(), state, rectText(label))
                                  .arg(lines.size())
                                  .arg(widths.join(", "), kRecipientLabelText, labelFont.family())
                                  .arg(labelFont.pixelSize())
                                  .arg(expected.join(", ")));
    };
    // Marked, the label's ink takes another colour: its pixels differ from the plain label's.
    QImage plain;
    const auto markedPixels = [&] {
        return qRound(ScreenPicture::changedShare(plain, m_shot, label) * label.width() *
                      label.height());
    };

    typeInto(frame + kRecommendSender, QStringLiteral("hoerer@radio.example"),
             "the sender's field");
    typeInto(frame + kRecommendRecipient, QStringLiteral("freund@radio"), "the recipient's field");
    waitForStillScreen(3000, m_main.geometry);
    shoot("recommend-filled");
    showsWhole("plain");
    plain = m_shot;

    click(frame + kRecommendSend, "the send label");
    parkPointer();
    waitUntil(
        [&] {
            m_shot = m_x.grab();
            return markedPixels() >= kTextInk;
        },
        4000, 200);
    waitForStillScreen(3000, m_main.geometry);
    shoot("recommend-refused");
    findings.check(markedPixels() >= kTextInk,
                   QStringLiteral("%1: the refused recipient's label (%2) looks as before: %3 "
                                  "pixels differ from the plain label")
                       .arg(m_shots.lastName(), rectText(label))
                       .arg(markedPixels()));
    showsWhole("marked");
    findings.check(m_service.serviceRequests("Recommend").isEmpty(),
                   QStringLiteral("the refused recommendation was sent"));

    findings.check(
        escClosesTheDialog("recommend-closed"),
        QStringLiteral("%1: Esc did not close the recommend dialog").arg(m_shots.lastName()));
    checkWindows(findings);
    QL_VERIFY_FINDINGS(findings, m_shots);
}

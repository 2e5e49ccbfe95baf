// Desktop steps: Broadcast, recording and podcast lists.
#include "desktoptest.h"

#include "apppaths.h"
#include "dbcore.h"
#include "folders.h"
#include "mp3fixture.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTextLayout>
#include <QtTest>

namespace
{
// The programme guide, the recordings and the podcasts of the lists' steps, written into the
// program's database before its first start (the guide's planned and recorded states and the
// recordings' files are the program's own, the service never sends them).
//
// Broadcast genres: 1 Musik, 2 Wort, 3 Magazin (no sub-genres, no broadcasts); 11 Jazz,
// 12 Klassik (Musik); 21 Hörspiel, 22 Nachrichten (Wort). Days count from today; the catalogue's
// channels are 10, 20 and 30.
//
// tips (status 0): Abendkonzert 10 today 23:00, Nachtjournal 30 +1 06:00, Jazz am Vormittag 20
// +1 10:00, Hörspiel: Der Leuchtturm 10 +1 19:00, Morgenmagazin 30 +2 07:00, Lange Jazznacht
// 20 +3 21:00; planned series (status 1, regular recording 70): Krimi: Nebel über Hafenstadt
// 10, parts 1-4 at +1..+4 21:05, part 1 a tip. Recorded (status 2): Jazz gestern 20 -1 20:00,
// the series Hörbuch: Die Insel 30 (regular recording 80), parts 1-3 at -4..-2 18:00, each with
// its MP3 file in the recordings folder. On air from an hour before the start for four hours
// (status 0, no tips, none of them the listener's): Klassik am Nachmittag 10, Jazzlounge 20,
// Nachrichtenmagazin 30. Steps that need a broadcast of the listener's on air, or a tip that is
// over, write it beside the running program for their own time.
//
// Podcasts: 501 "Jazz im Gespräch" from the catalogue, not subscribed, its feed read when its row
// is expanded; 502 "Wissen am Abend" subscribed with three episodes, downloaded by hand; 503
// "Zugvogel" and 504 "Zwischenhalt" from the catalogue with an episode each.
//
// The station chart: besides the catalogue's channels (Jazz) three stations of the service's
// main genre Pop (8) and its sub-genre Dance (9), charted as 20, 51, 10, 41, 30, 61 (41 is Pop's
// own, 51 and 61 Dance): the Pop chart lists 51, 41, 61.
constexpr int kSeriesParts = 4;
constexpr int kRecordedParts = 3;
constexpr int kPlannedSeries = 70;
constexpr int kRecordedSeries = 80;
// Broadcast ids follow the guide below: seven single broadcasts, the planned series, then the
// recorded parts.
constexpr int kFirstRecordedPartId = 7 + kSeriesParts + 1;
struct ChartStation {
    int id; // of the station; its channel's is ten times that plus one
    const char* name;
    int genre;
};
const ChartStation kChartStations[] = {
    {4, "Welle Nord", 8}, {5, "Welle Süd", 9}, {6, "Welle West", 9}};
// Channel ids in chart order, highest listening time first.
constexpr int kChart[] = {20, 51, 10, 41, 30, 61};

QString when(int days, int hour, int minute = 0)
{
    QDateTime time = QDateTime::currentDateTime().addDays(days);
    time.setTime(QTime(hour, minute));
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

bool exec(QSqlQuery& query, const QString& statement, const QVariantList& binds = {})
{
    if (!query.prepare(statement)) {
        qWarning() << "prepare failed:" << statement << query.lastError().text();
        return false;
    }
    for (const QVariant& value : binds)
        query.addBindValue(value);
    if (query.exec())
        return true;
    qWarning() << "exec failed:" << statement << query.lastError().text();
    return false;
}

struct Broadcast {
    int channel;
    QString datum;
    int dauer;
    int status;
    QString name;
    int genre;
    QString content; // the programme's headline of a tip
    int part = 0;
    int parts = 0;
};

// Episode titles of a feed, newest first.
QByteArray feed(const QByteArray& title, const QList<QPair<QByteArray, QUrl>>& items)
{
    QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel>"
                      "<title>" +
                      title + "</title>";
    int day = 12;
    for (const auto& [name, url] : items)
        body += "<item><title>" + name + "</title><enclosure url=\"" + url.toEncoded() +
                "\" type=\"audio/mpeg\"/><pubDate>" + QByteArray::number(day--) +
                " Nov 2026 18:00:00 +0000</pubDate></item>";
    return body + "</channel></rss>";
}
} // namespace

void DesktopTest::addListFixtures()
{
    // The episodes: a real MP3 sent slowly enough to show the download's progress.
    const QString tone = m_root.filePath("episode.mp3");
    QVERIFY2(Mp3Fixture::writeTone(tone, 6.0), qPrintable(Mp3Fixture::errorString()));
    QFile toneFile(tone);
    QVERIFY(toneFile.open(QIODevice::ReadOnly));
    FakeWebReply episode = FakeWebReply::ok(toneFile.readAll(), "audio/mpeg");
    episode.pieceSize = 4096;
    episode.pieceDelayMs = 250;
    const QList<QPair<QByteArray, QUrl>> jazz = {
        {"Folge 3: Blue Note", m_service.url("/episodes/jazz-3.mp3")},
        {"Folge 2: Bebop", m_service.url("/episodes/jazz-2.mp3")},
        {"Folge 1: Swing", m_service.url("/episodes/jazz-1.mp3")}};
    const QList<QPair<QByteArray, QUrl>> wissen = {
        {"Sterne im Winter", m_service.url("/episodes/wissen-3.mp3")},
        {"Vom Salz im Meer", m_service.url("/episodes/wissen-2.mp3")},
        {"Wie Vögel ziehen", m_service.url("/episodes/wissen-1.mp3")}};
    for (const auto& item : jazz + wissen)
        m_service.setRoute(item.second.path().toUtf8(), episode);
    // The catalogue podcast's feed takes a moment, as a listener sees it: the wait popup shows.
    FakeWebReply jazzFeed =
        FakeWebReply::ok(feed("Jazz im Gespräch", jazz), "application/rss+xml; charset=utf-8");
    jazzFeed.delayMs = 2500;
    m_service.setRoute("/feeds/jazz.xml", jazzFeed);
    m_service.setRoute("/feeds/wissen.xml", FakeWebReply::ok(feed("Wissen am Abend", wissen),
                                                             "application/rss+xml; charset=utf-8"));

    // The program's database in its fresh home, written by this process with the program's own
    // schema: its home and program folder stand in for ours meanwhile.
    const QProcessEnvironment program = StartedProgram::environment(m_root.path());
    const QStringList variables = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
    QHash<QString, QByteArray> ours;
    for (const QString& name : variables) {
        ours.insert(name, qgetenv(qPrintable(name)));
        qputenv(qPrintable(name), program.value(name).toLocal8Bit());
    }
    const QString ourFolder = AppPaths::programFolder();
    const QString seedFolder = m_root.filePath("seed") + "/";
    QDir().mkpath(seedFolder);
    {
        QFile ini(seedFolder + "quillmere.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[player]\nname=") + kPlayerName + "\n");
    }
    AppPaths::setProgramFolder(seedFolder);
    const auto restore = qScopeGuard([&] {
        delete DbCore::instance();
        AppPaths::setProgramFolder(ourFolder);
        for (const QString& name : variables)
            qputenv(qPrintable(name), ours.value(name));
    });
    DbCore* db = DbCore::instance();
    QVERIFY2(db->isOpen(), qPrintable(db->lastError()));
    QSqlQuery query(db->connection());
    // Episodes are downloaded by hand.
    QVERIFY(db->setSysVal("PODCAST_SETTING", "2", true));
    const QString recordings = Folders::getPath(2);
    Folders::getPath(1);

    const QList<QPair<int, QString>> genres = {
        {1, "Musik"},       {2, "Wort"},     {3, "Magazin"},
        {11, "Jazz"},       {12, "Klassik"}, {21, QString::fromUtf8("Hörspiel")},
        {22, "Nachrichten"}};
    for (int i = 0; i < genres.size(); ++i)
        QVERIFY(exec(query,
                     "insert into define_sendung_genre (id,name,name_en,sequence) values "
                     "(?,?,?,?)",
                     {genres.at(i).first, genres.at(i).second, genres.at(i).second, i}));
    for (const auto& [id, main] : QList<QPair<int, int>>{{11, 1}, {12, 1}, {21, 2}, {22, 2}})
        QVERIFY(exec(query, "insert into relation_sendung_genre_genre (id,main_id) values (?,?)",
                     {id, main}));

    for (const ChartStation& station : kChartStations) {
        const int channel = station.id * 10 + 1;
        QVERIFY(exec(query, "insert into rdb_stations (id,name,typ_id,land_id) values (?,?,1,49)",
                     {station.id, QString::fromUtf8(station.name)}));
        QVERIFY(exec(query,
                     "insert into rdb_channels (id,station_id,name,changetime,ratingsum,"
                     "ratingcount) values (?,?,'Livestream','2024-01-01T00:00:00',0,0)",
                     {channel, station.id}));
        QVERIFY(exec(query, "insert into relation_channel_genre (channel_id,genre_id) values (?,?)",
                     {channel, station.genre}));
    }
    for (int i = 0; i < int(std::size(kChart)); ++i)
        QVERIFY(exec(query, "insert into rdb_topsender (id,time) values (?,?)",
                     {kChart[i], 1000 - 100 * i}));

    QList<Broadcast> guide = {
        {10, when(0, 23), 3600, 0, "Abendkonzert", 12, "Mozart und Haydn"},
        {30, when(1, 6), 1800, 0, "Nachtjournal", 22, "Nachrichten aus aller Welt"},
        {20, when(1, 10), 3600, 0, "Jazz am Vormittag", 11, "Swing aus Harlem"},
        {10, when(1, 19), 4500, 0, QString::fromUtf8("Hörspiel: Der Leuchtturm"), 21,
         QString::fromUtf8("Ein Wärter erzählt")},
        {30, when(2, 7), 1800, 0, "Morgenmagazin", 22, "Der Tag beginnt"},
        {20, when(3, 21), 7200, 0, "Lange Jazznacht", 11, "Bebop bis zum Morgen"},
        {20, when(-1, 20), 3600, 2, "Jazz gestern", 11, QString()},
    };
    for (int part = 1; part <= kSeriesParts; ++part)
        guide.append(
            {10, when(part, 21, 5), 3000, 1, QString::fromUtf8("Krimi: Nebel über Hafenstadt"), 21,
             part == 1 ? QStringLiteral("Der Fremde am Kai") : QString(), part, kSeriesParts});
    for (int part = 1; part <= kRecordedParts; ++part)
        guide.append({30, when(part - 5, 18), 1800, 2, QString::fromUtf8("Hörbuch: Die Insel"), 21,
                      QString(), part, kRecordedParts});
    // On air through the whole run, on every channel, none of them planned; the guide that
    // each start of the program fetches delivers them again (at whole minutes, as it tells
    // times).
    QDateTime onAirStart = QDateTime::currentDateTime().addSecs(-3600);
    onAirStart.setTime(QTime(onAirStart.time().hour(), onAirStart.time().minute()));
    const QString onAir = onAirStart.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    const qsizetype firstOnAir = guide.size();
    guide.append({10, onAir, kOnAirSeconds, 0, "Klassik am Nachmittag", 12, QString()});
    guide.append({20, onAir, kOnAirSeconds, 0, "Jazzlounge", 11, QString()});
    guide.append({30, onAir, kOnAirSeconds, 0, "Nachrichtenmagazin", 22, QString()});
    QByteArray delivered;
    for (qsizetype i = firstOnAir; i < guide.size(); ++i) {
        const Broadcast& b = guide.at(i);
        delivered += "<item ch_id='" + QByteArray::number(b.channel) + "' send_id='" +
                     QByteArray::number(1001 + i) + "' vor_id='0' genre='" +
                     QByteArray::number(b.genre) + "'><zeit datum='" +
                     onAirStart.toString(QStringLiteral("yyyyMMddHHmm")).toUtf8() + "' dauer='" +
                     QByteArray::number(b.dauer) + "'/><sendung name='" + b.name.toUtf8() +
                     "'/></item>";
    }
    m_service.setServiceAnswer(
        "UpdateSkinDependSendungen",
        FakeWebService::serviceAnswer("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                      "<UpdateSendungenResp><MorePages>0</MorePages><Page>0</Page>"
                                      "<timestamp>G1</timestamp>" +
                                      delivered + "</UpdateSendungenResp>"));
    for (int i = 0; i < guide.size(); ++i) {
        const Broadcast& b = guide.at(i);
        const int id = i + 1;
        const bool tip = !b.content.isEmpty();
        QVERIFY(exec(query,
                     "insert into pdb_sendungen (id,channel_id,sendung_id,orig,vorschau_id,genre,"
                     "datum,dauer,status,sendung_name,vorschau_headline,vorschau_istipp,"
                     "vorschau_aktuellerteil,vorschau_anzahlteile,vorschau_darstellungsart,"
                     "inhalt_headline,schon_gehoert,geschuetzt) values "
                     "(?,?,?,'',?,?,?,?,?,?,?,?,?,?,0,?,0,0)",
                     {id, b.channel, 1000 + id, tip ? 2000 + id : 0, b.genre, b.datum, b.dauer,
                      b.status, b.name,
                      tip ? b.name + QStringLiteral(": der Tipp der Woche") : QString(),
                      tip ? 1 : 0, b.part, b.parts, b.content}));
        if (b.parts > 0)
            QVERIFY(exec(query,
                         "insert into pdb_group_recording (periodical_recording_id,sendungen_id) "
                         "values (?,?)",
                         {b.status == 1 ? kPlannedSeries : kRecordedSeries, id}));
        if (b.status != 2)
            continue;
        // The recorder's file of the broadcast.
        const QString file = QDir(recordings).filePath(QStringLiteral("aufnahme_%1.mp3").arg(id));
        QVERIFY2(Mp3Fixture::writeTone(file, 30.0), qPrintable(Mp3Fixture::errorString()));
        QVERIFY(exec(query,
                     "insert into rel_sendungen_dateien (sendungen_id,dateiname,index_nr) values "
                     "(?,?,0)",
                     {id, file}));
    }

    const auto podcast = [&](int id, const QString& title, const QByteArray& feedPath, int status,
                             int episodeCount) {
        return exec(query,
                    "insert into pdb_podcasts (id,titel,description,url,podcast_status,"
                    "creationtime,ratingsum,ratingcount,folgen_count) values "
                    "(?,?,?,?,?,?,8,2,?)",
                    {id, title, title + QStringLiteral(": Gespräche und Geschichten"),
                     m_service.url(feedPath).toString(), status, when(-30, 10), episodeCount});
    };
    const auto episodes = [&](int podcastId, const QList<QPair<QByteArray, QUrl>>& items) {
        bool ok = true;
        for (int i = 0; i < items.size(); ++i)
            ok = exec(query,
                      "insert into pdb_podcast_folgen (podcast_id,titel,description,"
                      "enclosure_url,enclosure_mime_type,datei_pfad,schon_gehoert,datum) values "
                      "(?,?,'',?,'audio/mpeg','','false',?)",
                      {podcastId, QString::fromUtf8(items.at(i).first),
                       items.at(i).second.toString(),
                       QDate(2026, 11, 12 - i).toString("yyyyMMdd")}) &&
                 ok;
        return ok;
    };
    // The catalogue lists a podcast with its newest episode; the feed has the others.
    QVERIFY(podcast(501, QString::fromUtf8("Jazz im Gespräch"), "/feeds/jazz.xml", 0, 1));
    QVERIFY(episodes(501, jazz.mid(0, 1)));
    QVERIFY(podcast(502, "Wissen am Abend", "/feeds/wissen.xml", 1, int(wissen.size())));
    QVERIFY(episodes(502, wissen));
    // Two more catalogue podcasts after them, so that the podcasts' search scrolls.
    QVERIFY(podcast(503, "Zugvogel", "/feeds/zugvogel.xml", 0, 1));
    QVERIFY(episodes(503, {{"Der Kranich", m_service.url("/episodes/zugvogel-1.mp3")}}));
    QVERIFY(podcast(504, "Zwischenhalt", "/feeds/zwischenhalt.xml", 0, 1));
    QVERIFY(episodes(504, {{"Am Bahnhof", m_service.url("/episodes/zwischenhalt-1.mp3")}}));
}

// ---- paths ----------------------------------------------------------------------------------

namespace
{
// Navigation entries in main window coordinates: the first top entry, the top entries below the
// opened stations entry, and the entries of each opened top entry.
constexpr QPoint kStationsTop(45, 147);
constexpr QPoint kBroadcastsTop(45, 256);
constexpr QPoint kRecordingsTop(45, 274);
constexpr QPoint kPodcastsTop(45, 292);
constexpr QPoint kPlannedEntry(45, 186);
constexpr QPoint kOnAirEntry(45, 202);
constexpr QPoint kTipsEntry(45, 234);
constexpr QPoint kChartsEntry(45, 198);
constexpr QPoint kAllRecordingsEntry(45, 202);
constexpr QPoint kPodcastSearchEntry(53, 236);
// The filter column, the search field and the result list.
constexpr QPoint kDayRow(215, 211);
constexpr QPoint kTomorrowRow(222, 243);
constexpr QPoint kBackLink(294, 213);
// With a day chosen: the genre branch above it, its rows once opened, the back link beside a
// chosen genre; the column's first rows.
constexpr QPoint kGenreRow(215, 195);
constexpr QPoint kSecondGenreRow(222, 227);
constexpr QPoint kGenreBackLink(294, 197);
constexpr QPoint kDayBackLinkBelowGenres(294, 243);
constexpr QRect kFilterColumn(196, 186, 113, 80);
constexpr QPoint kSearchField(250, 149);
// The strip of a detail page's sequence list.
constexpr QPoint kSequenceStrip(320, 478);
// The detail page's title and planned state, the opened series list and its lines.
constexpr QRect kDetailHeader(270, 150, 200, 60);
constexpr QRect kDetailStatus(530, 275, 160, 16);
constexpr QRect kSequenceList(208, 373, 248, 113);
constexpr int kSequenceLine = 17;
constexpr int SeqWidgetOpenMs = 1500;
// The hover button of the subscribed podcast's episode, below the expanded catalogue podcast.
constexpr QPoint kEpisodeButton(733, 366);
// A row's first episode line from the row's top; the episode row button, the tool icons' hover
// picture and the width of a strip before its tools; the main panel's option button and its
// panel's width.
constexpr int kEpisodeTop = 70;
constexpr int kEpisodeRowButton = 280;
constexpr int kToolHover = 282;
constexpr int kToolPanelWidth = 40;
constexpr int kOptionPanelButton = 188;
constexpr int kOptionPanelWidth = 210;
// A hover panel's slide.
constexpr int HoverAnimationMs = 600;
// How long the pointer rests before a row panel opens, or is away before it closes.
constexpr int HoverDelayMs = 200;
constexpr QPoint kDownloadTool(718, 368);
// The left end of that episode's row: its "new" badge or its download's progress.
constexpr QRect kEpisodeState(316, 357, 80, 20);
constexpr QRect kList(316, 133, 430, 365);
constexpr int kRowHeight = 73;
// The rows' pictures on the left (a logo may arrive between two screenshots).
constexpr int kLogoWidth = 70;
constexpr QRect kResultLine(196, 470, 110, 30);
constexpr int kRowsShown = 5;
// The web panel's page below the lists (the test's page has this background).
constexpr QRect kWebPage(20, 345, 740, 190);
constexpr QRgb kWebPageColour = 0xfffdf9ed;
// The chart's genre row Pop in the filter column, and where a chart row shows its place.
constexpr QPoint kPopChartRow(215, 227);
constexpr QPoint kWholeChartRow(215, 195);
// The catalogue podcast's newest episode, and whether the listener subscribed it.
constexpr char kJazzEpisode[] = "/episodes/jazz-3.mp3";
constexpr char kJazzSubscribed[] = "select podcast_status from pdb_podcasts where id=501";
QRect chartPlace(const QRect& row)
{
    return QRect(row.left() + 70, row.top() + 12, 49, 24);
}
constexpr int kPopChartRows = 3;
// A row's hover button, from the row's top left; the panel's timer, from the same place.
constexpr QPoint kRowHoverButton(420, 33);
constexpr QPoint kTimerOption(374, 13);
constexpr QPoint kPanelLeftEnd(222, 10);
// The tip planned by its timer: Jazz am Vormittag, the third tip.
constexpr int kTimerRow = 2;
// Rows written beside the running program for one step and taken away again: broadcasts on air
// that concern the listener (a planned one, a wish list's hit), the wish list, a tip that is
// over.
constexpr int kPlannedOnAirId = 9001;
constexpr int kWishedOnAirId = 9002;
constexpr int kOnAirWishList = 9001;
constexpr int kTipOverId = 9003;
// The first-steps card over an empty list of what runs now: its size, its picture, its title's
// and text's skin fonts, and the text it says.
constexpr QSize kCardSize(416, 266);
constexpr int kFirstStepsPicture = 320;
constexpr int kCardTitleFont = 45;
constexpr int kCardTextFont = 46;
const QString kOnAirFirstSteps = QString::fromUtf8(
    "Hier sehen Sie, welche Ihrer Sendungen gerade laufen: vorgemerkte, solche, die aufgenommen "
    "werden, und solche, die eine Ihrer Wunschlisten gefunden hat.");
// The planned recordings' entry below the opened recordings.
constexpr QPoint kPlannedRecordingsEntry(45, 234);
// Where a row shows its state: a programme entry's mark, or a planned recording's.
QRect stateMark(const QRect& row)
{
    return QRect(row.left() + 64, row.top() + 40, 24, 32);
}
// The lists' steps closed the web panel and open it again at their end.
bool s_webPanelClosed = false;
} // namespace

void DesktopTest::openList(const QList<QPoint>& entries)
{
    for (const QPoint& entry : entries) {
        click(at(entry), "a navigation entry");
        parkPointer();
        waitForStillScreen(4000);
    }
    // The list fills in the background.
    QTest::qWait(1500);
    waitForStillScreen(4000);
}

QRect DesktopTest::listRow(int row) const
{
    return onScreen(
        QRect(kList.left(), kList.top() + row * kRowHeight, kList.width(), kRowHeight - 3));
}

void DesktopTest::closeWebPanelBelowLists()
{
    // The last lists' step opens it again when it was open.
    waitForStillScreen(3000);
    shoot("before-lists");
    const QRect page = ScreenPicture::largestRectOf(m_shot, onScreen(kWebPage), kWebPageColour);
    if (page.width() * page.height() <= kWebPage.width() * kWebPage.height() / 2)
        return;
    const QList<QPoint> button = findButton(WebPanelButton, webPanelArea());
    QVERIFY2(!button.isEmpty(), "no web panel button to close the panel below the lists");
    click(QRect(button.first(), m_skin.buttonSize(WebPanelButton)).center(),
          "the web panel button");
    parkPointer();
    waitForStillScreen(5000);
    s_webPanelClosed = true;
}

void DesktopTest::programmeTipsShowDateTimeStationAndTitle()
{
    Findings& findings = m_findings;
    closeWebPanelBelowLists();
    if (QTest::currentTestFailed())
        return;

    openList({kStationsTop, kBroadcastsTop, kTipsEntry});
    shoot("programme-tips");
    checkWindows(findings);
    checkNoBlackArea(findings, m_main.geometry, "the programme tips");
    QList<QImage> rows;
    for (int row = 0; row < kRowsShown; ++row) {
        const QRect place = listRow(row);
        const QString where = QStringLiteral("%1: row %2 (%3)")
                                  .arg(m_shots.lastName())
                                  .arg(row + 1)
                                  .arg(rectText(place));
        // Genre line with the station and the programme, the tip's headline, date and time.
        const QRect genre(place.left() + 72, place.top() + 3, 300, 16);
        const QRect station(genre.left() + 120, genre.top(), 180, genre.height());
        const QRect title(place.left() + 72, place.top() + 24, 300, 18);
        const QRect date(place.right() - 190, place.top() + 49, 160, 16);
        findings.check(ScreenPicture::inkPixels(m_shot, genre) >= kTextInk,
                       where + " shows no genre line");
        findings.check(ScreenPicture::inkPixels(m_shot, station) >= kTextInk,
                       where + " shows no station after its genre");
        findings.check(ScreenPicture::inkPixels(m_shot, title) >= kTextInk,
                       where + " shows no title");
        findings.check(ScreenPicture::inkPixels(m_shot, date) >= kTextInk,
                       where + " shows no date and time");
        rows.append(m_shot.copy(place));
    }
    for (int row = 1; row < rows.size(); ++row)
        findings.check(!rows.mid(0, row).contains(rows.at(row)),
                       QStringLiteral("%1: row %2 repeats a row above it")
                           .arg(m_shots.lastName())
                           .arg(row + 1));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::aChosenDayShowsItsBroadcastsAndAllReturns()
{
    Findings& findings = m_findings;
    const QRect list = onScreen(kList);
    shoot("tips-all-days");
    const QImage all = m_shot;
    clickFilterRow(kDayRow, "the filter row Tag", "tips-day-rows");
    clickFilterRow(kTomorrowRow, "the day row Morgen", "tips-tomorrow");
    checkListedRows(4, "tomorrow's tips");
    findings.check(
        ScreenPicture::changedShare(all, m_shot, list) > 0.05,
        QStringLiteral("%1: the list did not change for the chosen day").arg(m_shots.lastName()));

    // The back link beside the chosen day shows every day again.
    clickFilterRow(kBackLink, "the back link Alle", "tips-all-days-again");
    findings.check(ScreenPicture::changedShare(all, m_shot, list.adjusted(kLogoWidth, 0, 0, 0)) <
                       0.01,
                   QStringLiteral("%1: the back link did not bring back the list of all days")
                       .arg(m_shots.lastName()));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::searchFor(const QString& text, const QString& shot)
{
    click(at(kSearchField), "the search field");
    Xdotool::key("ctrl+a");
    if (text.isEmpty())
        Xdotool::key("BackSpace");
    else
        Xdotool::run({"type", "--delay", "60", text});
    parkPointer();
    // The list follows the typed words once the typing pauses.
    QTest::qWait(1500);
    waitForStillScreen(4000);
    shoot(shot);
}

void DesktopTest::checkListedRows(int rows, const QString& what)
{
    for (int row = 0; row < rows; ++row)
        m_findings.check(ScreenPicture::inkPixels(m_shot, listRow(row)) >= 10 * kTextInk,
                         QStringLiteral("%1: no row %2 among %3")
                             .arg(m_shots.lastName())
                             .arg(row + 1)
                             .arg(what));
    m_findings.check(ScreenPicture::inkPixels(m_shot, listRow(rows)) < kTextInk,
                     QStringLiteral("%1: more rows than the %2 of %3")
                         .arg(m_shots.lastName())
                         .arg(rows)
                         .arg(what));
}

void DesktopTest::clickFilterRow(const QPoint& place, const QString& what, const QString& shot)
{
    click(at(place), what);
    parkPointer();
    QTest::qWait(1000);
    waitForStillScreen(4000);
    shoot(shot);
}

void DesktopTest::aSearchShowsItsHitsAndSaysOnceWhenNoneAreFound()
{
    Findings& findings = m_findings;
    const QRect list = onScreen(kList);
    shoot("before-search");
    const QImage all = m_shot;
    const auto search = [this](const QString& text, const QString& what) { searchFor(text, what); };

    search("jazz", "search-jazz");
    checkListedRows(2, "the jazz tips");

    const QImage hits = m_shot;
    search("zirkus", "search-no-hits");
    findings.check(
        ScreenPicture::inkPixels(m_shot, listRow(0)) < kTextInk,
        QStringLiteral("%1: rows shown for a search without hits").arg(m_shots.lastName()));
    // Said once, in the result line below the filter rows.
    const QRect result = onScreen(kResultLine);
    findings.check(ScreenPicture::inkPixels(m_shot, result) >= kTextInk &&
                       ScreenPicture::changedShare(hits, m_shot, result) > 0.05,
                   QStringLiteral("%1: the result line (%2) does not say that nothing was found")
                       .arg(m_shots.lastName(), rectText(result)));

    search(QString(), "search-cleared");
    findings.check(ScreenPicture::changedShare(all, m_shot, list.adjusted(kLogoWidth, 0, 0, 0)) <
                       0.01,
                   QStringLiteral("%1: the emptied search field did not bring back every tip")
                       .arg(m_shots.lastName()));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::theGenresBackLinkKeepsTheChosenDay()
{
    Findings& findings = m_findings;
    const QRect list = onScreen(kList).adjusted(kLogoWidth, 0, 0, 0);
    const QRect column = onScreen(kFilterColumn);
    shoot("tips-before-genre");
    const QImage all = m_shot;
    // The day rows stand open since the search step.
    clickFilterRow(kTomorrowRow, "the day row Morgen", "tips-tomorrow-again");
    const QImage tomorrow = m_shot;
    clickFilterRow(kGenreRow, "the filter row Genre", "tips-tomorrow-genres");
    const QImage genres = m_shot;
    clickFilterRow(kSecondGenreRow, "the genre row Wort", "tips-tomorrow-wort");
    // Nachtjournal, the radio play and the crime series.
    checkListedRows(3, "tomorrow's tips of Wort");

    // The back link beside the genre takes the genre off; the day stays chosen and the column
    // reads as before the genre was chosen: the genres, then the chosen day.
    clickFilterRow(kGenreBackLink, "the back link Alle beside the genre", "tips-genre-off");
    findings.check(ScreenPicture::changedShare(tomorrow, m_shot, list) < 0.01,
                   QStringLiteral("%1: the list is not tomorrow's tips of every genre again")
                       .arg(m_shots.lastName()));
    findings.check(ScreenPicture::changedShare(genres, m_shot, column) < 0.01,
                   QStringLiteral("%1: the filter column (%2) does not read as before the genre "
                                  "was chosen")
                       .arg(m_shots.lastName(), rectText(column)));

    // A search finds within the chosen day.
    searchFor("jazz", "tips-tomorrow-jazz");
    checkListedRows(1, "tomorrow's jazz tips");
    searchFor(QString(), "tips-tomorrow-search-cleared");

    // The day's back link, below the open genre rows, brings back every tip.
    clickFilterRow(kDayBackLinkBelowGenres, "the back link Alle beside the day", "tips-day-off");
    findings.check(ScreenPicture::changedShare(all, m_shot, list) < 0.01,
                   QStringLiteral("%1: the back link beside the day did not bring back every tip")
                       .arg(m_shots.lastName()));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::theListenersBroadcastsOnAirAreListedAtEveryOpening()
{
    Findings& findings = m_findings;
    // None of the guide's broadcasts on air is the listener's: the list is empty and says so
    // in its middle.
    const QRect list = onScreen(kList);
    const QRect emptyNotice(list.left(), list.center().y() - 15, list.width(), 30);
    const auto checkEmpty = [&](const QString& what) {
        checkListedRows(0, what);
        findings.check(ScreenPicture::inkPixels(m_shot, emptyNotice) >= kTextInk,
                       QStringLiteral("%1: the empty list says nothing (%2)")
                           .arg(m_shots.lastName(), rectText(emptyNotice)));
    };
    openList({kStationsTop, kBroadcastsTop, kOnAirEntry});
    shoot("on-air-none");
    checkEmpty("the listener's broadcasts on air");
    const QImage empty = m_shot;

    // A planned broadcast and a wish list's hit on air besides them: the list, built afresh at
    // the next opening, shows those two and not the guide's.
    const QString since =
        QDateTime::currentDateTime().addSecs(-1800).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    const auto removeRows = [this] {
        writeStored("delete from relation_sendung_wishlist where pdb_periodical_recording_id=?",
                    {kOnAirWishList});
        writeStored("delete from pdb_periodical_recording where id=?", {kOnAirWishList});
        writeStored("delete from pdb_sendungen where id in (?,?)",
                    {kPlannedOnAirId, kWishedOnAirId});
    };
    auto remove = qScopeGuard(removeRows);
    const QString insert =
        "insert into pdb_sendungen (id,channel_id,sendung_id,vorschau_id,genre,datum,dauer,"
        "status,sendung_name,vorschau_istipp,schon_gehoert,geschuetzt) values "
        "(?,?,?,0,?,?,3600,?,?,0,0,0)";
    QVERIFY(writeStored(insert, {kPlannedOnAirId, 10, 1000 + kPlannedOnAirId, 12, since, 1,
                                 QStringLiteral("Klavier am Mittag")}));
    QVERIFY(writeStored(insert, {kWishedOnAirId, 30, 1000 + kWishedOnAirId, 22, since, 0,
                                 QStringLiteral("Nachrichten im Gespräch")}));
    QVERIFY(writeStored("insert into pdb_periodical_recording (id,eintrag_typ,stichwort,genre_id) "
                        "values (?,3,'Gespräch',0)",
                        {kOnAirWishList}));
    QVERIFY(writeStored("insert into relation_sendung_wishlist (pdb_periodical_recording_id,"
                        "sendungen_id) values (?,?)",
                        {kOnAirWishList, kWishedOnAirId}));
    openList({kTipsEntry, kOnAirEntry});
    shoot("on-air-listeners");
    checkListedRows(2, "the planned broadcast and the wish list's hit on air");

    // Once they are gone the next opening shows the empty list again.
    remove.dismiss();
    removeRows();
    openList({kTipsEntry, kOnAirEntry});
    shoot("on-air-none-again");
    checkEmpty("the listener's broadcasts on air, opened again");
    findings.check(ScreenPicture::changedShare(empty, m_shot, list) < 0.01,
                   QStringLiteral("%1: the empty list opened again differs from the first opening")
                       .arg(m_shots.lastName()));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

// A listener with nothing planned and no wish list sees the first-steps card over the empty list
// of what runs now. Its text says which broadcasts the list holds: the card shows the lines the
// whole text wraps to in the card's text font, each as wide as its words.
void DesktopTest::aNewListenerSeesWhatTheListOfWhatRunsNowHolds()
{
    Findings& findings = m_findings;
    // The card fits the content area with the web panel closed, as in the other lists' steps.
    closeWebPanelBelowLists();
    if (QTest::currentTestFailed())
        return;
    // The guide's planned broadcasts and any wish list are set aside for the step, as a new
    // listener has none: their ids, put back at the step's end.
    const QString planned =
        storedValue("select group_concat(id) from pdb_sendungen where status=1").toString();
    const QString wishLists =
        storedValue("select group_concat(id) from pdb_periodical_recording where eintrag_typ=3")
            .toString();
    const auto runOn = [this](const QString& ids, const QString& statement) {
        return ids.isEmpty() || writeStored(statement.arg(ids));
    };
    const auto restore = qScopeGuard([&] {
        runOn(planned, QStringLiteral("update pdb_sendungen set status=1 where id in (%1)"));
        runOn(wishLists, QStringLiteral("update pdb_periodical_recording set eintrag_typ=3 "
                                        "where id in (%1)"));
    });
    QVERIFY(runOn(planned, QStringLiteral("update pdb_sendungen set status=0 where id in (%1)")));
    QVERIFY(runOn(wishLists, QStringLiteral("update pdb_periodical_recording set eintrag_typ=0 "
                                            "where id in (%1)")));

    const QImage picture = m_skin.picture(kFirstStepsPicture);
    openList({kStationsTop, kBroadcastsTop, kOnAirEntry});
    const QList<QPoint> places = waitForPicture(picture, m_main.geometry, 5000, 200);
    shoot("on-air-first-steps");
    if (places.isEmpty()) {
        findings.add(
            QStringLiteral("%1: no first-steps card over the empty list of what runs now "
                           "(its picture %2 is not shown)")
                .arg(m_shots.lastName(), m_shots.keep(picture, "expected-first-steps-picture")));
        QL_VERIFY_FINDINGS(findings, m_shots);
    }

    // The card's picture sits at its right, 68 px below its top; the title above the text.
    const QPoint card = places.first() - QPoint(kCardSize.width() - picture.width() - 30, 68);
    const QRect cardRect(card, kCardSize);
    findings.check(m_main.geometry.contains(cardRect),
                   QStringLiteral("%1: the card (%2) is not inside the window")
                       .arg(m_shots.lastName(), rectText(cardRect)));
    const int titleHeight = QFontMetrics(m_skin.font(kCardTitleFont)).height();
    const QRect title(card + QPoint(19, 14), QSize(kCardSize.width() - 40, titleHeight));
    findings.check(ScreenPicture::inkPixels(m_shot, title) >= kTextInk,
                   QStringLiteral("%1: the card shows no title (%2)")
                       .arg(m_shots.lastName(), rectText(title)));
    const int textTop = titleHeight + 24;
    const QRect text(card + QPoint(22, textTop), QSize(kCardSize.width() - picture.width() - 60,
                                                       kCardSize.height() - textTop - 12));

    QTextLayout layout(kOnAirFirstSteps, m_skin.font(kCardTextFont));
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(wrap);
    QList<int> expected;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(text.width());
        expected.append(qRound(line.naturalTextWidth()));
    }
    layout.endLayout();
    const QList<QRect> lines = ScreenPicture::inkLines(m_shot, text);
    QStringList shown;
    bool whole = lines.size() == expected.size();
    for (int i = 0; i < lines.size(); ++i) {
        shown << QString::number(lines.at(i).width());
        // The ink leaves out the outer letters' side bearings, a pixel or two.
        whole = whole && i < expected.size() && lines.at(i).left() - text.left() <= 3 &&
                qAbs(lines.at(i).width() - expected.at(i)) <= 4;
    }
    QStringList wanted;
    for (int width : expected)
        wanted << QString::number(width);
    findings.check(whole, QStringLiteral("%1: the card's text (%2) shows lines %3 px wide; \"%4\" "
                                         "wraps to lines %5 px wide")
                              .arg(m_shots.lastName(), rectText(text), shown.join(", "),
                                   kOnAirFirstSteps, wanted.join(", ")));
    checkWindows(findings);
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::helpWithoutABrowserSaysSo()
{
    Findings& findings = m_findings;
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        QSKIP("the desktop has a launcher for the help page");
    // A notice is a window of its own above the main window.
    const auto notice = [&] {
        waitForMainWindow(0);
        for (const TopWindow& window : m_windows) {
            if (window.client != m_mainId && window.geometry.width() >= 200)
                return true;
        }
        return false;
    };
    click(onScreen(m_skin.button(HelpButton)).center(), "the help button");
    parkPointer();
    const bool told = waitUntil(notice, 4000, 100);
    shoot("help-without-browser");
    findings.check(told, QStringLiteral("%1: the help button says nothing on a desktop without a "
                                        "web browser")
                             .arg(m_shots.lastName()));
    // It closes by itself.
    const bool closed = waitUntil([&] { return !notice(); }, 10000, 200);
    shoot("help-notice-closed");
    findings.check(
        closed, QStringLiteral("%1: the notice about the help page stays").arg(m_shots.lastName()));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::aPlannedSeriesPagesThroughItsParts()
{
    Findings& findings = m_findings;
    openList({kStationsTop, kBroadcastsTop, kPlannedEntry});
    shoot("planned");
    click(listRow(0).topLeft() + QPoint(200, 36), "the planned series' row");
    parkPointer();
    QTest::qWait(1500);
    waitForStillScreen(5000);
    shoot("planned-detail");
    const QRect header = onScreen(kDetailHeader);
    findings.check(ScreenPicture::inkPixels(m_shot, header) >= 10 * kTextInk,
                   QStringLiteral("%1: the detail page shows no title (%2)")
                       .arg(m_shots.lastName(), rectText(header)));
    findings.check(
        ScreenPicture::inkPixels(m_shot, onScreen(kDetailStatus)) >= kTextInk,
        QStringLiteral("%1: the detail page shows no planned state").arg(m_shots.lastName()));
    const QImage first = m_shot;

    // The strip below the page opens the series: the row's broadcast, then its four parts.
    click(at(kSequenceStrip), "the series strip");
    parkPointer();
    QTest::qWait(SeqWidgetOpenMs);
    waitForStillScreen(3000);
    shoot("planned-series");
    const QRect series = onScreen(kSequenceList);
    checkNoBlackArea(findings, series, "the series beside the detail page");
    for (int line = 0; line <= kSeriesParts; ++line) {
        const QRect place(series.left() + 4, series.top() + 26 + line * kSequenceLine,
                          series.width() - 20, kSequenceLine);
        findings.check(ScreenPicture::inkPixels(m_shot, place) >= kTextInk,
                       QStringLiteral("%1: no line %2 in the series (%3)")
                           .arg(m_shots.lastName())
                           .arg(line + 1)
                           .arg(rectText(place)));
    }
    // The second part's line shows that part on the page.
    click(series.topLeft() + QPoint(40, 26 + 2 * kSequenceLine + kSequenceLine / 2),
          "the second part's line");
    parkPointer();
    QTest::qWait(1500);
    waitForStillScreen(5000);
    shoot("planned-second-part");
    findings.check(
        ScreenPicture::changedShare(first, m_shot, header) > 0.02,
        QStringLiteral("%1: the page did not move to the second part").arg(m_shots.lastName()));
    checkNoBlackArea(findings, m_main.geometry, "the detail page of the second part");
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::aRecordingPlaysFromItsRow()
{
    Findings& findings = m_findings;
    openList({kStationsTop, kRecordingsTop, kAllRecordingsEntry});
    shoot("recordings");
    const QImage before = m_shot;
    const QRect name = onScreen(m_skin.displayLine(1));
    const QRect part = onScreen(m_skin.displayLine(0));
    // The file a click started, from the program's output: the null audio device plays files
    // as fast as they decode, so the display soon shows the last part whichever came first.
    const auto firstFilePlayed = [this](int from) {
        const QString said = m_program->output().mid(from);
        const int at = said.indexOf(QLatin1String("PlayLocalFile stream "));
        return at < 0 ? QString() : said.mid(at).section('\n', 0, 0).section('/', -1);
    };
    const auto partFile = [](int part) {
        return QStringLiteral("aufnahme_%1.mp3").arg(kFirstRecordedPartId + part - 1);
    };

    // The series is the oldest recording, below every other one (an earlier step's recording
    // included).
    const int rowsAbove =
        storedValue(QStringLiteral("select count(*) from pdb_sendungen where status = 2 and id "
                                   "not in (select sendungen_id from pdb_group_recording where "
                                   "periodical_recording_id = %1)")
                        .arg(kRecordedSeries))
            .toInt();
    const QRect series = listRow(rowsAbove);
    int from = m_program->output().size();
    click(series.topLeft() + QPoint(200, 36), "the recorded series' row");
    parkPointer();
    const bool playing = waitUntil(
        [&] {
            m_shot = m_x.grab();
            return ScreenPicture::changedShare(before, m_shot, name) > 0.005 &&
                   ScreenPicture::inkPixels(m_shot, name) >= kTextInk &&
                   ScreenPicture::inkPixels(m_shot, part) >= kTextInk;
        },
        8000, 300);
    shoot("recording-playing");
    findings.check(playing, QStringLiteral("%1: the display (%2) does not show the recording")
                                .arg(m_shots.lastName(), rectText(name)));
    findings.check(firstFilePlayed(from) == partFile(1),
                   QStringLiteral("%1: the row played %2 first, not its first part %3")
                       .arg(m_shots.lastName(), firstFilePlayed(from), partFile(1)));

    // Expanded, the row lists every part; a part's row plays from that part on.
    click(series.topLeft() + QPoint(series.width() / 2, 100), "the row's expand bar");
    parkPointer();
    waitForStillScreen(4000);
    shoot("recording-parts");
    from = m_program->output().size();
    click(series.topLeft() + QPoint(200, 69 + 24 + 12), "the second part's row");
    parkPointer();
    const bool second = waitUntil([&] { return !firstFilePlayed(from).isEmpty(); }, 8000, 300);
    waitForStillScreen(3000);
    shoot("recording-second-part");
    findings.check(second && firstFilePlayed(from) == partFile(2),
                   QStringLiteral("%1: the second part's row played %2 first, not %3")
                       .arg(m_shots.lastName(), firstFilePlayed(from), partFile(2)));
    findings.check(ScreenPicture::inkPixels(m_shot, name) >= kTextInk,
                   QStringLiteral("%1: the display (%2) does not show the recording")
                       .arg(m_shots.lastName(), rectText(name)));
    clickStop();
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::aGenreChartNumbersItsStationsFromOne()
{
    Findings& findings = m_findings;
    // The whole chart first: its first rows show the places 1, 2, 3, each another picture.
    openList({kStationsTop, kChartsEntry});
    shoot("charts");
    const QImage whole = m_shot;
    for (int row = 0; row < kPopChartRows; ++row) {
        const QRect place = chartPlace(listRow(row));
        findings.check(ScreenPicture::inkPixels(whole, place) >= kTextInk,
                       QStringLiteral("%1: row %2 of the whole chart shows no place (%3)")
                           .arg(m_shots.lastName())
                           .arg(row + 1)
                           .arg(rectText(place)));
        findings.check(row == 0 || whole.copy(place) != whole.copy(chartPlace(listRow(row - 1))),
                       QStringLiteral("%1: rows %2 and %3 of the whole chart show the same place")
                           .arg(m_shots.lastName())
                           .arg(row)
                           .arg(row + 1));
    }

    // Pop's chart: a station of a sub-genre, Pop's own, another of a sub-genre, numbered from 1
    // as the whole chart's first rows are.
    clickFilterRow(kPopChartRow, "the chart's genre row Pop", "charts-pop");
    checkListedRows(kPopChartRows, "the stations of the Pop chart");
    for (int row = 0; row < kPopChartRows; ++row) {
        const QRect place = chartPlace(listRow(row));
        const double changed = ScreenPicture::changedShare(whole, m_shot, place);
        findings.check(changed < 0.01,
                       QStringLiteral("%1: row %2 of the Pop chart does not show the place %2 (%3 "
                                      "differs by %4 from the whole chart's row %2)")
                           .arg(m_shots.lastName())
                           .arg(row + 1)
                           .arg(rectText(place))
                           .arg(changed));
    }
    QL_VERIFY_FINDINGS(findings, m_shots);
}

bool DesktopTest::openRowPanel(const QRect& row, const QImage& before)
{
    // Onto the button from beside it, as a listener's pointer comes: the first move puts the
    // panel under the pointer, the next one enters it.
    Xdotool::moveTo(row.topLeft() + kRowHoverButton - QPoint(3, 0));
    Xdotool::moveTo(row.topLeft() + kRowHoverButton);
    return rowPanelOpens(row, before);
}

bool DesktopTest::rowPanelOpens(const QRect& row, const QImage& before)
{
    // It opens after a short delay; open to its width, it covers the row's middle.
    const QRect panelEnd(row.topLeft() + kPanelLeftEnd, QSize(4, row.height() - 20));
    const bool opened = waitUntil(
        [&] { return ScreenPicture::changedShare(before, m_x.grab(), panelEnd) > 0.3; }, 3000, 100);
    waitForStillScreen(2000, row);
    return opened;
}

bool DesktopTest::rowPanelCloses(const QRect& row, const QImage& closed)
{
    const QRect panelEnd(row.topLeft() + kPanelLeftEnd, QSize(4, row.height() - 20));
    const bool gone =
        waitUntil([&] { return ScreenPicture::changedShare(closed, m_x.grab(), panelEnd) < 0.05; },
                  3000, 100);
    waitForStillScreen(2000, row);
    return gone;
}

void DesktopTest::checkAlive(const QString& what)
{
    const bool running = m_program->process().state() == QProcess::Running;
    m_findings.check(running && waitForMainWindow(3000),
                     QStringLiteral("the program ended after %1 (%2)")
                         .arg(what, m_program->output().right(1500)));
}

QList<xcb_window_t> DesktopTest::noticesAfterClick(const QPoint& place, const QString& what,
                                                   const QString& shot)
{
    // The notices: windows of the program's besides those shown before, seen until they go by
    // themselves and a moment after.
    QSet<xcb_window_t> shownBefore;
    for (const TopWindow& window : m_x.viewableWindowsOf(m_pid))
        shownBefore.insert(window.client);
    QSet<xcb_window_t> notices;
    const auto noticeShown = [&] {
        bool shown = false;
        for (const TopWindow& window : m_x.viewableWindowsOf(m_pid)) {
            if (shownBefore.contains(window.client) || window.types.contains("TOOLTIP") ||
                window.geometry.width() < 200)
                continue;
            notices.insert(window.client);
            shown = true;
        }
        return shown;
    };
    click(place, what);
    parkPointer();
    waitUntil(noticeShown, 3000, 100);
    shoot(shot);
    waitUntil([&] { return !noticeShown(); }, 8000, 100);
    waitUntil(noticeShown, 1500, 100);
    return notices.values();
}

void DesktopTest::theTimerOfATipPlansItAndItsRowShowsIt()
{
    Findings& findings = m_findings;
    const QString name = QStringLiteral("Jazz am Vormittag");
    const QString status =
        QStringLiteral("select status from pdb_sendungen where sendung_name = '%1'").arg(name);
    QCOMPARE(storedValue(status).toInt(), 0);
    openList({kStationsTop, kBroadcastsTop, kTipsEntry});
    shoot("tips-before-timer");
    const QImage before = m_shot;
    const QRect row = listRow(kTimerRow);
    const bool opened = openRowPanel(row, before);
    shoot("tip-panel");
    if (!findings.check(opened, QStringLiteral("%1: the tip's hover panel did not open (%2)")
                                    .arg(m_shots.lastName(), rectText(row))))
        QL_VERIFY_FINDINGS(findings, m_shots);

    // Planned without a notice of its own.
    const QList<xcb_window_t> notices =
        noticesAfterClick(row.topLeft() + kTimerOption, "the panel's timer", "timer-planned");
    findings.check(notices.isEmpty(), QStringLiteral("%1: the timer was answered by %2 notices")
                                          .arg(m_shots.lastName())
                                          .arg(notices.size()));
    findings.check(storedValue(status).toInt() == 1,
                   QStringLiteral("%1 is stored with the status %2, not planned")
                       .arg(name)
                       .arg(storedValue(status).toInt()));

    // The planned tip keeps its row, which shows the planned state; the rows below it keep
    // theirs.
    waitForStillScreen(3000);
    shoot("tips-after-timer");
    const QRect mark = stateMark(row);
    findings.check(ScreenPicture::changedShare(before, m_shot, mark) > 0.05,
                   QStringLiteral("%1: the row of the planned tip does not show its new state (%2)")
                       .arg(m_shots.lastName(), rectText(mark)));
    for (int below = kTimerRow; below < kRowsShown; ++below) {
        const QRect place = listRow(below);
        const QRect title(place.left() + 72, place.top() + 24, 300, 18);
        findings.check(ScreenPicture::changedShare(before, m_shot, title) < 0.01,
                       QStringLiteral("%1: row %2 no longer shows its tip (%3)")
                           .arg(m_shots.lastName())
                           .arg(below + 1)
                           .arg(rectText(title)));
    }
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::theTimerOfATipThatIsOverSaysSoAndPlansNothing()
{
    Findings& findings = m_findings;
    // A tip that ended an hour ago, the earliest of the tips: their first row.
    const QString name = QStringLiteral("Frühkonzert");
    const QString start = QDateTime::currentDateTime().addSecs(-3 * 3600).toString(
        QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    const auto remove = qScopeGuard([this] {
        writeStored("delete from pdb_sendungen where id=?", {kTipOverId});
        writeStored("delete from pdb_recording_settings where sendungen_id=?", {kTipOverId});
    });
    QVERIFY(writeStored(
        "insert into pdb_sendungen (id,channel_id,sendung_id,vorschau_id,genre,datum,dauer,status,"
        "sendung_name,vorschau_headline,vorschau_istipp,vorschau_darstellungsart,inhalt_headline,"
        "schon_gehoert,geschuetzt) values (?,20,?,?,12,?,7200,0,?,?,1,0,?,0,0)",
        {kTipOverId, 1000 + kTipOverId, 2000 + kTipOverId, start, name,
         name + QStringLiteral(": der Tipp der Woche"), QStringLiteral("Bach am Morgen")}));
    const QString status =
        QStringLiteral("select status from pdb_sendungen where id = %1").arg(kTipOverId);
    openList({kStationsTop, kBroadcastsTop, kTipsEntry});
    shoot("tips-with-one-over");
    const QImage before = m_shot;
    const QRect row = listRow(0);
    const bool opened = openRowPanel(row, before);
    shoot("tip-over-panel");
    if (!findings.check(opened, QStringLiteral("%1: the hover panel of the tip that is over did "
                                               "not open (%2)")
                                    .arg(m_shots.lastName(), rectText(row))))
        QL_VERIFY_FINDINGS(findings, m_shots);

    // The timer says that it is over, once, and stores nothing.
    const QList<xcb_window_t> notices =
        noticesAfterClick(row.topLeft() + kTimerOption, "the panel's timer", "timer-over-told");
    findings.check(notices.size() == 1,
                   QStringLiteral("%1: the timer of a tip that is over was answered by %2 "
                                  "notices, not one")
                       .arg(m_shots.lastName())
                       .arg(notices.size()));
    findings.check(storedValue(status).toInt() == 0,
                   QStringLiteral("the tip that is over is stored with the status %1, not as a "
                                  "programme entry")
                       .arg(storedValue(status).toInt()));
    waitForStillScreen(3000);
    shoot("tips-after-timer-over");
    const QRect mark = stateMark(row);
    findings.check(ScreenPicture::changedShare(before, m_shot, mark) < 0.01,
                   QStringLiteral("%1: the row of the tip that is over changed its state (%2)")
                       .arg(m_shots.lastName(), rectText(mark)));

    // The planned recordings do not list it.
    openList({kStationsTop, kRecordingsTop, kPlannedRecordingsEntry});
    shoot("planned-recordings");
    const QImage planned = m_shot;
    searchFor(QStringLiteral("konzert"), "planned-recordings-tip-over");
    checkListedRows(0, "the planned recordings named as the tip that is over");
    searchFor(QString(), "planned-recordings-search-cleared");
    findings.check(ScreenPicture::changedShare(planned, m_shot, onScreen(kList)) < 0.01,
                   QStringLiteral("%1: the planned recordings differ after the search was cleared")
                       .arg(m_shots.lastName()));
    QL_VERIFY_FINDINGS(findings, m_shots);
}

// While a station plays: the button at the end of the catalogue podcast's episode row opens the
// episode's strip, whose button plays the episode (its file is asked for); the strip closes once
// the pointer has left. The option panel of the playing episode then opens below its button and
// leaves the player's buttons in sight, so that a click on Pause pauses and subscribes nothing. A
// click on the podcast card's closed hover button then opens the card's panel and leaves the
// paused episode where it is.
void DesktopTest::anEpisodeStripPlaysAndNoPanelCoversThePlayersButtons()
{
    Findings& findings = m_findings;
    const QByteArray episodeFile = kJazzEpisode;
    const QString subscribed = QString::fromLatin1(kJazzSubscribed);
    openList({kStationsTop, kSearchEntry});
    click(at(kFirstStationRow), "a station row");
    parkPointer();
    openList({kStationsTop, kPodcastsTop, kPodcastSearchEntry});
    shoot("podcast-search-while-playing");
    const QImage list = m_shot;

    // The first row's episode: its button, and the strip that opens from it to the left.
    const int buttonWidth = m_skin.picture(kEpisodeRowButton).width() / 5;
    const int lineHeight = m_skin.picture(kEpisodeRowButton).height();
    const QPoint button =
        at(QPoint(kEpisodeButton.x(), kList.top() + kEpisodeTop + lineHeight / 2));
    const int stripWidth = kToolPanelWidth + m_skin.picture(kToolHover).width() + 5;
    const QPoint stripButton = button - QPoint(stripWidth - buttonWidth, 0);
    const QRect strip(stripButton.x() - buttonWidth / 2, button.y() - lineHeight / 2 + 2,
                      stripWidth, lineHeight - 4);
    // Onto the button from beside it, after crossing the card's own closed button on the way
    // (its panel, never opened, gives way): the row shows its band, then the strip slides open.
    Xdotool::moveTo(listRow(0).topLeft() + kRowHoverButton);
    QTest::qWait(HoverDelayMs / 2);
    Xdotool::moveTo(button - QPoint(3, 0));
    QTest::qWait(100);
    const QImage hovered = m_x.grab();
    Xdotool::moveTo(button);
    const QRect stripEnd(stripButton.x() - buttonWidth / 2, strip.top(), buttonWidth,
                         strip.height());
    const bool stripOpen =
        waitUntil([&] { return ScreenPicture::changedShare(hovered, m_x.grab(), stripEnd) > 0.2; },
                  3000, 100);
    QTest::qWait(HoverAnimationMs);
    shoot("episode-strip-open");
    findings.check(stripOpen, QStringLiteral("%1: the episode's strip did not open (%2)")
                                  .arg(m_shots.lastName(), rectText(strip)));
    const qsizetype asked = m_service.requestsTo(episodeFile).size();
    click(stripButton, "the button of the episode's strip");
    const bool plays =
        waitUntil([&] { return m_service.requestsTo(episodeFile).size() > asked; }, 10000, 200);
    parkPointer();
    const bool stripClosed = waitUntil(
        [&] { return ScreenPicture::changedShare(list, m_x.grab(), strip) < 0.05; }, 3000, 100);
    shoot("episode-playing");
    findings.check(plays, QStringLiteral("%1: the strip's button did not play the episode (no "
                                         "request for %2)")
                              .arg(m_shots.lastName(), QString::fromUtf8(episodeFile)));
    findings.check(stripClosed,
                   QStringLiteral("%1: the episode's strip stays open with the pointer away (%2)")
                       .arg(m_shots.lastName(), rectText(strip)));

    // The episode's option panel, opened by the pointer, covers none of the player's buttons.
    waitForStillScreen(4000);
    const QImage closed = m_x.grab();
    const QList<int> optionAt = m_skin.numbers("MAIN-OptionButtonPos");
    const QRect option(at(QPoint(optionAt.value(0), optionAt.value(1))),
                       m_skin.buttonSize(kOptionPanelButton));
    const QRect rows(option.right() + 1 - kOptionPanelWidth, option.bottom() + 1, kOptionPanelWidth,
                     40);
    QRect players;
    for (int id : {PlayButton, PauseButton, StopButton, RecordButton})
        players |= onScreen(m_skin.button(id));
    Xdotool::moveTo(option.center());
    const bool optionOpen = waitUntil(
        [&] {
            m_shot = m_x.grab();
            return ScreenPicture::changedShare(closed, m_shot, rows) > 0.2 ||
                   ScreenPicture::changedShare(closed, m_shot, players) > 0.05;
        },
        3000, 100);
    QTest::qWait(HoverAnimationMs);
    waitForStillScreen(2000, option.united(rows).united(players));
    shoot("episode-option-panel");
    findings.check(optionOpen, QStringLiteral("%1: the option panel did not open below its button "
                                              "(%2)")
                                   .arg(m_shots.lastName(), rectText(rows)));
    findings.check(ScreenPicture::changedShare(closed, m_shot, players) < 0.02,
                   QStringLiteral("%1: the open option panel covers the player's buttons (%2)")
                       .arg(m_shots.lastName(), rectText(players)));

    // Pause is Pause: the panel closes as the pointer goes, the button lights, nothing is
    // subscribed.
    const QRect pause = onScreen(m_skin.button(PauseButton));
    click(pause.center(), "the pause button");
    Xdotool::moveTo(pause.center() + QPoint(0, -pause.height()));
    const bool panelGone = waitUntil(
        [&] { return ScreenPicture::changedShare(closed, m_x.grab(), rows) < 0.05; }, 3000, 100);
    QTest::qWait(1000);
    shoot("episode-paused");
    findings.check(panelGone, QStringLiteral("%1: the option panel stays open with the pointer "
                                             "away (%2)")
                                  .arg(m_shots.lastName(), rectText(rows)));
    findings.check(ScreenPicture::changedShare(closed, m_shot, pause) > 0.05,
                   QStringLiteral("%1: the pause button is not lit after its click (%2)")
                       .arg(m_shots.lastName(), rectText(pause)));
    findings.check(storedValue(subscribed).toInt() == 0,
                   QStringLiteral("a click on Pause subscribed the podcast"));

    // The podcast card's closed hover button opens the card's panel and plays nothing: the
    // paused episode is not asked for again and stays where it was paused.
    const QRect card = listRow(0);
    const QRect name = onScreen(m_skin.displayLine(1));
    const QRect time = onScreen(m_skin.displayLine(2));
    const QImage beforeCard = m_x.grab();
    const qsizetype requested = m_service.requestsTo(episodeFile).size();
    click(card.topLeft() + kRowHoverButton, "the podcast card's closed hover button");
    const QRect panelEnd(card.topLeft() + kPanelLeftEnd, QSize(4, card.height() - 20));
    const bool cardPanel = waitUntil(
        [&] { return ScreenPicture::changedShare(beforeCard, m_x.grab(), panelEnd) > 0.3; }, 3000,
        100);
    // Long enough for a restarted episode to show its time again.
    QTest::qWait(1500);
    shoot("podcast-card-panel-while-paused");
    findings.check(cardPanel, QStringLiteral("%1: the card's panel did not open (%2)")
                                  .arg(m_shots.lastName(), rectText(panelEnd)));
    findings.check(m_service.requestsTo(episodeFile).size() == requested,
                   QStringLiteral("%1: the card's hover button played the podcast anew (a new "
                                  "request for %2)")
                       .arg(m_shots.lastName(), QString::fromUtf8(episodeFile)));
    findings.check(ScreenPicture::changedShare(beforeCard, m_shot, name) < 0.01 &&
                       ScreenPicture::inkPixels(m_shot, name) >= kTextInk,
                   QStringLiteral("%1: the display's name line (%2) changed")
                       .arg(m_shots.lastName(), rectText(name)));
    findings.check(ScreenPicture::changedShare(beforeCard, m_shot, time) < 0.01,
                   QStringLiteral("%1: the paused episode's time (%2) moved")
                       .arg(m_shots.lastName(), rectText(time)));
    parkPointer();
    clickStop();
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::aWheelUnderAnOpenRowPanelLeavesTheProgramAlive()
{
    Findings& findings = m_findings;
    const QRect list = onScreen(kList);
    // The whole chart is a row longer than the list: a notch of the wheel scrolls by a row.
    openList({kStationsTop, kChartsEntry});
    clickFilterRow(kWholeChartRow, "the chart's row of all genres", "chart-before-wheel");
    const QImage top = m_shot;
    // The rows' left ends, which no open panel covers.
    const QRect leftEnds(list.topLeft(), QSize(kLogoWidth + 50, list.height()));
    const qsizetype streams = m_stream.requests().size();

    // The wheel under the first row's open panel, then a click without a move: the second row's
    // button has come under the pointer, and the click opens its panel and plays nothing.
    findings.check(openRowPanel(listRow(0), top),
                   QStringLiteral("the first chart row's panel did not open"));
    QTest::qWait(1000);
    Xdotool::run({"click", "5"});
    checkAlive("a wheel notch under an open row panel");
    waitForStillScreen(3000, list);
    const QImage scrolled = m_x.grab();
    findings.check(
        ScreenPicture::changedShare(top, scrolled, leftEnds) > 0.05,
        QStringLiteral("the wheel did not scroll the chart (%1)").arg(rectText(leftEnds)));
    Xdotool::run({"click", "1"});
    const bool opened = rowPanelOpens(listRow(0), scrolled);
    shoot("chart-click-after-wheel");
    checkAlive("a click after a wheel notch under an open row panel");
    findings.check(opened, QStringLiteral("%1: the click on the button the wheel brought under the "
                                          "pointer opened no panel")
                               .arg(m_shots.lastName()));

    // The same with a double click after the wheel turned back: the panel opens, nothing plays.
    Xdotool::run({"click", "4"});
    checkAlive("a wheel notch back under an open row panel");
    waitForStillScreen(3000, list);
    const QImage back = m_x.grab();
    Xdotool::run({"click", "--repeat", "2", "--delay", "200", "1"});
    const bool openedTwice = rowPanelOpens(listRow(0), back);
    QTest::qWait(1000);
    shoot("chart-double-click-after-wheel");
    checkAlive("a double click after a wheel notch under an open row panel");
    findings.check(openedTwice,
                   QStringLiteral("%1: a double click on the button the wheel brought under the "
                                  "pointer opened no panel")
                       .arg(m_shots.lastName()));
    findings.check(m_stream.requests().size() == streams,
                   QStringLiteral("%1: a click on a row's hover button played its station")
                       .arg(m_shots.lastName()));

    // In the podcast search list: the wheel under the card's open panel, then a click.
    parkPointer();
    openList({kStationsTop, kPodcastsTop, kPodcastSearchEntry});
    shoot("podcasts-before-wheel");
    const QImage cards = m_shot;
    findings.check(openRowPanel(listRow(0), cards),
                   QStringLiteral("the podcast card's panel did not open"));
    QTest::qWait(1000);
    Xdotool::run({"click", "5"});
    checkAlive("a wheel notch under a podcast card's open panel");
    waitForStillScreen(3000, list);
    // Where the list is too short to scroll, the panel stays open under the pointer and a
    // click would be one on its icons.
    if (ScreenPicture::changedShare(cards, m_x.grab(), leftEnds) > 0.05) {
        Xdotool::run({"click", "1"});
        QTest::qWait(1000);
        shoot("podcasts-click-after-wheel");
        checkAlive("a click after a wheel notch under a podcast card's open panel");
    }
    Xdotool::run({"click", "4"});
    parkPointer();
    clickStop();
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::aClosedHoverButtonOpensItsPanelHoweverThePointerCame()
{
    Findings& findings = m_findings;
    const QByteArray episodeFile = kJazzEpisode;
    const QString subscribed = QString::fromLatin1(kJazzSubscribed);
    const QRect time = onScreen(m_skin.displayLine(2));
    openList({kStationsTop, kPodcastsTop, kPodcastSearchEntry});
    const QRect card = listRow(0);
    // The card plays its newest episode.
    click(card.topLeft() + QPoint(200, 30), "the podcast card");
    parkPointer();
    findings.check(
        waitUntil([&] { return !m_service.requestsTo(episodeFile).isEmpty(); }, 10000, 200),
        QStringLiteral("the podcast card did not play its episode"));
    QTest::qWait(3000);
    waitForStillScreen(3000, card);
    const QImage listed = m_x.grab();
    const qsizetype requested = m_service.requestsTo(episodeFile).size();

    // From outside the window onto the closed button in one jump, and a click: the panel
    // opens, the episode plays on.
    click(card.topLeft() + kRowHoverButton, "the podcast card's closed hover button");
    const bool jumped = rowPanelOpens(card, listed);
    shoot("podcast-card-button-after-a-jump");
    findings.check(jumped, QStringLiteral("%1: the card's panel did not open after a jump onto its "
                                          "button")
                               .arg(m_shots.lastName()));
    findings.check(m_service.requestsTo(episodeFile).size() == requested,
                   QStringLiteral("%1: the card's hover button played the podcast anew (a new "
                                  "request for %2)")
                       .arg(m_shots.lastName(), QString::fromUtf8(episodeFile)));
    const QImage playing = m_shot;
    QTest::qWait(1500);
    findings.check(ScreenPicture::changedShare(playing, m_x.grab(), time) > 0.01,
                   QStringLiteral("the episode's time (%1) stands still after the button's click")
                       .arg(rectText(time)));

    // A double click on the closed button, the second click as the panel slides open: the
    // panel opens and nothing is subscribed or played.
    parkPointer();
    QTest::qWait(1500);
    waitForStillScreen(3000, card);
    const QImage closed = m_x.grab();
    const QPoint button = card.topLeft() + kRowHoverButton;
    Xdotool::run({"mousemove", "--sync", QString::number(button.x()), QString::number(button.y()),
                  "click", "--repeat", "2", "--delay", "210", "1"});
    const bool twice = rowPanelOpens(card, closed);
    QTest::qWait(1000);
    shoot("podcast-card-button-double-click");
    findings.check(twice, QStringLiteral("%1: the card's panel did not open after a double click")
                              .arg(m_shots.lastName()));
    findings.check(storedValue(subscribed).toInt() == 0,
                   QStringLiteral("a double click on the card's closed hover button subscribed "
                                  "the podcast"));
    findings.check(
        m_service.requestsTo(episodeFile).size() == requested,
        QStringLiteral("%1: the double click played the podcast anew").arg(m_shots.lastName()));
    parkPointer();
    clickStop();
    QL_VERIFY_FINDINGS(findings, m_shots);
}

namespace
{
// The voluntary context switches of the program's window thread so far (each a wake-up), and
// of all its threads.
QPair<qint64, qint64> wakeUps(quint32 pid)
{
    const auto switches = [](const QString& statusFile) {
        QFile status(statusFile);
        if (!status.open(QIODevice::ReadOnly))
            return qint64(0);
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        return qint64(0);
    };
    const QString process = QStringLiteral("/proc/%1").arg(pid);
    qint64 all = 0;
    const QDir tasks(process + "/task");
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        all += switches(tasks.filePath(task + "/status"));
    return {switches(process + "/status"), all};
}
} // namespace

void DesktopTest::aRestingPointerOpensAClosedRowPanelHoweverItCame()
{
    Findings& findings = m_findings;
    closeWebPanelBelowLists();
    const QRect list = onScreen(kList);
    // The whole chart is a row longer than the list: a notch of the wheel scrolls by a row.
    openList({kStationsTop, kChartsEntry});
    clickFilterRow(kWholeChartRow, "the chart's row of all genres", "chart-for-a-resting-pointer");
    const QRect row = listRow(0);
    const QPoint button = row.topLeft() + kRowHoverButton;
    const QPoint logo = row.topLeft() + QPoint(kLogoWidth / 2, 30);
    const QRect panelEnd(row.topLeft() + kPanelLeftEnd, QSize(4, row.height() - 20));
    const auto closedList = [&] {
        parkPointer();
        QTest::qWait(HoverAnimationMs + HoverDelayMs);
        waitForStillScreen(3000, list);
        return m_x.grab();
    };
    const QImage top = closedList();
    // Seen closed under the resting pointer first, then open to its width.
    const auto opensFromClosed = [&](const QImage& closed) {
        const auto share = [&] {
            return ScreenPicture::changedShare(closed, m_x.grab(), panelEnd);
        };
        return waitUntil([&] { return share() < 0.05; }, 1500, 20) &&
               waitUntil([&] { return share() > 0.3; }, 3000, 50);
    };
    const auto report = [&](int opened, int tries, const QString& way) {
        findings.check(opened == tries,
                       QStringLiteral("%1: the pointer resting on the first row's closed button "
                                      "opened its panel %2 of %3 times, coming %4")
                           .arg(m_shots.lastName())
                           .arg(opened)
                           .arg(tries)
                           .arg(way));
    };
    constexpr int kTries = 10;

    // In one move onto the closed button from the row below, and from outside the window.
    const QPoint outside(m_x.screenSize().width() - 5, m_x.screenSize().height() - 5);
    const QList<QPair<QString, QPoint>> starts{
        {"from elsewhere in the list", listRow(1).topLeft() + QPoint(kLogoWidth / 2, 30)},
        {"from outside the window", outside}};
    for (const auto& [way, start] : starts) {
        int opened = 0;
        for (int i = 0; i < kTries; ++i) {
            Xdotool::moveTo(start);
            // The panel has closed and gone: the row shows its closed button.
            rowPanelCloses(row, top);
            QTest::qWait(HoverAnimationMs);
            Xdotool::moveTo(button);
            opened += opensFromClosed(top) ? 1 : 0;
        }
        shoot(QStringLiteral("chart-rest-%1").arg(QString(way).replace(' ', '-')));
        report(opened, kTries, way);
    }

    // Along the row from its logo in a few moves, the last onto the closed button.
    {
        constexpr int kMoves = 4;
        int opened = 0;
        for (int i = 0; i < kTries; ++i) {
            Xdotool::moveTo(logo);
            rowPanelCloses(row, top);
            QTest::qWait(HoverAnimationMs);
            for (int move = 1; move <= kMoves; ++move) {
                Xdotool::moveTo(logo + (button - logo) * move / kMoves);
                QTest::qWait(30);
            }
            opened += opensFromClosed(top) ? 1 : 0;
        }
        shoot("chart-rest-along-the-row");
        report(opened, kTries, "along the row");
    }

    // With the row brought under the resting pointer by the wheel, down and up by turns.
    Xdotool::moveTo(logo);
    Xdotool::run({"click", "5"});
    const QImage scrolled = closedList();
    findings.check(
        ScreenPicture::changedShare(
            top, scrolled, QRect(list.topLeft(), QSize(kLogoWidth + 50, list.height()))) > 0.05,
        QStringLiteral("the wheel did not scroll the chart"));
    Xdotool::moveTo(logo);
    Xdotool::run({"click", "4"});
    closedList();
    Xdotool::moveTo(button);
    opensFromClosed(top);
    int opened = 0;
    for (int i = 0; i < kTries; ++i) {
        const bool down = i % 2 == 0;
        Xdotool::run({"click", down ? "5" : "4"});
        opened += opensFromClosed(down ? scrolled : top) ? 1 : 0;
    }
    shoot("chart-rest-with-the-wheel");
    report(opened, kTries, "with the wheel");

    // The panel held open by the resting pointer costs the window thread no wake-ups beyond
    // those of the list with no panel.
    constexpr int kSeconds = 5;
    const QPair<qint64, qint64> heldFrom = wakeUps(m_pid);
    QTest::qWait(kSeconds * 1000);
    const QPair<qint64, qint64> heldTo = wakeUps(m_pid);
    closedList();
    const QPair<qint64, qint64> restFrom = wakeUps(m_pid);
    QTest::qWait(kSeconds * 1000);
    const QPair<qint64, qint64> restTo = wakeUps(m_pid);
    const double held = double(heldTo.first - heldFrom.first) / kSeconds;
    const double rest = double(restTo.first - restFrom.first) / kSeconds;
    qInfo("wake-ups a second, window thread (all threads): panel held open %.1f (%.1f), no "
          "panel %.1f (%.1f)",
          held, double(heldTo.second - heldFrom.second) / kSeconds, rest,
          double(restTo.second - restFrom.second) / kSeconds);
    findings.check(held <= rest + 10,
                   QStringLiteral("a row panel held open by a resting pointer wakes the window "
                                  "thread %1 times a second, against %2 with no panel")
                       .arg(held)
                       .arg(rest));

    // With the rows refilled under the resting pointer: the search's hits change as the
    // listener types, two searches by turns, the keys in the search field.
    openList({kStationsTop, kSearchEntry});
    const QStringList searches{QStringLiteral("Teststation"), QStringLiteral("Welle")};
    QList<QImage> closedHits;
    for (const QString& text : searches) {
        searchFor(text, QStringLiteral("search-for-a-resting-pointer-%1").arg(text.toLower()));
        closedHits.append(closedList());
    }
    Xdotool::moveTo(button);
    opensFromClosed(closedHits.last());
    opened = 0;
    for (int i = 0; i < kTries; ++i) {
        const int next = i % 2;
        Xdotool::key("ctrl+a");
        Xdotool::run({"type", "--delay", "20", searches.at(next)});
        opened += opensFromClosed(closedHits.at(next)) ? 1 : 0;
    }
    shoot("search-rest-with-the-rows-refilled");
    report(opened, kTries, "with the rows refilled");
    searchFor(QString(), "search-cleared-after-the-resting-pointer");
    QL_VERIFY_FINDINGS(findings, m_shots);
}

// The pointer comes to rest on the button of the first podcast card's episode line: the line's
// strip opens, however the pointer came there (in one move from outside the window, with the
// line brought under it by a notch of the wheel or by a search's refill), and from the card's
// open panel as from the line's open strip the pointer goes on to the other place of the card,
// whose panel opens once the one it left has closed.
void DesktopTest::aRestingPointerOpensAnEpisodeLinesStripHoweverItCame()
{
    Findings& findings = m_findings;
    closeWebPanelBelowLists();
    openList({kStationsTop, kPodcastsTop, kPodcastSearchEntry});
    const QRect list = onScreen(kList);
    const QRect card = listRow(0);
    const QPoint button = card.topLeft() + kRowHoverButton;
    const int buttonWidth = m_skin.picture(kEpisodeRowButton).width() / 5;
    const int lineHeight = m_skin.picture(kEpisodeRowButton).height();
    const QPoint line = at(QPoint(kEpisodeButton.x(), kList.top() + kEpisodeTop + lineHeight / 2));
    // Left of the line's button, where the open strip covers the episode's date.
    const QRect stripEnd(line.x() - buttonWidth / 2 - 30, line.y() - lineHeight / 2 + 2, 24,
                         lineHeight - 4);
    const QRect panelEnd(card.topLeft() + kPanelLeftEnd, QSize(4, card.height() - 20));
    // On the card beside its button and the line's, where no panel opens.
    const int body = card.left() + kLogoWidth + 60;
    const auto still = [&] {
        QTest::qWait(HoverAnimationMs + HoverDelayMs);
        waitForStillScreen(3000, list);
        return m_x.grab();
    };
    // The list with no panel open: the pointer away, and on the card's line beside its button
    // (the line shows its band).
    struct Closed {
        QImage away;
        QImage onLine;
    };
    const auto closedList = [&] {
        parkPointer();
        const QImage away = still();
        Xdotool::moveTo(QPoint(body, line.y()));
        return Closed{away, still()};
    };
    const Closed top = closedList();
    // Seen closed under the resting pointer first, then open.
    const auto opensFromClosed = [&](const Closed& closed, const QRect& end) {
        const auto shares = [&] {
            const QImage now = m_x.grab();
            return qMakePair(ScreenPicture::changedShare(closed.away, now, end),
                             ScreenPicture::changedShare(closed.onLine, now, end));
        };
        return waitUntil(
                   [&] {
                       const auto [away, onLine] = shares();
                       return qMin(away, onLine) < 0.05;
                   },
                   1500, 20) &&
               waitUntil(
                   [&] {
                       const auto [away, onLine] = shares();
                       return qMin(away, onLine) > 0.3;
                   },
                   3000, 50);
    };
    const auto closes = [&](const Closed& closed) {
        parkPointer();
        return waitUntil(
            [&] {
                const QImage now = m_x.grab();
                return ScreenPicture::changedShare(closed.away, now, stripEnd) < 0.05 &&
                       ScreenPicture::changedShare(closed.away, now, panelEnd) < 0.05;
            },
            3000, 50);
    };
    const auto report = [&](int opened, int tries, const QString& what) {
        findings.check(opened == tries, QStringLiteral("%1: %2 opened %3 of %4 times")
                                            .arg(m_shots.lastName(), what)
                                            .arg(opened)
                                            .arg(tries));
    };
    constexpr int kTries = 10;

    // In one move from outside the window onto the line's button.
    int opened = 0;
    for (int i = 0; i < kTries; ++i) {
        closes(top);
        QTest::qWait(HoverAnimationMs);
        Xdotool::moveTo(line);
        opened += opensFromClosed(top, stripEnd) ? 1 : 0;
    }
    shoot("episode-rest-from-outside-the-window");
    report(opened, kTries, "the line's strip, the pointer coming from outside the window");

    // From the line's open strip along the card onto the card's closed button, and back.
    const auto along = [&](const QPoint& from, const QPoint& to) {
        Xdotool::moveTo(QPoint(body, from.y()));
        QTest::qWait(30);
        Xdotool::moveTo(QPoint(body, to.y()));
        QTest::qWait(30);
        Xdotool::moveTo(to - QPoint(3, 0));
        QTest::qWait(30);
        Xdotool::moveTo(to);
    };
    // Each round from the list at rest: onto the first place, whose panel opens, then along
    // the card onto the other; its panel opens once the first one has closed.
    const auto afterTheOther = [&](const QPoint& first, const QRect& firstEnd, const QPoint& next,
                                   const QRect& nextEnd, const QString& shot) {
        int opened = 0;
        for (int i = 0; i < kTries; ++i) {
            closes(top);
            QTest::qWait(HoverAnimationMs);
            Xdotool::moveTo(first - QPoint(3, 0));
            Xdotool::moveTo(first);
            if (!opensFromClosed(top, firstEnd))
                continue;
            along(first, next);
            opened += opensFromClosed(top, nextEnd) ? 1 : 0;
        }
        shoot(shot);
        return opened;
    };
    report(afterTheOther(line, stripEnd, button, panelEnd, "card-panel-after-the-episode-strip"),
           kTries, "the card's panel, the pointer coming from the line's strip");
    report(afterTheOther(button, panelEnd, line, stripEnd, "episode-strip-after-the-card-panel"),
           kTries, "the line's strip, the pointer coming from the card's panel");

    // With the line brought back under the resting pointer by the wheel.
    Xdotool::moveTo(QPoint(body, line.y()));
    Xdotool::run({"click", "5"});
    parkPointer();
    const QImage scrolled = still();
    findings.check(ScreenPicture::changedShare(top.away, scrolled, list) > 0.05,
                   QStringLiteral("the wheel did not scroll the podcasts"));
    Xdotool::moveTo(QPoint(body, line.y()));
    Xdotool::run({"click", "4"});
    still();
    Xdotool::moveTo(line);
    opensFromClosed(top, stripEnd);
    opened = 0;
    for (int i = 0; i < kTries; ++i) {
        Xdotool::run({"click", "5"});
        QTest::qWait(HoverDelayMs + HoverAnimationMs);
        if (i == 0)
            shoot("episode-rest-scrolled-away");
        Xdotool::run({"click", "4"});
        opened += opensFromClosed(top, stripEnd) ? 1 : 0;
    }
    shoot("episode-rest-with-the-wheel");
    report(opened, kTries, "the line's strip, the line brought under the pointer by the wheel");

    // With the cards refilled under the resting pointer by a search typed in turns.
    const QStringList searches{QStringLiteral("Jazz"), QStringLiteral("Wissen")};
    QList<Closed> closedHits;
    for (const QString& text : searches) {
        searchFor(text, QStringLiteral("podcast-search-for-a-resting-pointer-%1").arg(text));
        closedHits.append(closedList());
    }
    Xdotool::moveTo(line);
    opensFromClosed(closedHits.last(), stripEnd);
    opened = 0;
    for (int i = 0; i < kTries; ++i) {
        const int next = i % 2;
        Xdotool::key("ctrl+a");
        Xdotool::run({"type", "--delay", "20", searches.at(next)});
        opened += opensFromClosed(closedHits.at(next), stripEnd) ? 1 : 0;
    }
    shoot("episode-rest-with-the-cards-refilled");
    report(opened, kTries, "the line's strip, the cards refilled under the pointer");
    searchFor(QString(), "podcast-search-cleared-after-the-resting-pointer");
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::anOpenRowPanelClosesWhenThePointerJumpsAway()
{
    Findings& findings = m_findings;
    closeWebPanelBelowLists();
    openList({kStationsTop, kPodcastsTop, kPodcastSearchEntry});
    const QRect card = listRow(0);
    const QPoint button = card.topLeft() + kRowHoverButton;
    const QImage corner = m_skin.picture(PopupTopLeft);
    waitForStillScreen(3000, card);
    const QImage closed = m_x.grab();
    // Each round: a jump onto the card's closed button and a click open its panel; the pointer
    // then jumps out of the window and the panel closes. No click reaches an icon the panel held
    // under the button ("Empfehlen" there).
    for (int round = 1; round <= 3; ++round) {
        click(button, "the podcast card's closed hover button");
        const bool opened = rowPanelOpens(card, closed);
        shoot(QStringLiteral("card-panel-opened-%1").arg(round));
        findings.check(opened, QStringLiteral("%1: the click on the card's closed button opened "
                                              "no panel")
                                   .arg(m_shots.lastName()));
        findings.check(findPicture(corner, m_main.geometry).isEmpty(),
                       QStringLiteral("%1: the click on the card's button opened a dialog")
                           .arg(m_shots.lastName()));
        parkPointer();
        const bool gone = rowPanelCloses(card, closed);
        shoot(QStringLiteral("card-panel-after-the-jump-%1").arg(round));
        findings.check(gone, QStringLiteral("%1: the card's panel stays open with the pointer "
                                            "outside the window")
                                 .arg(m_shots.lastName()));
        if (!findPicture(corner, m_main.geometry).isEmpty())
            escClosesTheDialog(QStringLiteral("dialog-closed-%1").arg(round));
    }
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::aRowPanelLeavesTheKeysInTheSearchField()
{
    Findings& findings = m_findings;
    closeWebPanelBelowLists();
    openList({kStationsTop, kSearchEntry});
    const QRect row = listRow(0);
    const QRect field = onScreen(QRect(kSearchField - QPoint(45, 8), QSize(110, 16)));
    click(at(kSearchField), "the search field");
    Xdotool::key("ctrl+a");
    Xdotool::run({"type", "--delay", "60", "Te"});
    parkPointer();
    QTest::qWait(1500);
    waitForStillScreen(4000);
    const QImage typed = m_x.grab();
    // The field shows more letters on the shot than before.
    const auto lettersArrived = [&](const QImage& before, const QString& when) {
        findings.check(
            ScreenPicture::inkPixels(m_shot, field) >
                ScreenPicture::inkPixels(before, field) + kTextInk,
            QStringLiteral("%1: the letters typed %2 did not reach the search field (%3)")
                .arg(m_shots.lastName(), when, rectText(field)));
    };

    // The pointer rests on the first row's button: its panel opens; the keys stay in the field.
    findings.check(openRowPanel(row, typed),
                   QStringLiteral("the first station row's panel did not open"));
    // Shot at once: the list follows the typed letters a moment later and closes the panel.
    Xdotool::run({"type", "--delay", "60", "stst"});
    const QImage meanwhile = shoot("search-typed-while-a-panel-is-open");
    lettersArrived(typed, "with a row panel open");
    parkPointer();
    rowPanelCloses(row, typed);
    Xdotool::run({"type", "--delay", "60", "ation"});
    QTest::qWait(1500);
    waitForStillScreen(4000);
    const QImage after = shoot("search-typed-after-the-panel");
    lettersArrived(meanwhile, "after the row panel closed");
    findings.check(
        ScreenPicture::inkPixels(after, row) >= 10 * kTextInk,
        QStringLiteral("%1: no station row found for \"Teststation\"").arg(m_shots.lastName()));
    searchFor(QString(), "search-cleared-after-the-panel");
    QL_VERIFY_FINDINGS(findings, m_shots);
}

void DesktopTest::anExpandedPodcastDownloadsAnEpisode()
{
    Findings& findings = m_findings;
    openList({kStationsTop, kPodcastsTop, kPodcastSearchEntry});
    shoot("podcast-search");
    const QImage before = m_shot;
    const QRect list = onScreen(kList);
    click(listRow(0).topLeft() + QPoint(listRow(0).width() / 2, 100), "the podcast's expand bar");
    parkPointer();
    // The feed answers after a moment: meanwhile a popup asks to wait.
    QTest::qWait(800);
    shoot("podcast-feed-wait");
    findings.check(
        ScreenPicture::changedShare(before, m_shot, m_main.geometry) > 0.02,
        QStringLiteral("%1: no wait popup while the feed is read").arg(m_shots.lastName()));
    QTest::qWait(4000);
    waitForStillScreen(4000);
    shoot("podcast-episodes");
    const QRect episodes(list.left(), list.top() + 69, list.width(), 3 * 20);
    for (int line = 0; line < 3; ++line)
        findings.check(
            ScreenPicture::inkPixels(m_shot, QRect(episodes.left() + 70, episodes.top() + line * 20,
                                                   episodes.width() - 90, 18)) >= kTextInk,
            QStringLiteral("%1: no episode %2 in the expanded row")
                .arg(m_shots.lastName())
                .arg(line + 1));

    // Idle, the subscribed podcast's episode shows its "new" badge where a download shows its
    // progress; its hover panel offers the download.
    const QRect state = onScreen(kEpisodeState);
    const QImage idle = m_shot;
    Xdotool::moveTo(at(kEpisodeButton));
    QTest::qWait(2000);
    shoot("episode-panel");
    click(at(kDownloadTool), "the episode's download");
    parkPointer();
    const bool downloading = waitUntil(
        [&] {
            m_shot = m_x.grab();
            return ScreenPicture::changedShare(idle, m_shot, state) > 0.05;
        },
        5000, 200);
    shoot("episode-downloading");
    findings.check(downloading, QStringLiteral("%1: no download progress in the episode's row (%2)")
                                    .arg(m_shots.lastName(), rectText(state)));
    const QImage progress = m_shot;
    findings.check(
        waitUntil(
            [&] {
                m_shot = m_x.grab();
                return ScreenPicture::changedShare(progress, m_shot, state) > 0.01;
            },
            5000, 200),
        QStringLiteral("%1: the download's progress does not move").arg(m_shots.lastName()));
    // Done, the row shows the episode as before, and its file is whole in the podcast folder.
    const qint64 size = QFileInfo(m_root.filePath("episode.mp3")).size();
    const auto downloaded = [&] {
        QDirIterator files(m_root.filePath("home/Documents/Podcasts"), {"*.mp3"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            files.next();
            if (files.fileInfo().size() == size)
                return true;
        }
        return false;
    };
    const bool ready = waitUntil(
        [&] {
            m_shot = m_x.grab();
            return downloaded() && ScreenPicture::changedShare(idle, m_shot, state) < 0.01;
        },
        20000, 300);
    shoot("episode-ready");
    if (!ready) {
        findings.check(downloaded(),
                       QStringLiteral("no file of %1 bytes in the podcast folder").arg(size));
        findings.check(ScreenPicture::changedShare(idle, m_shot, state) < 0.01,
                       QStringLiteral("%1: the episode's row (%2) does not show it ready")
                           .arg(m_shots.lastName(), rectText(state)));
    }

    // The web panel below the lists opens again for the steps after these.
    parkPointer();
    waitForStillScreen(4000);
    m_shot = m_x.grab();
    const QList<QPoint> button = findButton(WebPanelButton, webPanelArea());
    if (s_webPanelClosed &&
        findings.check(
            !button.isEmpty(),
            QStringLiteral("%1: no web panel button to reopen it").arg(m_shots.lastName()))) {
        click(QRect(button.first(), m_skin.buttonSize(WebPanelButton)).center(),
              "the web panel button");
        parkPointer();
        waitForStillScreen(5000);
        s_webPanelClosed = false;
    }
    QL_VERIFY_FINDINGS(findings, m_shots);
}

// Screenshots: the whole main window with the browse screen on the default skin, showing the
// favourite stations, my broadcasts, all recordings and the subscribed podcasts, then the
// detail page of each list's first row.

#include "browsewindow.h"
#include "detailview.h"
#include "navigationview.h"
#include "shotsetup.h"
#include "stationrows.h"

#include <QApplication>
#include <QDateTime>
#include <QScrollArea>

namespace
{

const QList<StationRows::Station> kStations = {
    {201, "Nordwelle", "Live", "Pop | Rock", 2, 7, 0, 0, QColor("#3d7fb8")},
    {202, "Radio Kanal Sued", "Jazz Lounge", "Jazz", 12, 51, 0, 0, QColor("#4c9a55")},
    {203, "Hafenfunk", "Live", "Nachrichten | Info", 3, 9, 0, 0, QColor("#d6453d")},
    {kUserStationOffset + 1, "Mein Webradio", "", "", 0, 0, 0, 0, QColor("#c98b0c")},
};

void writeRows()
{
    StationRows::write(kStations);
    for (int id : {201, 202, 203})
        Fixture::exec("insert into rdb_favoriten (id) values (?)", {id});
    const QDateTime now = QDateTime::currentDateTime();
    const auto at = [&now](int days, int hour) {
        QDateTime time = now.addDays(days);
        time.setTime(QTime(hour, 0));
        return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    };
    Fixture::sendung(201, at(1, 20), 3600, 1, "Abendkonzert");
    Fixture::sendung(202, at(2, 22), 5400, 1, "Jazz bei Nacht");
    Fixture::sendung(203, at(3, 7), 1800, 1, "Morgenmagazin");
    Fixture::sendung(202, at(-2, 21), 3600, 2, "Swing und mehr");
    Fixture::sendung(203, at(-3, 18), 1800, 2, "Hafenkonzert");
    const char* const titles[] = {"Wissen am Abend", "Kulturzeit", "Hoerspiel der Woche"};
    for (int i = 0; i < 3; ++i)
        // Podcasts keep the number of votes in ratingsum and their total in ratingcount.
        Fixture::exec("insert into pdb_podcasts (id,url,titel,podcast_status,ratingsum,"
                      "ratingcount) values (?,?,?,1,?,?)",
                      {301 + i, QStringLiteral("https://feeds.test.invalid/%1.xml").arg(i),
                       QString::fromLatin1(titles[i]), i + 1, 4 * (i + 1)});
    // The first podcast has three episodes, the newest not heard yet.
    const char* const episodes[] = {"Die Sterne im Winter", "Vom Wasser", "Alte Karten"};
    for (int i = 0; i < 3; ++i)
        Fixture::exec("insert into pdb_podcast_folgen (podcast_id,titel,description,enclosure_url,"
                      "datei_pfad,schon_gehoert,datum) values (301,?,'',?,'',?,?)",
                      {QString::fromLatin1(episodes[i]),
                       QStringLiteral("https://feeds.test.invalid/0/%1.mp3").arg(i),
                       i == 0 ? "false" : "true", QStringLiteral("2024120%1").arg(9 - i)});
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    if (!prepareBrowseShot())
        return 1;
    writeRows();
    // The podcasts top reopens the subscribed podcasts.
    Database::instance()->setSysVal(QStringLiteral("AktNavItem_6"), QStringLiteral("1"), true);

    PlayerProgram program;
    PlayerExtraScreen* screen = showBrowseWindow(program);
    if (!screen)
        return 1;

    const struct {
        int top;
        int menu;
        const char* name;
    } shots[] = {{0, 1, "browse_stations_favourites"},
                 {15, 16, "browse_broadcasts_mine"},
                 {11, 12, "browse_recordings_all"},
                 {6, 9, "browse_podcasts_subscribed"}};
    bool saved = true;
    for (const auto& shot : shots) {
        screen->navigation()->setCurrentNavItem(shot.top, shot.menu);
        QTest::qWait(300); // the list fills before the picture
        saved =
            saveScreenshot(Player::instance()->grab().toImage(), QString::fromLatin1(shot.name)) &&
            saved;
    }
    const struct {
        int top;
        int menu;
        const char* name;
    } details[] = {{15, 16, "browse_broadcast_detail"},
                   {11, 12, "browse_recording_detail"},
                   {6, 9, "browse_podcast_detail"}};
    for (const auto& shot : details) {
        screen->navigation()->setCurrentNavItem(shot.top, shot.menu);
        QTest::qWait(300); // the list fills before the picture
        DetailView* page = screen->showDetailsBtn(0);
        if (!page || !QTest::qWaitFor([page] { return page->scrollArea()->isVisible(); })) {
            saved = false;
            continue;
        }
        QTest::qWait(200); // the page paints before the picture
        saved =
            saveScreenshot(Player::instance()->grab().toImage(), QString::fromLatin1(shot.name)) &&
            saved;
        screen->showListView();
        QTest::qWait(500); // the page slides away before the next one
    }
    return saved ? 0 : 1;
}

// Screenshot: the whole main window on the default skin with the browse screen showing the
// detail page of a favourite station.

#include "abstractlistview.h"
#include "browsewindow.h"
#include "detailview.h"
#include "navigationview.h"
#include "shotsetup.h"
#include "stationrows.h"

#include <QApplication>
#include <QScrollArea>

namespace
{

const QList<StationRows::Station> kStations = {
    {201, "Nordwelle", "Live", "Pop | Rock", 12, 51, 0, 0, QColor("#3d7fb8")},
    {202, "Radio Kanal Sued", "Jazz Lounge", "Jazz", 2, 7, 0, 0, QColor("#4c9a55")},
    {203, "Hafenfunk", "Live", "Nachrichten | Info", 3, 9, 0, 0, QColor("#d6453d")},
};

void writeRows()
{
    // Station 201 has to be a favourite: main() opens the favourites list and looks the station up
    // there, so without this write rowOfId() would have no row to find and the run would end
    // without a picture.
    StationRows::writeFavourites(kStations);
    Fixture::exec("update rdb_stations set homepage = ? where id = ?",
                  {"https://nordwelle.test.invalid/", 201});
    Fixture::exec("update rdb_channels set description = ? where id = ?",
                  {"Pop und Rock aus dem Norden, rund um die Uhr, mit Nachrichten zur vollen "
                   "Stunde und dem Wetter fuer die Kueste.",
                   201});
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    if (!prepareBrowseShot())
        return 1;
    // The rows need the database that prepareBrowseShot() opened, and they go in before the window
    // exists so that its lists find them on their first query.
    writeRows();

    PlayerProgram program;
    PlayerExtraScreen* screen = showBrowseWindow(program);
    if (!screen)
        return 1;
    screen->navigation()->setCurrentNavItem(0, 1);
    QTest::qWait(300); // the list fills before the picture

    const AbstractListView* list = screen->currentListView();
    // showDetailsBtn() takes a row, not an id, so the station's row is looked up first. A missing
    // list or station gives -1, which leaves page null and ends the run with exit code 1.
    const int row = list ? list->rowOfId(201) : -1;
    DetailView* page = row >= 0 ? screen->showDetailsBtn(row) : nullptr;
    if (!page || !QTest::qWaitFor([page] { return page->scrollArea()->isVisible(); }))
        return 1;
    QTest::qWait(200); // the page paints before the picture
    return saveScreenshot(Player::instance()->grab().toImage(),
                          QStringLiteral("browse_station_detail"))
               ? 0
               : 1;
}

// Screenshots: the favourites list and the top-stations list on the default skin.

#include "channeldelegate.h"
#include "channelview.h"
#include "shotsetup.h"
#include "skinfixture.h"
#include "stationrows.h"
#include "testenv.h"

#include <QApplication>
#include <QPainter>

namespace
{

using StationList = StationRows::List<ChannelView, ChannelDelegate>;

// The last two numbers cover the kinds of chart movement: 201 stays at place 1, 202 climbs from 5
// to 2, 205 drops from 2 to 5, 206 comes from 150, and 204 has no earlier place. The own station
// has place 0, so write() stores no chart entry for it.
const QList<StationRows::Station> kStations = {
    {201, "Nordwelle", "Live", "Pop | Rock", 2, 7, 1, 1, QColor("#3d7fb8")},
    {202, "Radio Kanal Sued", "Jazz Lounge", "Jazz", 12, 51, 2, 5, QColor("#4c9a55")},
    {203, "Hafenfunk", "Live", "Nachrichten | Info", 3, 9, 3, 7, QColor("#d6453d")},
    {204, "Neuland FM", "Live", "Indie | Alternative", 0, 0, 4, 0, QColor("#e3a21a")},
    {205, "Klassikwelle", "Barock", "Klassik", 40, 180, 5, 2, QColor("#6b665c")},
    {206, "Bergradio", "Live", "Volksmusik", 5, 14, 6, 150, QColor("#2b2a27")},
    {kUserStationOffset + 1, "Mein Webradio", "", "", 0, 0, 0, 0, QColor("#c98b0c")},
};

// The list on the content area's paper colour.
QImage shot(const StationList& list)
{
    // A new QImage holds uninitialised pixels, and DrawChildren alone leaves out the view's own
    // background, so the fill has to supply it.
    QImage image(list.window.size(), QImage::Format_ARGB32);
    image.fill(QColor("#fdf9ed"));
    QPainter painter(&image);
    list.view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    if (!prepareBrowseShot())
        return 1;
    StationRows::write(kStations);

    // Seven base rows and 6 pixels more, enough height for the five favourites and the six top
    // stations alike.
    const QSize size(560, 7 * AbstractViewDelegate::BaseRowHeight + 6);
    const StationList favourites({201, 202, 203, kUserStationOffset + 1, 205}, 3, size);
    const StationList top({201, 202, 203, 204, 205, 206}, 5, size);
    const bool saved = saveScreenshot(shot(favourites), QStringLiteral("list_favourites")) &&
                       saveScreenshot(shot(top), QStringLiteral("list_topstations"));
    return saved ? 0 : 1;
}

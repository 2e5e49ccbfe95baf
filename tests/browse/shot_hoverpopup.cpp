// Screenshot: a station list on the default skin with the hover panel of one row open.

#include "channeldelegate.h"
#include "channelview.h"
#include "hoverwidget.h"
#include "listscreenhost.h"
#include "rowpanelhost.h"
#include "shotsetup.h"
#include "skinfixture.h"
#include "stationrows.h"
#include "testenv.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

namespace
{

using StationList = StationRows::List<ChannelView, ChannelDelegate>;

const QList<StationRows::Station> kStations = {
    {201, "Nordwelle", "Live", "Pop | Rock", 2, 7, 1, 1, QColor("#3d7fb8")},
    {202, "Radio Kanal Sued", "Jazz Lounge", "Jazz", 12, 51, 2, 5, QColor("#4c9a55")},
    {203, "Hafenfunk", "Live", "Nachrichten | Info", 3, 9, 3, 7, QColor("#d6453d")},
    {204, "Neuland FM", "Live", "Indie | Alternative", 0, 0, 4, 0, QColor("#e3a21a")},
};

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    if (!prepareBrowseShot())
        return 1;
    StationRows::write(kStations);
    // The second station is a favourite with a homepage: every icon of the panel shows.
    Fixture::exec("update rdb_stations set homepage = ? where id = 202",
                  {"https://kanal.example/"});
    Fixture::exec("insert into rdb_favoriten (id) values (202)");

    RowPanelHost host;
    const StationList list({201, 202, 203, 204}, 3,
                           QSize(560, 4 * AbstractViewDelegate::BaseRowHeight + 6));

    // The mouse rests on the hover button of the second row.
    QWidget* viewport = list.view->viewport();
    const QPoint button(viewport->width() - 8, list.rowTop(1) + 20);
    QTest::mouseMove(viewport, button);
    QTest::mouseMove(viewport, button + QPoint(0, 4));
    auto* panel = qobject_cast<HoverWidget*>(list.view->indexWidget(list.model.index(1, 0)));
    if (!panel)
        return 1;
    panel->open();
    if (!QTest::qWaitFor([panel] { return panel->geometry() == panel->openRect(); }, 10000))
        return 1;

    QImage image(list.window.size(), QImage::Format_ARGB32);
    image.fill(QColor("#fdf9ed"));
    QPainter painter(&image);
    list.view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return saveScreenshot(image, QStringLiteral("list_hoverpopup")) ? 0 : 1;
}

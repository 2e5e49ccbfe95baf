// The main window hands the id the episode panel chooses to the detail page shown.

#include "browsewindow.h"
#include "detailview.h"
#include "playerpanelhost.h"
#include "stationrows.h"

#include <QScrollArea>
#include <QtTest>

class PlayerDetailIdTest : public QObject
{
    Q_OBJECT

private slots:
    void theShownPageTakesTheIdAsItsSecondValue()
    {
        QVERIFY(Fixture::openDatabase());
        SkinFixture::load(QStringLiteral("default"));
        StationRows::write({{201, "Nordwelle", "Live", "Pop", 2, 7, 0, 0, QColor("#3d7fb8")}});
        Fixture::exec("insert into rdb_favoriten (id) values (201)");
        PlayerProgram program;
        PlayerExtraScreen* screen = showBrowseWindow(program);
        QVERIFY(screen);
        QVERIFY(PlayerPanelHost::instance());

        // No page shown yet: nothing to hand the id to.
        PlayerPanelHost::instance()->setDetailId(5);

        screen->navigation()->setCurrentNavItem(0, 1);
        QTRY_COMPARE(screen->currentListView()->model()->rowCount(), 1);
        DetailView* page = screen->showDetailsBtn(0);
        QVERIFY(page);
        QTRY_VERIFY(page->scrollArea()->isVisible());
        QCOMPARE(page->second(), 0);
        PlayerPanelHost::instance()->setDetailId(9);
        QCOMPARE(page->id(), 201);
        QCOMPARE(page->second(), 9);
        // The page keeps the value when it reloads.
        page->refresh();
        QCOMPARE(page->second(), 9);
    }
};

QL_TEST_WIDGETS_MAIN(PlayerDetailIdTest)
#include "tst_playerdetailid.moc"

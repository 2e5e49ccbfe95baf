// The browse screen built as the program builds it: the web panel's height arrives first and
// the widgets are made when the screen is first shown. Its detail pages must still cover the
// lists, whether the web panel rests closed or open.

#include "abstractlistview.h"
#include "detailcontentwidget.h"
#include "detailview.h"
#include "fakewebservice.h"
#include "filtermanager.h"
#include "listmodel.h"
#include "listregistration.h"
#include "listscreenhost.h"
#include "navigationview.h"
#include "playerextrascreen.h"
#include "screenfixture.h"
#include "stationrows.h"

#include <QPointer>
#include <QScrollArea>
#include <QTest>

using namespace ScreenFixture;

namespace
{

const QList<StationRows::Station> kStations = {
    {201, "Nordwelle", "Live", "Pop", 2, 7, 0, 0, QColor("#3d7fb8")},
    {202, "Radio Kanal Sued", "Jazz Lounge", "Jazz", 12, 51, 0, 0, QColor("#4c9a55")},
};

} // namespace

class DetailAreaStartTest : public QObject
{
    Q_OBJECT

    FakeWebService m_service;
    std::unique_ptr<MainWindowDouble> m_window;
    QPointer<PlayerExtraScreen> m_screen;

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.startAsService());
        QVERIFY(Database::instance()->isOpen());
        SkinFixture::load(QStringLiteral("default"));
        registerListModels();
        StationRows::writeFavourites(kStations);
        m_window = std::make_unique<MainWindowDouble>();
    }

    // Every case starts a screen of its own, as a new start of the program does. The list
    // groups outlive the screen: left on another group, the next screen's first list (the
    // favourites) runs its query as at a start.
    void cleanup()
    {
        if (m_screen && m_screen->navigation())
            m_screen->navigation()->setCurrentNavItem(0, 4);
        m_window->window.hide();
        delete m_screen;
    }

    void detailPageCoversTheListsAfterTheStart_data()
    {
        QTest::addColumn<int>("panelHeight");
        QTest::newRow("web panel closed") << 24;
        QTest::newRow("web panel open") << 260;
    }

    void detailPageCoversTheListsAfterTheStart()
    {
        QFETCH(int, panelHeight);
        clearSetting("NavigationView");
        m_screen = PlayerExtraScreen::instance();
        ListScreenHost::setInstance(m_screen);
        m_screen->setParent(&m_window->window);
        m_screen->setGeometry(0, 112, 800, 520);
        m_screen->setWebPanelHeight(panelHeight);
        QVERIFY(!m_screen->navigation());
        m_window->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window->window));
        QVERIFY(m_screen->navigation());
        ListModel* model = m_screen->resultModel(PlayerExtraScreen::Stations);
        QTRY_COMPARE(model->rowCount(), int(kStations.size()));
        // The host takes the room above the web panel.
        const QWidget* host = m_screen->hostArea();
        QTRY_VERIFY(host->height() > 520 - panelHeight - 120);

        // Details first thing after the start.
        DetailView* page = m_screen->showDetailsBtn(1);
        QVERIFY(page);
        QTRY_VERIFY(page->scrollArea()->isVisible());
        QCOMPARE(page->id(), kStations.at(1).id);

        // The detail area lies over the lists (the content area) but for a few pixels of
        // frame; the page covers the area.
        const QWidget* area = m_screen->detailArea();
        const QRect lists = m_screen->contentArea()->geometry();
        QVERIFY2(area->x() <= lists.x() + 4 && area->geometry().right() >= lists.right() - 4 &&
                     area->y() <= lists.y() + 8 && area->geometry().bottom() >= lists.bottom() - 8,
                 qPrintable(QStringLiteral("detail area %1,%2 %3x%4 over lists at %5,%6 %7x%8")
                                .arg(area->x())
                                .arg(area->y())
                                .arg(area->width())
                                .arg(area->height())
                                .arg(lists.x())
                                .arg(lists.y())
                                .arg(lists.width())
                                .arg(lists.height())));
        QCOMPARE(page->geometry(), area->contentsRect());
        QTRY_VERIFY(page->contentBlock()->isVisible());
        const QRect content =
            QRect(page->contentBlock()->mapTo(page, QPoint(0, 0)), page->contentBlock()->size());
        QVERIFY(page->rect().contains(content.topLeft()));
        QVERIFY(content.width() > 100 && content.height() > 50);
    }
};

QL_TEST_WIDGETS_MAIN(DetailAreaStartTest)
#include "tst_detailareastart.moc"

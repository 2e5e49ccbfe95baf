/*
 * Clicks the details icon in the option panel of a playing broadcast and follows where it leads:
 * the browse screen leaves the favourite stations for the broadcast list, marks the matching
 * navigation entry and opens the detail page of that very broadcast. The set-up runs once:
 * service, database, skin, list models and one station, then the window with the screen, which is
 * registered as list host before its own set-up.
 */
#include "broadcastdetailview.h"
#include "broadcasthoverwidget.h"
#include "fakewebservice.h"
#include "filtermanager.h"
#include "label.h"
#include "listmodel.h"
#include "listregistration.h"
#include "listscreenhost.h"
#include "navigationview.h"
#include "playerextrascreen.h"
#include "screenfixture.h"
#include "stationrows.h"

#include <QTest>
#include <QTreeWidgetItem>

using namespace ScreenFixture;

// The main panel's option panel of a playing broadcast: its details switch the browse screen to
// the broadcast list first.
class HoverOptionTest : public QObject
{
    Q_OBJECT

    FakeWebService m_service;
    std::unique_ptr<MainWindowDouble> m_window;
    PlayerExtraScreen* m_screen = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.startAsService());
        QVERIFY(Database::instance()->isOpen());
        SkinFixture::load(QStringLiteral("default"));
        registerListModels();
        StationRows::write({{201, "Nordwelle", "Live", "Pop", 2, 7, 0, 0, QColor("#3d7fb8")}});
        clearSetting("NavigationView");

        m_window = std::make_unique<MainWindowDouble>();
        m_screen = PlayerExtraScreen::instance();
        // The shell registers the screen's ports; here the test does.
        ListScreenHost::setInstance(m_screen);
        m_screen->setParent(&m_window->window);
        m_screen->setGeometry(0, 112, 800, 520);
        m_screen->setupUi();
        m_window->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window->window));
        QCOMPARE(FilterManager::instance()->currentGroup(), int(FilterManager::ChannelFavorite));
    }

    void detailsOpenTheBroadcastInItsList()
    {
        Fixture::sendung(201, "2030-01-01T10:00:00", 3600, 1, "Vorher");
        // A second broadcast of the same station, so a page opened on just any row would show
        // another id. The last check also compares the page's row with the one the list gives for
        // this id.
        const int id = Fixture::sendung(201, "2030-01-02T10:00:00", 3600, 1, "Gespielt");
        QWidget holder;
        BroadcastHoverWidget panel(0, &holder);
        // The shell hands the main panel's option panel the browse screen.
        panel.setScreen(m_screen);
        panel.setup(0, 0, SkinPicture::OptionButton, 235, id);
        QVERIFY(panel.isPlayerOptionWidget());

        // Emitting clicked() stands in for the mouse, so the holder need not be shown.
        emit panel.icons().first()->clicked();
        QTreeWidgetItem* item = m_screen->navigation()->currentItem();
        QVERIFY(item);
        QCOMPARE(item->data(0, NavigationView::MenuIdRole).toInt(), 16);
        QCOMPARE(FilterManager::instance()->currentGroup(), int(FilterManager::BroadcastMy));
        DetailView* page = m_screen->currentDetailView();
        QVERIFY(qobject_cast<BroadcastDetailView*>(page));
        QCOMPARE(page->id(), id);
        QCOMPARE(page->row(), m_screen->listView(PlayerExtraScreen::Broadcasts)->rowOfId(id));
    }
};

QL_TEST_WIDGETS_MAIN(HoverOptionTest)
#include "skinapi.h"
#include "tst_hoveroption.moc"

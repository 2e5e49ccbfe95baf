/*
 * Opens, slides and closes the detail page of a station list inside a whole screen, and checks
 * what is visible, focused and animated at each stage. The slots share one window, one screen and
 * one fake service, set up in initTestCase, and run in the order they are declared. Many start
 * from what the slot before left behind: the page opened from row 1 is the one Escape closes next,
 * and the slides end on row 0, where the list toggle test begins. The helpers ask the screen for
 * its page on each call, because a finished slide puts another page object in place.
 */
#include "abstractlistview.h"
#include "detailview.h"
#include "fakewebservice.h"
#include "filtermanager.h"
#include "label.h"
#include "listmodel.h"
#include "listregistration.h"
#include "listscreenhost.h"
#include "navigationview.h"
#include "playerextrascreen.h"
#include "resultarea.h"
#include "screenfixture.h"
#include "stationrows.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

using namespace ScreenFixture;

namespace
{

// Three rows are the least that give a first, a middle and a last one: row 1 has neighbours on
// both sides, row 0 none above, row 2 none below. The slots write these row numbers out, so a
// fourth station would break the last-row checks.
const QList<StationRows::Station> kStations = {
    {201, "Nordwelle", "Live", "Pop", 2, 7, 0, 0, QColor("#3d7fb8")},
    {202, "Radio Kanal Sued", "Jazz Lounge", "Jazz", 12, 51, 0, 0, QColor("#4c9a55")},
    {203, "Hafenfunk", "Live", "Nachrichten", 3, 9, 0, 0, QColor("#d6453d")},
};

// The running geometry or position animation of a page, if any.
QPropertyAnimation* animationOf(QWidget* page, const char* property)
{
    // Finished or stopped animations are passed over, so null means that nothing is moving this
    // property now. The search also covers objects nested below the page.
    for (QPropertyAnimation* animation : page->findChildren<QPropertyAnimation*>())
        if (animation->propertyName() == property &&
            animation->state() == QAbstractAnimation::Running)
            return animation;
    return nullptr;
}

} // namespace

// QVERIFY and QCOMPARE leave just the function they stand in. A failure inside one of the helpers
// is recorded, but the calling slot runs on after it.
class DetailSwitchingTest : public QObject
{
    Q_OBJECT

    FakeWebService m_service;
    // Declared after m_service and therefore destroyed before it: the window and the screen
    // parented to it go while the service still exists.
    std::unique_ptr<MainWindowDouble> m_window;
    PlayerExtraScreen* m_screen = nullptr;

    // Fetched anew each time, since the page changes with every finished slide. A test that
    // follows the old page must hold its own QPointer.
    DetailView* page() const { return m_screen->detailView(PlayerExtraScreen::Stations); }
    AbstractListView* list() const { return m_screen->listView(PlayerExtraScreen::Stations); }
    ListModel* model() const { return m_screen->resultModel(PlayerExtraScreen::Stations); }
    // The id is read from the model's first column, so the tests hold whatever order the list
    // gives the stations.
    int idOfRow(int row) const { return model()->index(row, 0).data().toInt(); }

    // The row's rectangle in the detail area.
    QRect rowRect(int row) const
    {
        // visualRect answers in viewport coordinates. The way to the detail area leads through the
        // screen, an ancestor of both, as mapTo and mapFrom work between a widget and its
        // ancestor. Just the corner is mapped; the size stays.
        const QRect rect = list()->visualRect(model()->index(row, 0));
        return QRect(m_screen->detailArea()->mapFrom(
                         m_screen, list()->viewport()->mapTo(m_screen, rect.topLeft())),
                     rect.size());
    }

    // Opens the row's page and waits until it has grown to the detail area.
    void openRow(int row)
    {
        // The scroll area stays hidden while the page grows, so its becoming visible marks the end
        // of the zoom.
        QVERIFY(ListScreenHost::instance());
        ListScreenHost::instance()->showDetails(row, 0);
        QTRY_VERIFY(page()->scrollArea()->isVisible());
    }

    // For rows that have a neighbour in the key's direction. The pending page must exist as soon
    // as the key returns, and it is gone once the slide has finished and the new page has become
    // the current one.
    void slideWith(Qt::Key key)
    {
        QTest::keyClick(page(), key);
        QVERIFY(m_screen->pendingDetailView(PlayerExtraScreen::Stations));
        QTRY_VERIFY(!m_screen->pendingDetailView(PlayerExtraScreen::Stations));
    }

    // Nothing in here waits, so call it after the page has hidden; during the shrinking the first
    // check would fail.
    void verifyListMode()
    {
        QVERIFY(page()->isHidden());
        QVERIFY(!m_screen->detailArea()->isVisible());
        QVERIFY(list()->isVisible());
        QVERIFY(ExtraView::instance()->isVisible());
        QVERIFY(m_screen->listToggle()->isSelected());
        QVERIFY(!m_screen->detailsToggle()->isSelected());
    }

private slots:
    void initTestCase()
    {
        // The stations are written before the screen is set up, so the first list it loads can
        // already hold them.
        QVERIFY(m_service.startAsService());
        QVERIFY(Database::instance()->isOpen());
        SkinFixture::load(QStringLiteral("default"));
        registerListModels();
        StationRows::writeFavourites(kStations);
        // A stored entry could open another list. The group check further down relies on the
        // favourites being chosen at the start.
        clearSetting("NavigationView");

        m_window = std::make_unique<MainWindowDouble>();
        m_screen = PlayerExtraScreen::instance();
        // The shell registers the screen's ports; here the test does.
        ListScreenHost::setInstance(m_screen);
        // setParent hides a widget, and the geometry counts from the new parent. Both are
        // therefore settled before the window is shown, which then brings the screen up with it.
        m_screen->setParent(&m_window->window);
        m_screen->setGeometry(0, 112, 800, 520);
        m_screen->setupUi();
        m_window->window.show();
        m_window->window.activateWindow();
        // Key focus and shortcuts need an active window; the Escape test depends on both.
        QVERIFY(QTest::qWaitForWindowActive(&m_window->window));
        QCOMPARE(FilterManager::instance()->currentGroup(), int(FilterManager::ChannelFavorite));
        // The rows arrive through the event loop, hence the polling. The page already exists at
        // this point but is hidden.
        QTRY_COMPARE(model()->rowCount(), int(kStations.size()));
        QVERIFY(page());
        QVERIFY(page()->isHidden());
    }

    void detailsGrowOutOfTheRow()
    {
        // Measured while the list is still in sight, as the expected start of the zoom.
        const QRect start = rowRect(1);
        QVERIFY(start.height() > 0);
        ListScreenHost::instance()->showDetails(1, 0);
        QCOMPARE(m_screen->currentDetailView(), page());
        QCOMPARE(page()->id(), idOfRow(1));
        QCOMPARE(page()->row(), 1);
        QVERIFY(m_screen->detailsToggle()->isSelected());
        QVERIFY(!m_screen->listToggle()->isSelected());
        QVERIFY(m_screen->detailArea()->isVisible());
        QVERIFY(!page()->scrollArea()->isVisible());

        // Linear, 400 ms, from the row to the detail area.
        const QRect target = m_screen->detailArea()->contentsRect();
        // No event loop has run since showDetails, so the animation is still at its beginning. A
        // page height below the target's shows that the page did not jump to its full size.
        QPropertyAnimation* zoom = animationOf(page(), "geometry");
        QVERIFY(zoom);
        QCOMPARE(zoom->duration(), 400);
        QCOMPARE(zoom->easingCurve().type(), QEasingCurve::Linear);
        QCOMPARE(zoom->startValue().toRect(), start);
        QCOMPARE(zoom->endValue().toRect(), target);
        QVERIFY(page()->geometry().height() < target.height());

        QTRY_VERIFY(page()->scrollArea()->isVisible());
        QCOMPARE(page()->geometry(), target);
        QVERIFY(page()->upArrow()->isVisible());
        QVERIFY(page()->downArrow()->isVisible());
        QCOMPARE(page()->upArrow()->parentWidget(), m_screen->hostArea());
        // The page leaves the navigation tree free.
        const QRect area(m_screen->detailArea()->mapTo(m_screen, QPoint()),
                         m_screen->detailArea()->size());
        QVERIFY(!area.intersects(m_screen->navigation()->geometry()));
        QVERIFY(!list()->isVisible());
        QVERIFY(!ExtraView::instance()->isVisible());

        // A shown page stays as it is.
        QCOMPARE(m_screen->showDetailsBtn(2), page());
        // Asking for row 2 gave back the open page, still on row 1. Another row is reached by a
        // slide, not by a second request to open.
        QCOMPARE(page()->row(), 1);
    }

    void escapeShrinksThePageBackIntoItsRow()
    {
        // The main window has an Esc of its own.
        QShortcut windowEscape(QKeySequence(Qt::Key_Escape), &m_window->window);
        // Qt sends activatedAmbiguously instead of activated when two shortcuts claim the same
        // key. Counting both shows that the window's shortcut did not see the key in either way.
        QSignalSpy windowEscapes(&windowEscape, &QShortcut::activated);
        QSignalSpy ambiguous(&windowEscape, &QShortcut::activatedAmbiguously);
        QVERIFY(page()->hasFocus());
        QTest::keyClick(page(), Qt::Key_Escape);
        QCOMPARE(windowEscapes.size() + ambiguous.size(), 0);
        QVERIFY(list()->isVisible());
        QPropertyAnimation* zoom = animationOf(page(), "geometry");
        QVERIFY(zoom);
        // The list is shown again before the zoom ends, so the row's rectangle can be measured as
        // the goal of the shrinking page.
        QCOMPARE(zoom->endValue().toRect(), rowRect(1));
        QVERIFY(!page()->scrollArea()->isVisible());
        QTRY_VERIFY(page()->isHidden());
        QCOMPARE(page()->geometry(), rowRect(1));
        verifyListMode();
        // The counterproof: with the page hidden the same key does reach the window, so the zero
        // above does not come from a dead shortcut.
        QTest::keyClick(&m_window->window, Qt::Key_Escape);
        QCOMPARE(windowEscapes.size(), 1);
    }

    void pagesSlideToTheirNeighbours()
    {
        openRow(1);
        // QPointers turn null when their object is deleted. The arrow has one of its own because
        // it is a child of the host area, and deleting the page would not by itself delete it.
        QPointer<DetailView> first = page();
        QPointer<Button> firstArrow = first->downArrow();
        QVERIFY(first->upArrow()->isEnabled());
        QVERIFY(first->downArrow()->isEnabled());

        // During a slide two pages exist: the current one, still answering for row 1, and the
        // pending one, which already carries row and id of row 2.
        QTest::keyClick(first, Qt::Key_PageDown);
        DetailView* next = m_screen->pendingDetailView(PlayerExtraScreen::Stations);
        QVERIFY(next);
        QCOMPARE(next->id(), idOfRow(2));
        QCOMPARE(next->row(), 2);
        QCOMPARE(next->parentWidget(), m_screen->detailArea());
        QPropertyAnimation* in = animationOf(next, "pos");
        QVERIFY(in);
        QCOMPARE(in->duration(), 500);
        QCOMPARE(in->easingCurve().type(), QEasingCurve::InOutCirc);
        QCOMPARE(in->endValue().toPoint(), QPoint(0, 0));
        // Both pages move up together. With a height of 400 the old one ends at y = -400 while the
        // new one ends at 0.
        QCOMPARE(animationOf(first, "pos")->endValue().toPoint(), QPoint(0, -first->height()));

        // A second step while sliding is ignored.
        emit first->nextClicked();
        // The signals are emitted directly, past the keys, so it is the screen that has to refuse
        // the step. A third page in the detail area would show that it had not.
        emit first->backClicked();
        QCOMPARE(m_screen->pendingDetailView(PlayerExtraScreen::Stations), next);
        QCOMPARE(m_screen->detailArea()->findChildren<DetailView*>().size(), 2);

        // When the pending page is gone, the old page and its arrow must already be deleted, and
        // the object that was pending is now the current page.
        QTRY_VERIFY(!m_screen->pendingDetailView(PlayerExtraScreen::Stations));
        QVERIFY(first.isNull());
        QVERIFY(firstArrow.isNull());
        QCOMPARE(page(), next);
        QCOMPARE(m_screen->currentDetailView(), next);
        QCOMPARE(next->pos(), QPoint(0, 0));
        QVERIFY(next->upArrow()->isVisible());

        // The last row: down disabled, PageDown does nothing.
        QVERIFY(!next->downArrow()->isEnabled());
        QCOMPARE(next->downArrow()->state() & Button::Disabled, int(Button::Disabled));
        QVERIFY(next->upArrow()->isEnabled());
        QTest::keyClick(next, Qt::Key_PageDown);
        QVERIFY(!m_screen->pendingDetailView(PlayerExtraScreen::Stations));

        // Back up from row 2 over row 1 to row 0, one finished slide per key.
        slideWith(Qt::Key_PageUp);
        QCOMPARE(page()->row(), 1);
        QCOMPARE(page()->id(), idOfRow(1));
        slideWith(Qt::Key_PageUp);
        QCOMPARE(page()->row(), 0);
        QCOMPARE(page()->id(), idOfRow(0));
        QCOMPARE(page()->pos(), QPoint(0, 0));

        // The first row: up disabled, PageUp does nothing.
        QVERIFY(!page()->upArrow()->isEnabled());
        QVERIFY(page()->downArrow()->isEnabled());
        QTest::keyClick(page(), Qt::Key_PageUp);
        QVERIFY(!m_screen->pendingDetailView(PlayerExtraScreen::Stations));
        // One page is left after three slides, so none of them left its old page behind.
        QCOMPARE(m_screen->detailArea()->findChildren<DetailView*>().size(), 1);
    }

    void theListToggleEndsASlide()
    {
        // Starts on row 0, where the slides ended, and is cut off while row 1 is coming in.
        QTest::keyClick(page(), Qt::Key_PageDown);
        QVERIFY(m_screen->pendingDetailView(PlayerExtraScreen::Stations));
        emit m_screen->listToggle()->clicked();
        QVERIFY(!m_screen->pendingDetailView(PlayerExtraScreen::Stations));
        // The cut falls back to the row being left, not to the one coming in. The page then
        // shrinks as it does after Escape.
        QCOMPARE(page()->row(), 0);
        QTRY_VERIFY(page()->isHidden());
        // Longer than the 500 ms of a slide, so an animation still running would have moved the
        // page to row 1 by now.
        QTest::qWait(600); // the cut slide must not finish later
        QCOMPARE(page()->row(), 0);
        verifyListMode();
    }

    void theDetailsToggleOpensTheFirstRow()
    {
        const QRect start = rowRect(0);
        emit m_screen->detailsToggle()->clicked();
        QVERIFY(m_screen->detailsToggle()->isSelected());
        QCOMPARE(page()->row(), 0);
        QCOMPARE(page()->id(), idOfRow(0));
        QCOMPARE(animationOf(page(), "geometry")->startValue().toRect(), start);
        QTRY_VERIFY(page()->scrollArea()->isVisible());

        // Once shown, the toggle changes nothing.
        emit m_screen->detailsToggle()->clicked();
        // Null here means that no second zoom has started on the page already open.
        QVERIFY(!animationOf(page(), "geometry"));
        QTest::keyClick(page(), Qt::Key_Escape);
        QTRY_VERIFY(page()->isHidden());
    }

    void theDetailsToggleWithoutRowsDoesNothing()
    {
        m_screen->navigation()->setCurrentNavItem(0, 3); // last heard: none yet
        QCOMPARE(FilterManager::instance()->currentGroup(), int(FilterManager::ChannelLastHeard));
        QTRY_COMPARE(model()->rowCount(), 0);
        // Called directly, past the toggle. With no row to show, the screen must stay in list
        // mode, and showDetailsBtn below returns null instead of a page.
        m_screen->showDetailList();
        QVERIFY(page()->isHidden());
        QVERIFY(!m_screen->detailArea()->isVisible());
        QVERIFY(m_screen->listToggle()->isSelected());
        QVERIFY(!m_screen->detailsToggle()->isSelected());
        QVERIFY(!m_screen->showDetailsBtn(0));
        QVERIFY(page()->isHidden());
    }

    // Another list chosen while a page shows: the page goes, and with it its arrows, which sit
    // on the host area above every list.
    void aPageLeftForAnotherListTakesItsArrows_data()
    {
        // The first case stays under the same top entry and picks the empty last-heard list, where
        // the page's row 1 does not exist. The second changes the top entry as well.
        QTest::addColumn<int>("topId");
        QTest::addColumn<int>("rowId");
        QTest::newRow("a list of the same kind without the page's row") << 0 << 3;
        QTest::newRow("a list of another kind") << 15 << 19;
    }

    void aPageLeftForAnotherListTakesItsArrows()
    {
        QFETCH(int, topId);
        QFETCH(int, rowId);
        // The slot before, or the first data row, left another list chosen, so the favourites are
        // brought back before a row is opened.
        m_screen->navigation()->setCurrentNavItem(0, 1);
        QTRY_COMPARE(model()->rowCount(), int(kStations.size()));
        openRow(1);
        QTRY_VERIFY(page()->upArrow()->isVisible());
        // As a click on the entry: the top entry's list kind, then its list.
        emit m_screen->navigation()->menuChanged(topId);
        m_screen->navigation()->setCurrentNavItem(topId, rowId);
        QTRY_VERIFY(page()->isHidden());
        // isVisible would also be false if the host area itself were hidden. isVisibleTo asks
        // whether the arrow would show inside it, so it proves that the arrow was hidden.
        QVERIFY(!page()->upArrow()->isVisibleTo(m_screen->hostArea()));
        QVERIFY(!page()->downArrow()->isVisibleTo(m_screen->hostArea()));
        // Coming back to the favourites must not bring the arrows up again either.
        m_screen->navigation()->setCurrentNavItem(0, 1);
        QTRY_COMPARE(model()->rowCount(), int(kStations.size()));
        QVERIFY(!page()->upArrow()->isVisibleTo(m_screen->hostArea()));
        verifyListMode();
    }

    void resizingFitsTheShownPage()
    {
        m_screen->navigation()->setCurrentNavItem(0, 1);
        QTRY_COMPARE(model()->rowCount(), int(kStations.size()));
        openRow(2);
        // The page has to follow within the resize itself, as the next line compares without
        // waiting.
        m_screen->resize(m_screen->width() - 40, m_screen->height() - 20);
        QCOMPARE(page()->size(), m_screen->detailArea()->size());
        // The arrows stay centred on the page.
        const QWidget* host = m_screen->hostArea();
        const int centre = page()->mapTo(host, QPoint(page()->width() / 2, 0)).x();
        // With the page's centre at x = 480 and an arrow 40 wide, the arrow stands at 480 - 20 - 3
        // = 457.
        QCOMPARE(page()->downArrow()->x(), centre - page()->downArrow()->width() / 2 - 3);
        QCOMPARE(page()->upArrow()->x(), page()->downArrow()->x());
        QTest::keyClick(page(), Qt::Key_Escape);
        QTRY_VERIFY(page()->isHidden());
        m_screen->resize(m_screen->width() + 40, m_screen->height() + 20);
    }
};

QL_TEST_WIDGETS_MAIN(DetailSwitchingTest)
#include "tst_detailswitching.moc"

/*
 * Drives the list screen as a user would and checks that its parts agree: a navigation entry sets
 * the group of the FilterManager, the group decides which list and result model are current, and
 * the labels, notices and scroll position follow. The tests share one screen, made by the first
 * test after initTestCase(), and run in the order of their declaration, so several rely on the
 * entry, size or counters an earlier one left. Web requests go to a local fake service and dialogs
 * are recorded instead of opened, which lets both be counted.
 */
#include "abstractfiltermodel.h"
#include "abstractlistview.h"
#include "dialogrecorder.h"
#include "fakewebservice.h"
#include "filtermanager.h"
#include "firsthelppopup.h"
#include "label.h"
#include "lineedit.h"
#include "listmodel.h"
#include "listregistration.h"
#include "listscreenhost.h"
#include "navigationview.h"
#include "navigationviewtable.h"
#include "playerextrascreen.h"
#include "playerpanelhost.h"
#include "playerpopup.h"
#include "playerview.h"
#include "questionanswer.h"
#include "recordingclock.h"
#include "resultarea.h"
#include "screendialoghost.h"
#include "screenfixture.h"
#include "skinwidgethelpers.h"

#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeView>

using namespace ScreenFixture;

namespace
{

// The current list shows, or a panel about its empty result covers it.
bool listOrPanelShown(PlayerExtraScreen* screen)
{
    // The first-steps help is asked about first because it hides the whole content area, list
    // included. The notice about an empty result replaces only the list, so there the notice
    // itself has to be visible.
    if (screen->firstHelpPopup())
        return !screen->contentArea()->isVisibleTo(screen);
    if (screen->emptyListPopup())
        return screen->emptyListPopup()->isVisibleTo(screen);
    return screen->currentListView()->isVisibleTo(screen);
}

// Gives -1 without a current row, since 0 is a valid menu id.
int currentMenuId(PlayerExtraScreen* screen)
{
    QTreeWidgetItem* item = screen->navigation()->currentItem();
    return item ? item->data(0, NavigationView::MenuIdRole).toInt() : -1;
}

} // namespace

class PlayerExtraScreenTest : public QObject
{
    Q_OBJECT

    FakeWebService m_service;
    // The window becomes the parent of the screen and so deletes it; m_screen below is a plain
    // pointer that owns nothing. The service is declared before the window and is therefore
    // destroyed after it.
    std::unique_ptr<MainWindowDouble> m_window;
    DialogRecorder m_dialogs;
    PlayerExtraScreen* m_screen = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.startAsService());
        QVERIFY(Database::instance()->isOpen());
        SkinFixture::load(QStringLiteral("navi"));
        registerListModels();
        m_window = std::make_unique<MainWindowDouble>();
    }

    void withoutStoredPositionFavouritesOpen()
    {
        // Has to come before setupUi(): with no stored position the screen opens the stations'
        // favourites, menu id 1.
        clearSetting("NavigationView");
        m_screen = PlayerExtraScreen::instance();
        // The shell registers the screen's ports; here the test does.
        ListScreenHost::setInstance(m_screen);
        m_screen->setParent(&m_window->window);
        m_screen->setGeometry(0, 112, 800, 520);
        m_screen->setupUi();
        m_window->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window->window));

        // The chain is checked link by link: the navigation row, the group, the label that belongs
        // to the entry, and the result model of the stations, which is kind 0.
        QCOMPARE(currentMenuId(m_screen), 1);
        QCOMPARE(FilterManager::instance()->currentGroup(), int(FilterManager::ChannelFavorite));
        QVERIFY(m_screen->addStationLabel()->isVisibleTo(m_screen));
        QVERIFY(!m_screen->addPodcastLabel()->isVisibleTo(m_screen));
        QVERIFY(!m_screen->newWishListLabel()->isVisibleTo(m_screen));
        QCOMPARE(m_screen->currentResultModel(),
                 m_screen->resultModel(PlayerExtraScreen::Stations));
        QCOMPARE(m_screen->resultModel(0)->group(), FilterManager::ChannelFavorite);
        QVERIFY(listOrPanelShown(m_screen));
        QVERIFY(!m_screen->navigation()->verticalScrollBar()->isVisible());
        QCOMPARE(m_screen->navigation()->height(), m_screen->navigation()->rowsHeight());

        emit m_screen->addStationLabel()->clicked();
        // takeLast() also removes the record, so that later tests can require an empty list of
        // opened dialogs.
        QCOMPARE(m_dialogs.opened.takeLast(), qMakePair(QString("station"), 0));
    }

    void skinEntryFollowsTheLastHeardStations()
    {
        QTreeWidgetItem* stations = m_screen->navigation()->topLevelItem(0);
        QCOMPARE(stations->child(2)->text(0), QString("TEXT_NAVI_LAST"));
        // Index 3 is the row directly after the last heard stations at index 2, counting the
        // reserved first row.
        QCOMPARE(stations->child(3)->data(0, NavigationView::MenuIdRole).toInt(), 200);
        QCOMPARE(m_screen->skinEntries().size(), 1);
        // The query is found by the number 2; a number without an entry, such as 4, gives an empty
        // string.
        QCOMPARE(m_screen->getSkinNaviValue(2), m_screen->skinEntries().first()->query);
        QVERIFY(m_screen->getSkinNaviValue(4).isEmpty());
    }

    void storedPositionOpensItsDefaultLeaf_data()
    {
        // The stored value names a top twice, which stands for its default leaf. The kind is the
        // index for listView() and resultModel(): 0 for stations, 1 for broadcasts, 2 for
        // recordings and 3 for podcasts.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("menuId");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("kind");
        QTest::newRow("6|6") << "6|6" << 9 << 20 << 3;
        QTest::newRow("15|15") << "15|15" << 16 << 8 << 1;
        QTest::newRow("11|11") << "11|11" << 12 << 14 << 2;
        QTest::newRow("0|0") << "0|0" << 1 << 3 << 0;
    }
    void storedPositionOpensItsDefaultLeaf()
    {
        QFETCH(QString, stored);
        QFETCH(int, menuId);
        QFETCH(int, group);
        QFETCH(int, kind);
        // The leaf indexes kept by the navigation would override the default leaves, so they are
        // cleared for these tops. The podcasts top gets a fixed index instead; passing its search
        // here would start the refresh that podcastRefreshRunsOnceForTheFirstPodcastSearch()
        // expects not to have run.
        for (int top : {0, 11, 15})
            clearSetting(QStringLiteral("AktNavItem_%1").arg(top));
        // The podcasts top reopens the subscribed podcasts, so the search is not passed.
        Database::instance()->setSysVal("AktNavItem_6", "1", true);
        Database::instance()->setSysVal("NavigationView", stored, true);
        m_screen->restoreNavigation();
        QCOMPARE(currentMenuId(m_screen), menuId);
        QCOMPARE(FilterManager::instance()->currentGroup(), group);
        QCOMPARE(m_screen->currentListView(), m_screen->listView(kind));
        QCOMPARE(m_screen->resultModel(kind)->group(), FilterManager::Group(group));
        QVERIFY(listOrPanelShown(m_screen));
        // Only one list may be visible at a time. A kind can be without a view, so the pointer is
        // tested before its visibility.
        for (int other = 0; other < PlayerExtraScreen::KindCount; ++other)
            if (other != kind && m_screen->listView(other))
                QVERIFY(!m_screen->listView(other)->isVisibleTo(m_screen));
        QCOMPARE(m_screen->addPodcastLabel()->isVisibleTo(m_screen), menuId == 9);
        QCOMPARE(m_screen->addStationLabel()->isVisibleTo(m_screen), menuId == 1);
    }

    void choosingTheCurrentGroupAgainChangesNothing()
    {
        FilterManager* manager = FilterManager::instance();
        QTreeView* tree = ExtraView::instance()->filterView();
        // The marker is a style sheet that setGroup() would replace. If it is still there
        // afterwards, the call left the tree alone, which the two signal counts by themselves
        // would not show.
        const QString marked = QStringLiteral("QTreeView { }");
        tree->setStyleSheet(marked);
        QSignalSpy queries(manager, &FilterManager::selectChanged);
        QSignalSpy groups(manager, &FilterManager::groupChanged);
        ExtraView::instance()->setGroup(manager->currentGroup());
        QCOMPARE(queries.size(), 0);
        QCOMPARE(groups.size(), 0);
        QCOMPARE(tree->styleSheet(), marked);

        // A real change of group sends groupChanged once and at least one query, and picks the
        // tree's style sheet by group: the station search has another one than the top stations.
        ExtraView::instance()->setGroup(FilterManager::ChannelSearch);
        QCOMPARE(groups.size(), 1);
        QVERIFY(queries.size() >= 1);
        QCOMPARE(tree->styleSheet(), resourceText(":/filterview_ebenen_style"));
        ExtraView::instance()->setGroup(FilterManager::ChannelTop);
        QCOMPARE(tree->styleSheet(), resourceText(":/filterview_style"));
    }

    void podcastRefreshRunsOnceForTheFirstPodcastSearch()
    {
        // The pause gives an unwanted request the time to reach the service before it is counted.
        QTest::qWait(200); // nothing happens: no refresh for the subscribed podcasts
        // Subscribed podcasts (group 20) were shown above: no refresh.
        QVERIFY(!m_screen->podcastRefreshStarted());
        QCOMPARE(m_service.serviceRequests("UpdatePodcast").size(), 0);

        m_screen->navigation()->setCurrentNavItem(6, 7); // the podcast search
        QCOMPARE(FilterManager::instance()->currentGroup(), int(FilterManager::PodcastSearch));
        // The refresh begins while the entry is being chosen, so the flag and the notice are
        // checked without waiting. The answers arrive later, and the notice goes once no request
        // is pending.
        QVERIFY(m_screen->podcastRefreshStarted());
        QVERIFY(m_screen->podcastUpdatePopup());
        QCOMPARE(m_screen->podcastUpdatePopup()->kind(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(m_screen->pendingPodcastRequests(), 0, 20000);
        QVERIFY(!m_screen->podcastUpdatePopup());
        QCOMPARE(m_service.serviceRequests("UpdatePodcast").size(), 1);
        QCOMPARE(m_service.serviceRequests("UpdatePodFolgen").size(), 1);

        // The detour over the subscribed podcasts is needed because choosing the current group
        // again does nothing. Only a real return to the search shows that the refresh is not
        // repeated.
        m_screen->navigation()->setCurrentNavItem(6, 9);
        m_screen->navigation()->setCurrentNavItem(6, 7);
        QVERIFY(!m_screen->podcastUpdatePopup());
        QTest::qWait(100); // nothing happens: no second refresh
        QCOMPARE(m_service.serviceRequests("UpdatePodcast").size(), 1);
        QCOMPARE(m_service.serviceRequests("UpdatePodFolgen").size(), 1);
    }

    void deleteLabelFollowsTheWishListIndex()
    {
        m_screen->navigation()->setCurrentNavItem(15, 18);
        QCOMPARE(FilterManager::instance()->currentGroup(), int(FilterManager::BroadcastWishList));
        QVERIFY(m_screen->newWishListLabel()->isVisibleTo(m_screen));
        // The values alternate between hidden and shown: 0 hides the label, 4 shows it, -1 hides
        // it and 2 shows it again. Each round therefore has to change something, and a label that
        // never moves cannot pass.
        for (int index : {0, 4, -1, 2}) {
            m_screen->slotCurrentWishListIndexChanged(index);
            QCOMPARE(m_screen->deleteWishListLabel()->isVisibleTo(m_screen), index > 0);
            QCOMPARE(m_screen->wishListSeparator()->isVisibleTo(m_screen), index > 0);
        }
        emit m_screen->newWishListLabel()->clicked();
        QCOMPARE(m_dialogs.opened.takeLast(), qMakePair(QString("wishlist"), 0));
    }

    // Choosing a wish list in the filter tree offers to delete it; the first row does not.
    void choosingAWishListOffersItsDeletion()
    {
        QSqlQuery insert(Database::instance()->connection());
        QVERIFY(insert.exec("insert into pdb_periodical_recording (id,eintrag_typ,stichwort) "
                            "values (77,3,'Krimi')"));
        FilterManager* manager = FilterManager::instance();
        // The row was written straight to the table, so the model has to read its data again
        // before the new wish list appears. The same holds after the row is deleted below.
        manager->updateModel();
        AbstractFilterModel* model = manager->model(FilterManager::BroadcastWishList);
        QVERIFY(model);
        // The new wish list is row 1, because row 0 is taken by the entry that cannot be deleted.
        QCOMPARE(model->index(1, 0).data().toString(), QString("Krimi (0)"));
        manager->slotClicked(model->index(1, 0));
        QVERIFY(m_screen->deleteWishListLabel()->isVisibleTo(m_screen));
        manager->slotClicked(model->index(0, 0));
        QVERIFY(!m_screen->deleteWishListLabel()->isVisibleTo(m_screen));
        QVERIFY(insert.exec("delete from pdb_periodical_recording where id = 77"));
        manager->updateModel();
    }

    void wishListIsDeletedOnlyOnYes()
    {
        QTest::qWait(300); // queued list work of the group change
        // Set after the pause, because list work still queued from the change of group could
        // otherwise replace the index.
        m_screen->slotCurrentWishListIndexChanged(2);
        m_screen->slotDeleteWishlist();
        // Answer 0 declines, and nothing may be recorded. Answer 1 below confirms, and the index 2
        // set beforehand is handed on.
        QVERIFY(answerQuestion(m_screen->hostArea(), 0));
        QVERIFY(m_dialogs.opened.isEmpty());

        m_screen->slotCurrentWishListIndexChanged(2);
        m_screen->slotDeleteWishlist();
        // Checked between question and answer: asking alone must not delete anything.
        QVERIFY(m_dialogs.opened.isEmpty());
        QVERIFY(answerQuestion(m_screen->hostArea(), 1));
        QCOMPARE(m_dialogs.opened, (QList<QPair<QString, int>>{{"delete", 2}}));
        m_dialogs.opened.clear();
    }

    void emptyListAndFirstHelpPanels()
    {
        m_screen->navigation()->setCurrentNavItem(11, 13); // planned recordings
        // The notice takes the place of the list alone and gives it back when hidden, whereas the
        // first-steps help further down hides the whole content area.
        m_screen->showEmptyListPopup(16);
        QVERIFY(m_screen->emptyListPopup());
        QVERIFY(!m_screen->currentListView()->isVisibleTo(m_screen));
        m_screen->hideEmptyListPopup();
        QVERIFY(!m_screen->emptyListPopup());
        QVERIFY(m_screen->currentListView()->isVisibleTo(m_screen));

        m_screen->showFirstHelp(16);
        // A picture number of 0 means that the skin has no help for this list. Then no panel is
        // expected, and only the state after the result is checked.
        if (FirstHelpPopup::picture(16) != 0) {
            QVERIFY(m_screen->firstHelpPopup());
            QVERIFY(!m_screen->contentArea()->isVisibleTo(m_screen));
        }
        // A result arrives: the help goes and the list is back.
        ExtraView::instance()->onResultCountChanged(3);
        QVERIFY(!m_screen->firstHelpPopup());
        QVERIFY(m_screen->contentArea()->isVisibleTo(m_screen));
    }

    // Opened again, a list first runs its former query, then the current one: when only the
    // former found nothing, the list shows without the notice that it is empty.
    void aListOpenedAgainShowsItsRowsWithoutTheEmptyNotice()
    {
        const QDateTime before(QDate(2026, 12, 13), QTime(19, 30));
        RecordingClock::setSource([&before] { return before; });
        // A failed QVERIFY or QCOMPARE returns from the test at once. The guards put the clock
        // back and delete the two rows on that way out too.
        const auto restore = qScopeGuard([] { RecordingClock::setSource(nullptr); });
        QSqlQuery query(Database::instance()->connection());
        // The one being recorded from the hour on, and a planned one tomorrow.
        QVERIFY(query.exec("insert into pdb_sendungen (id,channel_id,sendung_name,genre,datum,"
                           "dauer,status) values (9001,10,'Zur vollen Stunde',0,"
                           "'2026-12-13T20:00:00',3600,3),(9002,10,'Morgen',0,"
                           "'2026-12-14T20:00:00',3600,1)"));
        const auto drop = qScopeGuard([] {
            QSqlQuery(Database::instance()->connection())
                .exec("delete from pdb_sendungen where id in (9001,9002)");
        });
        // At 19:30 neither broadcast has begun, since the first starts at 20:00, so the list is
        // empty and its notice is up.
        m_screen->navigation()->setCurrentNavItem(15, 17); // running now
        QCOMPARE(m_screen->currentResultModel()->rowCount(), 0);
        QVERIFY(m_screen->emptyListPopup());
        // Leaves the list, as choosing the same entry again would not open it anew.
        m_screen->navigation()->setCurrentNavItem(15, 16);

        // A minute after the hour the broadcast being recorded runs.
        const QDateTime after(QDate(2026, 12, 13), QTime(20, 1));
        // At 20:01 broadcast 9001 is running: it began at 20:00 and lasts 3600 seconds, until
        // 21:00. Broadcast 9002 starts a day later and stays out, which leaves one row.
        RecordingClock::setSource([&after] { return after; });
        m_screen->navigation()->setCurrentNavItem(15, 17);
        QCOMPARE(FilterManager::instance()->currentGroup(),
                 int(FilterManager::BroadcastNowRunning));
        QCOMPARE(m_screen->currentResultModel()->rowCount(), 1);
        QVERIFY(!m_screen->emptyListPopup());
        QVERIFY(m_screen->currentListView()->isVisibleTo(m_screen));
    }

    // The first-steps notice made before its host has its final size is centred on the host
    // once it has.
    void firstHelpStaysCentredOnItsHost()
    {
        if (FirstHelpPopup::picture(16) == 0)
            QSKIP("the skin has no first-steps help for the planned recordings");
        m_screen->navigation()->setCurrentNavItem(11, 13); // planned recordings
        m_screen->showFirstHelp(16);
        FirstHelpPopup* help = m_screen->firstHelpPopup();
        QVERIFY(help);
        m_screen->resize(m_screen->width() + 60, m_screen->height() + 40);
        // The expected place is worked out anew at each try, because host and card may still
        // change size. The card sits 10 pixels below the middle: a host 400 high and a card 300
        // high give 100 / 2 + 10 = 60. A card 450 high would give -15, which is raised to 0.
        const auto centred = [this, help] {
            const QWidget* host = m_screen->hostArea();
            // A host lower than the card keeps its top in sight.
            return QPoint(qMax(0, (host->width() - help->width()) / 2),
                          qMax(0, (host->height() - help->height()) / 2 + 10));
        };
        QTRY_COMPARE(help->pos(), centred());
        // Takes back the enlargement, so that the following tests find the size they started with,
        // and checks that the card follows a shrinking host as well.
        m_screen->resize(m_screen->width() - 60, m_screen->height() - 40);
        QTRY_COMPARE(help->pos(), centred());
        m_screen->hideFirstHelp();
    }

    void resizeEmitsResizedAndRebuildsTheMask()
    {
        QSignalSpy resized(m_screen, &PlayerExtraScreen::resized);
        // Mask and background are pictures of the screen's size, so both have to be made again
        // whenever it changes.
        m_screen->resize(760, 500);
        QVERIFY(resized.size() >= 1);
        QCOMPARE(m_screen->windowMask().size(), QSize(760, 500));
        QCOMPARE(m_screen->backgroundPixmap().size(), QSize(760, 500));
        // The point (0, 499) is the lower left corner, in the last of the 500 rows. It is compared
        // with a point inside the frame, halfway across the width of 760.
        const QImage mask = m_screen->windowMask().toImage();
        // The middle of the frame shows; the list toggle sits at the host's right edge.
        QVERIFY(mask.pixelIndex(380, 120) != mask.pixelIndex(0, 499) ||
                mask.pixelIndex(380, 120) == 1);
        QVERIFY(m_screen->listToggle()->geometry().right() < m_screen->hostArea()->width());

        resized.clear();
        // Returns to the size set by the first test. The spy was emptied just before, so a single
        // resize has to give exactly one signal.
        m_screen->resize(800, 520);
        QCOMPARE(resized.size(), 1);
        QCOMPARE(m_screen->windowMask().size(), QSize(800, 520));
    }

    void togglesKeepTheirPlacesAndNeverOverlap_data()
    {
        // Short texts must stand at fixed distances from the right edge. Long ones may move the
        // labels, and only their order and the gaps between them are checked.
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("fixedPlaces");
        QTest::newRow("short texts") << "Details"
                                     << "Liste" << true;
        QTest::newRow("long texts") << "TEXT_EXTRA_DETAILS_LONG"
                                    << "TEXT_EXTRA_LIST_LONG" << false;
    }

    void togglesKeepTheirPlacesAndNeverOverlap()
    {
        QFETCH(QString, details);
        QFETCH(QString, list);
        QFETCH(bool, fixedPlaces);
        Label* detailsToggle = m_screen->detailsToggle();
        Label* separator = m_screen->toggleSeparator();
        Label* listToggle = m_screen->listToggle();
        // The labels belong to the shared screen, so their texts are kept here and put back at the
        // end.
        const QString oldDetails = detailsToggle->text();
        const QString oldList = listToggle->text();
        const QString oldSeparator = separator->text();
        detailsToggle->setText(details);
        detailsToggle->adjustSize();
        listToggle->setText(list);
        listToggle->adjustSize();
        separator->setText(QStringLiteral("|"));
        separator->adjustSize();
        // The resize makes the screen place the labels for their new texts; changing a text and
        // its size alone leaves the old places. The host's width is read only afterwards, because
        // the places count from its right edge.
        m_screen->resize(m_screen->width() + 10, m_screen->height());

        const int width = m_screen->hostArea()->width();
        if (fixedPlaces) {
            // In a host 500 wide the labels start at 368, 421 and 429. That leaves 53 pixels for
            // the first label, which is enough for the short text only.
            QCOMPARE(detailsToggle->x(), width - 132);
            QCOMPARE(separator->x(), width - 79);
            QCOMPARE(listToggle->x(), width - 71);
        }
        QVERIFY(detailsToggle->geometry().right() < separator->x());
        // right() is the last pixel column inside a rectangle. The separator may therefore reach
        // the first column of the list label, but not go beyond it.
        QVERIFY(separator->geometry().right() < listToggle->x() + 1);
        QVERIFY(listToggle->geometry().right() < width);
        for (Label* label : {detailsToggle, separator, listToggle})
            QCOMPARE(label->y(), 1);

        detailsToggle->setText(oldDetails);
        detailsToggle->adjustSize();
        listToggle->setText(oldList);
        listToggle->adjustSize();
        separator->setText(oldSeparator);
        separator->adjustSize();
    }

    // A new filter, search or group opens its list at the top; a list read anew for the same
    // choice (the database changed) keeps its place and its chosen row.
    void aNewChoiceOpensItsListAtTheTop()
    {
        // Forty stations in the charts, the first twenty of them rock.
        QSqlQuery query(Database::instance()->connection());
        // Rock and Jazz are main genres, and each has one genre below it: 811 belongs to 801 and
        // 821 to 802. The stations are tied to the lower genres only, so choosing Rock has to find
        // them through this relation.
        QVERIFY(query.exec("insert into define_genre (id,name,name_en,sequence) values "
                           "(801,'Rock','Rock',1),(802,'Jazz','Jazz',2),(811,'Hard Rock',"
                           "'Hard Rock',3),(821,'Bebop','Bebop',4)"));
        QVERIFY(query.exec("insert into relation_genre_genre (id,main_id) values (811,801),"
                           "(821,802)"));
        for (int i = 1; i <= 40; ++i) {
            // The number is padded to two digits, from "Welle 01" to "Welle 40". The shared first
            // word is what the typed search looks for later.
            const QVariantList binds = {800 + i, QString("Welle %1").arg(i, 2, 10, QChar('0'))};
            QVERIFY(query.prepare("insert into rdb_stations (id,name,typ_id,land_id) values "
                                  "(?,?,0,0)"));
            for (const QVariant& bind : binds)
                query.addBindValue(bind);
            QVERIFY(query.exec());
            QVERIFY(query.prepare("insert into rdb_channels (id,station_id,name,changetime,"
                                  "ratingsum,ratingcount) values (?,?,'Live',"
                                  "'2024-01-01T00:00:00',0,0)"));
            query.addBindValue(8000 + i);
            query.addBindValue(800 + i);
            QVERIFY(query.exec());
            // Stations 1 to 20 get Hard Rock, the other twenty Bebop. That makes 20 rows for Rock
            // out of 40.
            QVERIFY(query.exec(QString("insert into relation_channel_genre (channel_id,genre_id) "
                                       "values (%1,%2)")
                                   .arg(8000 + i)
                                   .arg(i <= 20 ? 811 : 821)));
            QVERIFY(query.exec(QString("insert into rdb_topsender (id,time) values (%1,%2)")
                                   .arg(8000 + i)
                                   .arg(i)));
        }
        ExtraView* column = ExtraView::instance();
        // Clears the typed text and goes back to the favourites on every way out, including a
        // failed check.
        const auto back = qScopeGuard([&] {
            column->searchField()->clear();
            m_screen->navigation()->setCurrentNavItem(0, 1);
        });
        m_screen->navigation()->setCurrentNavItem(0, 4); // stations, search
        AbstractListView* list = m_screen->currentListView();
        ListModel* rows = m_screen->currentResultModel();
        QTRY_COMPARE(rows->rowCount(), 40);
        QScrollBar* bar = list->verticalScrollBar();
        // The list scrolled to its end; its offset, 0 when it cannot scroll.
        const auto scrollDown = [&] {
            // The scroll range may grow only after the view has laid out its new rows, so this
            // waits for it. A list that stays too short gives 0, which the callers reject, because
            // a list that cannot scroll would prove nothing.
            if (!QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000))
                return 0;
            bar->setValue(bar->maximum());
            return bar->value();
        };
        // Waits for the whole result of a search or a choice.
        const auto waitForRows = [&](const std::function<void()>& choose) {
            // The spy exists before choose() runs, so a result that arrives during the call is
            // recorded. wait() notices only signals that come after it has begun, hence the second
            // condition.
            QSignalSpy counts(rows, &ListModel::newResultCount);
            choose();
            QVERIFY(counts.wait(10000) || !counts.isEmpty());
        };

        // Read anew: the place and the chosen row stay.
        int offset = scrollDown();
        QVERIFY(offset > 0);
        // Takes a row just above the lower edge of the scrolled list. It is in view already, so
        // making it current gives the list no reason to move far.
        const QModelIndex chosen = list->indexAt(QPoint(5, list->viewport()->height() - 5));
        list->setCurrentIndex(chosen);
        // Reading the list anew can make the model index invalid, so the chosen row is recognised
        // by its id.
        const int chosenId = chosen.data().toInt();
        waitForRows([] { FilterManager::instance()->slotRefreshListModel(); });
        QCOMPARE(bar->value(), offset);
        QCOMPARE(list->currentIndex().data().toInt(), chosenId);

        // A genre chosen in the filter tree.
        QTreeView* tree = column->filterView();
        // Without the animation the rows below an opened entry are at their final places at once,
        // where clickRow() aims.
        tree->setAnimated(false);
        // Searches the direct children of the parent by their text and sends a real mouse click to
        // the middle of the row, so the row has to be visible. An invalid index means that no
        // child has this name.
        const auto clickRow = [&](const QString& name, const QModelIndex& parent) {
            const QAbstractItemModel* filters = tree->model();
            for (int row = 0; row < filters->rowCount(parent); ++row) {
                const QModelIndex index = filters->index(row, 0, parent);
                if (index.data().toString() == name) {
                    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                                      tree->visualRect(index).center());
                    return index;
                }
            }
            return QModelIndex();
        };
        QVERIFY(clickRow("TEXT_FILTER_GENRE", QModelIndex()).isValid());
        // The genres below the entry may be filled in only after the click, so the test waits for
        // the first of them before it clicks one.
        QTRY_VERIFY(tree->model()->rowCount(tree->model()->index(0, 0)) > 0);
        // Each change starts from a scrolled list. Otherwise an offset of 0 afterwards would not
        // show that the new choice moved it to the top.
        QVERIFY(scrollDown() > 0);
        waitForRows([&] { QVERIFY(clickRow("Rock", tree->model()->index(0, 0)).isValid()); });
        QCOMPARE(rows->rowCount(), 20);
        QCOMPARE(bar->value(), 0);

        // A search typed, then read anew.
        QVERIFY(scrollDown() > 0);
        // The keys go to the search field one by one, as typed. A result may still be on its way
        // after the first count, so the offset is read only when none is pending.
        waitForRows([&] { QTest::keyClicks(column->searchField(), "Welle"); });
        QTRY_VERIFY(!rows->resultPending());
        QCOMPARE(bar->value(), 0);
        offset = scrollDown();
        QVERIFY(offset > 0);
        // Reads the list again with the same text, which counts as the same choice, so the offset
        // must survive here as it did without a search.
        waitForRows([] { FilterManager::instance()->slotRefreshListModel(); });
        QCOMPARE(bar->value(), offset);

        // Another group of the same list.
        QVERIFY(scrollDown() > 0);
        m_screen->navigation()->setCurrentNavItem(0, 2); // top stations
        // All forty stations were entered in rdb_topsender, so the charts show 40 rows whatever
        // was typed or chosen in the search before.
        QTRY_COMPARE(rows->rowCount(), 40);
        QCOMPARE(bar->value(), 0);
    }
};

QL_TEST_WIDGETS_MAIN(PlayerExtraScreenTest)
#include "tst_playerextrascreen.moc"

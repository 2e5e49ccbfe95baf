/*
 * Checks how the filter manager creates the groups' models, passes on the signals of the shown one
 * and reacts to empty results and clicks. initTestCase registers a factory for each group that
 * hands out a test model and counts its calls. The manager is a single instance that keeps its
 * view and models from slot to slot, so the order matters: the first slot needs a manager without
 * a view and then gives it one. Later slots rely on models that earlier ones had created, such as
 * that of group 5. Signal spies stand in for the list and the search field.
 */
#include "browsehosts.h"
#include "filtermodelfactory.h"
#include "imagemanager.h"
#include "listmodel.h"
#include "testfiltermodel.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

#include <array>

namespace
{
// The cast holds because the factories registered in initTestCase return nothing but
// TestFilterModel. The group must have been chosen once before, as a group not yet shown has no
// model.
TestFilterModel* testModel(int group)
{
    return static_cast<TestFilterModel*>(FilterManager::instance()->model(group));
}
} // namespace

class TestFilterManager : public QObject
{
    Q_OBJECT

    QTreeView m_view;
    // Indexed by group number, with entry 0 unused, so its size must be at least GroupCount + 1.
    std::array<int, 21> m_created{};

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(openTestDatabase());
        for (int group = 1; group <= FilterManager::GroupCount; ++group) {
            // The factory runs later, when its group is first chosen, so it keeps its own copy of
            // the group number.
            FilterModelFactory::registerModel(group, [this, group] {
                ++m_created[group];
                return new TestFilterModel();
            });
        }
    }

    void nothingWithoutFilterView()
    {
        FilterManager* manager = FilterManager::instance();
        QSignalSpy groups(manager, &FilterManager::groupChanged);
        // Without a view there is nothing to show a model in: no signal is sent, and no model is
        // created for group 3.
        manager->setGroup(3);
        QCOMPARE(groups.size(), 0);
        QVERIFY(!manager->model(3));
        // Every later slot works with this view.
        manager->setFilterView(&m_view);
    }

    void choosingAGroupCreatesItsModelOnce()
    {
        FilterManager* manager = FilterManager::instance();
        QSignalSpy groups(manager, &FilterManager::groupChanged);
        QSignalSpy queries(manager, &FilterManager::selectChanged);
        QSignalSpy texts(manager, &FilterManager::searchStringChanged);
        manager->setGroup(3);
        QCOMPARE(m_created[3], 1);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.at(0).at(0).value<FilterManager::Group>(), FilterManager::ChannelFavorite);
        QCOMPARE(m_view.model(), manager->model(3));
        QCOMPARE(texts.size(), 1);
        // The number of queries is left open; what matters is that the last one carries the bound
        // form of the text and the group it belongs to.
        QVERIFY(!queries.isEmpty());
        const QList<QVariant> last = queries.last();
        QCOMPARE(last.at(1).toString(), QString("select ?"));
        QCOMPARE(last.at(2).value<FilterManager::Group>(), FilterManager::ChannelFavorite);

        // Going to group 5 and back to 3 must find the first model again, so both counters stay at
        // 1.
        manager->setGroup(5);
        manager->setGroup(3);
        QCOMPARE(m_created[3], 1);
        QCOMPARE(m_created[5], 1);
        QCOMPARE(manager->currentModel(), manager->model(3));

        // A number outside the groups creates nothing; the shown model stays and re-sends.
        groups.clear();
        queries.clear();
        manager->setGroup(25);
        QCOMPARE(groups.size(), 0);
        QCOMPARE(manager->currentGroup(), 3);
        QVERIFY(!queries.isEmpty());
    }

    void onlyTheCurrentModelIsForwarded()
    {
        FilterManager* manager = FilterManager::instance();
        manager->setGroup(3);
        QSignalSpy queries(manager, &FilterManager::selectChanged);
        QSignalSpy texts(manager, &FilterManager::searchStringChanged);
        QSignalSpy errors(manager, &FilterManager::searchStringError);
        // The same three calls go to group 5, which is in the background, and to group 3, which is
        // shown. The counts below are those of one model; forwarding both would double them.
        for (int group : {5, 3}) {
            TestFilterModel* model = testModel(group);
            model->forceUpdate();
            model->setSearchString("xy");
            model->slotBack();
        }
        QCOMPARE(queries.size(), 2);
        QCOMPARE(queries.at(0).at(2).value<FilterManager::Group>(), FilterManager::ChannelFavorite);
        QCOMPARE(texts.size(), 1);
        // slotBack takes the last letter away, so "xy" arrives as "x".
        QCOMPARE(texts.at(0).at(0).toString(), QString("x"));
        QCOMPARE(errors.size(), 1);
        // The models outlive this slot, so their search texts are emptied for the slots that
        // follow.
        testModel(3)->setSearchString("");
        testModel(5)->setSearchString("");
    }

    void refreshRequests()
    {
        FilterManager* manager = FilterManager::instance();
        // Group 2 is chosen just to have its model created; group 3 is then the one shown.
        manager->setGroup(2);
        manager->setGroup(3);
        QSignalSpy skin(manager->model(2), &AbstractFilterModel::selectChanged);
        QSignalSpy top(manager->model(5), &AbstractFilterModel::selectChanged);
        QSignalSpy shown(manager->model(3), &AbstractFilterModel::selectChanged);
        // None of these three calls may refresh anything. Group 2 has a model but is exempt from
        // refreshing, while 0 and 21 lie outside the groups.
        manager->updateGroupModel(2);
        manager->updateGroupModel(0);
        manager->updateGroupModel(21);
        QCOMPARE(skin.size(), 0);
        // Group 5 is refreshed although it is not the one shown.
        manager->updateGroupModel(5);
        QCOMPARE(top.size(), 1);
        // The catalogue's refresh requests reach the manager.
        Q_EMIT Database::instance()->groupModelRefreshRequested(5);
        QCOMPARE(top.size(), 2);
        Q_EMIT Database::instance()->currentModelRefreshRequested();
        QCOMPARE(shown.size(), 1);
        QSignalSpy queries(manager, &FilterManager::selectChanged);
        // Sends the shown model's current query again, so that the list reloads with the same
        // filter.
        manager->slotRefreshListModel();
        QCOMPARE(queries.size(), 1);
        QCOMPARE(queries.at(0).at(0).toString(), manager->model(3)->getQuery());
    }

    void loadedPictureIsTaggedWithTheShownGroup()
    {
        FilterManager* manager = FilterManager::instance();
        manager->setGroup(5);
        QSignalSpy pictures(manager, &FilterManager::imageLoaded);
        // The image signal names just the picture. The manager adds the group shown at that
        // moment, here 5.
        Q_EMIT ImageManager::instance()->imageLoaded("http://127.0.0.1/logo.png");
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures.at(0).at(0).toString(), QString("http://127.0.0.1/logo.png"));
        QCOMPARE(pictures.at(0).at(1).value<FilterManager::Group>(), FilterManager::ChannelTop);
    }

    void emptyResult_data()
    {
        // "group" is the one shown and "reported" the one whose list came back empty. "planned"
        // and "recorded" set the recording state, "topRows" and "row" the filter tree.
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("reported");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("planned");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<int>("topRows");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("panel"); // empty: none
        QTest::newRow("a search without hits keeps its text")
            << 4 << 4 << "abc" << true << true << 2 << 0 << "";
        // Group 7 reports while 6 is shown. Such a result belongs to a list already left and must
        // not put a panel over the new one.
        QTest::newRow("other group's result") << 6 << 7 << "" << false << false << 2 << 0 << "";
        QTest::newRow("station list") << 6 << 6 << "" << true << true << 2 << 0 << "help";
        // The paired rows each turn on one condition. Groups 8 and 10 give "empty" when something
        // is planned and "help" otherwise; the "recorded" flag is set the other way round in group
        // 8 to show that it does not count.
        QTest::newRow("my broadcasts, planned")
            << 8 << 8 << "" << true << false << 2 << 0 << "empty";
        QTest::newRow("my broadcasts, none planned")
            << 8 << 8 << "" << false << true << 2 << 0 << "help";
        QTest::newRow("running now, planned")
            << 10 << 10 << "" << true << false << 2 << 0 << "empty";
        QTest::newRow("running now, none planned")
            << 10 << 10 << "" << false << false << 2 << 0 << "help";
        // Here the number of top rows decides: two give "empty", one gives "help". The recording
        // state plays no part.
        QTest::newRow("wish lists") << 11 << 11 << "" << false << false << 2 << 0 << "empty";
        QTest::newRow("no wish list") << 11 << 11 << "" << false << false << 1 << 0 << "help";
        QTest::newRow("programme tips") << 12 << 12 << "" << false << false << 2 << 0 << "empty";
        // The counterpart of group 8: "recorded" decides and "planned" is set against it.
        QTest::newRow("new recordings, some recorded")
            << 15 << 15 << "" << false << true << 2 << 0 << "empty";
        QTest::newRow("new recordings, none recorded")
            << 15 << 15 << "" << true << false << 2 << 0 << "help";
        // On row 0 the panel is "help" even with recordings planned, on row 1 it is "empty" even
        // without any.
        QTest::newRow("planned, all row") << 16 << 16 << "" << true << true << 2 << 0 << "help";
        QTest::newRow("planned, other row")
            << 16 << 16 << "" << false << false << 2 << 1 << "empty";
        QTest::newRow("podcast search") << 17 << 17 << "" << false << false << 2 << 0 << "empty";
        QTest::newRow("my podcasts") << 20 << 20 << "" << true << true << 2 << 0 << "help";
    }

    void emptyResult()
    {
        QFETCH(int, group);
        QFETCH(int, reported);
        QFETCH(QString, search);
        QFETCH(bool, planned);
        QFETCH(bool, recorded);
        QFETCH(int, topRows);
        QFETCH(int, row);
        QFETCH(QString, panel);
        // A new host for each data row, so its list of panels starts empty.
        RecordingBrowseHost host;
        setRecordingState(planned, recorded);
        FilterManager* manager = FilterManager::instance();
        manager->setGroup(group);
        TestFilterModel* model = testModel(group);
        model->setTopRows(topRows);
        model->setCurrentRow(row);
        if (!search.isEmpty()) {
            model->changeSearchString(search);
            // The new text takes effect with a delay. The spies are created after it has arrived,
            // so the typing itself is not counted.
            QTRY_COMPARE(model->searchString(), search);
        }
        QSignalSpy texts(manager, &FilterManager::searchStringChanged);
        QSignalSpy errors(manager, &FilterManager::searchStringError);
        manager->slotEmptyResult(FilterManager::Group(reported));
        if (panel.isEmpty())
            QVERIFY(host.panels.isEmpty());
        else
            QCOMPARE(host.panels, (QList<QPair<QString, int>>{{panel, group}}));
        if (!search.isEmpty()) {
            // The field shows the error; no letter is taken back, so no shorter search runs.
            QCOMPARE(errors.size(), 1);
            // A shortened search would also arrive late, so checking at once would prove nothing.
            QTest::qWait(100);
            QVERIFY(texts.isEmpty());
            QCOMPARE(model->searchString(), search);
        }
    }

    void clicksInTheFilterTree()
    {
        RecordingBrowseHost host;
        ListModel list;
        host.list = &list;
        FilterManager* manager = FilterManager::instance();
        manager->setGroup(7);
        TestFilterModel* model = testModel(7);
        // Clears the generated rows to make room for a small tree: A without children, and B with
        // the child B1.
        model->setTopRows(0);
        model->newItem(model->rootItem(), "A", 0, 1, 0);
        model->newItem(model->newItem(model->rootItem(), "B", 0, 2, 0), "B1", 0, 21, 1);
        // Tells the view about the rows added by hand. The indexes are fetched afterwards, because
        // a reset makes older ones invalid.
        model->reset();
        m_view.collapseAll();
        const QModelIndex a = model->index(0, 0);
        const QModelIndex b = model->index(1, 0);
        QSignalSpy queries(manager, &FilterManager::selectChanged);
        QSignalSpy scrolls(&list, &ListModel::scrollToTop);

        // A row with children only opens.
        manager->slotClicked(b);
        QVERIFY(m_view.isExpanded(b));
        // Opening a branch is not a choice, so the list must not be queried again.
        QCOMPARE(queries.size(), 0);
        // A second click closes it and leaves no row current, without a query.
        model->setCurrentRow(1);
        manager->slotClicked(b);
        QVERIFY(!m_view.isExpanded(b));
        // -1 stands for no current row, although row 1 was current before the click.
        QCOMPARE(model->currentRow(), -1);
        QCOMPARE(queries.size(), 0);
        // A leaf hides the empty-list panel, scrolls the list up and is chosen.
        model->selected.clear();
        model->related = "select ? from clicked";
        manager->slotClicked(a);
        QCOMPARE(host.hidden, 1);
        QCOMPARE(scrolls.size(), 1);
        // The log was emptied just before the click, so the single 0 is the row of A, chosen once
        // and followed by one query.
        QCOMPARE(model->selected, QList<int>{0});
        QCOMPARE(queries.size(), 1);
    }
};

QL_TEST_WIDGETS_MAIN(TestFilterManager)
#include "tst_filtermanager.moc"

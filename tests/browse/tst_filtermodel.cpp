/*
 * Exercises the base filter model through TestFilterModel: the timer that delays a typed search,
 * the announcing of queries, the item tree seen as an item model, and the freeing of its items.
 * Each test builds a model of its own, and the one that registers a ListScreenHost takes it out
 * again. Typed text goes in through changeSearchString() and turns up in the model's applied list
 * once the search timer has fired; where the delay itself matters, the tests read that timer
 * directly.
 */
#include "filtermanager.h"
#include "font.h"
#include "skinatlas.h"
#include "testenv.h"
#include "testfiltermodel.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace
{
// Looks the timer up by its object name. The result is null if the model has no child of that
// name, which debounceDelay() checks before it reads the interval.
QTimer* searchTimer(AbstractFilterModel& model)
{
    return model.findChild<QTimer*>("searchTimer");
}

class NavigationHost : public ListScreenHost
{
public:
    QString getSkinNaviValue(int) override { return {}; }
    QStringList navigationText() override { return {"Stations", "Search"}; }
    void showEmptyListPopup(int) override {}
    void showFirstHelp(int) override {}
    void hideEmptyListPopup() override {}
    ListModel* currentResultModel() override { return nullptr; }
};
} // namespace

class TestFilterModelBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Three keys in quick succession apply one search, no sooner than 200 ms after the last.
    void quickKeysApplyOneSearch()
    {
        TestFilterModel model;
        QElapsedTimer sinceLast;
        for (const QString& text : {"a", "ab", "abc"}) {
            model.changeSearchString(text);
            // Restarted after each key, so in the end it measures from the last one.
            sinceLast.start();
            QTest::qWait(10); // typing pace
        }
        QVERIFY(model.applied.isEmpty());
        QTRY_COMPARE(model.applied, QStringList{"abc"});
        QVERIFY(sinceLast.elapsed() >= 180); // coarse timers may fire 5% early
        QTest::qWait(250);                   // nothing happens: no second filter run
        QCOMPARE(model.applied, QStringList{"abc"});
    }

    // Which delay a key starts: 200 ms, none for the pending text, 10 ms after a step back.
    void debounceDelay_data()
    {
        QTest::addColumn<QString>("applied");
        QTest::addColumn<bool>("back");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("interval"); // 0: no timer runs
        QTest::newRow("first key") << "" << false << "a" << 200;
        QTest::newRow("same text as pending") << "abc" << false << "abc" << 0;
        QTest::newRow("after a step back") << "abc" << true << "ab" << 10;
        QTest::newRow("a key after that") << "abc" << false << "abd" << 200;
    }

    void debounceDelay()
    {
        QFETCH(QString, applied);
        QFETCH(bool, back);
        QFETCH(QString, typed);
        QFETCH(int, interval);
        TestFilterModel model;
        // An empty text leaves the model untouched. Otherwise the search is applied before the
        // tested key comes, so a timer found running later belongs to that key.
        if (!applied.isEmpty()) {
            model.changeSearchString(applied);
            QTRY_COMPARE(model.applied.size(), 1);
        }
        // The spies begin after the first search, so the counts of 1 below come from slotBack()
        // alone.
        QSignalSpy shown(&model, &AbstractFilterModel::searchStringChanged);
        QSignalSpy error(&model, &AbstractFilterModel::searchStringError);
        if (back) {
            model.slotBack();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.at(0).at(0).toString(), applied.chopped(1));
            QCOMPARE(error.size(), 1);
        }
        model.changeSearchString(typed);
        QTimer* timer = searchTimer(model);
        QVERIFY(timer);
        QCOMPARE(timer->isActive(), interval != 0);
        if (interval != 0) {
            QCOMPARE(timer->interval(), interval);
            // The typed text has to be the last one applied. After a step back the list already
            // holds "abc", so asking only for a non-empty list would pass at once.
            QTRY_VERIFY(!model.applied.isEmpty() && model.applied.last() == typed);
        }
    }

    void backWithoutSearchTextIsSilent()
    {
        TestFilterModel model;
        QSignalSpy shown(&model, &AbstractFilterModel::searchStringChanged);
        QSignalSpy error(&model, &AbstractFilterModel::searchStringError);
        model.slotBack();
        QCOMPARE(shown.size() + error.size(), 0);
        model.changeSearchString("x");
        // A step back that found no text must not leave the short delay of 10 ms behind for the
        // next key.
        QCOMPARE(searchTimer(model)->interval(), 200);
    }

    void unchangedQueryIsAnnouncedOnlyWhenForced()
    {
        TestFilterModel model;
        QSignalSpy selected(&model, &AbstractFilterModel::selectChanged);
        QCOMPARE(model.getQuery(), QString("select -1 "));
        QCOMPARE(model.getRelatedQuery(), QString("select ?"));
        QCOMPARE(selected.size(), 1);
        model.buildQuery();
        QCOMPARE(selected.size(), 1);
        model.selectIndex(model.index(0, 0));
        model.forceUpdate();
        // From 1 to 3: choosing the first row turns "select -1 " into "select 0 ", and
        // forceUpdate() announces the unchanged query once more.
        QCOMPARE(selected.size(), 3);
        QCOMPARE(selected.last().at(0).toString(), QString("select 0 "));
        QCOMPARE(selected.last().at(1).toString(), QString("select ?"));
        // Only the related query changed: announced as well.
        model.related = "select id from t where a = ?";
        model.buildQuery();
        QCOMPARE(selected.size(), 4);
    }

    void itemModel()
    {
        TestFilterModel model;
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.rowCount(), 2);
        const QModelIndex b = model.index(1, 0);
        QCOMPARE(model.rowCount(b), 1);
        QCOMPARE(model.rowCount(model.index(1, 1)), 0);
        const QModelIndex b1 = model.index(0, 0, b);
        QCOMPARE(b1.data().toString(), QString("B1"));
        QCOMPARE(model.parent(b1), b);
        QVERIFY(!model.parent(b).isValid());
        // Two rows and two columns make 2 the first number out of range in either direction.
        QVERIFY(!model.index(2, 0).isValid());
        QVERIFY(!model.index(0, 2).isValid());
        QCOMPARE(b1.data(AbstractFilterModel::IdRole).toInt(), 21);
        QVERIFY(!model.index(0, 1).data().isValid());
        QVERIFY(!b.data(Qt::DecorationRole).isValid());

        // A child moved up into a top row shows "all" beside it.
        FilterItem* moved = model.itemOf(b1);
        moved->setParentItem(model.rootItem());
        model.rootItem()->setChild(0, moved);
        QCOMPARE(model.index(0, 1).data().toString(), QString("TEXT_FILTER_ALL"));
    }

    void fontsAndSpokenText()
    {
        TestFilterModel model;
        const auto fontOf = [](const QModelIndex& index) {
            return index.data(AbstractFilterModel::FontRole).value<Font*>();
        };
        QCOMPARE(fontOf(model.index(0, 0)), SkinAtlas::instance()->font(28));
        QCOMPARE(fontOf(model.index(0, 0, model.index(1, 0))), SkinAtlas::instance()->font(29));
        QCOMPARE(fontOf(model.index(0, 1)), SkinAtlas::instance()->font(30));

        QCOMPARE(model.index(0, 0).data(AbstractFilterModel::SpokenTextRole).toString(),
                 QString("Filter A"));
        // With a host registered its navigation texts are spoken ahead of the row's own; without
        // one, as just above, the row speaks alone. The host lives on the stack, so it is
        // unregistered before the test returns.
        NavigationHost host;
        ListScreenHost::setInstance(&host);
        QCOMPARE(model.index(1, 0).data(AbstractFilterModel::SpokenTextRole).toString(),
                 QString("Stations Search Filter B"));
        ListScreenHost::setInstance(nullptr);
    }

    // Items are the model's: a reset frees those no longer in the tree, the model the rest.
    void modelOwnsItems()
    {
        QPointer<FilterItem> a;
        QPointer<FilterItem> b1;
        {
            TestFilterModel model;
            a = model.itemOf(model.index(0, 0));
            b1 = model.itemOf(model.index(0, 0, model.index(1, 0)));
            // Both places under the root now hold B, and A hangs nowhere. A still lives until
            // reset(), which frees it but keeps B and its child B1.
            model.rootItem()->setChild(0, model.rootItem()->child(1));
            QVERIFY(a);
            model.reset();
            QVERIFY(!a);
            QVERIFY(b1);
            QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
            model.setTopRows(3);
            QCOMPARE(resets.size(), 1);
            QVERIFY(!b1);
            QCOMPARE(model.rowCount(), 3);
            // The pointer now watches an item of the new tree, so that the check after the block
            // shows the model's destructor freeing it.
            b1 = model.itemOf(model.index(2, 0));
        }
        QVERIFY(!b1);
    }
};

QL_TEST_GUI_MAIN(TestFilterModelBase)
#include "tst_filtermodel.moc"

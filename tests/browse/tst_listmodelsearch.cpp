// The result list under typed searches: the query runs beside the GUI thread, a newer keystroke
// drops what an older one still brings, and the rows arrive first screenful first.
#include "abstractfiltermodel.h"
#include "abstractlistview.h"
#include "browsehosts.h"
#include "filtermodelfactory.h"
#include "listmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace
{
// Rows 1..count as a list statement; with spin, each row is found among spin times as many
// candidates, so that the statement keeps SQLite busy for a while.
QString numbers(int count, int spin = 1)
{
    return QString("with recursive n(i) as (select 1 union all select i+1 from n where i < %1) "
                   "select i/%2*7 as id from n where i % %2 = 0")
        .arg(qint64(count) * spin)
        .arg(spin);
}

// A station search whose list query for each typed text is given by the test.
class ScriptedSearch : public AbstractFilterModel
{
public:
    QHash<QString, QString> queries;

    void selectIndex(const QModelIndex&) override { buildQuery(); }
    void setSearchString(const QString& text) override
    {
        setSearchText(text);
        buildQuery();
    }
    void buildQuery() override
    {
        announceQuery(queries.value(searchString(), numbers(3)), QString());
    }
};

// The rows' ids as the list shows them.
QList<int> ids(const ListModel& model)
{
    QList<int> result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.index(row, 0).data().toInt());
    return result;
}

QList<int> multiplesOfSeven(int count)
{
    QList<int> result;
    for (int i = 1; i <= count; ++i)
        result.append(i * 7);
    return result;
}

struct RowWalkView : AbstractListView {
    bool isExpanded(const QModelIndex&) const override { return false; }
};
} // namespace

class TestListModelSearch : public QObject
{
    Q_OBJECT

    QTreeView m_view;
    ScriptedSearch* m_search = nullptr;
    std::unique_ptr<ListModel> m_list;
    std::unique_ptr<ThreadWarningGuard> m_guard;

    // Types the text (applied at once) and waits until the list holds its whole result.
    void search(const QString& text)
    {
        QSignalSpy counts(m_list.get(), &ListModel::newResultCount);
        m_search->setSearchString(text);
        QVERIFY(counts.wait(20000) || !counts.isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(openTestDatabase());
        FilterModelFactory::registerModel(FilterManager::ChannelSearch,
                                          [] { return new ScriptedSearch(); });
        FilterManager* manager = FilterManager::instance();
        manager->setFilterView(&m_view);
        m_list = std::make_unique<ListModel>();
        connect(manager, &FilterManager::selectChanged, m_list.get(), &ListModel::setQuery);
        connect(manager, &FilterManager::groupChanged, m_list.get(), &ListModel::setGroup);
        manager->setGroup(FilterManager::ChannelSearch);
        m_search = static_cast<ScriptedSearch*>(manager->model(FilterManager::ChannelSearch));
        QVERIFY(m_search);
        // Without a typed text the list is read at once.
        QCOMPARE(ids(*m_list), multiplesOfSeven(3));
    }

    void init() { m_guard = std::make_unique<ThreadWarningGuard>(); }

    // Back to the list without a search text, read at once.
    void cleanup()
    {
        m_search->setSearchString(QString());
        m_search->forceUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(!m_list->resultPending(), 60000);
        QCOMPARE(ids(*m_list), multiplesOfSeven(3));
        QCOMPARE(ThreadWarningGuard::seen(), QStringList());
        m_guard.reset();
    }

    void searchKeepsTheEventLoopTurning()
    {
        m_search->queries.insert("slow", numbers(5, 400000));
        int turns = 0;
        int turnsBeforeResult = -1;
        QTimer ticker;
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, this, [&] { ++turns; });
        connect(m_list.get(), &ListModel::newResultCount, &ticker,
                [&] { turnsBeforeResult = turns; });
        ticker.start();
        m_search->setSearchString("slow");
        // The rows of the earlier text stay until the new result is in.
        QCOMPARE(ids(*m_list), multiplesOfSeven(3));
        QTRY_VERIFY_WITH_TIMEOUT(turnsBeforeResult >= 0, 60000);
        QVERIFY2(turnsBeforeResult > 0, "the GUI thread waited for the search");
        QCOMPARE(ids(*m_list), multiplesOfSeven(5));
    }

    void typingQuicklyShowsTheLastTextsHits()
    {
        m_search->queries = {{"r", numbers(40, 25000)},
                             {"ro", numbers(30, 1000)},
                             {"roc", numbers(20)},
                             {"rock", numbers(10)}};
        QSignalSpy counts(m_list.get(), &ListModel::newResultCount);
        QSignalSpy resets(m_list.get(), &QAbstractItemModel::modelReset);
        for (const char* text : {"r", "ro", "roc", "rock"})
            m_search->setSearchString(text);
        QVERIFY(m_list->resultPending());
        QTRY_COMPARE_WITH_TIMEOUT(counts.size(), 1, 60000);
        QVERIFY(!m_list->resultPending());
        QCOMPARE(counts.at(0).at(0).toInt(), 10);
        QCOMPARE(ids(*m_list), multiplesOfSeven(10));
        // The older searches finish on the worker and are dropped.
        QTest::qWait(300);
        QCOMPARE(counts.size(), 1);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(ids(*m_list), multiplesOfSeven(10));
    }

    // A search whose statement would keep SQLite busy for minutes before its first row is cut
    // short by the next keystroke: the worker is free for the new text at once and the stale
    // result never shows.
    void staleSearchIsInterrupted()
    {
        m_search->queries = {{"stuck", "with recursive n(i) as (select 1 union all select i+1 "
                                       "from n where i < 4000000000) select max(i) as id from n"},
                             {"quick", numbers(4)}};
        QSignalSpy counts(m_list.get(), &ListModel::newResultCount);
        m_search->setSearchString("stuck");
        QTest::qWait(200); // the worker is inside the statement
        QElapsedTimer clock;
        clock.start();
        m_search->setSearchString("quick");
        QTRY_COMPARE_WITH_TIMEOUT(counts.size(), 1, 60000);
        // Counting to four billion takes SQLite minutes; being cut short takes milliseconds.
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(ids(*m_list), multiplesOfSeven(4));
        QTest::qWait(200);
        QCOMPARE(counts.size(), 1);
    }

    void searchWithoutHitsReportsOnce()
    {
        FilterManager* manager = FilterManager::instance();
        m_search->queries.insert("nothing", numbers(5) + " and 0");
        QSignalSpy empty(m_list.get(), &ListModel::emptyResult);
        QSignalSpy errors(manager, &FilterManager::searchStringError);
        QSignalSpy counts(m_list.get(), &ListModel::newResultCount);
        manager->slotLineEditTextChanged("nothing"); // typed: applied after the typing pause
        QTRY_COMPARE_WITH_TIMEOUT(counts.size(), 1, 20000);
        QCOMPARE(counts.at(0).at(0).toInt(), 0);
        QCOMPARE(m_list->rowCount(), 0);
        QCOMPARE(empty.size(), 1);
        QCOMPARE(errors.size(), 1);
        QTest::qWait(300);
        QCOMPARE(empty.size(), 1);
        QCOMPARE(errors.size(), 1);
        manager->slotLineEditTextChanged(QString());
        QTRY_COMPARE_WITH_TIMEOUT(counts.size(), 2, 20000);
    }

    void firstScreenfulComesBeforeTheRest()
    {
        const int total = ListModel::FirstRows * 2 + 50;
        m_search->queries.insert("many", numbers(total, 2000));
        QList<int> rowsAtReset;
        QList<bool> pendingAtReset;
        QList<int> inserted;
        QObject context;
        connect(m_list.get(), &QAbstractItemModel::modelReset, &context, [&] {
            rowsAtReset.append(m_list->rowCount());
            pendingAtReset.append(m_list->resultPending());
        });
        connect(m_list.get(), &QAbstractItemModel::rowsInserted, &context,
                [&](const QModelIndex&, int first, int last) { inserted << first << last; });
        search("many");
        QCOMPARE(rowsAtReset, QList<int>{ListModel::FirstRows});
        QCOMPARE(pendingAtReset, QList<bool>{true});
        QCOMPARE(inserted, (QList<int>{ListModel::FirstRows, total - 1}));
        QCOMPARE(ids(*m_list), multiplesOfSeven(total));

        // The row walk of the views (a detail page's next and previous) reaches every row.
        RowWalkView view;
        view.setModel(m_list.get());
        QCOMPARE(view.rowOfId(7 * total), total - 1);
        QCOMPARE(view.rowOfId(7 * (ListModel::FirstRows + 1)), ListModel::FirstRows);
        QCOMPARE(view.rowIndex(total - 1).data().toInt(), 7 * total);
        QVERIFY(!view.rowIndex(total).isValid());
        for (int row = 1; row < total; ++row)
            QCOMPARE(view.rowIndex(row).data().toInt() - view.rowIndex(row - 1).data().toInt(), 7);
    }

    void aNewGroupDropsThePendingSearch()
    {
        m_search->queries.insert("slow", numbers(5, 400000));
        QSignalSpy counts(m_list.get(), &ListModel::newResultCount);
        m_search->setSearchString("slow");
        QVERIFY(m_list->resultPending());
        m_list->setGroup(FilterManager::ChannelTop);
        QVERIFY(!m_list->resultPending());
        m_list->setQuery(numbers(2), QString(), FilterManager::ChannelTop);
        QCOMPARE(ids(*m_list), multiplesOfSeven(2));
        QTest::qWait(300);
        QCOMPARE(counts.size(), 1);
        QCOMPARE(ids(*m_list), multiplesOfSeven(2));
        m_list->setGroup(FilterManager::ChannelSearch);
    }
};

QL_TEST_WIDGETS_MAIN(TestListModelSearch)
#include "tst_listmodelsearch.moc"

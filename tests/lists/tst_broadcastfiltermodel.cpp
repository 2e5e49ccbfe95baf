/*
 * Tests the tree of genre, day and station branches behind the broadcast lists, together with the
 * static helpers that make day labels, station labels and search clauses. A small subclass stands
 * in for a real list: it turns the chosen rows into a readable string, so a test clicks with
 * selectIndex() and reads the result from getQuery(). The helpers are called directly, and the
 * clauses they return run against the fixture's database. That database is opened once for the run
 * and only the clock is set again before each test, so a test that adds rows has to remove them
 * itself.
 */
#include "broadcastabstractfiltermodel.h"
#include "guidefixture.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

using StationFixture::exec;
using StationFixture::ids;

namespace
{
// A model over the guide's genres whose list query names the chosen rows, so the tree's
// navigation can be read off it. Day and station rows come from statements the test sets.
class TreeModel : public BroadcastAbstractFilterModel
{
public:
    // The station branch goes in at position 0, which moves genre to row 1 and day to row 2;
    // without it they stand at 0 and 1.
    explicit TreeModel(bool stations = false)
    {
        if (stations)
            insertBranch(0, "TEXT_FILTER_BROADCAST_STATIONS", StationBranch);
    }

    void buildQuery() override
    {
        // A branch at level 0 has no choice yet and adds nothing; the null check covers a tree
        // without a station branch. A chosen branch gives type:level:id, so Klassik (id 12) below
        // Musik reads 0:2:12 and station 20 reads 2:1:20.
        QStringList chosen;
        for (int type : {GenreBranch, DayBranch, StationBranch}) {
            const FilterItem* node = branchNode(type);
            if (node && node->level() > 0)
                chosen.append(QString("%1:%2:%3").arg(type).arg(node->level()).arg(node->id()));
        }
        announceQuery(chosen.join(' '), searchClause());
    }
    void updateGenreItems() override
    {
        // The branch node carries the last choice, so its level picks the next rows: main genres
        // at 0, sub-genres of the chosen genre at 1. With Musik (id 1) chosen, the second
        // statement asks for main_id = 1. Deeper down, an empty statement leaves the branch
        // without rows.
        const FilterItem* node = branchNode(GenreBranch);
        if (node->level() == 0)
            setTreeQuery("select id, name from define_sendung_genre where id in ( select main_id "
                         "from relation_sendung_genre_genre ) order by sequence");
        else if (node->level() == 1)
            setTreeQuery("select id, name from define_sendung_genre where id in ( select id from "
                         "relation_sendung_genre_genre where main_id = " +
                         QString::number(node->id()) + " ) order by sequence");
        else
            setTreeQuery(QString());
    }
    void updateDayItems() override { setTreeQuery(dayRows); }
    void updateStationFilter() override { setTreeQuery(stationRows); }

    // One column is enough for days: the offset from today doubles as the row's id, so choosing
    // tomorrow gives 1:1:1. Station rows need an id and a name.
    QString dayRows = "values (0),(1),(2)";
    QString stationRows;
};

// Reads column 0, the label; the back link sits in column 1 and has to be asked for separately.
// Without a parent the top rows are read.
QStringList names(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList result;
    for (int row = 0; row < model.rowCount(parent); ++row)
        result.append(model.index(row, 0, parent).data().toString());
    return result;
}

// A day of December 2026, the month of the fixture's clock. The default locale lets the expected
// weekday follow the language setting of the machine.
QString dateLabel(int day)
{
    return QLocale().toString(QDate(2026, 12, day), "ddd, dd.MM.");
}
} // namespace

class TestBroadcastFilterModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // If this fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(GuideFixture::open()); }
    void init()
    {
        // Undoes the clock that dayOffsetFollowsTheClock() leaves behind; the expected dates count
        // from 13 December 2026.
        RecordingClock::setSource([] { return GuideFixture::kNow; });
    }

    void branchesStandAtTheTop()
    {
        TreeModel plain;
        QCOMPARE(names(plain), QStringList({"TEXT_FILTER_GENRE", "TEXT_FILTER_DAY"}));
        // No row is current before the first click. A branch type the tree lacks is reported as
        // -1, not as row 0.
        QCOMPARE(plain.currentRow(), -1);
        QCOMPARE(plain.topIndexOfType(BroadcastAbstractFilterModel::DayBranch), 1);
        QCOMPARE(plain.topIndexOfType(BroadcastAbstractFilterModel::StationBranch), -1);

        TreeModel withStations(true);
        QCOMPARE(withStations.rowCount(), 3);
        QCOMPARE(withStations.topIndexOfType(BroadcastAbstractFilterModel::StationBranch), 0);
        QCOMPARE(withStations.topIndexOfType(BroadcastAbstractFilterModel::GenreBranch), 1);
    }

    // Main genre, its sub-genre and both back links, as a listener clicks through the tree.
    void genresDrillDownAndBack()
    {
        TreeModel model;
        model.selectIndex(model.index(0, 0));
        QCOMPARE(names(model, model.index(0, 0)), QStringList({"Musik", "Wort"}));
        // Opening a branch only loads its rows; nothing is chosen, so the query stays empty. Qt
        // compares a null and an empty QString as equal.
        QCOMPARE(model.getQuery(), QString());

        // The choice becomes the label of the top row and the next level replaces the children.
        // That is why the tests fetch a fresh index for each click instead of keeping one.
        model.selectIndex(model.index(0, 0, model.index(0, 0)));
        QCOMPARE(names(model), QStringList({"Musik", "TEXT_FILTER_DAY"}));
        QCOMPARE(model.index(0, 1).data().toString(), QString("TEXT_FILTER_ALL"));
        QCOMPARE(names(model, model.index(0, 0)), QStringList({"Jazz", "Klassik"}));
        QCOMPARE(model.getQuery(), QString("0:1:1"));

        model.selectIndex(model.index(1, 0, model.index(0, 0)));
        QCOMPARE(names(model), QStringList({"Klassik", "TEXT_FILTER_DAY"}));
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(model.getQuery(), QString("0:2:12"));

        model.selectIndex(model.index(0, 1)); // the sub-genre's back link
        QCOMPARE(names(model), QStringList({"Musik", "TEXT_FILTER_DAY"}));
        QCOMPARE(names(model, model.index(0, 0)), QStringList({"Jazz", "Klassik"}));
        QCOMPARE(model.getQuery(), QString("0:1:1"));

        model.selectIndex(model.index(0, 1)); // the main genre's back link
        QCOMPARE(names(model), QStringList({"TEXT_FILTER_GENRE", "TEXT_FILTER_DAY"}));
        QCOMPARE(names(model, model.index(0, 0)), QStringList({"Musik", "Wort"}));
        QCOMPARE(model.getQuery(), QString());
    }

    // Choosing a row in one branch drops the rows loaded in another.
    void onlyTheCurrentBranchHoldsRows()
    {
        TreeModel model;
        model.selectIndex(model.index(0, 0));
        QCOMPARE(model.rowCount(model.index(0, 0)), 2);
        model.selectIndex(model.index(1, 0));
        QCOMPARE(model.rowCount(model.index(1, 0)), 3);
        // A day has no level below it: the choice becomes the label of its branch, and the three
        // day rows go as well.
        model.selectIndex(model.index(1, 0, model.index(1, 0)));
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(names(model), QStringList({"TEXT_FILTER_GENRE", "TEXT_FILTER_DAY_TOMORROW"}));
        QCOMPARE(model.getQuery(), QString("1:1:1"));
        QCOMPARE(model.rowCount(model.index(1, 0)), 0);
    }

    // Qt Test calls this first and then runs dayLabels() once per row, with init() before each
    // run.
    void dayLabels_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("labels");
        const QString today = "TEXT_FILTER_DAY_TODAY";
        const QString tomorrow = "TEXT_FILTER_DAY_TOMORROW";
        // Offsets may come as whole numbers or as reals such as -1.0. Counted from the 13th, -1 is
        // the 12th, 2 the 15th and 6 the 19th.
        QTest::newRow("yesterday, today, tomorrow, then dates")
            << "values (-1.0),(0.0),(1.0),(2.0)"
            << QStringList({dateLabel(12), today, tomorrow, dateLabel(15)});
        // The same offset gets two labels here: the first 0 is today, the 0 after tomorrow is
        // written as the 13th. A label thus depends on the rows before it, not on the offset
        // alone.
        QTest::newRow("today again after tomorrow is a date")
            << "values (0),(1),(0)" << QStringList({today, tomorrow, dateLabel(13)});
        QTest::newRow("last day of the week") << "values (6)" << QStringList({dateLabel(19)});
    }
    void dayLabels()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, labels);
        TreeModel model;
        // Has to be set before the click, because opening the branch is what makes the model ask
        // for the rows.
        model.dayRows = rows;
        model.selectIndex(model.index(1, 0));
        QCOMPARE(names(model, model.index(1, 0)), labels);
    }

    // The day of a broadcast follows the program's clock, across midnight.
    void dayOffsetFollowsTheClock()
    {
        // dayOffset() is called anew on every run of the lambda, so the SQL is built after the
        // clock has been moved.
        const auto tomorrow = [] {
            return ids("select id from pdb_sendungen where " +
                       BroadcastAbstractFilterModel::dayOffset() + " = 1 order by id");
        };
        // The two times lie one second apart. At 23:59:59 on the 13th tomorrow is the 14th with 4,
        // 5 and 7; at midnight it becomes the 15th with 10.
        RecordingClock::setSource([] { return QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59)); });
        QCOMPARE(tomorrow(), QList<int>({4, 5, 7}));
        RecordingClock::setSource([] { return QDateTime(QDate(2026, 12, 14), QTime(0, 0)); });
        QCOMPARE(tomorrow(), QList<int>({10}));
        QCOMPARE(BroadcastAbstractFilterModel::dayDateLabel(1), dateLabel(15));
    }

    void stationLabels_data()
    {
        // One ending is cut, in any letter case: "A - Live - live" keeps its first part, and a
        // "Live" followed by more text stays.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("live") << "Rock Antenne - Live"
                              << "Rock Antenne";
        QTest::newRow("any case") << "Jazz Radio - LIVE"
                                  << "Jazz Radio";
        QTest::newRow("twice") << "A - Live - live"
                               << "A - Live";
        QTest::newRow("not at the end") << "B - Live Mix"
                                        << "B - Live Mix";
    }
    void stationLabels()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QCOMPARE(BroadcastAbstractFilterModel::stationLabel(name), label);
    }

    void stationRowsAreLabelled()
    {
        TreeModel model(true);
        model.stationRows = "values (10, 'Rock Antenne - Live'), (20, 'Jazz Radio - Nacht')";
        model.selectIndex(model.index(0, 0));
        QCOMPARE(names(model, model.index(0, 0)),
                 QStringList({"Rock Antenne", "Jazz Radio - Nacht"}));
        // The second row's id 20, not its row number 1, ends up in the query.
        model.selectIndex(model.index(1, 0, model.index(0, 0)));
        QCOMPARE(model.getQuery(), QString("2:1:20"));
    }

    // A second click on the current branch toggles whether a new search keeps it open.
    void searchKeepsTheBranchOnlyWhileExpanded()
    {
        TreeModel model;
        model.selectIndex(model.index(0, 0));
        QVERIFY(model.isExpanded());
        // The two genre rows survive the search because this subclass's genre statement ignores
        // the typed text.
        model.setSearchString("Jazz");
        QCOMPARE(model.currentRow(), 0);
        QCOMPARE(model.rowCount(model.index(0, 0)), 2);
        QVERIFY(model.isExpanded());
        model.setSearchString("Jazz Nacht");
        QCOMPARE(model.currentRow(), 0);

        model.selectIndex(model.index(0, 0, model.index(0, 0)));
        // The branch is still the current one after the choice, so this click closes it, and the
        // next search leaves no row current.
        model.selectIndex(model.index(0, 0));
        QVERIFY(!model.isExpanded());
        model.setSearchString("Musik");
        QCOMPARE(model.currentRow(), -1);
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(model.getQuery(), QString("0:1:1")); // the chosen genre still filters
    }

    void searchClauseFindsTypedWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("name") << "Nacht" << QList<int>({1, 2, 3, 4, 5, 9});
        // Two blanks must not produce an empty word, and both words have to match, whatever their
        // letter case.
        QTest::newRow("all words") << "jazz  morgen" << QList<int>({10});
        QTest::newRow("genre") << QString::fromUtf8("Hörspiel") << QList<int>({7, 9, 11});
        QTest::newRow("station") << "Antenne" << QList<int>({6, 7, 8});
        QTest::newRow("headline") << "konzert headline" << QList<int>({6});
        QTest::newRow("quote") << "Rock'n" << QList<int>({13});
        // The guide gets "100% Oldies" (14) and "1000 Oldies" (15). Were the typed percent sign a
        // LIKE wildcard, both would be found.
        QTest::newRow("percent is no wildcard") << "100%" << QList<int>({14});
        // The blanks split this into three words, each a literal of its own. Were the quote to end
        // its literal, the comparison after "or" would be true for every row.
        QTest::newRow("injection matches nothing") << "x' or '1'='1" << QList<int>();
        QTest::newRow("semicolon") << "a; delete from pdb_sendungen" << QList<int>();
    }
    void searchClauseFindsTypedWords()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, found);
        // Added for each data row and deleted below. Ids from 13 up keep these rows apart from the
        // fixture's twelve.
        GuideFixture::broadcast(13, 30, "Rock'n'Roll Stunde", 12, GuideFixture::at(20, 9), 60, 0,
                                0);
        GuideFixture::broadcast(14, 30, "100% Oldies", 12, GuideFixture::at(20, 10), 60, 0, 0);
        GuideFixture::broadcast(15, 30, "1000 Oldies", 12, GuideFixture::at(20, 11), 60, 0, 0);
        const QString clause = BroadcastAbstractFilterModel::broadcastSearchClause(text);
        QCOMPARE(ids("select id from pdb_sendungen where " + clause + " order by id"), found);
        exec("delete from pdb_sendungen where id > 12");
        // Also shows that the typed delete never ran, since the fixture's rows are still there.
        QCOMPARE(ids("select count(*) from pdb_sendungen"), QList<int>({12}));
    }

    void searchClauseOfNoWordsIsEmpty()
    {
        QCOMPARE(BroadcastAbstractFilterModel::broadcastSearchClause("   "), QString());
        // Two words are joined once; blanks at the ends or doubled in the middle add no further
        // part.
        const QString two = BroadcastAbstractFilterModel::broadcastSearchClause(" a  b ");
        QCOMPARE(two.count(") and ("), 1);
        // The second argument is put before the column name as a table alias.
        QVERIFY(BroadcastAbstractFilterModel::broadcastSearchClause("a", "ql1")
                    .startsWith("( ql1.sendung_name like '%a%'"));
    }
};

QL_TEST_MAIN(TestBroadcastFilterModel)
#include "tst_broadcastfiltermodel.moc"

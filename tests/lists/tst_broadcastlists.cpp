/*
 * Checks the broadcast lists of the program (own broadcasts, programme tips, what is on air, wish
 * lists and the variants fed by a skin) by running the statements they build. A test clicks and
 * types through selectIndex() and setSearchString(), then executes getQuery() or getRelatedQuery()
 * against the fixture's database and compares the ids. The clock and the guide are set up again
 * before each test, which leaves tests free to add rows and move the time. For the skin variants a
 * fake host supplies the statement and the channel list, and it is installed before the model is
 * created.
 */
#include "broadcastflatfiltermodels.h"
#include "broadcastmyfiltermodel.h"
#include "broadcastprogramtipfiltermodel.h"
#include "filtermanager.h"
#include "guidefixture.h"

#include <QLocale>
#include <QtTest>
#include <algorithm>
#include <memory>

using StationFixture::exec;
using StationFixture::ids;

namespace
{
// Labels come in row order, so a comparison also tests how the tree is sorted.
QStringList names(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList result;
    for (int row = 0; row < model.rowCount(parent); ++row)
        result.append(model.index(row, 0, parent).data().toString());
    return result;
}

// Finds a row by its label where its position is not the point of the test. The first match
// counts, and an unknown name gives an invalid index.
QModelIndex rowNamed(const QAbstractItemModel& model, const QString& name,
                     const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

// Keeps the order of the statement; tests that leave the order open compare the size, use
// contains() or call sorted().
QList<int> listOf(AbstractFilterModel& model)
{
    return ids(model.getQuery());
}

// The related statement has a ? where the id of the broadcast belongs. The replacement covers
// every ?, so a statement may use the id more than once.
QList<int> relatedOf(AbstractFilterModel& model, int id)
{
    QString related = model.getRelatedQuery();
    related.replace('?', QString::number(id));
    return ids(related);
}

// Takes its argument by value, so the caller's list keeps its order.
QList<int> sorted(QList<int> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

QString dateLabel(int day)
{
    return QLocale().toString(QDate(2026, 12, day), "ddd, dd.MM.");
}

// The skin's selection: my broadcasts and tips of channel 20 (Jazz Radio).
class SkinHost : public ListScreenHost
{
public:
    QString channels = "10,20";
    QString getSkinNaviValue(int group) override
    {
        // The parenthesis after "from" is not closed here, so the text the model appends has to
        // close it. die_gruppe is the negated recording id for a part of a series and the
        // broadcast's own id otherwise: the parts of recording 50 share -50, which cannot meet a
        // positive broadcast id.
        if (group == FilterManager::SkinDependBroadcastMy)
            return "select id from ( select id,datum,IFNULL(-my_group.periodical_recording_id,id) "
                   "as die_gruppe from pdb_sendungen left join pdb_group_recording as my_group on "
                   "sendungen_id = id where channel_id = 20 and status in ( 1, 3 ) ";
        // This one is a complete select, unlike the statement above.
        if (group == FilterManager::SkinDependBroadcastProgramTip)
            return "select id from pdb_sendungen where vorschau_istipp = 1 and channel_id = 20 "
                   "and status in ( 0, 1, 3 )";
        return {};
    }
    QString skinValue(const QString& key) override
    {
        // Keys other than the channel list get an empty value. A test may change channels between
        // two models.
        return key == "channel_list" ? channels : QString();
    }
    QStringList navigationText() override { return {}; }
    void showEmptyListPopup(int) override {}
    void showFirstHelp(int) override {}
    void hideEmptyListPopup() override {}
    ListModel* currentResultModel() override { return nullptr; }
};

// The rows carry the text keys themselves, so the tests compare with keys and not with translated
// words.
const QString kToday = "TEXT_FILTER_DAY_TODAY";
const QString kTomorrow = "TEXT_FILTER_DAY_TOMORROW";
} // namespace

class TestBroadcastLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(GuideFixture::open()); }
    void init()
    {
        // Tests move the clock, add broadcasts and install a host that lives on their own stack.
        // Resetting all three here matters most after a failed compare, which leaves a test early
        // and skips its own clean-up.
        RecordingClock::setSource([] { return GuideFixture::kNow; });
        GuideFixture::writeGuide();
        ListScreenHost::setInstance(nullptr);
    }

    // Planned, recording and wish-list hits, one row per regular recording, earliest first;
    // the others of the series come as related rows.
    void myBroadcastsListOneRowPerRegularRecording()
    {
        BroadcastMyFilterModel model;
        // Five rows for nine broadcasts, because parts 1 to 5 of the series share one. Which part
        // stands for the series is left open, hence the range check on the third row.
        const QList<int> rows = listOf(model);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.mid(0, 2), QList<int>({9, 6}));
        QVERIFY(rows.at(2) >= 1 && rows.at(2) <= 5);
        QCOMPARE(rows.mid(3), QList<int>({10, 11}));
        // The related rows are the whole series, the row's own broadcast among them.
        QCOMPARE(relatedOf(model, 3), QList<int>({1, 2, 3, 4, 5}));
        // Broadcast 6 belongs to no regular recording, so nothing is related to it.
        QCOMPARE(relatedOf(model, 6), QList<int>());
    }

    void myBroadcastsFilterRows()
    {
        BroadcastMyFilterModel model;
        QCOMPARE(names(model), QStringList({"TEXT_FILTER_GENRE", "TEXT_FILTER_DAY"}));
        model.selectIndex(model.index(1, 0));
        QCOMPARE(names(model, model.index(1, 0)),
                 QStringList({dateLabel(12), kToday, kTomorrow, dateLabel(15), dateLabel(16)}));

        // Today: the series' first three parts and the concert, all music.
        model.selectIndex(rowNamed(model, kToday, model.index(1, 0)));
        QCOMPARE(sorted(listOf(model)).size(), 2);
        QVERIFY(listOf(model).contains(6));
        // The day stays chosen while the genre branch opens, so only genres of today's broadcasts
        // are offered and Wort is missing.
        model.selectIndex(model.index(0, 0));
        QCOMPARE(names(model, model.index(0, 0)), QStringList({"Musik"}));
        // The day condition must stand in the related statement exactly once, even after clicks in
        // two branches. It cuts the series from parts 1 to 5 down to today's three.
        QCOMPARE(model.getRelatedQuery().count(BroadcastAbstractFilterModel::dayOffset()), 1);
        QCOMPARE(relatedOf(model, 1), QList<int>({1, 2, 3}));

        // Drilling into music and Klassik, then back to all genres.
        model.selectIndex(model.index(0, 0, model.index(0, 0)));
        QCOMPARE(names(model, model.index(0, 0)), QStringList({"Jazz", "Klassik"}));
        model.selectIndex(rowNamed(model, "Klassik", model.index(0, 0)));
        QVERIFY(model.getQuery().contains(" and genre = 12"));
        QCOMPARE(listOf(model), QList<int>({6}));
        // Dropping the day changes nothing, as 6 is the only Klassik row of this list. The two
        // genre links after it lead from Klassik to Musik and from there to no choice.
        model.selectIndex(model.index(1, 1)); // the day's back link
        QCOMPARE(listOf(model), QList<int>({6}));
        model.selectIndex(model.index(0, 1));
        model.selectIndex(model.index(0, 1));
        QCOMPARE(names(model), QStringList({"TEXT_FILTER_GENRE", "TEXT_FILTER_DAY"}));
        QCOMPARE(listOf(model).size(), 5);
    }

    void myBroadcastsSearch()
    {
        BroadcastMyFilterModel model;
        model.setSearchString("Jazz");
        QCOMPARE(listOf(model).size(), 3); // the series, the long night and the wish-list hit
        QVERIFY(!listOf(model).contains(6));
        model.setSearchString("Verwaiste");
        QCOMPARE(listOf(model), QList<int>({11}));
        // The search narrows the genre rows too: its single hit, 11, lies under Wort.
        model.selectIndex(model.index(0, 0));
        QCOMPARE(names(model, model.index(0, 0)), QStringList({"Wort"}));
    }

    void atMostSevenDays()
    {
        // Ten more days, each with a broadcast that is both planned and a tip and so belongs to
        // either list. Together with the guide's own that makes 15 days for the first model and 14
        // for the second, well over the seven rows allowed.
        for (int day = 20; day < 30; ++day)
            GuideFixture::broadcast(100 + day, 10, "Woche", 12, GuideFixture::at(day, 12), 600, 1,
                                    1);
        for (int kind = 0; kind < 2; ++kind) {
            std::unique_ptr<BroadcastAbstractFilterModel> model;
            if (kind == 0)
                model = std::make_unique<BroadcastMyFilterModel>();
            else
                model = std::make_unique<BroadcastProgramTipFilterModel>();
            model->selectIndex(model->index(1, 0));
            QCOMPARE(model->rowCount(model->index(1, 0)), 7);
        }
    }

    void skinDependMyListHasStationsFromTheSkinValue()
    {
        SkinHost host;
        // The host has to be in place before the model exists, because the branches are there as
        // soon as it is constructed.
        ListScreenHost::setInstance(&host);
        SkinDependBroadcastMyFilterModel model;
        QCOMPARE(names(model), QStringList({"TEXT_FILTER_BROADCAST_STATIONS", "TEXT_FILTER_GENRE",
                                            "TEXT_FILTER_DAY"}));
        QCOMPARE(listOf(model).size(), 2); // the series and the long night
        model.selectIndex(model.index(0, 0));
        // The order of the stations is left open, so their ids are sorted before the comparison.
        QCOMPARE(
            sorted(
                {model.index(0, 0, model.index(0, 0)).data(AbstractFilterModel::IdRole).toInt(),
                 model.index(1, 0, model.index(0, 0)).data(AbstractFilterModel::IdRole).toInt()}),
            QList<int>({10, 20}));
        QVERIFY(names(model, model.index(0, 0)).contains("Rock Antenne"));
        model.selectIndex(rowNamed(model, "Jazz Radio", model.index(0, 0)));
        // Still two rows afterwards: the skin's statement is already limited to channel 20, and
        // the added condition names the same channel.
        QVERIFY(model.getQuery().contains(" and channel_id = 20"));
        QCOMPARE(listOf(model).size(), 2);
        model.selectIndex(model.index(1, 0));
        QCOMPARE(names(model, model.index(1, 0)), QStringList({"Musik", "Wort"}));

        host.channels = "20";
        // With a single channel there is nothing to choose between, so the station branch is left
        // out and two rows remain.
        SkinDependBroadcastMyFilterModel single;
        QCOMPARE(single.rowCount(), 2);
        // The value is split at the comma and a part that is not a plain number is dropped: 10
        // stays, "20) or (1=1" goes.
        host.channels = "10,20) or (1=1";
        SkinDependBroadcastMyFilterModel odd;
        QCOMPARE(SkinDependBroadcastMyFilterModel::skinChannels(), QList<int>({10}));
        ListScreenHost::setInstance(nullptr);
    }

    void tipsListTipsNotRecorded()
    {
        BroadcastProgramTipFilterModel model;
        // In order of day: 9 on the 12th, 6 on the 13th, 7 on the 14th and 11 on the 16th. The
        // four day rows below follow from these.
        QCOMPARE(listOf(model), QList<int>({9, 6, 7, 11}));
        model.selectIndex(model.index(1, 0));
        QCOMPARE(names(model, model.index(1, 0)),
                 QStringList({dateLabel(12), kToday, kTomorrow, dateLabel(16)}));
        // Broadcast 9 is still on air on the evening of the 13th, but it counts for the 12th, the
        // day it starts.
        model.selectIndex(rowNamed(model, dateLabel(12), model.index(1, 0)));
        QCOMPARE(listOf(model), QList<int>({9}));
        model.selectIndex(model.index(1, 1));

        model.selectIndex(model.index(0, 0));
        QCOMPARE(names(model, model.index(0, 0)), QStringList({"Musik", "Wort"}));
        model.selectIndex(rowNamed(model, "Wort", model.index(0, 0)));
        QCOMPARE(names(model, model.index(0, 0)), QStringList({QString::fromUtf8("Hörspiel")}));
        // A sub-genre is the last level, so the branch has no rows left. The list still holds
        // three tips, since they share this sub-genre.
        model.selectIndex(model.index(0, 0, model.index(0, 0)));
        QVERIFY(model.getQuery().contains(" and genre = 21"));
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(listOf(model), QList<int>({9, 7, 11}));
        // The chosen genre stays in force while the search narrows its three rows to one.
        model.setSearchString(QString::fromUtf8("Hörspielzeit"));
        QCOMPARE(listOf(model), QList<int>({7}));
    }

    void skinDependTipsUseTheSkinStatement()
    {
        SkinHost host;
        ListScreenHost::setInstance(&host);
        SkinDependBroadcastProgramTipFilterModel model;
        // The skin's statement decides what is listed: of the four tips only 9, on channel 20,
        // remains.
        QCOMPARE(listOf(model), QList<int>({9}));
        model.selectIndex(model.index(1, 0));
        QCOMPARE(model.rowCount(model.index(1, 0)), 4); // the days of all tips
        ListScreenHost::setInstance(nullptr);
    }

    void runningNowIncludesBothEnds_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QList<int>>("rows");
        // Broadcast 6 runs from 20:00 to 21:00 and 1 begins at 21:00. On the hour both are listed;
        // one second later 6 is gone.
        QTest::newRow("start") << QTime(20, 0) << QList<int>({9, 6});
        QTest::newRow("end") << QTime(21, 0) << QList<int>({9, 6, 1});
        QTest::newRow("after the end") << QTime(21, 0, 1) << QList<int>({9, 1});
    }
    void runningNowIncludesBothEnds()
    {
        QFETCH(QTime, time);
        QFETCH(QList<int>, rows);
        // The time is captured by copy because the clock keeps this function after the test has
        // returned, until init() sets the next one.
        RecordingClock::setSource([time] { return QDateTime(QDate(2026, 12, 13), time); });
        BroadcastNowRunningFilterModel model;
        QCOMPARE(listOf(model), rows);
    }

    // On air, only the broadcasts that concern the listener are listed, with their genre rows:
    // part of a regular recording, planned or being recorded, or a wish-list hit not recorded
    // yet. The related rows of a regular recording follow the same condition.
    void runningNowListsTheListenersBroadcasts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("wished");
        QTest::addColumn<bool>("regular");
        QTest::addColumn<bool>("listed");
        // A part of a regular recording is listed whether recorded or not. Otherwise status 1 or 3
        // is enough on its own, and a wish-list hit counts at status 0 but no longer at 2.
        QTest::newRow("programme entry") << 0 << false << false << false;
        QTest::newRow("recorded") << 2 << false << false << false;
        QTest::newRow("planned") << 1 << false << false << true;
        QTest::newRow("being recorded") << 3 << false << false << true;
        QTest::newRow("wish-list hit") << 0 << true << false << true;
        QTest::newRow("recorded wish-list hit") << 2 << true << false << false;
        QTest::newRow("part of a regular recording") << 0 << false << true << true;
        QTest::newRow("recorded part of a regular recording") << 2 << false << true << true;
    }
    void runningNowListsTheListenersBroadcasts()
    {
        QFETCH(int, status);
        QFETCH(bool, wished);
        QFETCH(bool, regular);
        QFETCH(bool, listed);
        // No other broadcast on air has this genre, so its row in the tree shows whether broadcast
        // 20 was counted.
        StationFixture::define("define_sendung_genre", 3, "Magazin", 6);
        GuideFixture::broadcast(20, 10, "Nachrichten", 3, GuideFixture::at(13, 20, 15), 1800,
                                status, 0);
        if (wished)
            exec("insert into relation_sendung_wishlist (pdb_periodical_recording_id,"
                 "sendungen_id) values (60,20)");
        // Recording 50 is the series that broadcast 1 belongs to, which is why the related rows of
        // 1 are asked for below.
        if (regular)
            exec("insert into pdb_group_recording (periodical_recording_id,sendungen_id) values "
                 "(50,20)");
        BroadcastNowRunningFilterModel model;
        QCOMPARE(listOf(model), listed ? QList<int>({9, 6, 20}) : QList<int>({9, 6}));
        QCOMPARE(names(model).contains("Magazin"), listed);
        // Parts 1 to 5 are not on air at this time, so 20 is the only related row that can appear,
        // and without it there is none.
        QCOMPARE(relatedOf(model, 1), regular ? QList<int>({20}) : QList<int>());
        model.selectIndex(model.index(2, 0)); // Wort
        QCOMPARE(listOf(model), QList<int>({9}));
    }

    // With none of the listener's broadcasts on air the list is empty and its tree holds only
    // its first row; the list opened again later shows what is on air then.
    void runningNowIsEmptyWithoutTheListenersBroadcasts()
    {
        BroadcastNowRunningFilterModel model;
        QCOMPARE(listOf(model), QList<int>({9, 6}));
        // The next morning only Hörspielzeit, a programme entry, is on air.
        RecordingClock::setSource([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 30)); });
        // Choosing the first row and forcing an update stands for opening the list again, now at
        // the later time.
        model.selectIndex(model.index(0, 0));
        model.forceUpdate();
        QCOMPARE(listOf(model), QList<int>());
        QCOMPARE(names(model), QStringList({"TEXT_FILTER_BROADCAST_ALL"}));

        // Found by a wish list, it is listed at the next opening.
        exec("insert into relation_sendung_wishlist (pdb_periodical_recording_id,sendungen_id) "
             "values (61,7)");
        // The status of broadcast 7 has not changed; the wish-list entry alone brings it and its
        // genre Wort into the list.
        model.selectIndex(model.index(0, 0));
        model.forceUpdate();
        QCOMPARE(listOf(model), QList<int>({7}));
        QCOMPARE(names(model), QStringList({"TEXT_FILTER_BROADCAST_ALL", "Wort"}));
    }

    void runningNowByGenre()
    {
        BroadcastNowRunningFilterModel model;
        QCOMPARE(listOf(model), QList<int>({9, 6}));
        QCOMPARE(names(model), QStringList({"TEXT_FILTER_BROADCAST_ALL", "Musik", "Wort"}));
        model.selectIndex(model.index(2, 0));
        QCOMPARE(listOf(model), QList<int>({9}));
        // The search hits only broadcast 6, which lies under Musik. Wort was row 2, and the tree
        // now ends at row 1.
        model.setSearchString("Abendkonzert");
        QCOMPARE(names(model), QStringList({"TEXT_FILTER_BROADCAST_ALL", "Musik"}));
        // Wort is gone: the row keeps its number and the list is searched as a whole.
        QCOMPARE(model.currentRow(), 2);
        QCOMPARE(listOf(model), QList<int>({6}));
    }

    // Only hits still listed are counted: a recorded hit is not.
    void wishListRowsCountListedHits()
    {
        BroadcastWishListFilterModel model;
        // The number in brackets counts the listed hits. Without a search, a wish list keeps its
        // row even at 0.
        QCOMPARE(names(model), QStringList({"TEXT_FILTER_SENDUNGEN_WISHLIST_ALL",
                                            QString::fromUtf8("Hörspiel (0)"), "Jazz + Jazz (1)"}));
        QCOMPARE(listOf(model), QList<int>({10}));
        model.selectIndex(model.index(1, 0));
        QCOMPARE(listOf(model), QList<int>());
        model.selectIndex(model.index(2, 0));
        QCOMPARE(model.index(2, 0).data(AbstractFilterModel::IdRole).toInt(), 60);
        QCOMPARE(listOf(model), QList<int>({10}));

        // A new wish list sorts before it; a forced update keeps the chosen one by its id.
        exec("insert into pdb_periodical_recording (id,eintrag_typ,stichwort) values "
             "(59,3,'Abend')");
        // The order is now the first row, Abend, Hörspiel, Jazz, so the chosen list moves from row
        // 2 to row 3. Holding on to the row number would have switched to Hörspiel.
        model.forceUpdate();
        QCOMPARE(model.currentRow(), 3);
        QCOMPARE(model.index(3, 0).data(AbstractFilterModel::IdRole).toInt(), 60);
        QCOMPARE(listOf(model), QList<int>({10}));
    }

    void wishListSearch()
    {
        BroadcastWishListFilterModel model;
        // During a search a wish list without a matching hit loses its row, so Hörspiel disappears
        // instead of showing 0.
        model.setSearchString("morgen");
        QCOMPARE(names(model),
                 QStringList({"TEXT_FILTER_SENDUNGEN_WISHLIST_ALL", "Jazz + Jazz (1)"}));
        QCOMPARE(listOf(model), QList<int>({10}));
        model.setSearchString("nichts");
        QCOMPARE(listOf(model), QList<int>());
    }

    // A broadcast of a channel no longer in the catalogue keeps its row everywhere.
    void broadcastOfARemovedStationKeepsItsRow()
    {
        // Broadcast 11 has no matching channel row, so a statement that insisted on one would lose
        // it.
        BroadcastMyFilterModel mine;
        BroadcastProgramTipFilterModel tips;
        QVERIFY(listOf(mine).contains(11));
        QVERIFY(listOf(tips).contains(11));
        // A search looks at station names too. With no station to compare, a match in the
        // broadcast's own text still has to be enough.
        mine.setSearchString("Sendung");
        QCOMPARE(listOf(mine), QList<int>({11}));
    }

    // Typed words never leave their literal, in every list's clause.
    void typedQuotesAndSemicolonsStayInTheirWord()
    {
        // Planned, marked as a tip and, through the insert below, a hit of wish list 60, so this
        // one broadcast appears in the three lists of the loop.
        GuideFixture::broadcast(20, 20, "Rock'n'Roll; Nacht", 11, GuideFixture::at(17, 20), 600, 1,
                                1);
        exec("insert into relation_sendung_wishlist (pdb_periodical_recording_id,sendungen_id) "
             "values (60,20)");
        BroadcastMyFilterModel mine;
        BroadcastProgramTipFilterModel tips;
        BroadcastWishListFilterModel wishes;
        BroadcastNowRunningFilterModel running;
        // The list type is spelled out because pointers to three different classes give the
        // compiler no common type to deduce.
        for (AbstractFilterModel* model :
             std::initializer_list<AbstractFilterModel*>{&mine, &tips, &wishes}) {
            // "Roll;" on its own would match, but "x" occurs nowhere in this broadcast, and one
            // missing word is enough to drop the row.
            model->setSearchString("Roll; x");
            QCOMPARE(listOf(*model), QList<int>());
            model->setSearchString("Rock'n'Roll;");
            QCOMPARE(listOf(*model), QList<int>({20}));
            // The related statement has to run with this text typed as well. Broadcast 20 is in no
            // regular recording, so it returns nothing.
            QCOMPARE(relatedOf(*model, 20), QList<int>());
        }
        running.setSearchString("x' or '1'='1");
        QCOMPARE(listOf(running), QList<int>());
        // The guide's twelve and the one added here: the typed text has changed nothing in the
        // table.
        QCOMPARE(ids("select count(*) from pdb_sendungen"), QList<int>({13}));
    }
};

QL_TEST_MAIN(TestBroadcastLists)
#include "tst_broadcastlists.moc"

/*
 * Checks the station lists (search, favourites, charts, last heard, new, and the two that depend
 * on a skin) by comparing their filter rows and the channels their statements return. The
 * catalogue comes from the fixture and is opened once, while the listener's tables are cleared
 * before each test. Tests insert the rows they need first and build the model afterwards, then
 * choose rows by name and run the statement through listOf. Tests that add to the catalogue take
 * their additions out again themselves.
 */
#include "channelfavoritefiltermodel.h"
#include "channelsearchfiltermodel.h"
#include "channeltopfiltermodels.h"
#include "filtermanager.h"
#include "stationfixture.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

using StationFixture::exec;
using StationFixture::ids;

namespace
{
// Keeps the order of the statement, so most comparisons in these tests cover sorting too. Where
// order is not the point, the caller sorts.
QList<int> listOf(AbstractFilterModel& model)
{
    return ids(model.getQuery());
}

QStringList rowNames(const AbstractFilterModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names.append(model.index(row, 0, parent).data().toString());
    return names;
}

// Returns the first row with that name, or an invalid index when there is none. The charts model
// treats an invalid index as its first row, so a misspelt name need not fail where it is chosen;
// everyChartRowHasItsPlace checks isValid for that reason.
QModelIndex rowNamed(const AbstractFilterModel& model, const QString& name,
                     const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

// The skin's selection for its navigation entries.
class SkinHost : public ListScreenHost
{
public:
    // Answers for two groups. The two statements differ in shape: the search selection delivers
    // ids alone, the favourites also a sequence number and the names used for sorting.
    QString getSkinNaviValue(int group) override
    {
        if (group == FilterManager::SkinDependChannelSearch) {
            // The condition on land_id limits the skin to one country, so a search in this model
            // can never reach the channels of the others.
            return "select rdb_channels.id as id from rdb_channels join rdb_stations on "
                   "rdb_stations.id = rdb_channels.station_id and rdb_stations.land_id = 201 ";
        }
        if (group != FilterManager::SkinDependChannelFavorite)
            return {};
        // seq carries the skin's own order: 30 gets 1, 20 gets 2 and every other channel 3, so the
        // rest tie and have to be ordered by something else.
        return "select rdb_channels.id as id, case rdb_channels.id when 30 then 1 when 20 then 2 "
               "else 3 end as seq, rdb_stations.name as stat_name, rdb_channels.name as ch_name "
               "from rdb_channels join rdb_stations on rdb_channels.station_id = rdb_stations.id ";
    }
    // The remaining overrides do nothing; these tests use the host only as the source of the
    // selection.
    QStringList navigationText() override { return {}; }
    void showEmptyListPopup(int) override {}
    void showFirstHelp(int) override {}
    void hideEmptyListPopup() override {}
    ListModel* currentResultModel() override { return nullptr; }
};

// Takes out channels and stations a test added to the catalogue (ids as SQL lists).
void dropStations(const QString& channels, const QString& stations)
{
    exec("delete from rdb_channels where id in (" + channels + ")");
    exec("delete from relation_channel_genre where channel_id in (" + channels + ")");
    exec("delete from relation_channel_sprachen where channel_id in (" + channels + ")");
    exec("delete from rdb_stations where id in (" + stations + ")");
}

// All nine fixture channels in name order. Narrowed lists without relevance keep this order: Rock,
// for instance, gives 80, 50, 11, 10, 40.
const QList<int> kByName = {80, 50, 30, 20, 60, 70, 11, 10, 40};
} // namespace

class TestStationLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(StationFixture::open()); }
    // Qt Test calls this before each test function and each data row. It does not undo changes to
    // stations, channels or genres, which is why some tests below remove those themselves.
    void init() { StationFixture::clearListenerTables(); }

    void searchWithoutChoiceListsByName()
    {
        ChannelSearchFilterModel model;
        // Without a choice or a search there is nothing to filter by, so the statement must not
        // even contain a condition.
        QVERIFY(!model.getQuery().contains("where"));
        QCOMPARE(listOf(model), kByName);
        QCOMPARE(model.getRelatedQuery(), QString());
    }

    // Two characters filter by name order; three or more order by summed relevance.
    void searchOrdering_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("relevance");
        QTest::addColumn<QList<int>>("found");
        // "ro" finds the same three channels as "rock" below but leaves them in name order, while
        // "rock" moves 40 to the front.
        QTest::newRow("short text, name order") << "ro" << false << QList<int>{11, 10, 40};
        QTest::newRow("relevance: station and genre named alike first")
            << "rock" << true << QList<int>{40, 11, 10};
        QTest::newRow("no word") << "   " << false << kByName;
        QTest::newRow("quote, wildcard and semicolon search for themselves")
            << "rock'n;%" << true << QList<int>();
        QTest::newRow("quote") << "rock'n" << true << QList<int>{40};
        // Eight channels match equally well, so the result is the full name order without channel
        // 11.
        QTest::newRow("equal relevance in name order")
            << "live" << true << QList<int>{80, 50, 30, 20, 60, 70, 10, 40};
        QTest::newRow("a genre named as the word") << "punk" << true << QList<int>{80, 50, 40};
        QTest::newRow("two words") << "rock antenne" << true << QList<int>{11, 10};
        QTest::newRow("no relevance, name order") << "hits" << true << QList<int>{80, 50};
    }

    void searchOrdering()
    {
        QFETCH(QString, text);
        QFETCH(bool, relevance);
        QFETCH(QList<int>, found);
        ChannelSearchFilterModel model;
        QSignalSpy selected(&model, &AbstractFilterModel::selectChanged);
        model.setSearchString(text);
        // This fragment is looked for as the mark of a statement that sums relevance, so the test
        // depends on its exact spelling, blanks included.
        QCOMPARE(model.getQuery().contains("', 1 )"), relevance);
        QCOMPARE(listOf(model), found);
        // Setting the text must announce one new selection, not one per refilled branch.
        QCOMPARE(selected.size(), 1);
        QCOMPARE(model.currentRow(), -1); // no category is open
    }

    void genreDrillDownAndBack()
    {
        ChannelSearchFilterModel model;
        // The category enumerators serve as top row numbers; Genre is row 0, which the rest of the
        // test writes as a plain 0.
        model.selectIndex(model.index(ChannelSearchFilterModel::Genre, 0));
        QVERIFY(model.categoryOpen());
        const QModelIndex genres = model.index(0, 0);
        QCOMPARE(rowNames(model, genres), (QStringList{"Rock", "Jazz"}));

        model.selectIndex(rowNamed(model, "Rock", genres));
        QCOMPARE(model.index(0, 0).data().toString(), QString("Rock"));
        QCOMPARE(model.index(0, 1).data().toString(), QString("TEXT_FILTER_ALL"));
        // A main genre lists the channels of its sub-genres: 80, 50, 11, 10 and 40 carry some kind
        // of rock.
        QCOMPARE(listOf(model), (QList<int>{80, 50, 11, 10, 40}));
        // Rock appears again among its own sub-genres. The two rows have the same name but are
        // different genres, so the parent passed to rowNamed decides which is meant.
        QCOMPARE(rowNames(model, model.index(0, 0)), (QStringList{"Hard Rock", "Punk", "Rock"}));

        model.selectIndex(rowNamed(model, "Punk", model.index(0, 0)));
        QCOMPARE(model.index(0, 0).data().toString(), QString("Punk"));
        QCOMPARE(model.rowCount(model.index(0, 0)), 0); // a chosen genre is a leaf
        QCOMPARE(listOf(model), (QList<int>{80, 50, 40}));

        // The cell in column 1 leads up one level at a time, from Punk to Rock and then to the
        // unchosen branch, where it holds no value any more.
        model.selectIndex(model.index(0, 1));
        QCOMPARE(model.index(0, 0).data().toString(), QString("Rock"));
        QCOMPARE(listOf(model), (QList<int>{80, 50, 11, 10, 40}));
        model.selectIndex(model.index(0, 1));
        QCOMPARE(model.index(0, 0).data().toString(), QString("TEXT_FILTER_GENRE"));
        QVERIFY(!model.index(0, 1).data().isValid());
        QCOMPARE(listOf(model), kByName);
    }

    // The country branch has two levels, continent and then country. A chosen country has to limit
    // the genre branch as well as the list, so that no row is offered that would come out empty.
    void chosenCountryNarrowsGenres()
    {
        ChannelSearchFilterModel model;
        model.selectIndex(model.index(ChannelSearchFilterModel::Country, 0));
        QCOMPARE(rowNames(model, model.index(1, 0)), (QStringList{"Europa", "Amerika"}));
        model.selectIndex(rowNamed(model, "Europa", model.index(1, 0)));
        const QString austria = QString::fromUtf8("Österreich");
        QCOMPARE(rowNames(model, model.index(1, 0)), (QStringList{"Deutschland", austria}));
        model.selectIndex(rowNamed(model, austria, model.index(1, 0)));
        QCOMPARE(listOf(model), QList<int>{40});

        model.selectIndex(model.index(ChannelSearchFilterModel::Genre, 0));
        // Channel 40 is the only one left, and it has no jazz genre.
        QCOMPARE(rowNames(model, model.index(0, 0)), QStringList{"Rock"});
        // The genre entry under it lists only genres of channels in that country.
        model.selectIndex(rowNamed(model, "Rock", model.index(0, 0)));
        // Hard Rock is missing here, although the same row offers it when no country is chosen.
        QCOMPARE(rowNames(model, model.index(0, 0)), (QStringList{"Punk", "Rock"}));
    }

    void languageAndTypeAreLeaves()
    {
        ChannelSearchFilterModel model;
        model.selectIndex(model.index(ChannelSearchFilterModel::Language, 0));
        QCOMPARE(rowNames(model, model.index(2, 0)), (QStringList{"Deutsch", "English"}));
        model.selectIndex(rowNamed(model, "Deutsch", model.index(2, 0)));
        // Unlike genre and country, a language has a single level, so the chosen row has nothing
        // below it.
        QCOMPARE(model.rowCount(model.index(2, 0)), 0);
        QCOMPARE(listOf(model), (QList<int>{30, 11, 10}));
        model.selectIndex(model.index(ChannelSearchFilterModel::Type, 0));
        // Only the types of German-speaking channels are offered.
        QCOMPARE(rowNames(model, model.index(3, 0)), (QStringList{"Public", "Private"}));
        model.selectIndex(rowNamed(model, "Public", model.index(3, 0)));
        // The choices add up: three channels are German and more than one is public, but only 30
        // is both.
        QCOMPARE(listOf(model), QList<int>{30});
    }

    // Typed text reaches the filter rows' statements as safely as the list's.
    void openCategoryFollowsTheSearch()
    {
        ChannelSearchFilterModel model;
        model.selectIndex(model.index(ChannelSearchFilterModel::Genre, 0));
        model.setSearchString("rock'n");
        // The text finds channel 40 alone, so Jazz goes from the open branch. The later texts
        // replace this one and do not add to it, otherwise nothing would be left.
        QCOMPARE(rowNames(model, model.index(0, 0)), QStringList{"Rock"});
        model.setSearchString("100%");
        QCOMPARE(rowNames(model, model.index(0, 0)), QStringList{"Rock"});
        QCOMPARE(listOf(model), QList<int>{50});
        model.setSearchString("jazz");
        QCOMPARE(rowNames(model, model.index(0, 0)), QStringList{"Jazz"});
    }

    void skinSearchStaysInsideTheSkinSelection()
    {
        SkinHost host;
        // The host is a local object, so the instance is set back to null below, before it goes
        // out of scope.
        ListScreenHost::setInstance(&host);
        SkinDependChannelSearchFilterModel model;
        // This is the name order without 30, 11, 10 and 40, which lie outside the skin's country.
        QCOMPARE(listOf(model), (QList<int>{80, 50, 20, 60, 70}));
        model.setSearchString("rock");
        // "rock" matches 10, 11 and 40 in the full catalogue, all of them outside the selection.
        QCOMPARE(listOf(model), QList<int>());
        model.setSearchString("jazz");
        QCOMPARE(listOf(model), QList<int>{20});
        ListScreenHost::setInstance(nullptr);
        // Without a skin entry the statement is refused (the list comes out empty).
        SkinDependChannelSearchFilterModel bare;
        // A single -1 is what ids gives back for the refused statement, which sets it apart from
        // an empty list, the result of a statement that ran and found nothing.
        QCOMPARE(listOf(bare), QList<int>{-1});
    }

    void secondClickClosesTheCategory()
    {
        ChannelSearchFilterModel model;
        model.selectIndex(model.index(ChannelSearchFilterModel::Genre, 0));
        QVERIFY(model.categoryOpen());
        // Choosing the open category again closes it, so the same call has the opposite effect the
        // second time.
        model.selectIndex(model.index(ChannelSearchFilterModel::Genre, 0));
        QVERIFY(!model.categoryOpen());
        // Closed: a search leaves no category current and refills nothing.
        model.setSearchString("jazz");
        QCOMPARE(model.currentRow(), -1);
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(listOf(model), QList<int>{20});
    }

    void favourites()
    {
        // Sets up three favourites and two categories. Channel 30 is filed under Empty but is no
        // favourite, so that category must not get a row.
        exec("insert into rdb_favoriten (id) values (10),(20),(40)");
        exec("insert into define_user_genre (id,name) values (1,'Morning'),(2,'Empty')");
        exec("insert into relation_channel_user_genre (channel_id,genre_id) values (20,1),(30,2),"
             "(1000001,1)");
        {
            // This first model is built before any own station exists. The category link for
            // 1000001 is already there but must produce neither a list entry nor the row for own
            // stations.
            ChannelFavoriteFilterModel model;
            QCOMPARE(rowNames(model),
                     (QStringList{"TEXT_FILTER_STATIONALL", "Morning", "Rock", "Jazz"}));
            QCOMPARE(listOf(model), (QList<int>{20, 10, 40}));
        }
        // The own station with id 1 appears in the lists as 1000001, which keeps it apart from
        // catalogue channels.
        exec("insert into rdb_user_stations (id,name,genre_id) values (1,'Eigenradio',21)");
        ChannelFavoriteFilterModel model;
        QCOMPARE(rowNames(model), (QStringList{"TEXT_FILTER_STATIONALL", "TEXT_FILTER_ADDOWN",
                                               "Morning", "Rock", "Jazz"}));
        // Own stations come before the channels. Genre 21 is a sub-genre of Jazz, so 1000001 is
        // absent from Rock.
        const QList<QPair<QString, QList<int>>> rows = {
            {"TEXT_FILTER_STATIONALL", {1000001, 20, 10, 40}},
            {"TEXT_FILTER_ADDOWN", {1000001}},
            {"Morning", {1000001, 20}},
            {"Rock", {10, 40}},
        };
        for (const auto& [name, expected] : rows) {
            model.selectIndex(rowNamed(model, name));
            QCOMPARE(listOf(model), expected);
        }
        // A search narrows favourite channels by the station clause and own stations by their
        // name or genre name.
        model.selectIndex(model.index(0, 0));
        model.setSearchString("jazz");
        // The own station is missing here although its genre lies under Jazz: its genre name is
        // Bebop, and the name of the main genre is not searched for it.
        QCOMPARE(listOf(model), QList<int>{20});
        model.setSearchString("bebop");
        QCOMPARE(listOf(model), (QList<int>{1000001, 20}));
        // The first three rows are skipped, so this checks the genre rows alone; Rock has gone.
        QCOMPARE(rowNames(model).mid(3), QStringList{"Jazz"});
    }

    void favouriteRowSurvivesARebuild()
    {
        exec("insert into rdb_favoriten (id) values (10),(20)");
        exec("insert into rdb_user_stations (id,name,genre_id) values (1,'Eigenradio',21)");
        ChannelFavoriteFilterModel model;
        model.selectIndex(rowNamed(model, "Jazz"));
        // Jazz is row 3 while the row for own stations exists. Deleting that station removes the
        // row above and the selection has to move to 2; staying at 3 would point past the end.
        QCOMPARE(model.currentRow(), 3);
        exec("delete from rdb_user_stations");
        model.forceUpdate();
        QCOMPARE(rowNames(model), (QStringList{"TEXT_FILTER_STATIONALL", "Rock", "Jazz"}));
        QCOMPARE(model.currentRow(), 2);
        QCOMPARE(listOf(model), QList<int>{20});
    }

    void skinFavouritesKeepTheSkinOrder()
    {
        SkinHost host;
        ListScreenHost::setInstance(&host);
        SkinDependChannelFavoriteFilterModel model;
        QCOMPARE(rowNames(model), (QStringList{"TEXT_FILTER_STATIONALL", "Rock", "Jazz"}));
        // 30 and 20 lead by their sequence numbers 1 and 2. The other channels share 3, and 80
        // comes first among them as it does by name.
        QCOMPARE(listOf(model).mid(0, 3), (QList<int>{30, 20, 80}));
        model.selectIndex(rowNamed(model, "Jazz"));
        // The skin's order holds within a genre too. 70 stands before 60 here, the other way round
        // than in kByName.
        QCOMPARE(listOf(model), (QList<int>{30, 20, 70, 60}));
        ListScreenHost::setInstance(nullptr);
    }

    void topStations()
    {
        // These 97 entries have no channel and are newer than the four real ones. With a limit of
        // 100 they leave room for three, 20, 40 and 10, and push out channel 50 with its time of
        // 50.
        for (int i = 0; i < 97; ++i)
            exec("insert into rdb_topsender (id,time) values (?,?)", {1000 + i, 500 + i});
        exec("insert into rdb_topsender (id,time) values (10,100),(20,300),(40,200),(50,50)");
        ChannelTopFilterModel model;
        QSignalSpy genres(&model, &ChannelTopFilterModel::genreChanged);
        QCOMPARE(listOf(model), (QList<int>{20, 40, 10}));
        // The spy was set up after the model, so the signal taken here was emitted while the
        // statement was fetched. takeLast needs at least one entry, so a missing signal would
        // break the test at this point.
        QCOMPARE(genres.takeLast().at(0).toInt(), 0);
        // The search narrows the latest 100 entries, it never reaches further down.
        model.setSearchString("100%");
        // The text matches channel 50, which is entry 101. Searching before applying the limit
        // would wrongly bring it back.
        QCOMPARE(listOf(model), QList<int>());

        model.selectIndex(rowNamed(model, "Rock"));
        QCOMPARE(genres.takeLast().at(0).toInt(), 1);
        // The same search now finds channel 50, because the limit applies to the stations of the
        // chosen genre and the 97 entries without a channel no longer take up places.
        QCOMPARE(listOf(model), QList<int>{50});
        model.setSearchString("");
        QCOMPARE(listOf(model), (QList<int>{40, 10, 50}));
        model.selectIndex(QModelIndex());
        // An invalid index selects the first row, the whole chart, and genreChanged reports 0 for
        // it.
        QCOMPARE(model.currentRow(), 0);
        QCOMPARE(genres.takeLast().at(0).toInt(), 0);
    }

    // A search in the charts lists the station named exactly as typed first, then by time.
    void topStationsRankAnExactNameFirst()
    {
        exec("insert into rdb_topsender (id,time) values (50,300),(80,100),(40,200)");
        ChannelTopFilterModel model;
        model.setSearchString("100 hits");
        // Channel 80 is listed first for its exact name, although its time of 100 is lower than
        // the 300 of channel 50.
        QCOMPARE(listOf(model), (QList<int>{80, 50}));
        model.setSearchString("Rock'n'Roll  Oldies");
        // Two blanks between the words must not keep the station from being found.
        QCOMPARE(listOf(model), QList<int>{40});
        model.setSearchString("Hits");
        // No station is named just Hits, so time alone decides: 300 before 100.
        QCOMPARE(listOf(model), (QList<int>{50, 80}));
    }

    // The station search lists a channel named exactly as typed first, before channels whose
    // names hold the words more often.
    void searchRanksAnExactNameFirst()
    {
        StationFixture::station(9, "Radio 5 Live", 2, 101);
        StationFixture::station(10, "Radio 5", 2, 101);
        StationFixture::channel(90, 9, "Radio 5 Live Sport", {11}, {1});
        StationFixture::channel(91, 10, "Live", {11}, {1});
        // The guard runs on every way out of the function, also when a check fails, so the two
        // stations never reach the next test.
        const auto drop = qScopeGuard([] { dropStations("90, 91", "9, 10"); });
        ChannelSearchFilterModel model;
        model.setSearchString("Radio 5");
        // Both channels hold the words, and 90 holds them in its station name and its channel
        // name. 91 still leads because its station is named exactly Radio 5.
        QCOMPARE(listOf(model), (QList<int>{91, 90}));
        model.setSearchString("radio 5 live");
        // With one more word the exact name is that of station 9, so the order turns round. The
        // text is in lower case, so case does not count.
        QCOMPARE(listOf(model), (QList<int>{90, 91}));
    }

    // A main genre without sub-genres, given to a channel directly, is a genre row of every
    // station list and lists its channels.
    void aMainGenreWithoutSubGenresIsARow()
    {
        // Genre 3 gets no sub-genres, and channel 92 is linked to it directly. A statement that
        // reaches main genres only through their sub-genres would miss both the row and the
        // channel.
        StationFixture::define("define_genre", 3, "Volksmusik", 7);
        StationFixture::station(11, "Alpenwelle", 2, 101);
        StationFixture::channel(92, 11, "Live", {3}, {1});
        const auto drop = qScopeGuard([] {
            dropStations("92", "11");
            exec("delete from define_genre where id = 3");
        });
        exec("insert into rdb_favoriten (id) values (92),(20)");
        exec("insert into rdb_topsender (id,time) values (92,100),(20,200)");
        exec("insert into rdb_recent_sender (id) values (92),(20)");

        ChannelSearchFilterModel search;
        search.selectIndex(search.index(ChannelSearchFilterModel::Genre, 0));
        QCOMPARE(rowNames(search, search.index(0, 0)), (QStringList{"Rock", "Jazz", "Volksmusik"}));
        search.selectIndex(rowNamed(search, "Volksmusik", search.index(0, 0)));
        QCOMPARE(listOf(search), QList<int>{92});
        // There are no sub-genres to offer, so the chosen main genre is a leaf at once.
        QCOMPARE(search.rowCount(search.index(0, 0)), 0);

        ChannelFavoriteFilterModel favourites;
        QVERIFY(rowNames(favourites).contains("Volksmusik"));
        favourites.selectIndex(rowNamed(favourites, "Volksmusik"));
        QCOMPARE(listOf(favourites), QList<int>{92});

        ChannelTopFilterModel top;
        QVERIFY(rowNames(top).contains("Volksmusik"));
        top.selectIndex(rowNamed(top, "Volksmusik"));
        QCOMPARE(listOf(top), QList<int>{92});

        ChannelLastHeardFilterModel lastHeard;
        // Neither 92 nor 20 is a rock channel, so Rock has no row in this list.
        QCOMPARE(rowNames(lastHeard),
                 (QStringList{"TEXT_FILTER_STATIONALL", "Jazz", "Volksmusik"}));
        lastHeard.selectIndex(rowNamed(lastHeard, "Volksmusik"));
        QCOMPARE(listOf(lastHeard), QList<int>{92});
        // Choosing a main genre with sub-genres still lists the channels of its sub-genres.
        lastHeard.selectIndex(rowNamed(lastHeard, "Jazz"));
        QCOMPARE(listOf(lastHeard), QList<int>{20});
    }

    // Every station a genre's chart lists has its place there, numbered from 1 in list order:
    // a station of the main genre itself as well as one of a sub-genre.
    void everyChartRowHasItsPlace_data()
    {
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QList<int>>("rows");
        // The order follows the times inserted below: 300 for 20, 250 for 93, 200 for 40, 100 for
        // 10, 80 for 94 and 50 for 50.
        QTest::newRow("whole chart") << "TEXT_FILTER_TOPALL" << QList<int>{20, 93, 40, 10, 94, 50};
        QTest::newRow("main genre with sub-genres") << "Rock" << QList<int>{93, 40, 10, 50};
        QTest::newRow("main genre alone") << "Volksmusik" << QList<int>{94};
    }
    void everyChartRowHasItsPlace()
    {
        QFETCH(QString, genre);
        QFETCH(QList<int>, rows);
        StationFixture::define("define_genre", 3, "Volksmusik", 7);
        StationFixture::station(12, "Rock Welle", 2, 101);
        // Channel 93 is linked to main genre 1 itself, which also has sub-genres. It must be
        // placed in the same chart as the channels that belong to Rock through one of those.
        StationFixture::channel(93, 12, "Live", {1}, {1});
        StationFixture::channel(94, 12, "Volksmusik", {3}, {1});
        const auto drop = qScopeGuard([] {
            dropStations("93,94", "12");
            exec("delete from define_genre where id = 3");
        });
        exec("insert into rdb_topsender (id,time) values (10,100),(20,300),(40,200),(50,50),"
             "(93,250),(94,80)");
        // The places are worked out from the chart entries, so this call has to follow the
        // inserts.
        QVERIFY(Database::instance()->placeTopStations());

        ChannelTopFilterModel top;
        const QModelIndex row = rowNamed(top, genre);
        QVERIFY(row.isValid());
        top.selectIndex(row);
        // The first row is the whole chart and is stored under genre 0; the other rows carry their
        // genre id in IdRole.
        const int mainGenre = row.row() == 0 ? 0 : row.data(AbstractFilterModel::IdRole).toInt();
        QCOMPARE(listOf(top), rows);
        // Places start at 1 and list positions at 0. Channel 40, for example, must have place 2
        // under Rock and place 3 in the whole chart. Comparing with a one-element list also rules
        // out a missing or a double entry.
        for (int place = 1; place <= rows.size(); ++place) {
            QCOMPARE(ids("select platzierung from rdb_topsender_platzierung where channel_id = " +
                         QString::number(rows.at(place - 1)) +
                         " and main_genre_id = " + QString::number(mainGenre)),
                     QList<int>{place});
        }
    }

    void lastHeardLimitedToFifty()
    {
        // Together with the three below this makes 58 entries, eight more than the list may show.
        // The latest insert comes first, so 40, 20 and 10 lead, followed by 2054, the last entry
        // of this loop.
        for (int i = 0; i < 55; ++i)
            exec("insert into rdb_recent_sender (id) values (?)", {2000 + i});
        exec("insert into rdb_recent_sender (id) values (10),(20),(40)");
        ChannelLastHeardFilterModel model;
        QCOMPARE(rowNames(model), (QStringList{"TEXT_FILTER_STATIONALL", "Rock", "Jazz"}));
        const QList<int> all = listOf(model);
        QCOMPARE(all.size(), 50);
        QCOMPARE(all.mid(0, 4), (QList<int>{40, 20, 10, 2054}));
        // Genre and search join the catalogue: entries without a channel drop out.
        model.selectIndex(rowNamed(model, "Rock"));
        QCOMPARE(listOf(model), (QList<int>{40, 10}));
        model.setSearchString("jazz");
        // The chosen row Rock disappears with the search, and the list moves on to channel 20
        // instead of coming out empty.
        QCOMPARE(rowNames(model), (QStringList{"TEXT_FILTER_STATIONALL", "Jazz"}));
        QCOMPARE(listOf(model), QList<int>{20});
    }

    void newStations()
    {
        exec("insert into rdb_stations (id,name,typ_id,land_id) values (9,'Filler',1,101)");
        // Fifty channels newer than the rest of the catalogue fill the list completely. The
        // seconds are padded to two digits, so 5 becomes "05" and the times sort correctly as
        // text.
        for (int i = 0; i < 50; ++i) {
            StationFixture::channel(900 + i, 9, QString("F%1").arg(i), {}, {},
                                    QString("2025-01-01T00:00:%1").arg(i, 2, 10, QChar('0')));
        }
        ChannelNewFilterModel model;
        QList<int> newest;
        // The newest channel, 949, was created last, so the expected list counts down to 900.
        for (int i = 49; i >= 0; --i)
            newest.append(900 + i);
        QCOMPARE(listOf(model), newest);
        // A search only narrows the 50 latest channels.
        model.setSearchString("rock");
        // Channels named rock exist, but the fillers take up all 50 places, so the search finds
        // none of them.
        QCOMPARE(listOf(model), QList<int>());
        // With the fillers gone the fixture's channels are among the latest 50 again. The deletion
        // doubles as the clean-up, since init does not touch the catalogue.
        exec("delete from rdb_channels where station_id = 9");
        exec("delete from rdb_stations where id = 9");
        model.setSearchString("rock live");
        QList<int> found = listOf(model);
        // The order among the fixture's channels is not checked here, only which of them are
        // found.
        std::sort(found.begin(), found.end());
        QCOMPARE(found, (QList<int>{10, 40}));
        model.setSearchString("");
        QCOMPARE(rowNames(model), (QStringList{"TEXT_FILTER_STATIONALL", "Rock", "Jazz"}));
        model.selectIndex(rowNamed(model, "Jazz"));
        found = listOf(model);
        std::sort(found.begin(), found.end());
        QCOMPARE(found, (QList<int>{20, 30, 60, 70}));
    }
};

QL_TEST_MAIN(TestStationLists)
#include "tst_stationlists.moc"

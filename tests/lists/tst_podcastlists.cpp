/*
 * Checks the podcast filter models against a small catalogue that initTestCase writes into the
 * fixture's database once. The test functions share those rows, so one that changes a row has to
 * put it back before the next runs. Most of them build a model, steer it with selectIndex or
 * setSearchString, then read its tree through names and run its statement through listed. Tree and
 * list are compared separately because a row can be right while the statement behind it is not.
 */
#include "podcastfiltermodels.h"
#include "stationfixture.h"

#include <QSignalSpy>
#include <QtTest>

using StationFixture::exec;
using StationFixture::ids;

// Podcast catalogue on top of the station fixture (languages 1 Deutsch, 2 English):
//
// main genres 1 Wissen (sub-genres 11 Physik, 12 Geschichte), 2 Musik (21 Jazz)
// podcast  title           language genre channel status  category
// 100      Alpha Physik    1        11    10      1       5 Abends
// 101      Beta History    2        12    20      0
// 102      Gamma Jazz      2        21    40      1
// 103      Tom's Talk      1        12    10      0
// 1000001  Mein Feed       1        -     -       1 (own)
// Top list: all 101, 100; Wissen 100.
class TestPodcastLists : public QObject
{
    Q_OBJECT

    static void podcast(int id, const QString& title, int language, int genre, int channel,
                        int status)
    {
        // The bound values follow the column list, not the parameter order: genre is left out here
        // and goes into the relation table below.
        exec("insert into pdb_podcasts (id,titel,description,sprache_id,channel_id,podcast_status,"
             "ratingsum,ratingcount) values (?,?,'',?,?,?,0,0)",
             {id, title, language, channel, status});
        // Genre 0 writes no relation row, so podcast 1000001 belongs to no genre and can show up
        // only in lists that do not ask for one.
        if (genre)
            exec("insert into relation_podcast_genre (podcast_id,genre_id) values (?,?)",
                 {id, genre});
    }

    // Reads column 0 of the rows directly under parent; without a parent that is the top level.
    // Deeper levels need an index from the model as parent.
    static QStringList names(const AbstractFilterModel& model, const QModelIndex& parent = {})
    {
        QStringList result;
        for (int row = 0; row < model.rowCount(parent); ++row)
            result.append(model.index(row, 0, parent).data().toString());
        return result;
    }

    // The ids come back in the order of the statement, so a plain QCOMPARE on the result checks
    // the sorting as well as the members.
    static QList<int> listed(AbstractFilterModel& model) { return ids(model.getQuery()); }

private slots:
    void initTestCase()
    {
        QVERIFY(StationFixture::open());
        // Only the first element spells out its type; the braces after it are converted to the
        // same tuple, so a new entry needs the same three kinds of value.
        for (auto [id, name, sequence] : {std::tuple{1, "Wissen", 1},
                                          {2, "Musik", 2},
                                          {11, "Physik", 3},
                                          {12, "Geschichte", 4},
                                          {21, "Jazz", 5}})
            StationFixture::define("define_podcast_genre", id, name, sequence);
        // Each pair is sub-genre first, main genre second, as in 11 Physik under 1 Wissen.
        for (auto [id, main] : {std::pair{11, 1}, {12, 1}, {21, 2}})
            StationFixture::relate("relation_podcast_genre_genre", id, main);
        podcast(100, "Alpha Physik", 1, 11, 10, 1);
        podcast(101, "Beta History", 2, 12, 20, 0);
        podcast(102, "Gamma Jazz", 2, 21, 40, 1);
        podcast(103, "Tom's Talk", 1, 12, 10, 0);
        podcast(1000001, "Mein Feed", 1, 0, 0, 1);
        // The words Quanten and Teilchen occur in no podcast title, so a search for them can
        // succeed only through this episode.
        exec("insert into pdb_podcast_folgen (podcast_id,titel,description,datum) values "
             "(100,'Quanten','Teilchen','20240101')");
        exec("insert into define_user_genre (id,name) values (5,'Abends')");
        exec("insert into relation_podcast_user_genre (podcast_id,genre_id) values (100,5)");
        // The rows with main_genre_id 0 form the overall chart, here 101 before 100. Podcast 101
        // has a sub-genre of Wissen but gets no placing under main genre 1, which lets
        // topListByPlacing tell placing from genre membership.
        exec("insert into pdb_toppodcast_platzierung (podcast_id,main_genre_id,platzierung) "
             "values (101,0,1),(100,0,2),(100,1,1)");
    }

    void searchClausesSplitAtBlanks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("groups");
        QTest::newRow("two words among blanks") << "  alpha   physik  " << 2;
        QTest::newRow("blanks only") << "   " << 0;
        QTest::newRow("one word") << "jazz" << 1;
    }
    // Runs one text through all three clause builders, which have to agree on how many words it
    // holds.
    void searchClausesSplitAtBlanks()
    {
        QFETCH(QString, text);
        QFETCH(int, groups);
        const QString search = PodcastSearch::searchClause(text);
        const QString top = PodcastSearch::topClause(text);
        const QString mine = PodcastSearch::myClause(text);
        QCOMPARE(search.isEmpty(), groups == 0);
        // Words are counted by the joints between their groups: n words leave n - 1 joints, so one
        // is added unless no word is expected. Two words give 1 + 1 = 2, one word 0 + 1 = 1,
        // blanks 0 + 0 = 0.
        QCOMPARE(int(search.count(") and (")) + (groups ? 1 : 0), groups);
        QCOMPARE(int(top.count(") and (")) + (groups ? 1 : 0), groups);
        // Only the subscribed list's clause brings its own " and ".
        QCOMPARE(mine.startsWith(" and "), groups > 0);
        QVERIFY(!top.startsWith(" and "));
    }

    void typedQuotesAndWildcardsSearchForThemselves_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("quote") << "tom's" << QList<int>{103};
        // Blanks split this into three words, x', or and '1'='1, and no podcast holds all of them.
        // If the first quote ended the SQL literal, the rest would be read as a condition instead
        // of as text.
        QTest::newRow("injection") << "x' or '1'='1" << QList<int>{};
        // As a LIKE wildcard a bare percent sign would match every podcast; taken literally it
        // matches none of these.
        QTest::newRow("percent") << "%" << QList<int>{};
        QTest::newRow("semicolon") << "a;b" << QList<int>{};
    }
    void typedQuotesAndWildcardsSearchForThemselves()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        // Each data row gets a new model, so no search text or selection carries over from the row
        // before.
        PodcastSearchFilterModel model;
        model.setSearchString(text);
        QCOMPARE(listed(model), expected);
    }

    // Walks the rows of the subscribed list, then narrows it by search. Podcasts 101 and 103 have
    // status 0 and must not appear anywhere in it.
    void subscribedListRowsAndQueries()
    {
        PodcastMyFilterModel model;
        QCOMPARE(names(model), (QStringList{"TEXT_FILTER_ALL", "TEXT_FILTER_PODOWN", "Abends",
                                            "Wissen", "Musik"}));
        // Pairs each row number with the ids its statement must list. Row 3, Wissen, gives 100
        // alone although 101 and 103 are filed under it too, because their status is 0.
        const QList<std::pair<int, QList<int>>> rows = {
            {0, {100, 102, 1000001}}, {1, {1000001}}, {2, {100}}, {3, {100}}, {4, {102}}};
        for (const auto& [row, expected] : rows) {
            model.selectIndex(model.index(row, 0));
            QList<int> got = listed(model);
            // Only membership matters in this loop, so the ids are sorted to match the ascending
            // expected lists.
            std::sort(got.begin(), got.end());
            QCOMPARE(got, expected);
        }

        // The search narrows rows and list; the chosen genre stays chosen by its id.
        model.selectIndex(model.index(4, 0));
        model.setSearchString("jazz");
        // Only Gamma Jazz matches, so Abends and Wissen drop out and Musik moves from row 4 to row
        // 2. The row for own podcasts stays, although Mein Feed does not match.
        QCOMPARE(names(model), (QStringList{"TEXT_FILTER_ALL", "TEXT_FILTER_PODOWN", "Musik"}));
        QCOMPARE(model.currentRow(), 2);
        QCOMPARE(listed(model), QList<int>{102});
        // Episode titles and categories are searched too.
        model.selectIndex(model.index(0, 0));
        model.setSearchString("quanten");
        QCOMPARE(listed(model), QList<int>{100});
        model.setSearchString("abends");
        QCOMPARE(listed(model), QList<int>{100});
    }

    void subscribedListWithoutOwnPodcastsHasNoOwnRow()
    {
        // Only the id changes; title and status stay. The own-podcast row therefore depends on the
        // id, 1000001 against 104.
        exec("update pdb_podcasts set id = 104 where id = 1000001");
        PodcastMyFilterModel model;
        // The id is put back before the first check, since a failing QVERIFY leaves the function
        // at once and the later tests need podcast 1000001.
        exec("update pdb_podcasts set id = 1000001 where id = 104");
        // The table already holds 1000001 again here, so the absent row also shows that the tree
        // was read when the model was built and does not follow the table by itself.
        QVERIFY(!names(model).contains("TEXT_FILTER_PODOWN"));
        // A forced update rebuilds the tree.
        model.forceUpdate();
        QCOMPARE(names(model).at(1), QString("TEXT_FILTER_PODOWN"));
    }

    void topListByPlacing()
    {
        PodcastTopFilterModel model;
        // Musik has no row because its one podcast, 102, has no placing.
        QCOMPARE(names(model), (QStringList{"TEXT_FILTER_TOPALL_POD", "Wissen"}));
        QVERIFY(model.getQuery().contains("main_genre_id = 0 "));
        QVERIFY(model.getQuery().endsWith("limit 100"));
        // The order is that of the placings, 101 at 1 and 100 at 2, not that of ids or titles.
        QCOMPARE(listed(model), (QList<int>{101, 100}));
        model.selectIndex(model.index(1, 0));
        QCOMPARE(listed(model), QList<int>{100});
        model.selectIndex(model.index(0, 0));
        model.setSearchString("beta");
        QCOMPARE(listed(model), QList<int>{101});
        // Wissen stays for "beta", which finds 101 in its sub-genre Geschichte. It goes for
        // "gamma" below, where the match is 102 under Musik.
        QCOMPARE(names(model), (QStringList{"TEXT_FILTER_TOPALL_POD", "Wissen"}));
        model.setSearchString("gamma");
        QCOMPARE(names(model), QStringList{"TEXT_FILTER_TOPALL_POD"});
    }

    // Follows one model through choosing and undoing a genre and a language. Top row 0 stands for
    // the genre and row 1 for the language at whatever level is chosen, with the link back in
    // column 1, so each step depends on the ones before it.
    void catalogueDrillsDownAndBack()
    {
        PodcastSearchFilterModel model;
        QCOMPARE(names(model), (QStringList{"TEXT_FILTER_GENRE", "TEXT_FILTER_LANGUAGE"}));
        // A row of -1 means that no branch is open yet.
        QCOMPARE(model.currentRow(), -1);
        // Title order puts Mein Feed, 1000001, before Tom's Talk, 103. Status plays no part: 101
        // and 103 are listed with status 0.
        QCOMPARE(listed(model), (QList<int>{100, 101, 102, 1000001, 103}));

        // The genre branch fills with the main genres.
        model.selectIndex(model.index(0, 0));
        const QModelIndex genres = model.index(0, 0);
        QCOMPARE(names(model, genres), (QStringList{"Wissen", "Musik"}));
        // A main genre takes the branch's place and lists its sub-genres.
        model.selectIndex(model.index(0, 0, genres));
        QCOMPARE(model.index(0, 0).data().toString(), QString("Wissen"));
        QCOMPARE(model.index(0, 1).data().toString(), QString("TEXT_FILTER_ALL"));
        QCOMPARE(names(model, model.index(0, 0)), (QStringList{"Physik", "Geschichte"}));
        // A main genre gathers its sub-genres: 100 from Physik, 101 and 103 from Geschichte.
        QCOMPARE(listed(model), (QList<int>{100, 101, 103}));
        // A sub-genre replaces it and has no rows below.
        model.selectIndex(model.index(1, 0, model.index(0, 0)));
        QCOMPARE(model.index(0, 0).data().toString(), QString("Geschichte"));
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(listed(model), (QList<int>{101, 103}));
        // A language narrows further; the genre stays chosen.
        model.selectIndex(model.index(1, 0));
        QCOMPARE(names(model, model.index(1, 0)), (QStringList{"Deutsch", "English"}));
        model.selectIndex(model.index(1, 0, model.index(1, 0)));
        QCOMPARE(model.index(1, 0).data().toString(), QString("English"));
        // Of the two podcasts in Geschichte, 103 is German, which leaves 101.
        QCOMPARE(listed(model), QList<int>{101});

        // Back links: language, then sub-genre to main genre, then main genre to the branch.
        model.selectIndex(model.index(1, 1));
        QCOMPARE(model.index(1, 0).data().toString(), QString("TEXT_FILTER_LANGUAGE"));
        // The same cell is chosen twice, here and again below. It leads from Geschichte up to
        // Wissen the first time and from Wissen back to the open branch the second.
        model.selectIndex(model.index(0, 1));
        QCOMPARE(model.index(0, 0).data().toString(), QString("Wissen"));
        QCOMPARE(names(model, model.index(0, 0)), (QStringList{"Physik", "Geschichte"}));
        model.selectIndex(model.index(0, 1));
        QCOMPARE(model.index(0, 0).data().toString(), QString("TEXT_FILTER_GENRE"));
        QCOMPARE(names(model, model.index(0, 0)), (QStringList{"Wissen", "Musik"}));
        // Five is the whole catalogue, so neither the genre nor the language still narrows the
        // list.
        QCOMPARE(listed(model).size(), 5);
    }

    void newSearchTextRefillsOnlyTheCurrentBranch()
    {
        PodcastSearchFilterModel model;
        model.selectIndex(model.index(1, 0));
        QCOMPARE(names(model, model.index(1, 0)), (QStringList{"Deutsch", "English"}));
        // "jazz" finds a title and, through its station "Jazz Radio", a second podcast.
        model.setSearchString("jazz");
        // Both matches, 101 and 102, have language 2, so Deutsch is no longer offered.
        QCOMPARE(names(model, model.index(1, 0)), QStringList{"English"});
        // The genre branch has not been chosen yet and stays empty; a search must not fill it.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(listed(model), (QList<int>{101, 102}));
        // The genre branch fills when chosen, narrowed by the search.
        model.selectIndex(model.index(0, 0));
        // 101 lies under Wissen and 102 under Musik, so the narrowed branch still has both main
        // genres.
        QCOMPARE(names(model, model.index(0, 0)), (QStringList{"Wissen", "Musik"}));
    }

    void forcedUpdateKeepsAChosenLanguageALeaf()
    {
        PodcastSearchFilterModel model;
        model.selectIndex(model.index(1, 0));
        model.selectIndex(model.index(0, 0, model.index(1, 0)));
        QCOMPARE(model.index(1, 0).data().toString(), QString("Deutsch"));
        // The spy is created after the two selections and therefore counts only what forceUpdate
        // emits.
        QSignalSpy queries(&model, &AbstractFilterModel::selectChanged);
        model.forceUpdate();
        QCOMPARE(queries.count(), 1);
        // Deutsch has taken the place of the language branch. Refilling that row like an open
        // branch would put the languages below a language already chosen.
        QCOMPARE(model.rowCount(model.index(1, 0)), 0);
    }

    void skinSelectionAddsAStationBranchInFront()
    {
        SkinDependPodcastSearchFilterModel model;
        QCOMPARE(names(model), (QStringList{"TEXT_FILTER_BROADCAST_STATIONS", "TEXT_FILTER_GENRE",
                                            "TEXT_FILTER_LANGUAGE"}));
        // The extra branch moves the others down by one, so code that looks for a branch has to go
        // by its type and not by a fixed row.
        QCOMPARE(model.topIndexOfType(PodcastSearchFilterModel::StationBranch), 0);
        QCOMPARE(model.topIndexOfType(PodcastSearchFilterModel::LanguageBranch), 2);
        // Without a skin there is no selection, so the list and the branches stay empty.
        model.selectIndex(model.index(0, 0));
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    }
};

// The class carries Q_OBJECT inside a .cpp file, so the generated moc code is included after it;
// without that the meta-object through which Qt Test finds the slots would be undefined.
QL_TEST_MAIN(TestPodcastLists)
#include "tst_podcastlists.moc"

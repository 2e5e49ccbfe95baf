/*
 * Checks the navigation tree of the main menu and of the options menu: how it is filled, which row
 * a click makes current, which settings it writes, and how its rows are measured and drawn. The
 * click tests build a tree, click a top or a leaf, and compare the current item, the ids carried
 * by menuChanged and groupChosen, and the strings stored in the database. Those strings outlive a
 * tree, so init() clears them before each test, and a second tree can show what is remembered. The
 * wrapping tests call the delegate directly with the metrics of a skin font.
 */
#include "colourskin.h"
#include "navigationview.h"
#include "navigationviewtable.h"
#include "screenfixture.h"

#include <QScrollBar>
#include <QSignalSpy>

using namespace ScreenFixture;

namespace
{

// The second value is the place under the top. The reserved row at index 0 shifts it by one: place
// 2 becomes child index 3 under the stations, place 1 becomes child index 2 under the podcasts.
// Both entries are globals because fill() hands back their addresses, which a test compares.
SkinNaviEntry g_stationEntry{QStringLiteral("Skin stations"), 2, 2, QStringLiteral("select 1")};
SkinNaviEntry g_podcastEntry{QStringLiteral("Skin podcasts"), 1, 18, QStringLiteral("select 2")};
// skinEntries() is a plain function without an object to write to, so it records its calls here. A
// test that reads the list has to clear it first.
QList<int> g_askedTops;

// A top that is neither stations nor podcasts falls through to the station entry. The broadcasts
// top 15 takes that way, which is why the expected result names the station entry twice, for 0 and
// for 15.
SkinNaviEntry* skinEntries(int topId)
{
    g_askedTops.append(topId);
    if (topId == MainNavigation::Stations)
        return &g_stationEntry;
    if (topId == MainNavigation::Podcasts)
        return &g_podcastEntry;
    return &g_stationEntry; // the recordings top must never ask
}

// Looks a top up by id, since the row says nothing about it: the tops stand in the order 0, 15,
// 11, 6. The result is null when no top carries the id.
QTreeWidgetItem* top(NavigationView& view, int topId)
{
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        if (view.topLevelItem(i)->data(0, NavigationView::MenuIdRole).toInt() == topId)
            return view.topLevelItem(i);
    return nullptr;
}

// A missing item gives -1, because 0 is already the id of the stations top.
int menuId(QTreeWidgetItem* item)
{
    return item ? item->data(0, NavigationView::MenuIdRole).toInt() : -1;
}

// Takes the first argument of each recorded signal in the order of emission, so that one
// comparison covers the number, the order and the values.
QList<int> ids(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& args : spy)
        values.append(args.at(0).toInt());
    return values;
}

} // namespace

class NavigationViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<NavigationView> mainTree()
    {
        auto view = std::make_unique<NavigationView>(0);
        view->resize(160, 400);
        // Without a skin function there is no entry 200, and the child indexes differ from those
        // of the first test: index 3 under the stations is leaf 2 here, but the skin entry there.
        MainNavigation::fill(view.get(), nullptr);
        view->adjustHeight();
        return view;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(openDatabase());
        SkinFixture::load(QStringLiteral("default"));
    }

    void init()
    {
        // One database serves the whole run. A position or leaf index left by an earlier test
        // would change which leaf a top opens.
        clearSetting("NavigationView");
        for (int topId : {0, 6, 11, 15})
            clearSetting(QStringLiteral("AktNavItem_%1").arg(topId));
    }

    void tableHasFramedTopsInOrderAndAsksTheSkinButForRecordings()
    {
        g_askedTops.clear();
        NavigationView view(0);
        const QList<SkinNaviEntry*> entries = MainNavigation::fill(&view, skinEntries);
        // The recordings top 11 is missing from the questions although it stands third in the
        // tree, before the podcasts.
        QCOMPARE(g_askedTops, QList<int>({0, 15, 6}));
        QCOMPARE(entries,
                 QList<SkinNaviEntry*>({&g_stationEntry, &g_stationEntry, &g_podcastEntry}));

        QList<int> topIds;
        for (int i = 0; i < view.topLevelItemCount(); ++i)
            topIds.append(menuId(view.topLevelItem(i)));
        QCOMPARE(topIds, QList<int>({0, 15, 11, 6}));

        QTreeWidgetItem* stations = top(view, 0);
        QList<int> children;
        for (int c = 0; c < stations->childCount(); ++c)
            children.append(menuId(stations->child(c)));
        // The skin entry at position 2 lands directly after "TEXT_NAVI_LAST".
        QCOMPARE(children, QList<int>({99998, 1, 3, 200, 2, 5, 4, 99999}));
        QCOMPARE(stations->child(2)->text(0), QString("TEXT_NAVI_LAST"));
        QCOMPARE(stations->child(3)->text(0), QString("Skin stations"));
        QCOMPARE(stations->child(3)->data(0, NavigationView::GroupRole).toInt(), 2);
        // The reserved rows 99998 and 99999 frame the leaves as first and last child and are
        // disabled. With eight children these are the indexes 0 and 7.
        QVERIFY(stations->child(0)->isDisabled());
        QVERIFY(stations->child(7)->isDisabled());
        QVERIFY(!stations->child(1)->isDisabled());

        QTreeWidgetItem* recordings = top(view, 11);
        // 200 is the menu id a skin entry gets, so no recordings row may carry it.
        for (int c = 0; c < recordings->childCount(); ++c)
            QVERIFY(menuId(recordings->child(c)) != 200);
        QCOMPARE(menuId(top(view, 6)->child(2)), 200);
    }

    void storedPositionOpensItsLeaf_data()
    {
        // A stored position is the top id and the menu id joined by a bar. Equal halves stand for
        // the top alone and lead to its default leaf, so "6|6" gives 9. With fewer than two parts
        // the result is 0 and 1, so a lone "15" does not lead to the broadcasts.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("topId");
        QTest::addColumn<int>("menuId");
        QTest::newRow("nothing stored") << QString() << 0 << 1;
        QTest::newRow("one part") << "15" << 0 << 1;
        QTest::newRow("podcast top") << "6|6" << 6 << 9;
        QTest::newRow("broadcast top") << "15|15" << 15 << 16;
        QTest::newRow("recording top") << "11|11" << 11 << 12;
        QTest::newRow("station top") << "0|0" << 0 << 1;
        QTest::newRow("leaf") << "15|18" << 15 << 18;
    }
    void storedPositionOpensItsLeaf()
    {
        QFETCH(QString, stored);
        QFETCH(int, topId);
        QFETCH(int, menuId);
        // A null string in the data means that no setting is written at all.
        if (!stored.isNull())
            Database::instance()->setSysVal("NavigationView", stored, true);
        QCOMPARE(MainNavigation::storedPosition(), qMakePair(topId, menuId));
    }

    void openingATopClicksItsRememberedLeaf_data()
    {
        // The stored index is a child index, not a menu id, and it counts the reserved row. The
        // stations' children begin 99998, 1, 3, 2, so index 3 opens leaf 2. With nothing stored
        // the podcasts top opens its search, 7, whereas the stored position "6|6" resolves to 9.
        QTest::addColumn<int>("topId");
        QTest::addColumn<QString>("storedIndex");
        QTest::addColumn<int>("leafId");
        QTest::addColumn<int>("group");
        QTest::newRow("stations: favourites") << 0 << QString() << 1 << 3;
        QTest::newRow("podcasts: search") << 6 << QString() << 7 << 17;
        QTest::newRow("broadcasts: mine") << 15 << QString() << 16 << 8;
        QTest::newRow("stations, stored top chart") << 0 << "3" << 2 << 5;
        QTest::newRow("podcasts, stored subscribed") << 6 << "1" << 9 << 20;
    }
    void openingATopClicksItsRememberedLeaf()
    {
        QFETCH(int, topId);
        QFETCH(QString, storedIndex);
        QFETCH(int, leafId);
        QFETCH(int, group);
        if (!storedIndex.isNull())
            Database::instance()->setSysVal(QStringLiteral("AktNavItem_%1").arg(topId), storedIndex,
                                            true);
        auto view = mainTree();
        QSignalSpy menus(view.get(), &NavigationView::menuChanged);
        QSignalSpy groups(view.get(), &NavigationView::groupChosen);

        view->slotNavItemClicked(top(*view, topId), 0);

        QCOMPARE(menuId(view->currentItem()), leafId);
        QVERIFY(view->currentItem()->isSelected());
        QCOMPARE(ids(groups), QList<int>{group});
        // The leaf first, then the top from the expansion and from its own click.
        QCOMPARE(ids(menus), QList<int>({leafId, topId, topId}));
        // What remains stored is the top twice, not top and leaf, although the leaf was reported
        // first. The leaf to come back to is kept apart, in AktNavItem.
        QCOMPARE(setting("NavigationView"), QStringLiteral("%1|%1").arg(topId));
        QCOMPARE(view->currentTopId(), topId);
    }

    void clickingALeafStoresItsPosition()
    {
        auto view = mainTree();
        view->setCurrentNavItem(15, 18);
        QCOMPARE(setting("NavigationView"), QString("15|18"));
        // Leaf 18 is the fourth child of the broadcasts top, counting the reserved row, hence
        // index 3.
        QCOMPARE(setting("AktNavItem_15"), QString("3"));
        QCOMPARE(menuId(view->currentItem()), 18);

        // Reopened later, the broadcasts top comes back to the wish lists.
        auto again = mainTree();
        QSignalSpy groups(again.get(), &NavigationView::groupChosen);
        again->slotNavItemClicked(top(*again, 15), 0);
        QCOMPARE(menuId(again->currentItem()), 18);
        QCOMPARE(ids(groups), QList<int>{11});
    }

    void reservedRowsAndNullItemsDoNothing()
    {
        auto view = mainTree();
        // Gives the setting a known value, "0|3", to compare with at the end. The spy is made
        // afterwards, so the signals of this choice are not counted.
        view->setCurrentNavItem(0, 3);
        QSignalSpy menus(view.get(), &NavigationView::menuChanged);
        QTreeWidgetItem* stations = top(*view, 0);
        view->slotNavItemClicked(stations->child(0), 0);
        view->slotNavItemClicked(stations->child(stations->childCount() - 1), 0);
        view->slotNavItemClicked(nullptr, 0);
        QCOMPARE(menus.count(), 0);
        QCOMPARE(setting("NavigationView"), QString("0|3"));
    }

    void storedIndexPastTheChildrenClicksNothing()
    {
        // Index 40 lies past the last child. The top must still expand, but no group may be
        // chosen.
        Database::instance()->setSysVal("AktNavItem_11", "40", true);
        auto view = mainTree();
        QSignalSpy groups(view.get(), &NavigationView::groupChosen);
        view->slotNavItemClicked(top(*view, 11), 0);
        QVERIFY(top(*view, 11)->isExpanded());
        QCOMPARE(groups.count(), 0);
    }

    void oneTopOpenAndHeightIsTheSumOfVisibleRows()
    {
        auto view = mainTree();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        const int closedHeight = view->height();
        int rows = 0;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            rows += view->visualItemRect(view->topLevelItem(i)).height();
        QCOMPARE(closedHeight, rows);

        // No top is closed by hand between the rounds, so a count of one expanded top also proves
        // that opening one closes the one before.
        for (int topId : {0, 15, 11, 6}) {
            view->slotNavItemClicked(top(*view, topId), 0);
            int expanded = 0;
            int sum = 0;
            for (int i = 0; i < view->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = view->topLevelItem(i);
                sum += view->visualItemRect(item).height();
                if (!item->isExpanded())
                    continue;
                ++expanded;
                for (int c = 0; c < item->childCount(); ++c)
                    sum += view->visualItemRect(item->child(c)).height();
            }
            QCOMPARE(expanded, 1);
            QCOMPARE(view->height(), sum);
            QVERIFY(view->height() > closedHeight);
            // The height equals the sum of the visible rows, so nothing is left to scroll, and the
            // tree must not stay shifted after a switch of tops.
            QVERIFY(!view->verticalScrollBar()->isVisible());
            QCOMPARE(view->verticalScrollBar()->value(), 0);
        }
    }

    void rowHeightsFollowTheirLines()
    {
        auto view = mainTree();
        view->slotNavItemClicked(top(*view, 0), 0);
        QTreeWidgetItem* stations = top(*view, 0);
        QCOMPARE(view->visualItemRect(stations->child(0)).height(), 1);
        QCOMPARE(view->visualItemRect(stations->child(stations->childCount() - 1)).height(), 10);
        const QFontMetrics leaf(view->childFont());
        // Each line takes the ascent plus 1; the descent and a margin of 2 are added once per row.
        // With an ascent of 10 and a descent of 3, one line makes 16 pixels and two lines make 27.
        // A top has a margin of 4 instead.
        QCOMPARE(view->visualItemRect(stations->child(1)).height(),
                 leaf.ascent() + 1 + leaf.descent() + 2);
        const QFontMetrics head(view->topFont());
        QCOMPARE(view->visualItemRect(stations).height(), head.ascent() + 1 + head.descent() + 4);

        // A text wider than the column takes two lines.
        QString word = "W";
        // Grows the word to about half the column; the two letters added below push it past half.
        // If a W were 10 pixels wide and the column 160, the loop would stop at seven letters and
        // the word would have nine: 90 pixels fit, but two such words do not, so the row must
        // break at the blank.
        while (leaf.horizontalAdvance(word + "W") * 2 < view->columnWidth(0))
            word += "W";
        word += "WW";
        QVERIFY(leaf.horizontalAdvance(word) < view->columnWidth(0));
        stations->child(1)->setText(0, word + " " + word);
        // Lays the rows out at once, so that the rectangle read next belongs to the new text.
        view->doItemsLayout();
        QCOMPARE(view->visualItemRect(stations->child(1)).height(),
                 2 * (leaf.ascent() + 1) + leaf.descent() + 2);
    }

    void optionsMenuStoresItsOwnKeyAndOpensTheFirstLeaf()
    {
        clearSetting("NavigationViewOption");
        NavigationView view(1);
        for (int topId : {20, 29}) {
            const QString topText = QStringLiteral("top %1").arg(topId);
            // The calls with the same top id fill one top: index 0 is reserved, index 1 is the
            // first leaf and index 2 the second, which under top 29 is menu id 31.
            view.addNavItem(topText, topId, QString(), 99998, 0);
            view.addNavItem(topText, topId, "first", topId + 1, 0);
            view.addNavItem(topText, topId, "second", topId + 2, 0);
            view.addNavItem(topText, topId, QString(), 99999, 0);
        }
        QSignalSpy menus(&view, &NavigationView::menuChanged);
        view.slotNavItemClicked(top(view, 20), 0);
        QCOMPARE(menuId(view.currentItem()), 21);
        // The options menu reports the top once after the leaf, where the main menu reports it
        // twice.
        QCOMPARE(ids(menus), QList<int>({21, 20}));
        QCOMPARE(setting("NavigationViewOption"), QString("20|20"));
        // The two menus must not overwrite each other's position, and the options menu keeps no
        // leaf index either.
        QVERIFY(setting("NavigationView").isEmpty());

        view.slotNavItemClicked(top(view, 29)->child(2), 0);
        QCOMPARE(setting("NavigationViewOption"), QString("29|31"));
        QVERIFY(setting("AktNavItem_29").isEmpty());
    }

    void wrapTextBreaksAtBlanksAndHyphens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("widthOf"); // the width is this text's width
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("fits") << "Top stations"
                              << "Top stations" << QStringList{"Top stations"};
        QTest::newRow("two words") << "Top stations"
                                   << "Top stat" << QStringList{"Top", "stations"};
        QTest::newRow("last fitting blank") << "my new stations"
                                            << "my new st" << QStringList{"my new", "stations"};
        QTest::newRow("hyphen dropped") << "Wish-lists"
                                        << "Wish-l" << QStringList{"Wish", "lists"};
        QTest::newRow("long word stays") << "Abcdefghijkl"
                                         << "Abc" << QStringList{"Abcdefghijkl"};
        QTest::newRow("trailing blank") << "Abc "
                                        << "Ab" << QStringList{"Abc"};
        QTest::newRow("blank narrower") << "a b c"
                                        << "" << QStringList{"a", "b", "c"};
        QTest::newRow("empty") << ""
                               << "abc" << QStringList{};
    }
    void wrapTextBreaksAtBlanksAndHyphens()
    {
        QFETCH(QString, text);
        QFETCH(QString, widthOf);
        QFETCH(QStringList, lines);
        const QFontMetrics metrics(*SkinAtlas::instance()->font(4));
        // An empty widthOf stands for a width of one pixel, narrower than any word, so that each
        // blank becomes a break.
        const int width = widthOf.isEmpty() ? 1 : metrics.horizontalAdvance(widthOf);
        QCOMPARE(NavigationViewDelegate::wrapText(text, metrics, width), lines);
    }

    void wrapTextEndsForEveryWidth()
    {
        const QFontMetrics metrics(*SkinAtlas::instance()->font(4));
        for (int width : {-5, 0, 1, 2})
            for (const QString& text :
                 {QString("a b"), QString(" - "), QString("x -y- z "), QString("   ")}) {
                const QStringList lines = NavigationViewDelegate::wrapText(text, metrics, width);
                // A bound on the number of lines: a text cannot give more lines than it has
                // characters. The texts of blanks and hyphens must not leave empty lines behind
                // either.
                QVERIFY(lines.size() <= text.size());
                QVERIFY(!lines.contains(QString()));
            }
        // With a width of zero the text comes back whole instead of being broken at its blank.
        QCOMPARE(NavigationViewDelegate::wrapText("a b", metrics, 0), QStringList{"a b"});
    }

    void topEntriesDrawTheirStateFrame()
    {
        ColourSkin::load();
        NavigationView view(0);
        view.resize(160, 400);
        MainNavigation::fill(&view, nullptr);
        view.slotNavItemClicked(top(view, 15), 0);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QRect open = view.visualItemRect(top(view, 15));
        const QRect closed = view.visualItemRect(top(view, 11));
        // Samples a point near the left edge of each row. The open and the closed top give the
        // same first value and differ in the second, 3 against 0.
        QCOMPARE(ColourSkin::shownFrame(view, 2, open.top() + 9), qMakePair(99, 3));
        QCOMPARE(ColourSkin::shownFrame(view, 2, closed.top() + 9), qMakePair(99, 0));
        // Leaves draw no background.
        QTreeWidgetItem* leaf = top(view, 15)->child(2);
        QCOMPARE(ColourSkin::shownFrame(view, 150, view.visualItemRect(leaf).top() + 9).first, -1);
        SkinFixture::load(QStringLiteral("default"));
    }
};

QL_TEST_WIDGETS_MAIN(NavigationViewTest)
#include "tst_navigationview.moc"

/*
 * Drives the rating panel with mouse events and compares what it reports, the pixels it draws and
 * the votes left in the database. The fixture rows are written once and shared by the cases, so
 * items that get a vote are kept apart from those whose average is only read. Each test builds a
 * shown panel of its own and looks for tooltips and popups among the children of that window. The
 * last two tests follow the hover signals and the layout of text lines and corner buttons.
 */
#include "catalogfixture.h"
#include "detailinfowidget.h"
#include "label.h"
#include "playerpopup.h"
#include "programtexts.h"
#include "skinatlas.h"
#include "skinfixture.h"
#include "testenv.h"
#include "tooltippopup.h"

#include <QBoxLayout>
#include <QSignalSpy>
#include <QTest>

namespace
{

// Catalogue stations and podcasts of the fixture, with their votes and the stars they add up to.
enum Id {
    // The values are row ids: a station and its channel share one number, and the podcasts are
    // numbered in their own table.
    Unrated = 201,  // no votes
    OneVote = 202,  // 1 vote of 3 stars
    TwoVotes = 203, // 2 votes, 7 stars
    LeftEdge = 204, // 1 vote of 1 star, voted on once each
    RightEdge = 205,
    OtherKind = 206,
    Podcast = 7,   // 3 votes, 5 stars
    NewPodcast = 8 // no votes
};

// A panel in a window of its own, shown; with the item's stars on.
struct Panel {
    // Declared before the panel because it is the panel's parent; it also deletes the panel when
    // the struct goes.
    QWidget window;
    DetailInfoWidget* panel;

    Panel(int id, int kind) : panel(new DetailInfoWidget(&window))
    {
        window.resize(320, 200);
        panel->setGeometry(0, 0, 300, 150);
        panel->setId(id);
        panel->setVoting(true, kind);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // QTest sends no move to the point the cursor is already at.
        QTest::mouseMove(panel, QPoint(1, panel->height() - 1));
    }

    // The middle of star n (1 to 5).
    QPoint star(int n) const
    {
        // With a star row 100 wide that starts at x 10, a star is 20 wide and the middle of star 3
        // is 10 + 2 * 20 + 10 = 60.
        const QRect stars = panel->starRect();
        const int width = stars.width() / DetailInfoWidget::StarCount;
        return QPoint(stars.left() + (n - 1) * width + width / 2, stars.center().y());
    }

    // How many stars the grab shows filled: amber pixels in each fifth of the star row.
    int filledStars()
    {
        // The image is read with widget coordinates, which match its pixels at a device pixel
        // ratio of 1.
        const QImage image = panel->grab().toImage();
        const QRect stars = panel->starRect();
        const int width = stars.width() / DetailInfoWidget::StarCount;
        int filled = 0;
        for (int n = 0; n < DetailInfoWidget::StarCount; ++n) {
            int amber = 0;
            for (int y = stars.top(); y <= stars.bottom(); ++y)
                for (int x = stars.left() + n * width; x < stars.left() + (n + 1) * width; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Amber has far more red than blue: 220 against 40 differs by 180 and counts,
                    // while any grey or white differs by 0.
                    amber += c.red() - c.blue() > 100 ? 1 : 0;
                }
            // Asking for more than 10 such pixels keeps a few stray ones from passing as a filled
            // star.
            filled += amber > 10 ? 1 : 0;
        }
        return filled;
    }

    // Searched by type, so an open vote tooltip does not count as a popup.
    int popups() const { return window.findChildren<PlayerPopup*>().size(); }
    QList<TooltipPopup*> tooltips() const { return window.findChildren<TooltipPopup*>(); }
};

// Returns votes and stars as one text, such as 2/6 for 2 votes with 6 stars together: ratingsum
// holds the number of votes and ratingcount the stars. The table name is joined into the query
// because only values can be bound.
QString rating(const QString& table, int id)
{
    return Fixture::value("select ratingsum || '/' || ratingcount from " + table + " where id = ?",
                          {id})
        .toString();
}

} // namespace

// The rating panel of the detail pages on the default skin: the drawn average, the vote
// tooltip, votes stored in the database, and its text lines and corner buttons.
class TestDetailInfoWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Fixture::openDatabase());
        SkinFixture::load(QStringLiteral("default"));
        QVERIFY(installProgramTexts());
        const QList<QList<int>> stations = {{Unrated, 0, 0},  {OneVote, 1, 3},   {TwoVotes, 2, 7},
                                            {LeftEdge, 1, 1}, {RightEdge, 1, 1}, {OtherKind, 1, 1}};
        // Each entry is id, votes, stars; the id serves the station and its channel alike.
        for (const QList<int>& s : stations) {
            Fixture::station(s[0], QStringLiteral("Station %1").arg(s[0]));
            Fixture::channel(s[0], s[0], "Live", s[1], s[2]);
        }
        Fixture::exec("insert into pdb_podcasts (id,titel,podcast_status,ratingsum,ratingcount) "
                      "values (?,'Talk',1,3,5), (?,'Neu',1,0,0)",
                      {int(Podcast), int(NewPodcast)});
    }

    // The average is stars by votes, rounded: 7 / 2 = 3.5 gives 4 and 5 / 3 = 1.67 gives 2, while
    // no votes give 0. Kind 0 reads a channel, kind 3 a podcast.
    void averageAndTooltip_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("stars");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("no votes") << int(Unrated) << 0 << 0 << "0 Bewertungen";
        QTest::newRow("one vote, singular") << int(OneVote) << 0 << 3 << "1 Bewertung";
        QTest::newRow("3.5 rounds up") << int(TwoVotes) << 0 << 4 << "2 Bewertungen";
        QTest::newRow("podcast") << int(Podcast) << 3 << 2 << "3 Bewertungen";
    }

    void averageAndTooltip()
    {
        QFETCH(int, id);
        QFETCH(int, kind);
        QFETCH(int, stars);
        QFETCH(QString, tooltip);
        Panel panel(id, kind);
        QCOMPARE(panel.panel->average(), stars);
        QCOMPARE(panel.filledStars(), stars);

        // Hovering changes only the hovered stars and opens the tooltip with the number of votes;
        // a popup belongs to a vote.
        QTest::mouseMove(panel.panel, panel.star(2));
        QCOMPARE(panel.panel->hoveredStars(), 2);
        QCOMPARE(panel.tooltips().size(), 1);
        QCOMPARE(panel.tooltips().first()->text(), tooltip);
        QCOMPARE(panel.popups(), 0);
    }

    // Each vote adds to what the fixture wrote: 1 vote of 1 star and a click on star 5 make 2/6,
    // and 6 / 2 draws 3 stars.
    void voteStoresAndRedraws_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("x"); // relative to the star rectangle; -1: its right edge
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("stars");
        QTest::addColumn<int>("popups");
        QTest::newRow("left edge votes 1") << int(LeftEdge) << 0 << 0 << "rdb_channels"
                                           << "2/2" << 1 << 1;
        QTest::newRow("right edge votes 5") << int(RightEdge) << 0 << -1 << "rdb_channels"
                                            << "2/6" << 3 << 1;
        // A click 45 pixels in falls on the fourth star, and as the item had no votes, that one
        // vote is its average.
        QTest::newRow("podcast") << int(NewPodcast) << 3 << 45 << "pdb_podcasts"
                                 << "1/4" << 4 << 1;
        // For kind 1 the row stays at 1/1, no star is filled and no popup opens, although voting
        // is switched on.
        QTest::newRow("other kind stores nothing") << int(OtherKind) << 1 << 0 << "rdb_channels"
                                                   << "1/1" << 0 << 0;
    }

    // The click changes the shared rows, so each item appears in one data row only; a second vote
    // on it would no longer match the expected sums.
    void voteStoresAndRedraws()
    {
        QFETCH(int, id);
        QFETCH(int, kind);
        QFETCH(int, x);
        QFETCH(QString, table);
        QFETCH(QString, stored);
        QFETCH(int, stars);
        QFETCH(int, popups);
        Panel panel(id, kind);
        const QRect rect = panel.panel->starRect();
        // right() is the last pixel inside the rectangle, so -1 clicks the outermost point that
        // still belongs to the stars.
        const QPoint at(x < 0 ? rect.right() : rect.left() + x, rect.center().y());
        QTest::mouseClick(panel.panel, Qt::LeftButton, {}, at);
        QCOMPARE(rating(table, id), stored);
        QCOMPARE(panel.panel->average(), stars);
        QCOMPARE(panel.filledStars(), stars);
        QCOMPARE(panel.popups(), popups);
        QVERIFY(panel.panel->votingOn());
    }

    void leavingTheStarsClosesTheTooltip()
    {
        Panel panel(TwoVotes, 0);
        // The spies start after the constructor's first mouse move, which is therefore not
        // counted.
        QSignalSpy left(panel.panel, &DetailInfoWidget::leaveStartRect);
        QSignalSpy moved(panel.panel, &DetailInfoWidget::moveOverStar);
        QTest::mouseMove(panel.panel, panel.star(1));
        QTest::mouseMove(panel.panel, panel.star(4));
        QCOMPARE(panel.panel->hoveredStars(), 4);
        QCOMPARE(panel.tooltips().size(), 1);
        // Going on from star 1 to star 4 updates the hovered stars but brings neither a second
        // tooltip nor a second signal.
        QCOMPARE(moved.count(), 1);

        const QPoint outside = panel.panel->starRect().bottomRight() + QPoint(20, 20);
        QTest::mouseMove(panel.panel, outside);
        QTest::mouseMove(panel.panel, outside + QPoint(5, 0));
        // Each move outside the stars reports the leaving, not just the first.
        QCOMPARE(left.count(), 2);
        QCOMPARE(panel.panel->hoveredStars(), 0);
        QTRY_COMPARE(panel.tooltips().size(), 0);

        // Back over the stars a new tooltip opens.
        QTest::mouseMove(panel.panel, panel.star(5));
        QCOMPARE(panel.tooltips().size(), 1);

        // Without voting the stars are neither drawn nor hovered.
        panel.panel->setVoting(false, 0);
        QTest::mouseMove(panel.panel, outside);
        QTest::mouseMove(panel.panel, panel.star(3));
        // Still the 2 from before: with voting off, the move outside reports nothing more.
        QCOMPARE(left.count(), 2);
        QCOMPARE(panel.filledStars(), 0);
    }

    void infoLinesAndButtons()
    {
        Panel panel(Unrated, 0);
        DetailInfoWidget* info = panel.panel;
        auto* lines = qobject_cast<QBoxLayout*>(info->layout()->itemAt(0)->layout());
        QVERIFY(lines);
        const int before = lines->count(); // the stars' spacer

        Label* genres = info->addInfoLine(52, "Pop");
        QVERIFY(genres->wordWrap());
        Label* country = info->addInfoLine(53, "Deutschland", true);
        Label* languages = info->addInfoLine(53, " | Deutsch", true);
        QVERIFY(!country->wordWrap());
        // The genres take one item and the row shared by country and languages another, so three
        // labels add two items.
        QCOMPARE(lines->count(), before + 2);
        auto* row = qobject_cast<QBoxLayout*>(lines->itemAt(before + 1)->layout());
        QVERIFY(row);
        QCOMPARE(row->count(), 2);

        // Font 0 adds no label but closes the row with a stretch.
        QCOMPARE(info->addInfoLine(0, "nothing"), nullptr);
        QCOMPARE(row->count(), 3);
        QVERIFY(row->itemAt(2)->spacerItem());
        QCOMPARE(lines->count(), before + 2);

        SkinAtlas* atlas = SkinAtlas::instance();
        Label* home = info->addTopButton("Homepage", false);
        Label* recommend = info->addSecondButton("Empfehlen", true);
        // Both buttons keep 6 pixels from the right edge, and the second stands 20 pixels below
        // the first.
        QCOMPARE(home->pos(), QPoint(info->width() - atlas->width(282) - 6, 6));
        QCOMPARE(recommend->pos(), QPoint(info->width() - atlas->width(282) - 6, 26));
        QVERIFY(!home->isEnabled());
        QVERIFY(recommend->isEnabled());
        QCOMPARE(lines->contentsMargins().right(), 35);

        QList<QPointer<Label>> added = {genres, country, languages, home, recommend};
        info->clear();
        // clear() removes the two labels but leaves the row with its stretch, 3 - 2 = 1. In the
        // outer layout only the genres line goes, so one item more than at the start remains.
        QCOMPARE(row->count(), 1);
        QCOMPARE(lines->count(), before + 1);
        // The labels may outlive clear() until the event loop runs, so their end is waited for.
        QTRY_VERIFY(std::all_of(added.begin(), added.end(), [](const auto& l) { return !l; }));
    }
};

QL_TEST_WIDGETS_MAIN(TestDetailInfoWidget)
#include "tst_detailinfowidget.moc"

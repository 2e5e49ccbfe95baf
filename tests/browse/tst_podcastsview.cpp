/*
 * Runs the podcast list and the episode list against a filled test database and a local web
 * service that serves two feeds. initTestCase inserts six podcasts under fixed ids, and the tests
 * build lists over chosen ids, send mouse events and compare geometry, pixels, player state and
 * request counts. Expansion and download states sit on podcast objects that Database hands out
 * again to later tests, so tests that change those of Subscribed put them back. The request counts
 * run over the whole program, which is why each feed belongs to one podcast and is fetched in one
 * test.
 */
#include "colourskin.h"
#include "fakewebservice.h"
#include "hoverwidget.h"
#include "label.h"
#include "playercontrol.h"
#include "playerpopup.h"
#include "podcast.h"
#include "podcastfolge.h"
#include "podcastsdelegate.h"
#include "podcastseqwidget.h"
#include "podcastsview.h"
#include "programtexts.h"
#include "rowpanelhost.h"
#include "seqzeile.h"
#include "servicetraffic.h"
#include "stationrows.h"
#include "testenv.h"
#include "transfer.h"

#include <QSignalSpy>

namespace
{

// The ids are written explicitly on insert, so a test can fetch a podcast from Database or build a
// query without asking for generated keys.
enum Id {
    Subscribed = 50, // three episodes, newest unheard
    OneEpisode = 51, // not subscribed, one episode, feed with two
    Uncached = 52,   // never loaded
    SeqFetch = 53,   // not subscribed, one episode, for the episode list
    Empty = 54,      // never loaded before its list shows it; no episodes
    Own = 1000010,   // own podcast, one unheard episode
};

// Heights are read from the atlas instead of being written as numbers, so the expected geometry
// follows the skin that is loaded.
int pictureHeight(int id)
{
    return SkinAtlas::instance()->height(id);
}

// Picture 279 counts once and picture 280 once per episode, so rowHeight(3) is two episode rows
// taller than rowHeight(1). It holds for rows with at least one episode: a podcast without
// episodes has the base height alone, not rowHeight(0).
int rowHeight(int episodes)
{
    return AbstractViewDelegate::BaseRowHeight + pictureHeight(279) +
           episodes * pictureHeight(280) + 6;
}

// Pixels of exactly this colour inside a rectangle of the image.
int pixelsOf(const QImage& image, const QRect& area, const QColor& colour)
{
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=.
    // The rectangle must lie within the image. Blended edge pixels of a glyph have another colour
    // and do not count, so tests ask for more than zero or exactly zero.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == colour.rgba())
                ++count;
    return count;
}

// A feed of a podcast whose episodes are named by the items.
QByteArray feed(int podcastId, const QList<QByteArray>& items)
{
    // Item names go into the XML unescaped and must be free of markup characters. The enclosure
    // address has the same form as the one episode() stores, for example /51/Eins.mp3, so an item
    // can stand for an episode already in the table.
    QByteArray body = "<?xml version=\"1.0\"?><rss><channel><title>Feed</title>";
    for (const QByteArray& item : items)
        body += "<item><title>" + item + "</title><enclosure url=\"http://127.0.0.1:9/" +
                QByteArray::number(podcastId) + "/" + item +
                ".mp3\" type=\"audio/mpeg\" length=\"10\"/><pubDate>Mon, 01 Jan 2024 10:00:00 "
                "+0000</pubDate></item>";
    return body + "</channel></rss>";
}

// The list with the protected operations in reach.
class TestView : public PodcastsView
{
public:
    using PodcastsView::PodcastsView;
    using PodcastsView::relatedRowClicked;
    using PodcastsView::toggleExpanded;
};

using PodcastList = StationRows::List<TestView, PodcastsDelegate>;

} // namespace

// Podcast rows with their episodes: geometry, download states and badges by pixel, clicks that
// play, the feed fetch on expansion, and the episode list beside the detail page.
class TestPodcastsView : public QObject
{
    Q_OBJECT

    FakeWebService m_service;

    // Status 1 makes a subscribed podcast, 0 one that is not. With a feed path the address points
    // at m_service, where requestsTo() can count the fetches; without one it points at a fixed
    // local address outside that service.
    void podcast(int id, int status, const QByteArray& feedPath = QByteArray())
    {
        const QString url = feedPath.isEmpty() ? QString("http://127.0.0.1:9/feed")
                                               : m_service.url(feedPath).toString();
        Fixture::exec("insert into pdb_podcasts (id, titel, description, url, podcast_status, "
                      "creationtime, ratingsum, ratingcount) values (?, ?, '', ?, ?, "
                      "'2024-05-06T10:00:00', 8, 2)",
                      {id, QString("Podcast %1").arg(id), url, status});
    }

    // The date is stored as given, without a check, so that a test can also store text that is no
    // date. The heard flag goes in as the words "true" and "false".
    static void episode(int podcastId, const QString& title, const QString& datum, bool heard)
    {
        Fixture::exec("insert into pdb_podcast_folgen (podcast_id, titel, description, "
                      "enclosure_url, datei_pfad, schon_gehoert, datum) values (?, ?, '', ?, '', "
                      "?, ?)",
                      {podcastId, title,
                       QString("http://127.0.0.1:9/%1/%2.mp3").arg(podcastId).arg(title),
                       heard ? "true" : "false", datum});
    }

    // Returns the podcast's own episode object, not a copy: a state set on it is what a list shows
    // afterwards, and it stays until it is set back. n counts from 0 and must be below the number
    // of episodes; for Subscribed, 0 is "Drei" and 2 is "Eins".
    static cPodcastFolge* folge(int id, int n)
    {
        // The episodes are loaded on demand, so the load has to come before getFolgen() is
        // indexed.
        cPodcast* podcast = Database::instance()->getPodcast(id);
        podcast->loadFolgenIfNeeded();
        return podcast->getFolgen().at(n);
    }

private slots:
    // The order matters: the database is open before rows are inserted, and the service is started
    // before podcast() asks it for a feed address.
    void initTestCase()
    {
        QVERIFY(Fixture::openDatabase());
        QVERIFY(m_service.startAsService(5000));
        ServiceTrafficHost::setInstance(ServiceTraffic::shared());
        ColourSkin::load();
        // The badge reads "NEU", as the listener sees it.
        QVERIFY(installProgramTexts());
        // The feed has one episode more than the table, so a finished fetch shows as growth from
        // one episode to two.
        m_service.setRoute(
            "/one", FakeWebReply::ok(feed(OneEpisode, {"Eins", "Zwei"}), "application/rss+xml"));
        m_service.setRoute("/seq",
                           FakeWebReply::ok(feed(SeqFetch, {"Alt", "Neu"}), "application/rss+xml"));
        podcast(Subscribed, 1);
        // Inserted from the newest to the oldest. Only the newest is unheard, so the badge on this
        // podcast's row comes from "Drei".
        episode(Subscribed, "Drei", "20240301", false);
        episode(Subscribed, "Zwei", "20240201", true);
        episode(Subscribed, "Eins", "20240101", true);
        podcast(OneEpisode, 0, "/one");
        episode(OneEpisode, "Eins", "20240101", true);
        podcast(Uncached, 0);
        podcast(SeqFetch, 0, "/seq");
        // The date is deliberately unreadable; the episode list has to leave its date column empty
        // for it.
        episode(SeqFetch, "Alt", "kein Datum", true);
        podcast(Empty, 0);
        podcast(Own, 1);
        episode(Own, "Eigen", "20240101", false);
    }

    void rowsShowTheNewestEpisodeOrAll()
    {
        PodcastList list({Subscribed, Own}, 20, QSize(560, 600));
        const QModelIndex subscribed = list.model.index(0, 0);
        QCOMPARE(list.view->visualRect(subscribed).height(), rowHeight(1));
        Database::instance()->getPodcast(Subscribed)->setExpanded(true);
        // setExpanded() is called on the podcast, past the view, so the new height is there only
        // after a layout asked for by hand.
        list.view->doItemsLayout();
        QCOMPARE(list.view->visualRect(subscribed).height(), rowHeight(3));
        // Each visible episode row has a rectangle of its own; the tests use them as click and
        // hover targets.
        QCOMPARE(list.delegate->smallHoverWidgetRects(subscribed).size(), 3);
        Database::instance()->getPodcast(Subscribed)->setExpanded(false);

        // A podcast that is not loaded yet counts as having episodes.
        ListModel model;
        // This model has no view, so the delegate is asked about a podcast whose episodes nobody
        // has loaded by showing it.
        model.setGroup(FilterManager::PodcastSearch);
        model.setQuery(StationRows::rowsQuery({Uncached}), QString(), FilterManager::PodcastSearch);
        PodcastsDelegate delegate;
        QVERIFY(delegate.hasRelated(model.index(0, 0)));
        QCOMPARE(delegate.relatedCount(model.index(0, 0)), 2); // not subscribed

        // Once shown and loaded, a podcast without episodes has the plain row height.
        PodcastList empty({Empty, Subscribed}, 17, QSize(560, 600));
        // The row cannot know at first that the podcast is empty, so the height is polled until
        // the episodes have been looked up. The next row must then have moved up to the end of the
        // shortened one.
        QTRY_COMPARE(empty.view->visualRect(empty.model.index(0, 0)).height(),
                     int(AbstractViewDelegate::BaseRowHeight));
        QCOMPARE(empty.rowTop(1), int(AbstractViewDelegate::BaseRowHeight));
    }

    void episodeRowsShowDownloadStateAndBadges()
    {
        cPodcast* podcast = Database::instance()->getPodcast(Subscribed);
        // Expanded before the list is built, so its first layout already has the three episode
        // rows and no extra layout is needed.
        podcast->setExpanded(true);
        // The three episodes get three different states, so one grabbed image shows them side by
        // side: running, failed and cancel requested. 50 of 200 bytes received gives the 25%
        // compared below.
        folge(Subscribed, 0)->setDownloadState(cPodcastFolge::Running);
        folge(Subscribed, 0)->setEnclosureSize(200);
        folge(Subscribed, 0)->setBytesReceived(50);
        folge(Subscribed, 1)->setDownloadState(cPodcastFolge::Failed);
        folge(Subscribed, 2)->setDownloadState(cPodcastFolge::CancelRequested);
        PodcastList list({Subscribed, Own}, 20, QSize(560, 600));
        const QImage image = list.grab();
        const int h = pictureHeight(280);
        // The icon is centred in the episode row, and the sample lies one pixel below its upper
        // edge. With a row of 22 and an icon of 16 pixels that would be (22 - 16) / 2 + 1 = 4.
        const int icon = (h - pictureHeight(281)) / 2 + 1;
        const int top = list.rowTop(0) + PodcastsDelegate::EpisodeTop;
        QCOMPARE(image.pixelColor(11, top + icon), skinColourCode(281, 0));
        QCOMPARE(image.pixelColor(11, top + h + icon), skinColourCode(281, 1));
        // A cancelled download that has not ended yet must look neither running nor failed, so its
        // sample may match neither of the two colours.
        QVERIFY(image.pixelColor(11, top + 2 * h + icon) != skinColourCode(281, 0));
        QVERIFY(image.pixelColor(11, top + 2 * h + icon) != skinColourCode(281, 1));
        QCOMPARE(folge(Subscribed, 0)->getProgressText(), QString("25%"));

        // The "new" badge: beside the stars of a catalogue podcast (x + 127), at x + 60 for an
        // own one, and on an idle unheard episode row.
        const QColor badge = SkinAtlas::instance()->font(PodcastsDelegate::BadgeFont)->color();
        const QRect catalogueBadge(127, list.rowTop(0) + 43, 48, 21);
        const QRect ownBadge(60, list.rowTop(1) + 43, 48, 21);
        QVERIFY(pixelsOf(image, catalogueBadge, badge) > 0);
        QVERIFY(pixelsOf(image, ownBadge, badge) > 0);
        // Moved by 67, the own podcast's badge area starts at 60 + 67 = 127, the place a catalogue
        // podcast uses. It must be free of badge pixels there.
        QCOMPARE(pixelsOf(image, ownBadge.translated(67, 0), badge), 0);
        const int ownEpisode = list.rowTop(1) + PodcastsDelegate::EpisodeTop;
        QVERIFY(pixelsOf(image, QRect(29, ownEpisode, 48, 22), badge) > 0);
        QCOMPARE(pixelsOf(image, QRect(29, top, 48, 22), badge), 0); // downloading: no badge

        // The episode row under the mouse gets its band.
        QTest::mouseMove(list.view->viewport(), QPoint(200, top + h + h / 2));
        // The repaint makes the view process the new hover position before the image is taken. The
        // sample lies at the left of the second episode row, two pixels below its upper edge.
        list.view->viewport()->repaint();
        QCOMPARE(list.grab().pixelColor(5, top + h + 2), QColor(PodcastsDelegate::HoverBand));
        // Once the mouse has left the list, no row keeps the band.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(list.view, &leave);
        list.view->viewport()->repaint();
        QVERIFY(list.grab().pixelColor(5, top + h + 2) != QColor(PodcastsDelegate::HoverBand));

        // The episodes outlive the list, so their states go back to idle for the tests that
        // follow.
        for (int n = 0; n < 3; ++n)
            folge(Subscribed, n)->setDownloadState(cPodcastFolge::Idle);
        podcast->setExpanded(false);
    }

    void downloadProgressChangesOnlyItsRow()
    {
        // Subscribed is the second row here, so a change that named row 0 by default would be
        // noticed.
        PodcastList list({Own, Subscribed}, 20, QSize(560, 600));
        QSignalSpy changed(&list.model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&list.model, &QAbstractItemModel::modelReset);
        cPodcast* podcast = Database::instance()->getPodcast(Subscribed);
        // The signal is emitted by hand in place of a real download. First and last changed index
        // must both be row 1, and a model reset would make the view drop more than this one row.
        emit podcast->folgeChanged(folge(Subscribed, 0));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
        QCOMPARE(reset.count(), 0);
    }

    void clicksPlayThePodcastOrAnEpisode()
    {
        PodcastList list({Subscribed}, 20, QSize(560, 600));
        PlayerControl* control = PlayerControl::instance();
        list.view->setPlayerControl(control);
        // A point 30 pixels down lies in the podcast's own part, above the episode rows, and plays
        // from episode 0.
        QTest::mouseClick(list.view->viewport(), Qt::LeftButton, {}, QPoint(200, 30));
        QCOMPARE(control->playtyp(), int(PlayerControl::PodcastType));
        QCOMPARE(control->currentIndex(), 0);

        Database::instance()->getPodcast(Subscribed)->setExpanded(true);
        list.view->doItemsLayout();
        // The single row starts at the top of the list, so its rectangle can be used as a viewport
        // position without being moved.
        const QRect third = list.delegate->smallHoverWidgetRects(list.model.index(0, 0)).at(2);
        QTest::mouseClick(list.view->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(control->currentIndex(), 2);
        // Past the last episode nothing is played.
        control->OnStopButton();
        // The channel type serves as a marker: had the call started an episode, the type would
        // have become PodcastType. Episode indexes run from 0 to 2, so 3 is the first one past the
        // end.
        control->setPlaytyp(PlayerControl::ChannelType);
        list.view->relatedRowClicked(list.model.index(0, 0), 3);
        QCOMPARE(control->playtyp(), int(PlayerControl::ChannelType));
        Database::instance()->getPodcast(Subscribed)->setExpanded(false);
    }

    // The button at the end of an episode's opened panel plays that episode, as the episode row
    // under it does; the panel goes as the episode starts. A click on the panel's own tool
    // stays the tool's.
    void theEpisodePanelsButtonPlaysItsEpisode()
    {
        // Declared before the list and so destroyed after it: the host is still there while the
        // list and its panels go.
        RowPanelHost panels(true);
        cPodcast* podcast = Database::instance()->getPodcast(Subscribed);
        podcast->setExpanded(true);
        PodcastList list({Subscribed}, 20, QSize(560, 600));
        PlayerControl* control = PlayerControl::instance();
        control->OnStopButton();
        control->setPlaytyp(PlayerControl::ChannelType);
        list.view->setPlayerControl(control);
        const QModelIndex row = list.model.index(0, 0);
        // The delegate gives rectangles relative to the row; adding the row's top turns them into
        // viewport positions.
        const QRect second =
            list.delegate->smallHoverWidgetRects(row).at(1).translated(0, list.rowTop(0) + 1);
        QTest::mouseMove(list.view->viewport(), second.center());
        // The panel is deleted while the test still looks at it. QPointer turns null then, where a
        // plain pointer would dangle.
        QPointer<HoverWidget> panel = qobject_cast<HoverWidget*>(list.view->indexWidget(row));
        QVERIFY(panel);
        panel->open();
        // The panel needs time to unfold; clicks are aimed at its final geometry, so the test
        // waits for that first.
        QTRY_COMPARE(panel->geometry(), panel->openRect());
        QWindow* window = list.window.windowHandle();
        // The click goes to the top-level window, so Qt itself finds the widget under the point.
        // Sent straight to a widget it would skip that search and could not show whether the tool
        // or the panel receives it.
        const auto clickOn = [&](QWidget* widget, const QPoint& point) {
            QTest::mouseClick(window, Qt::LeftButton, {}, widget->mapTo(&list.window, point));
        };
        // The details tool: the detail page, nothing played.
        Label* details = panel->icons().first();
        clickOn(details, details->rect().center());
        QTRY_COMPARE(panels.details.size(), 1);
        QCOMPARE(control->playtyp(), int(PlayerControl::ChannelType));

        // Three pixels from the left edge at half height is the panel's own surface, not one of
        // its tools.
        clickOn(panel, QPoint(3, panel->height() / 2));
        QCOMPARE(control->playtyp(), int(PlayerControl::PodcastType));
        QCOMPARE(control->currentIndex(), 1);
        // Closed may mean already deleted or just hidden with the deletion still to come. Both are
        // accepted here, and the next line waits for the deletion.
        QVERIFY(!panel || panel->isHidden());
        QTRY_VERIFY(!panel);
        QVERIFY(!list.view->indexWidget(row));
        control->OnStopButton();
        podcast->setExpanded(false);
    }

    // A row's panel closes at once when the list under it changes.
    void aRowPanelClosesWhenTheListChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a row plays") << "play";
        QTest::newRow("a row folds out") << "expand";
        QTest::newRow("the list hides") << "hide";
        QTest::newRow("the list is read anew") << "reset";
    }
    // Opens the panel of the second row fully, makes one of the four changes and expects the panel
    // to be hidden or gone at once and deleted soon after.
    void aRowPanelClosesWhenTheListChanges()
    {
        QFETCH(QString, change);
        RowPanelHost panels(true);
        PodcastList list({Subscribed, Own}, 20, QSize(560, 600));
        list.view->setPlayerControl(PlayerControl::instance());
        const QModelIndex row = list.model.index(1, 0);
        const int top = list.rowTop(1);
        const int width = list.view->viewport()->width();
        // The point lies at the right end of the row, inside the hover button and near its middle.
        // The pointer enters the row further left first and then moves onto the button, as a hand
        // would.
        const QPoint button(width - list.delegate->hoverButtonWidth() / 2 - 4, top + 10);
        QTest::mouseMove(list.view->viewport(), QPoint(100, top + 30));
        QTest::mouseMove(list.view->viewport(), button);
        QPointer<HoverWidget> panel = qobject_cast<HoverWidget*>(list.view->indexWidget(row));
        QVERIFY(panel);
        panel->open();
        QTRY_COMPARE(panel->geometry(), panel->openRect());

        if (change == "play") {
            QTest::mouseClick(list.view->viewport(), Qt::LeftButton, {}, QPoint(100, top + 30));
        } else if (change == "expand") {
            // The first row folds out, not the panel's own: that pushes the second row down, and
            // an open panel would stay behind at the old place.
            const QRect bar = list.delegate->expandArea(list.model.index(0, 0));
            QTest::mouseClick(list.view->viewport(), Qt::LeftButton, {},
                              bar.translated(0, list.rowTop(0)).center());
        } else if (change == "hide") {
            list.view->hide();
        } else {
            // The two ids are swapped, so row 1 is Subscribed where it was Own, and the panel's
            // record is no longer under it.
            list.model.setQuery(StationRows::rowsQuery({Own, Subscribed}), QString(),
                                FilterManager::Group(20));
        }
        QVERIFY(!panel || panel->isHidden());
        QTRY_VERIFY(!panel);
        // Read anew, the list brings another record's row under the resting pointer: that row
        // gets a panel of its own.
        QWidget* held = list.view->indexWidget(list.model.index(1, 0));
        if (change == "reset")
            QVERIFY(!held || qobject_cast<HoverWidget*>(held));
        else
            QVERIFY(!held);
        PlayerControl::instance()->OnStopButton();
        // Needed after the "expand" case, which leaves the first podcast unfolded; for the other
        // cases it changes nothing.
        Database::instance()->getPodcast(Subscribed)->setExpanded(false);
    }

    void expandingFetchesTheFeedOnceWithTheWaitPopup()
    {
        PodcastList list({OneEpisode}, 17, QSize(560, 600));
        const QModelIndex row = list.model.index(0, 0);
        QCOMPARE(list.view->visualRect(row).height(), rowHeight(1));
        const QRect bar = list.delegate->expandArea(row).translated(0, list.rowTop(0));
        QTest::mouseClick(list.view->viewport(), Qt::LeftButton, {}, bar.center());
        // The row counts as expanded right after the click, while the feed is still on its way and
        // the popup is showing.
        QVERIFY(list.view->isExpanded(row));
        QPointer<PlayerPopup> popup = list.window.findChild<PlayerPopup*>("podcastFetchPopup");
        QVERIFY(popup);
        QCOMPARE(popup->kind(), 3);
        // The popup deletes itself when the answer is in, which the QPointer shows by turning
        // null.
        QTRY_VERIFY(!popup);
        QCOMPARE(m_service.requestsTo("/one").size(), 1);
        // "Eins" was in the table already and "Zwei" came from the feed, so two rows are expected,
        // not three. The index is taken anew, since an index should not be kept across changes of
        // the model.
        QTRY_COMPARE(list.view->visualRect(list.model.index(0, 0)).height(), rowHeight(2));

        // Now it knows two episodes: collapsing and expanding fetches nothing.
        list.view->toggleExpanded(list.model.index(0, 0));
        list.view->toggleExpanded(list.model.index(0, 0));
        // Gives a fetch started by mistake time to reach the service before the requests are
        // counted again.
        QTest::qWait(50);
        QCOMPARE(m_service.requestsTo("/one").size(), 1);
        QVERIFY(!list.window.findChild<PlayerPopup*>("podcastFetchPopup"));
    }

    void episodeListMarksWhatThePageShows_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<bool>>("enabled");
        // The first flag is the podcast's own row, the other three are its episodes. The row at
        // the given index is the disabled one, so index 2 means the second episode.
        QTest::newRow("the podcast") << 0 << QList<bool>{false, true, true, true};
        QTest::newRow("second episode") << 2 << QList<bool>{true, true, false, true};
    }
    void episodeListMarksWhatThePageShows()
    {
        QFETCH(int, index);
        QFETCH(QList<bool>, enabled);
        PodcastSeqWidget list;
        list.resize(400, 15);
        list.setPodcast(Database::instance()->getPodcast(Subscribed), index);
        QList<bool> shown;
        QStringList dates;
        for (QWidget* widget : list.rows()) {
            // The list may hold widgets other than SeqZeile; the cast leaves them out, so
            // positions in both result lists count text rows alone.
            if (auto* row = qobject_cast<SeqZeile*>(widget)) {
                shown.append(row->isRowEnabled());
                dates.append(row->rightText()->text());
            }
        }
        QCOMPARE(shown, enabled);
        // Position 0 is the podcast, so the newest episode is at 1 and the oldest at 3. The stored
        // 20240301 has to appear as 01.03.2024.
        QVERIFY(dates.at(1).contains("01.03.2024"));
        QVERIFY(dates.at(3).contains("01.01.2024"));
    }

    void episodeListFetchesBeforeItOpensOnce()
    {
        QWidget window;
        window.resize(500, 400);
        auto* list = new PodcastSeqWidget;
        // From here on the window owns the list and deletes it at the end of the test.
        list->setParent(&window);
        list->setStartGeometry(10, 370, 400);
        window.show();

        // A subscribed podcast opens at once.
        list->setPodcast(Database::instance()->getPodcast(Subscribed), 0);
        list->openMe();
        QVERIFY(list->isOpen());
        list->closeMe();

        // One episode, not subscribed: the feed comes first, then the list opens.
        cPodcast* podcast = Database::instance()->getPodcast(SeqFetch);
        list->setPodcast(podcast, 0);
        // The podcast's own row and its one stored episode.
        QCOMPARE(list->rows().size(), 2);
        auto* date = qobject_cast<SeqZeile*>(list->rows().at(1));
        QVERIFY(date && date->rightText()->text().isEmpty()); // "kein Datum" is no date
        list->openMe();
        // openMe() returns before the feed has arrived, so the list must still be closed while the
        // popup is up. It opens by itself when the fetch is done.
        QVERIFY(!list->isOpen());
        QVERIFY(podcast->isFetchRequested());
        QVERIFY(window.findChild<PlayerPopup*>("podcastFetchPopup"));
        QTRY_VERIFY(list->isOpen());
        QCOMPARE(m_service.requestsTo("/seq").size(), 1);
        // The podcast, "Alt" and "Neu": the stored "Alt" and the one in the feed are one row.
        QCOMPARE(list->rows().size(), 3);

        // Asked before: opens at once even with few episodes.
        list->closeMe();
        list->openMe();
        QVERIFY(list->isOpen());
        QCOMPARE(m_service.requestsTo("/seq").size(), 1);
    }
};

QL_TEST_WIDGETS_MAIN(TestPodcastsView)
#include "tst_podcastsview.moc"

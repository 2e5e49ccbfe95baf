/*
 * Checks the panels that slide out of station, broadcast and podcast rows. The earlier tests make
 * one panel at a time on m_area, compare its icons with the record's state and emit clicked() on
 * them to see what is stored, opened or reported. The later ones hide m_area and drive real lists
 * with mouse moves, wheel notches and cursor jumps, following a panel from closed through opening
 * to open and gone. The records that initTestCase() writes are shared and the order of the tests
 * counts: episodeActions() deletes a file that earlier tests need.
 */
#include "animpicture.h"
#include "broadcastdelegate.h"
#include "broadcasthoverwidget.h"
#include "broadcastview.h"
#include "catalogfixture.h"
#include "channel.h"
#include "channeldelegate.h"
#include "channelhoverwidget.h"
#include "channelview.h"
#include "database.h"
#include "dialogrecorder.h"
#include "fakewebservice.h"
#include "label.h"
#include "listscreenhost.h"
#include "noticehostdouble.h"
#include "playercontrol.h"
#include "playerpopup.h"
#include "podcast.h"
#include "podcastfolge.h"
#include "podcasthoverwidget.h"
#include "podcastsdelegate.h"
#include "podcastsview.h"
#include "rowhoverpanels.h"
#include "rowpanelhost.h"
#include "sendung.h"
#include "skinatlas.h"
#include "skinfixture.h"
#include "stationrows.h"
#include "testenv.h"
#include "windowhost.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QUrl>
#include <QWheelEvent>

#include <array>
#include <memory>

namespace
{

// The browse screen's host area as the panels see it.
class AreaHost : public WindowHost
{
public:
    // Registers itself as the window host for as long as it lives, so code that asks WindowHost
    // for the main window or the content area gets the test's widget.
    explicit AreaHost(QWidget* area) : m_area(area) { setInstance(this); }
    ~AreaHost() override { setInstance(nullptr); }
    QWidget* mainWindow() const override { return m_area; }
    QWidget* contentArea() const override { return m_area; }
    QTreeWidget* navigationTree() const override { return nullptr; }

private:
    // Borrowed, not owned: the area has to outlive the host.
    QWidget* m_area;
};

// The schemes that must not be opened are listed too. Without them a wrongly opened file or ftp
// address would go past the spy to the real desktop, and the spy's empty list would look like a
// pass.
const QStringList kSchemes = {"http", "https", "file", "ftp", "javascript"};

// Takes the URLs the desktop would open.
class UrlSpy : public QObject
{
    Q_OBJECT
public:
    UrlSpy()
    {
        for (const QString& scheme : kSchemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // The handlers are global to the program, so they are withdrawn with the spy; left in place
    // they would name an object that is gone.
    ~UrlSpy() override
    {
        for (const QString& scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name, "open", which is why it has to be a slot that takes
    // one QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

// A label without an icon gives -1, so it shows up as a wrong number in a comparison instead of a
// null pointer being read.
int pictureOf(const Label* label)
{
    return label->icon() ? label->icon()->pictureId() : -1;
}

// "x,y picture text" per icon, in the order they were added.
QStringList describe(const HoverWidget* panel)
{
    // An icon at x 29, y 5 with picture 146 reads "29,5 146 TEXT_OPTIONS_DET". One string per icon
    // lets a failed comparison show place, picture and text together. The text is filled in last,
    // so that a percent sign with a number in it could not be taken for a place still to fill.
    QStringList icons;
    for (const QPointer<Label>& label : panel->icons())
        icons.append(QStringLiteral("%1,%2 %3 %4")
                         .arg(label->x())
                         .arg(label->y())
                         .arg(pictureOf(label))
                         .arg(label->accessibleName()));
    return icons;
}

// The same walk as describe() with the pictures alone, for tests in which place and text do not
// matter.
QList<int> pictures(const HoverWidget* panel)
{
    QList<int> ids;
    for (const QPointer<Label>& label : panel->icons())
        ids.append(pictureOf(label));
    return ids;
}

// Takes several pictures because one icon can show either of two, such as the homepage icon with
// and without an address. The first match in the panel's order wins. Without a match the result is
// null, so a test that emits on it directly must know that the icon is there.
Label* iconWith(const HoverWidget* panel, QList<int> ids)
{
    for (const QPointer<Label>& label : panel->icons())
        if (ids.contains(pictureOf(label)))
            return label;
    return nullptr;
}

// SQL binds values but no names, so table and column are put into the statement as text while the
// value and the id are bound.
void setColumn(const QString& table, const QString& column, const QVariant& value, int id)
{
    Fixture::exec(QStringLiteral("update %1 set %2 = ? where id = ?").arg(table, column),
                  {value, id});
}

// A status of 1 writes a subscribed podcast, such as 401, and 0 one that is not subscribed, such
// as 402.
void podcast(int id, int status, const QString& homepage)
{
    Fixture::exec("insert into pdb_podcasts (id, titel, homepage, podcast_status, ratingsum, "
                  "ratingcount) values (?, ?, ?, ?, 0, 0)",
                  {id, QStringLiteral("Podcast %1").arg(id), homepage, status});
}

// The title is what follows the last slash of the address: one that ends in "/folge1.mp3" gives
// "folge1.mp3". Left without a path, the episode has no downloaded file.
void episode(int podcastId, const QString& url, const QString& datum, const QString& path = {})
{
    Fixture::exec("insert into pdb_podcast_folgen (podcast_id, titel, enclosure_url, datei_pfad, "
                  "schon_gehoert, datum) values (?, ?, ?, ?, 'false', ?)",
                  {podcastId, url.section('/', -1), url, path, datum});
}

// An unscoped enum, so that its values turn into the int of a test column by themselves; makeOf()
// takes the way back through a cast.
enum Kind { Station, Broadcast, Podcast };

// One data row per list kind (stations, podcasts) and case, the case in the named column.
void addRowsByKind(const char* column, const QStringList& cases)
{
    // Three cases give six rows, named for example "station: wheel" and "podcast: wheel". A test
    // that uses these rows fetches the int column "kind" and the named text column.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>(column);
    for (const int kind : {int(Station), int(Podcast)}) {
        const QString name = kind == Station ? "station: " : "podcast: ";
        for (const QString& one : cases)
            QTest::newRow(qPrintable(name + one)) << kind << one;
    }
}

// Runs check(list, ids) on a list of the kind that is too short for its rows, so that it
// scrolls.
template <class Check> void onScrollingList(int kind, Check check)
{
    // Whatever is not Station gets the podcast list, so Broadcast must not be passed here. The
    // list lives only while check() runs, so check() has to do its looking before it returns. A
    // QVERIFY that fails inside check() leaves check() alone; the caller's closing steps still
    // run.
    if (kind == Station) {
        const QList<int> ids{301, 302, 1000007};
        StationRows::List<ChannelView, ChannelDelegate> list(ids, 3, QSize(520, 110));
        check(list, ids);
    } else {
        const QList<int> ids{401, 402};
        StationRows::List<PodcastsView, PodcastsDelegate> list(ids, FilterManager::PodcastMy,
                                                               QSize(520, 150));
        check(list, ids);
    }
}

// One notch of the mouse wheel over the resting pointer at `at`.
void wheelNotch(QWidget* viewport, const QPoint& at, int notches = -1)
{
    // One notch is an angle of 120, and a negative one scrolls down, so the default of -1 moves
    // the rows up by one notch. The event is sent straight to the viewport and leaves the cursor
    // where it is.
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

// The middle of the first row's hover button that lies whole in sight, from row `from` on.
template <class List> QPoint buttonInSight(const List& list, int from = 0)
{
    // The point lies half a button and 4 px in from the right edge and 10 px below the row's top:
    // in a viewport 500 px wide with a button 20 px wide, x is 500 - 10 - 4 = 486. Rows cut off at
    // the top are passed over. With no button whole in sight the result is (-1, -1), which callers
    // can tell by its negative y.
    const QWidget* viewport = list.view->viewport();
    const int height = list.delegate->hoverButtonHeight();
    for (int row = from; row < list.model.rowCount(); ++row) {
        const int top = list.rowTop(row);
        if (top >= 0 && top + height < viewport->height())
            return QPoint(viewport->width() - list.delegate->hoverButtonWidth() / 2 - 4, top + 10);
    }
    return QPoint(-1, -1);
}

// How far apart the mean colours of area in the two images lie (the sum over the channels):
// a button drawn a pixel aside keeps its mean, one drawn lit does not.
int meanColourDistance(const QImage& before, const QImage& after, const QRect& area)
{
    // Averages each colour channel over the area by itself. An area that goes from a mean of (100,
    // 100, 100) to (110, 112, 109) is 10 + 12 + 9 = 31 apart. The area is read pixel by pixel, so
    // it has to lie inside both images.
    const auto mean = [&area](const QImage& image) {
        qint64 sum[3] = {0, 0, 0};
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                sum[0] += qRed(pixel);
                sum[1] += qGreen(pixel);
                sum[2] += qBlue(pixel);
            }
        // At least 1, so that an empty area gives a mean of 0 instead of a division by zero.
        const qint64 count = qMax(1, area.width() * area.height());
        return std::array<int, 3>{int(sum[0] / count), int(sum[1] / count), int(sum[2] / count)};
    };
    const auto a = mean(before);
    const auto b = mean(after);
    return qAbs(a[0] - b[0]) + qAbs(a[1] - b[1]) + qAbs(a[2] - b[2]);
}

// The middle of the first related line's button that lies whole in sight.
template <class List> QPoint relatedLineInSight(const List& list)
{
    const int height = list.view->viewport()->height();
    for (int row = 0; row < list.model.rowCount(); ++row) {
        const QModelIndex index = list.model.index(row, 0);
        // These rectangles count from the top of their row, so each is moved down by the row's
        // place in the viewport and 1 px more, as the other tests do when they place such a line.
        // A line partly above or below the viewport is passed over.
        for (const QRect& line : list.delegate->smallHoverWidgetRects(index)) {
            const QRect shown = line.translated(0, list.rowTop(row) + 1);
            if (shown.top() >= 0 && shown.bottom() < height)
                return shown.center();
        }
    }
    return QPoint(-1, -1);
}

// Brings the place inSight(list) finds under the resting pointer, as `came` says: "with the
// wheel" (a notch brings it there) or "with the list read anew" (the rows in reverse). Returns
// where it lies then; (-1, -1) where the list does not scroll or no place is in sight.
template <class List, class InSight>
QPoint bringUnderRestingPointer(List& list, const QList<int>& ids, const QString& came,
                                InSight inSight)
{
    QWidget* viewport = list.view->viewport();
    QScrollBar* bar = list.view->verticalScrollBar();
    QPoint place = inSight(list);
    if (came == "with the wheel") {
        const int top = bar->value();
        // A trial run: one notch shows where inSight() finds the place after scrolling. Then the
        // bar is set back, the pointer put on that spot and the same notch turned again, so this
        // time the place comes up under a pointer that does not move. A bar that stays put means
        // the list does not scroll.
        wheelNotch(viewport, QPoint(100, 10));
        if (bar->value() <= top)
            return QPoint(-1, -1);
        place = inSight(list);
        bar->setValue(top);
        QTest::mouseMove(viewport, place);
        wheelNotch(viewport, place);
    } else {
        // The pointer comes to rest on the place before the rows are read in reverse, so the rows
        // change under it and not the pointer over them. With podcasts 401 and 402 the first row
        // then belongs to 402. The point returned is the one found before the new query.
        QTest::mouseMove(viewport, place - QPoint(3, 0));
        QTest::mouseMove(viewport, place);
        const QList<int> reversed(ids.rbegin(), ids.rend());
        list.model.setQuery(StationRows::rowsQuery(reversed), QString(), list.model.group());
    }
    return place;
}

// The pointer comes along the row onto its first button in sight and rests there: the row's
// panel, closed, under it.
template <class List> QPointer<HoverWidget> restOnButton(const List& list, QPoint* button)
{
    QWidget* viewport = list.view->viewport();
    *button = buttonInSight(list);
    // Two moves, the first ending 3 px to the left, so the pointer travels along the row before it
    // reaches the button. The point is handed out through the parameter even when the row turns
    // out to have no panel and the result is null.
    QTest::mouseMove(viewport, *button - QPoint(3, 0));
    QTest::mouseMove(viewport, *button);
    return qobject_cast<HoverWidget*>(list.view->indexWidget(list.view->indexAt(*button)));
}

// The pointer jumps out of the window, past its right edge.
void pointerJumpsOutOf(const QWidget& window)
{
    // Sets the cursor 40 px right of the window's right edge and 20 px below its top, without
    // passing over the places between.
    QCursor::setPos(window.geometry().topRight() + QPoint(40, 20));
}

// What a row's click asked the controller to play: "station <id>", "episode <n>" or nothing.
QString requested(const PlayerControl& control)
{
    // The play type is asked first, since an episode is told by its index and not by a station id.
    // Episodes count from 0, so the second one reads "episode 1". A station id of 0 means that
    // nothing was asked for and gives the empty text that tests expect after a click that must not
    // play.
    if (control.playtyp() == PlayerControl::PodcastType)
        return QStringLiteral("episode %1").arg(control.currentIndex());
    return control.channelId() ? QStringLiteral("station %1").arg(control.channelId()) : QString();
}

// "gone", "opening", "open", "closing" or "closed".
QString stateOf(const HoverWidget* panel)
{
    // The order of the questions matters. A sliding panel has neither its closed nor its open
    // geometry, so opening and closing are asked for before the rectangles are compared; otherwise
    // it would read as "closed". A null panel reads as "gone", so a QPointer whose panel was
    // deleted can be passed.
    if (!panel || panel->isHidden())
        return QStringLiteral("gone");
    if (panel->isOpening())
        return QStringLiteral("opening");
    if (panel->isClosing())
        return QStringLiteral("closing");
    return panel->geometry() == panel->openRect() ? QStringLiteral("open")
                                                  : QStringLiteral("closed");
}

// The button of a row's panel: its left end, as wide as the closed panel.
QRect buttonOf(const HoverWidget* panel)
{
    // In the panel's own coordinates, hence the corner at 0,0. closedRect() lies in the
    // coordinates of the panel's parent, so just its size is taken.
    return QRect(QPoint(0, 0), panel->closedRect().size());
}

// A point of the shown panel away from its button and its icons.
QPoint besideIcons(const HoverWidget* panel)
{
    // Goes through the panel column by column for the first point that is clear of the button and
    // of the icons, with 3 px to spare round the button and 2 px round each icon, so that a click
    // there cannot fall on an edge. A panel without a mask would give an empty region here, and so
    // no point at all.
    const QRegion shown(panel->mask());
    const QRect button = buttonOf(panel).adjusted(-3, -3, 3, 3);
    for (int x = 0; x < panel->width(); ++x)
        for (int y = 0; y < panel->height(); ++y) {
            const QRect around(x - 2, y - 2, 5, 5);
            // Nothing of the 5 x 5 square remains once the shown shape is taken away from it: the
            // square lies wholly inside the mask.
            bool free = (QRegion(around) - shown).isEmpty() && !button.intersects(around);
            for (const QPointer<Label>& icon : panel->icons())
                free = free && icon && !icon->geometry().adjusted(-2, -2, 2, 2).contains(x, y);
            if (free)
                return QPoint(x, y);
        }
    return QPoint(-1, -1);
}

// The pointer stands at `at` in the viewport as after a jump that brought the list no move.
void pointerJumpsTo(QWidget* viewport, const QPoint& at)
{
    struct NoMoves : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Returning true keeps a mouse move from the viewport; other events, such as an enter
            // event, go through.
            return event->type() == QEvent::MouseMove;
        }
    } noMoves;
    viewport->installEventFilter(&noMoves);
    QCursor::setPos(viewport->mapToGlobal(at));
    // The events that the new cursor position brings have to be worked off while the filter is
    // still in place. Handled later, they would reach the list as the very moves this function
    // leaves out.
    QCoreApplication::processEvents();
    viewport->removeEventFilter(&noMoves);
}

// Opens the panel with the pointer resting on its button: an open panel stays only under it.
void openUnderPointer(HoverWidget* panel)
{
    QCursor::setPos(panel->mapToGlobal(buttonOf(panel).center()));
    panel->open();
}

// The browse screen's part for the lists: the real panels, related rows as episodes.
struct PanelHost : RowPanelHost {
    // The true stands for related rows as episodes; a test with related broadcasts makes a
    // RowPanelHost with false instead.
    PanelHost() : RowPanelHost(true) {}
};

} // namespace

// The hover panels of station, broadcast and podcast rows: their icons by the record's state and
// what their actions do.
class TestHoverPopups : public QObject
{
    Q_OBJECT

    FakeWebService m_service;
    // The folder and its contents go with the test object, and the recordings and the episode file
    // that the tests write go with them.
    QTemporaryDir m_files;
    QWidget m_area;
    // Declared after m_area and so destroyed before it, since it points at the area. Its signal
    // contentResized() is what a test emits to tell of a new size.
    std::unique_ptr<AreaHost> m_host;
    // Holds a name and a record id for each dialog that was asked for. cleanup() empties the list,
    // so a test finds its own entries alone.
    DialogRecorder m_dialogs;

    // Broadcasts.
    int m_programme = 0;
    int m_planned = 0;
    int m_regular = 0;
    int m_recording = 0;
    int m_recorded = 0;
    int m_protected = 0;

    // The one panel under test. make() and makeRelated() put the new panel here and so delete the
    // one before; a plain pointer a test still has to that one is dead from then on.
    std::unique_ptr<HoverWidget> m_panel;

    // Each panel gets the same place and the same pictures, so the positions read by describe()
    // can be compared across tests and record types. The panel is a child of m_area, but m_panel
    // deletes it first, which also takes it out of its parent.
    template <class T> T* make(int id)
    {
        auto* panel = new T(0, &m_area);
        m_panel.reset(panel);
        panel->setCornerPictures(23, 24);
        panel->setup(300, 10, 36, 236, id);
        panel->show();
        return panel;
    }

    // The kind comes from an int test column through a cast. The null at the end is for a number
    // outside the three kinds.
    HoverWidget* makeOf(Kind kind, int id)
    {
        switch (kind) {
        case Station:
            return make<ChannelHoverWidget>(id);
        case Broadcast:
            return make<BroadcastHoverWidget>(id);
        case Podcast:
            return make<PodcastHoverWidget>(id);
        }
        return nullptr;
    }

    // A podcast row of a model whose display value is the podcast's id (the related rows of a
    // broadcast row are in Qt::UserRole).
    QStandardItemModel m_rows;
    // Rows are only ever added to m_rows, so an index handed out here stays good for the rest of
    // the run. The position of an id in the related list is the n that makeRelated() takes.
    QModelIndex row(int id, const QVariantList& related = {})
    {
        auto* item = new QStandardItem;
        item->setData(id, Qt::DisplayRole);
        item->setData(related, Qt::UserRole);
        m_rows.appendRow(item);
        return item->index();
    }

    // Makes the small panel of the nth related line of a row. With related ids {m_programme,
    // m_planned} an n of 1 means m_planned; on a podcast row n counts the episodes. Unlike make()
    // it does not show the panel, so a test that opens it calls show() first.
    template <class T> T* makeRelated(const QModelIndex& index, int n)
    {
        auto* panel = new T(index.row(), &m_area);
        m_panel.reset(panel);
        panel->setupRelated(300, 100, SkinPicture::RelatedRow, -1, index, n);
        return panel;
    }

    QList<PlayerPopup*> popups() const { return m_area.findChildren<PlayerPopup*>(); }

    void closePopups()
    {
        // popups() returns a list of its own, so deleting the popups does not disturb the list
        // being walked, as it would with the area's own children.
        qDeleteAll(popups());
        QCoreApplication::processEvents();
    }

    // A recorded broadcast with a file of its own in the temporary folder.
    int recordingWithFile(const QString& name)
    {
        const int id = Fixture::sendung(1, "2020-05-01T20:00:00", 3600, 2, name);
        const QString path = m_files.filePath(name + ".mp3");
        QFile file(path);
        // QVERIFY returns without a value and cannot stand in a function that returns an id, so a
        // file that cannot be written ends the program instead.
        if (!file.open(QIODevice::WriteOnly) || file.write("ID3") != 3)
            qFatal("cannot write the recording file");
        Fixture::file(id, path, 0);
        return id;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        QVERIFY(m_service.startAsService());
        QVERIFY(Database::instance()->isOpen());
        SkinFixture::load(QStringLiteral("default"));
        m_area.resize(600, 400);
        // A child widget counts as visible only while its parents are, and tests ask icons for
        // isVisible().
        m_area.show();
        m_host = std::make_unique<AreaHost>(&m_area);

        // Stations: catalogue ones with and without homepage, a favourite, an own station.
        Fixture::station(301, "Nordwelle", {}, 0, 0, "http://nordwelle.example/");
        Fixture::channel(301, 301, "Live");
        Fixture::station(302, "Hafenfunk");
        Fixture::channel(302, 302, "Live");
        Fixture::exec("insert into rdb_favoriten (id) values (302)");
        // Written under the number 7; panels are asked for it as kUserStationOffset + 7.
        Fixture::userStation(7, "Mein Webradio", "http://127.0.0.1:9/live", 0, 0,
                             "http://mein.example/");

        // Broadcasts of every status; one planned one belongs to a regular recording.
        m_programme = Fixture::sendung(301, "2020-05-01T10:00:00", 3600, 0, "Programm");
        m_planned = Fixture::sendung(301, "2020-05-01T11:00:00", 3600, 1, "Geplant");
        setColumn("pdb_sendungen", "homepage", "https://sendung.example/", m_planned);
        setColumn("pdb_sendungen", "sendung_id", 4711, m_planned);
        m_regular = Fixture::sendung(301, "2020-05-01T12:00:00", 3600, 1, "Regelmaessig");
        // A regular recording takes two rows: the recording itself, here number 9, and the link
        // from it to its broadcast.
        Fixture::exec("insert into pdb_periodical_recording (id, sendungen_id) values (9, ?)",
                      {m_regular});
        Fixture::exec("insert into pdb_group_recording (periodical_recording_id, sendungen_id) "
                      "values (9, ?)",
                      {m_regular});
        m_recording = Fixture::sendung(301, "2020-05-01T13:00:00", 3600, 1, "Laeuft");
        m_recorded = recordingWithFile("Aufgenommen");
        m_protected = recordingWithFile("Geschuetzt");
        setColumn("pdb_sendungen", "geschuetzt", 1, m_protected);
        // A broadcast left "recording now" loads as recorded; the record says it records.
        Database::instance()->getSendung(m_recording)->setStatus(cSendung::Recording);

        // Podcasts: subscribed with a downloaded, a downloading and a plain episode; one not
        // subscribed.
        podcast(401, 1, "https://pod.example/");
        const QString local = m_files.filePath("folge1.mp3");
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The dates fall from the first episode to the third, and the tests count them in this
        // order: 0 has a file, 1 is marked as downloading below, 2 has neither.
        episode(401, "http://127.0.0.1:9/folge1.mp3", "2024-03-03", local);
        episode(401, "http://127.0.0.1:9/folge2.mp3", "2024-03-02");
        episode(401, "http://127.0.0.1:9/folge3.mp3", "2024-03-01");
        podcast(402, 0, QString());
        episode(402, "http://127.0.0.1:9/other.mp3", "2024-03-01");
        cPodcast* subscribed = Database::instance()->getPodcast(401);
        QVERIFY(subscribed);
        subscribed->loadFolgen();
        QCOMPARE(subscribed->getFolgen().size(), 3);
        // A mark on the record in memory with no transfer behind it.
        // downloadAllSkipsFilesAndRunningDownloads() builds on that, and episodeActions() takes
        // the mark away by hand.
        subscribed->getFolgen().at(1)->setDownloadState(cPodcastFolge::Running);
    }

    void cleanup()
    {
        // The panel goes before the popups, so none of its icons can open another one while they
        // are cleared away.
        m_panel.reset();
        closePopups();
        m_dialogs.opened.clear();
        // Tests with a list hide the area so that the mouse goes to the list's window; the next
        // test may need it in sight again.
        m_area.show();
        // The next test's window comes up with the pointer away from it: a pointer resting
        // where a window comes up opens what lies under it.
        QCursor::setPos(QPoint(-100, -100));
    }

    void broadcastIconsFollowTheStatus_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QStringList>("icons");
        // The icons stand in two columns at x 29 and x 118, in lines at y 5, 24 and 43. They are
        // listed column by column, the left one first, and the comparison includes that order.
        const QString details = "29,5 146 TEXT_OPTIONS_DET";
        const QString recommend = "118,43 153 TEXT_OPTIONS_EMPFEHLEN";
        const QStringList running = {details,
                                     "29,24 156 TEXT_OPTIONS_SETTINGS",
                                     "29,43 260 TEXT_OPTIONS_REC_REGULAR",
                                     "118,5 263 TEXT_OPTIONS_REC_STOP",
                                     "118,24 329 TEXT_OPTIONS_HOME",
                                     recommend};
        QTest::newRow("programme entry") << "programme"
                                         << QStringList{details, "118,5 150 TEXT_OPTIONS_TIMER",
                                                        "118,24 329 TEXT_OPTIONS_HOME", recommend};
        QStringList planned = running;
        // The fifth icon is the homepage one: 154 with an address, 329 without. m_planned got an
        // address in initTestCase(), so this is its one difference from the recording that is
        // running.
        planned[4] = "118,24 154 TEXT_OPTIONS_HOME";
        QTest::newRow("planned, with homepage") << "planned" << planned;
        QStringList regular = running;
        // The picture 260 stays and the text changes, since the same icon both starts and ends a
        // regular recording. The protect icon below works alike with picture 149.
        regular[2] = "29,43 260 TEXT_OPTIONS_REC_ONCE";
        QTest::newRow("planned, regular recording") << "regular" << regular;
        QTest::newRow("recording now") << "recording" << running;
        const QStringList recorded = {details, "29,24 152 TEXT_OPTIONS_KATEGORIE",
                                      "118,5 149 TEXT_OPTIONS_PROTECT",
                                      "118,24 157 TEXT_OPTIONS_DELETE"};
        QTest::newRow("recorded") << "recorded" << recorded;
        QStringList protectedOne = recorded;
        protectedOne[2] = "118,5 149 TEXT_OPTIONS_PROTECT_OFF";
        QTest::newRow("recorded, protected") << "protected" << protectedOne;
    }

    void broadcastIconsFollowTheStatus()
    {
        QFETCH(QString, which);
        QFETCH(QStringList, icons);
        const QHash<QString, int> ids = {{"programme", m_programme}, {"planned", m_planned},
                                         {"regular", m_regular},     {"recording", m_recording},
                                         {"recorded", m_recorded},   {"protected", m_protected}};
        auto* panel = make<BroadcastHoverWidget>(ids.value(which));
        QCOMPARE(describe(panel), icons);
        // A row's panel opens to the same width whatever its icons; a related row's panel grows
        // with their number.
        QCOMPARE(panel->openWidth(), 210);
        // Captions stay on one line beside their icon.
        for (const QPointer<Label>& label : panel->icons()) {
            QVERIFY(!label->wordWrap());
            QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <=
                    label->width() - label->indent());
        }
    }

    void relatedBroadcastToolIcons_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QList<int>>("icons");
        QTest::addColumn<QString>("regularText");
        // The related row's line has no recommend icon 153. Apart from that it holds the same
        // icons in the same order as the row's own panel. The last column stays empty where there
        // is no icon 260, and the test then leaves its text alone.
        QTest::newRow("programme entry") << "programme" << QList<int>{146, 150, 329} << QString();
        QTest::newRow("planned") << "planned" << QList<int>{146, 156, 260, 263, 154}
                                 << "TEXT_OPTIONS_REC_REGULAR_DET";
        QTest::newRow("recording now")
            << "recording" << QList<int>{146, 156, 260, 263, 329} << "TEXT_OPTIONS_REC_REGULAR_DET";
        QTest::newRow("recorded") << "recorded" << QList<int>{146, 152, 149, 157} << QString();
    }

    void relatedBroadcastToolIcons()
    {
        QFETCH(QString, which);
        QFETCH(QList<int>, icons);
        QFETCH(QString, regularText);
        const QHash<QString, int> ids = {{"programme", m_programme},
                                         {"planned", m_planned},
                                         {"recording", m_recording},
                                         {"recorded", m_recorded}};
        // The row belongs to m_recorded and the broadcast meant comes second in its related list.
        // A panel that took the row's own broadcast or the first related one would show other
        // icons in at least one of the cases.
        const QModelIndex index = row(m_recorded, {m_programme, ids.value(which)});
        auto* panel = makeRelated<BroadcastSmallHoverWidget>(index, 1);
        QCOMPARE(panel->relatedBroadcast(), Database::instance()->getSendung(ids.value(which)));
        QCOMPARE(pictures(panel), icons);
        // One line from x 29, each icon one hover picture and 5 px further; the panel opens
        // to cover them.
        const int step = SkinAtlas::instance()->width(SkinPicture::ToolHover) + 5;
        for (int i = 0; i < panel->icons().size(); ++i)
            QCOMPARE(panel->icons().at(i)->pos(), QPoint(29 + i * step, 3));
        // With a hover picture 20 px wide the step is 25: five icons stand at x 29, 54, 79, 104
        // and 129, and the panel opens to 40 + 5 * 25 = 165 px.
        QCOMPARE(panel->openWidth(), 40 + int(icons.size()) * step);
        QVERIFY(panel->icons().first()->accessibleName().isEmpty());
        if (!regularText.isEmpty())
            QCOMPARE(iconWith(panel, {260})->accessibleName(), regularText);
    }

    void relatedRowOfARegularRecordingOffersOnce()
    {
        // The related broadcast m_planned belongs to no regular recording; the row's broadcast
        // m_regular does, and the text follows the row. In the test before, the same m_planned
        // under a row of m_recorded offers the regular recording instead.
        const QModelIndex index = row(m_regular, {m_planned});
        auto* panel = makeRelated<BroadcastSmallHoverWidget>(index, 0);
        QCOMPARE(iconWith(panel, {260})->accessibleName(), QString("TEXT_OPTIONS_REC_ONCE"));
        QCOMPARE(iconWith(panel, {260})->toolTip(), QString("TEXT_OPTIONS_TOOL_REC_ONCE"));
    }

    void relatedRowWithoutBroadcastHasNoIcons()
    {
        // The related list is empty, so the first line has no id to take, and the panel is left
        // without a record: recordId() is -1.
        auto* panel = makeRelated<BroadcastSmallHoverWidget>(row(m_recorded, {}), 0);
        QVERIFY(panel->icons().isEmpty());
        QCOMPARE(panel->recordId(), -1);
        // The list gets no panel for such a row.
        const QRect line(300, 100, 22, 20);
        // The fourth argument chooses what a line stands for: a related broadcast with false, an
        // episode with true. A row without related ids gives no panel, and neither does the number
        // 999, under which no podcast was written.
        QVERIFY(
            !RowHoverPanels::createRelated(line, 0, row(m_recorded, {}), false, &m_area, nullptr));
        QVERIFY(!RowHoverPanels::createRelated(line, 0, row(999), true, &m_area, nullptr));
        const std::unique_ptr<HoverWidget> episode(
            RowHoverPanels::createRelated(line, 0, row(401), true, &m_area, nullptr));
        QVERIFY(qobject_cast<PodcastSmallHoverWidget*>(episode.get()));
        // A closed related panel begins one pixel above its line: 100 - 1 = 99.
        // anEpisodeStripOfACardCutAtTheTopPlaysItsEpisode() counts with the same pixel.
        QCOMPARE(episode->closedRect().topLeft(), QPoint(300, 99));
    }

    void stationIcons_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("icons");
        const QString details = "29,5 146 TEXT_OPTIONS_DET";
        const QString timer = "118,5 150 TEXT_OPTIONS_TIMER";
        const QString recommend = "118,43 153 TEXT_OPTIONS_EMPFEHLEN";
        QTest::newRow("catalogue") << 301
                                   << QStringList{details, "29,24 147 TEXT_OPTIONS_FAVADD", timer,
                                                  "118,24 154 TEXT_OPTIONS_HOME", recommend};
        // The category icon at 29,43 comes with the favourite. The own station has neither a
        // favourite nor a category icon, so its timer icon follows straight after the details.
        QTest::newRow("favourite, no homepage")
            << 302
            << QStringList{
                   details, "29,24 148 TEXT_OPTIONS_FAVDEL", "29,43 152 TEXT_OPTIONS_KATEGORIE",
                   timer,   "118,24 329 TEXT_OPTIONS_HOME",  recommend};
        QTest::newRow("own station")
            << kUserStationOffset + 7
            << QStringList{details, timer, "118,24 154 TEXT_OPTIONS_HOME", recommend};
    }

    void stationIcons()
    {
        QFETCH(int, id);
        QFETCH(QStringList, icons);
        auto* panel = make<ChannelHoverWidget>(id);
        QCOMPARE(describe(panel), icons);
    }

    void homepageIconWithoutAddressStaysDisabled_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::newRow("station") << int(Station) << 302;
        // The 0 stands for m_programme, which has no homepage.
        QTest::newRow("broadcast") << int(Broadcast) << 0;
        QTest::newRow("podcast") << int(Podcast) << 402;
    }

    void homepageIconWithoutAddressStaysDisabled()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        UrlSpy spy;
        HoverWidget* panel = makeOf(Kind(kind), id ? id : m_programme);
        Label* home = iconWith(panel, {SkinPicture::HomepageIcon, SkinPicture::NoHomepageIcon});
        QVERIFY(home);
        QCOMPARE(pictureOf(home), int(SkinPicture::NoHomepageIcon));
        // The first pass looks at the closed panel, the second at the panel just told to open.
        // Opening enables the icons, and the check after the loop waits for that on the first icon
        // before it looks at this one again.
        for (int pass = 0; pass < 2; ++pass) {
            QVERIFY(!home->isEnabled());
            QCOMPARE(home->skinFont()->state(), int(RowHoverWidget::DisabledFontState));
            openUnderPointer(panel); // once open, the other icons are enabled, this one not
        }
        QTRY_VERIFY(panel->icons().first()->isEnabled());
        QVERIFY(!home->isEnabled());
        // Emitting clicked() by hand goes past the disabled state, so the list stays empty only if
        // nothing behind the icon opens an address either.
        emit home->clicked();
        QVERIFY(spy.opened.isEmpty());
    }

    void homepagesOpenOnlyOverHttp_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("homepage"); // a broadcast's, written first when not empty
        QTest::addColumn<QString>("opened");
        QTest::newRow("station") << int(Station) << 301 << QString() << "http://nordwelle.example/";
        QTest::newRow("podcast") << int(Podcast) << 401 << QString() << "https://pod.example/";
        QTest::newRow("broadcast") << int(Broadcast) << 0 << "https://sendung.example/x"
                                   << "https://sendung.example/x";
        // With these three schemes the icon is still enabled and carries the picture for a
        // homepage, but the click must open nothing: the empty last column expects an empty list.
        QTest::newRow("file") << int(Broadcast) << 0 << "file:///etc/passwd" << QString();
        QTest::newRow("script") << int(Broadcast) << 0 << "javascript:alert(1)" << QString();
        QTest::newRow("ftp") << int(Broadcast) << 0 << "ftp://files.example/x" << QString();
    }

    void homepagesOpenOnlyOverHttp()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(QString, homepage);
        QFETCH(QString, opened);
        UrlSpy spy;
        if (!homepage.isEmpty()) {
            // Each address gets a broadcast of its own, so no record loaded with an earlier
            // address is in the way.
            id = Fixture::sendung(301, "2020-06-01T10:00:00", 60, 0, "Link");
            setColumn("pdb_sendungen", "homepage", homepage, id);
        }
        HoverWidget* panel = makeOf(Kind(kind), id);
        Label* home = iconWith(panel, {SkinPicture::HomepageIcon});
        QVERIFY(home && home->isEnabled());
        emit home->clicked();
        // Comparing whole lists also catches an address that was opened twice.
        QCOMPARE(spy.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});

        // The related-row panel of the same broadcast follows the same rule.
        if (kind == Broadcast) {
            spy.opened.clear();
            auto* small = makeRelated<BroadcastSmallHoverWidget>(row(m_recorded, {id}), 0);
            emit iconWith(small, {SkinPicture::HomepageIcon})->clicked();
            QCOMPARE(spy.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
        }
    }

    void favouriteLabelFollowsTheStation()
    {
        cChannel* channel = Database::instance()->getChannel(301);
        QVERIFY(channel && !channel->isFavorite());
        auto* panel = make<ChannelHoverWidget>(301);
        Label* favourite = panel->favoriteLabel();
        QVERIFY(favourite);

        // The same label is looked at before and after the click, since the panel changes its
        // picture and texts in place. Station 301 starts as no favourite and is one no longer when
        // the test ends, so the shared record comes out as it went in.
        emit favourite->clicked();
        QVERIFY(channel->isFavorite());
        QCOMPARE(favourite->accessibleName(), QString("TEXT_OPTIONS_FAVDEL"));
        QCOMPARE(favourite->toolTip(), QString("  TEXT_OPTIONS_TOOL_FAVDEL  "));
        QCOMPARE(pictureOf(favourite), int(SkinPicture::FavoriteRemoveIcon));
        QCOMPARE(popups().size(), 1);
        QCOMPARE(popups().first()->titleLabel()->text(), QString("TEXT_POPUP_FAVADD_OK_TITEL"));

        // Changed elsewhere: the next opening shows the current state.
        channel->toggleFavorite();
        panel->open();
        QCOMPARE(favourite->accessibleName(), QString("TEXT_OPTIONS_FAVADD"));
        QCOMPARE(favourite->toolTip(), QString("  TEXT_OPTIONS_TOOL_FAVADD  "));
        QCOMPARE(pictureOf(favourite), int(SkinPicture::FavoriteAddIcon));
        QVERIFY(!channel->isFavorite());
    }

    void podcastIcons_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("icons");
        QTest::newRow("subscribed")
            << 401
            << QStringList{
                   "29,5 146 TEXT_OPTIONS_DET",         "29,24 155 TEXT_OPTIONS_PODABO_NO",
                   "29,43 152 TEXT_OPTIONS_KATEGORIE",  "118,5 154 TEXT_OPTIONS_HOME",
                   "118,24 153 TEXT_OPTIONS_EMPFEHLEN", "118,43 296 TEXT_OPTIONS_POD_DOWNLOAD_ALL"};
        // Without a subscription the category and the download icon are missing and the right
        // column moves up by one line. The subscribe icon keeps picture 155 and changes its text.
        QTest::newRow("not subscribed")
            << 402
            << QStringList{"29,5 146 TEXT_OPTIONS_DET", "29,24 155 TEXT_OPTIONS_PODABO",
                           "118,5 329 TEXT_OPTIONS_HOME", "118,24 153 TEXT_OPTIONS_EMPFEHLEN"};
    }

    void podcastIcons()
    {
        QFETCH(int, id);
        QFETCH(QStringList, icons);
        QCOMPARE(describe(make<PodcastHoverWidget>(id)), icons);
    }

    void episodeRowHasOneEpisodeIcon_data()
    {
        QTest::addColumn<int>("podcast");
        QTest::addColumn<int>("episode");
        QTest::addColumn<QList<int>>("icons");
        // The second icon follows the episode's state: 157 deletes the file, 297 cancels the
        // download, 296 starts one. Podcast 401 has three episodes, so index 3 lies beyond them
        // and leaves the details icon alone, as a podcast without a subscription does.
        QTest::newRow("downloaded") << 401 << 0 << QList<int>{146, 157};
        QTest::newRow("downloading") << 401 << 1 << QList<int>{146, 297};
        QTest::newRow("not downloaded") << 401 << 2 << QList<int>{146, 296};
        QTest::newRow("beyond the list") << 401 << 3 << QList<int>{146};
        QTest::newRow("not subscribed") << 402 << 0 << QList<int>{146};
    }

    void episodeRowHasOneEpisodeIcon()
    {
        QFETCH(int, podcast);
        QFETCH(int, episode);
        QFETCH(QList<int>, icons);
        auto* panel = makeRelated<PodcastSmallHoverWidget>(row(podcast), episode);
        QCOMPARE(pictures(panel), icons);
        QCOMPARE(panel->recordId(), podcast);
        // It opens by itself only while the mouse rests on it.
        QTest::qWait(HoverWidget::DelayMs + 100);
        QVERIFY(!panel->isOpening());
    }

    // An option's caption shows whole in its row beside the icon, narrowed where it must be;
    // only a caption too long even so is cut.
    void optionCaptionShowsWhole_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("whole");
        for (const char* caption : {"Homepage", "Empfehlen", "Timer ändern", "Abonnieren",
                                    "Entfernen", "Kategorie", "Freigeben", "Alle laden"})
            QTest::newRow(caption) << QString::fromUtf8(caption) << true;
        QTest::newRow("a sentence")
            << QString::fromUtf8("Nicht mehr regelmäßig aufnehmen") << false;
    }

    void optionCaptionShowsWhole()
    {
        QFETCH(QString, caption);
        QFETCH(bool, whole);
        Label label(RowHoverWidget::IconFont, QString());
        label.setHoverPicture(SkinPicture::OptionHover);
        label.setIcon(SkinPicture::DetailsIcon, 0, 5, 5, 200);
        // A text that cannot fit leaves the label narrowed and cut. The caption set after it must
        // start afresh, which the check for the normal face at the end would otherwise fail.
        RowHoverWidget::setCaption(&label, "Ein viel zu langer Text, der nie passt");
        RowHoverWidget::setCaption(&label, caption);
        QCOMPARE(label.text() == caption, whole);
        // What is shown may be cut, but the accessible name keeps the whole caption.
        QCOMPARE(label.accessibleName(), caption);
        // The caption begins at the indent, right of the icon, and 2 px stay free at its end. An
        // indent of 30 in a label 90 px wide leaves 90 - 30 - 2 = 58 px.
        const int room = label.width() - label.indent() - 2;
        QVERIFY(QFontMetrics(label.font()).horizontalAdvance(label.text()) <= room);
        // A caption that fits in the normal face keeps it.
        if (QFontMetrics(*SkinAtlas::instance()->font(RowHoverWidget::IconFont))
                .horizontalAdvance(caption) <= room)
            QCOMPARE(label.font().stretch(), int(QFont::AnyStretch));
    }

    // Open, a related row's panel keeps its icons inside its row, and the plain band behind
    // them shows no part of the row button's glyph.
    void relatedRowPanelFitsItsRow_data()
    {
        QTest::addColumn<bool>("episode");
        QTest::newRow("episode") << true;
        QTest::newRow("related broadcast") << false;
    }

    void relatedRowPanelFitsItsRow()
    {
        QFETCH(bool, episode);
        // m_planned gives five icons, the longest line that a related broadcast has in these
        // tests, so it is the one that would first stick out of the row.
        HoverWidget* panel =
            episode ? static_cast<HoverWidget*>(makeRelated<PodcastSmallHoverWidget>(row(401), 2))
                    : makeRelated<BroadcastSmallHoverWidget>(row(m_recorded, {m_planned}), 0);
        panel->show();
        openUnderPointer(panel);
        QTRY_COMPARE(panel->geometry(), panel->openRect());
        QCOMPARE(panel->height(), SkinAtlas::instance()->height(SkinPicture::RelatedRow));
        for (Label* icon : panel->icons())
            QVERIFY2(panel->rect().contains(icon->geometry()),
                     qPrintable(QStringLiteral("icon at %1,%2 %3x%4")
                                    .arg(icon->x())
                                    .arg(icon->y())
                                    .arg(icon->width())
                                    .arg(icon->height())));
        // Right of the last icon only the stretched band shows: one colour from top to bottom.
        const QImage shown = panel->grab().toImage();
        const int x = panel->icons().last()->geometry().right() + 3;
        QVERIFY(x < shown.width());
        // Two pixels at the top and at the bottom are left out of the comparison. The others are
        // held against one pixel of the same column, 6 px above the middle.
        for (int y = 2; y < shown.height() - 2; ++y)
            QCOMPARE(QColor(shown.pixel(x, y)), QColor(shown.pixel(x, shown.height() / 2 - 6)));
    }

    void downloadAllSkipsFilesAndRunningDownloads()
    {
        cPodcast* podcast = Database::instance()->getPodcast(401);
        const QList<cPodcastFolge*> episodes = podcast->getFolgen();
        auto* panel = make<PodcastHoverWidget>(401);
        emit iconWith(panel, {296})->clicked();
        // One episode for each case: 0 has its file and stays idle, 1 is marked as running and so
        // gets no transfer, 2 has neither and is the one that leaves the idle state.
        QCOMPARE(episodes.at(0)->getDownloadState(), int(cPodcastFolge::Idle));
        QVERIFY(!cPodcastFolge::isTransferring(episodes.at(1)->getEnclosureUrl()));
        QVERIFY(episodes.at(2)->getDownloadState() != cPodcastFolge::Idle);
        // The download just started is cancelled and waited for, so that it does not run on into
        // the next test.
        episodes.at(2)->cancelDownload();
        QTRY_VERIFY(!cPodcastFolge::isTransferring(episodes.at(2)->getEnclosureUrl()));
    }

    void episodeActions()
    {
        cPodcast* podcast = Database::instance()->getPodcast(401);
        const QList<cPodcastFolge*> episodes = podcast->getFolgen();
        // Kept before the click, because the episode's own path is empty once its file is deleted.
        // The deletion is for good: tests after this one find episode 0 without a file.
        const QString file = episodes.at(0)->getDateiPfad();
        QVERIFY(QFile::exists(file));

        auto* panel = makeRelated<PodcastSmallHoverWidget>(row(401), 0);
        emit iconWith(panel, {157})->clicked();
        QVERIFY(!QFile::exists(file));
        QVERIFY(episodes.at(0)->getDateiPfad().isEmpty());
        QCOMPARE(popups().first()->textLabel()->text(),
                 QString("TEXT_POPUP_DELETE_PODCAST_FOLGE_OK_TEXT"));

        panel = makeRelated<PodcastSmallHoverWidget>(row(401), 1);
        emit iconWith(panel, {297})->clicked();
        QCOMPARE(episodes.at(1)->getDownloadState(), int(cPodcastFolge::CancelRequested));
        // Put back by hand, since the running download was just a mark and no transfer is there to
        // end it.
        episodes.at(1)->setDownloadState(cPodcastFolge::Idle);
    }

    void dialogsGetTheirRecords_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QString>("dialog");
        // The number at the end of a dialog's name depends on the kind of record, and the two
        // dialogs count differently: category0, category2 and category3 for station, broadcast and
        // podcast, but recommend0, recommend1 and recommend2.
        QTest::newRow("own station timer")
            << int(Station) << kUserStationOffset + 7 << QByteArray("slotTimer") << "timer";
        QTest::newRow("station category")
            << int(Station) << 302 << QByteArray("slotAddCategory") << "category0";
        QTest::newRow("own station recommend")
            << int(Station) << kUserStationOffset + 7 << QByteArray("slotRecommendStation")
            << "recommend0";
        QTest::newRow("broadcast recommend")
            << int(Broadcast) << 0 << QByteArray("slotRecommend") << "recommend1";
        QTest::newRow("broadcast category")
            << int(Broadcast) << 0 << QByteArray("slotAddCategory") << "category2";
        QTest::newRow("broadcast settings")
            << int(Broadcast) << 0 << QByteArray("slotSettings") << "settings";
        QTest::newRow("regular recording of an own broadcast")
            << int(Broadcast) << 0 << QByteArray("slotToogleRegular") << "regular";
        QTest::newRow("podcast category")
            << int(Podcast) << 401 << QByteArray("slotAddCategory") << "category3";
        QTest::newRow("podcast recommend")
            << int(Podcast) << 401 << QByteArray("slotRecommend") << "recommend2";
    }

    void dialogsGetTheirRecords()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(QByteArray, slot);
        QFETCH(QString, dialog);
        if (!id)
            id = m_programme; // made by the listener: no service broadcast id
        HoverWidget* panel = makeOf(Kind(kind), id);
        // The slot comes from a test column and so is called by its name. invokeMethod() returns
        // false when the panel has no slot of that name, so a renamed slot fails here and not by a
        // missing dialog below.
        QVERIFY(QMetaObject::invokeMethod(panel, slot.constData()));
        // The whole list is compared: one dialog, no second one, and with the id the panel was
        // made for. For an own station that id still includes kUserStationOffset.
        QCOMPARE(m_dialogs.opened, (QList<QPair<QString, int>>{{dialog, id}}));
    }

    void ineffectiveSlotsDoNothing()
    {
        // These slots can be called but must change nothing. The number of broadcasts, the
        // dialogs, the popups and the podcast's status are looked at afterwards, once pending
        // events have had their turn.
        const int rows = Fixture::count("pdb_sendungen");
        auto* small = makeRelated<BroadcastSmallHoverWidget>(row(m_recorded, {m_recorded}), 0);
        small->slotButtonMitnehmen();
        small->slotButtonRecommend();
        auto* panel = make<PodcastHoverWidget>(401);
        panel->slotSettings();
        panel->slotPickUp();
        QCoreApplication::processEvents();
        QVERIFY(m_dialogs.opened.isEmpty());
        QVERIFY(popups().isEmpty());
        QCOMPARE(Fixture::count("pdb_sendungen"), rows);
        QCOMPARE(Database::instance()->getPodcast(401)->getPodcastStatus(), 1);
    }

    void protectSwitchesTheLabel()
    {
        auto* panel = make<BroadcastHoverWidget>(m_recorded);
        Label* protect = panel->protectLabel();
        emit protect->clicked();
        // Read from the table and not from the record in memory, so the change has to be stored.
        // The second click brings the value back to 0 and leaves the shared recording as it was.
        QCOMPARE(Fixture::value("select geschuetzt from pdb_sendungen where id = ?", {m_recorded})
                     .toInt(),
                 1);
        QCOMPARE(protect->accessibleName(), QString("TEXT_OPTIONS_PROTECT_OFF"));
        QCOMPARE(protect->toolTip(), QString("TEXT_OPTIONS_TOOL_PROTECT_OFF"));
        emit protect->clicked();
        QCOMPARE(Fixture::value("select geschuetzt from pdb_sendungen where id = ?", {m_recorded})
                     .toInt(),
                 0);
        QCOMPARE(protect->accessibleName(), QString("TEXT_OPTIONS_PROTECT"));
    }

    void stoppingAPlannedRecordingMakesItAProgrammeEntry()
    {
        // A broadcast of its own, because the click changes its status for good and m_planned is
        // still needed as a planned one.
        const int id = Fixture::sendung(301, "2020-05-02T10:00:00", 3600, 1, "Stopp");
        auto* panel = make<BroadcastHoverWidget>(id);
        emit iconWith(panel, {263})->clicked();
        QCOMPARE(Fixture::value("select status from pdb_sendungen where id = ?", {id}).toInt(), 0);
    }

    void relatedRowPlansAndStops_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("stored");
        // Status before the click, icon clicked, status stored: the timer icon 150 takes 0 to 1,
        // the stop icon 263 takes 1 to 0.
        QTest::newRow("timer") << 0 << 150 << 1;
        QTest::newRow("stop") << 1 << 263 << 0;
    }

    void relatedRowPlansAndStops()
    {
        QFETCH(int, status);
        QFETCH(int, icon);
        QFETCH(int, stored);
        // The date lies far ahead, because the timer refuses a broadcast that is over, as
        // timerPlansWhatIsToComeAndRefusesWhatIsOver() shows.
        const int id = Fixture::sendung(301, "2030-05-04T10:00:00", 3600, status, "Folge");
        auto* panel = makeRelated<BroadcastSmallHoverWidget>(row(m_recorded, {id}), 0);
        emit iconWith(panel, {icon})->clicked();
        QCOMPARE(Fixture::value("select status from pdb_sendungen where id = ?", {id}).toInt(),
                 stored);
        // The record in memory has to agree with the table, since panels made later read the
        // record.
        QCOMPARE(Database::instance()->getSendung(id)->getStatus(), stored);
    }

    // An open panel follows its broadcast's state at once: a planned recording stopped in it
    // offers the timer again, a running one that ended (as "Stoppen" ends it, through the
    // recording engine) offers what a recording offers. The panel stays open, as wide as its
    // icons.
    void anOpenPanelFollowsTheBroadcastsState_data()
    {
        QTest::addColumn<bool>("related");
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("row, planned, stopped")
            << false << 1 << QList<int>{146, 156, 260, 263, 329, 153}
            << QList<int>{146, 150, 329, 153};
        // A status of 3 is a recording that is running. Its end swaps the whole set of icons: only
        // the details icon 146 stays.
        QTest::newRow("row, recording, ended")
            << false << 3 << QList<int>{146, 156, 260, 263, 329, 153}
            << QList<int>{146, 152, 149, 157};
        QTest::newRow("related row, planned, stopped")
            << true << 1 << QList<int>{146, 156, 260, 263, 329} << QList<int>{146, 150, 329};
        QTest::newRow("related row, recording, ended")
            << true << 3 << QList<int>{146, 156, 260, 263, 329} << QList<int>{146, 152, 149, 157};
    }
    void anOpenPanelFollowsTheBroadcastsState()
    {
        QFETCH(bool, related);
        QFETCH(int, status);
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        const int id = Fixture::sendung(301, "2020-05-06T10:00:00", 3600, 1, "Auf Sendung");
        cSendung* broadcast = Database::instance()->getSendung(id);
        // The status is set on the loaded record and not written to the table, where a broadcast
        // that is recording would load as recorded.
        broadcast->setStatus(status);
        HoverWidget* panel =
            related ? static_cast<HoverWidget*>(
                          makeRelated<BroadcastSmallHoverWidget>(row(m_recorded, {id}), 0))
                    : make<BroadcastHoverWidget>(id);
        panel->show();
        openUnderPointer(panel);
        QTRY_COMPARE(panel->geometry(), panel->openRect());
        QCOMPARE(pictures(panel), before);

        if (status == cSendung::Planned) {
            emit iconWith(panel, {263})->clicked();
        } else {
            // What the end of the recording stores.
            broadcast->setStatus(cSendung::Recorded);
            // Announced after the status is set, so that whoever looks at the record on this
            // signal already finds it recorded.
            Database::instance()->emitUpdateRecording();
        }
        QTRY_COMPARE(pictures(panel), after);
        const int step = SkinAtlas::instance()->width(SkinPicture::ToolHover) + 5;
        // A related row's planned broadcast that was stopped keeps three icons, so its panel
        // shrinks to 40 + 3 * step. The row's own panel stays at 210.
        QCOMPARE(panel->openWidth(), related ? 40 + int(after.size()) * step : 210);
        QCOMPARE(panel->geometry(), panel->openRect());
        // The panel grows to the left: open and closed it ends at the same right edge, also after
        // its width has changed.
        QCOMPARE(panel->openRect().right(), panel->closedRect().right());
        for (const QPointer<Label>& icon : panel->icons())
            QVERIFY(icon->isVisible());
    }

    // The panel's timer plans a broadcast still to come without a notice of its own (the row
    // shows the planned state); one that is over is refused, told, and nothing is stored. On a
    // row and on a related row.
    void timerPlansWhatIsToComeAndRefusesWhatIsOver_data()
    {
        QTest::addColumn<bool>("related");
        QTest::addColumn<QString>("datum");
        QTest::addColumn<bool>("planned");
        QTest::newRow("row, to come") << false << "2030-05-04T10:00:00" << true;
        QTest::newRow("related row, to come") << true << "2030-05-04T10:00:00" << true;
        QTest::newRow("row, over") << false << "2020-05-04T10:00:00" << false;
        QTest::newRow("related row, over") << true << "2020-05-04T10:00:00" << false;
    }
    void timerPlansWhatIsToComeAndRefusesWhatIsOver()
    {
        QFETCH(bool, related);
        QFETCH(QString, datum);
        QFETCH(bool, planned);
        NoticeHostDouble notices;
        const int id = Fixture::sendung(301, datum, 3600, 0, "Tipp");
        RowHoverWidget* panel =
            related ? static_cast<RowHoverWidget*>(
                          makeRelated<BroadcastSmallHoverWidget>(row(m_recorded, {id}), 0))
                    : make<BroadcastHoverWidget>(id);
        emit iconWith(panel, {150})->clicked();
        const int stored = planned ? 1 : 0;
        QCOMPARE(Fixture::value("select status from pdb_sendungen where id = ?", {id}).toInt(),
                 stored);
        QCOMPARE(Database::instance()->getSendung(id)->getStatus(), stored);
        QCOMPARE(Fixture::hasTimer(id), planned);
        // A refusal is told through the notice host and not through a popup of the panel, so there
        // is no popup in either case. The notices caught by the double tell the two cases apart.
        QCOMPARE(popups().size(), 0);
        QCOMPARE(notices.titles(),
                 planned ? QStringList() : QStringList({"TEXT_POPUP_TIMER_OVER_TITEL"}));
        if (!planned) {
            QCOMPARE(notices.messages.first().text, QString("TEXT_POPUP_TIMER_OVER_TEXT"));
            QCOMPARE(notices.messages.first().kind, 1);
            QCOMPARE(notices.messages.first().parent, panel->popupHost());
        }
    }

    void onceEndsTheRegularRecording()
    {
        // A broadcast and a recording, number 12, of its own: the click deletes the recording, and
        // number 9 of m_regular has to stay for other tests.
        const int id = Fixture::sendung(301, "2020-05-05T12:00:00", 3600, 1, "Serie");
        Fixture::exec("insert into pdb_periodical_recording (id, sendungen_id) values (12, ?)",
                      {id});
        Fixture::exec("insert into pdb_group_recording (periodical_recording_id, sendungen_id) "
                      "values (12, ?)",
                      {id});
        auto* panel = make<BroadcastHoverWidget>(id);
        Label* once = iconWith(panel, {260});
        QCOMPARE(once->accessibleName(), QString("TEXT_OPTIONS_REC_ONCE"));
        emit once->clicked();
        QCOMPARE(Fixture::count("pdb_periodical_recording", "id = 12"), 0);
        QCOMPARE(popups().size(), 1);
        QCOMPARE(popups().first()->titleLabel()->text(),
                 QString("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TITEL"));
    }

    void deleteOnlyOnYes_data()
    {
        QTest::addColumn<bool>("related");
        QTest::addColumn<int>("popupKind");
        QTest::newRow("recording row") << false << 1;
        QTest::newRow("related row") << true << 5;
    }

    void deleteOnlyOnYes()
    {
        QFETCH(bool, related);
        QFETCH(int, popupKind);
        // The kind of popup goes into the name, and so into the file's path, which keeps the files
        // of the two cases apart.
        const int id = recordingWithFile(QStringLiteral("Loeschen%1").arg(popupKind));
        const QString path =
            Fixture::value("select dateiname from rel_sendungen_dateien where sendungen_id = ?",
                           {id})
                .toString();
        HoverWidget* panel =
            related ? static_cast<HoverWidget*>(
                          makeRelated<BroadcastSmallHoverWidget>(row(m_recorded, {id}), 0))
                    : make<BroadcastHoverWidget>(id);
        Label* remove = iconWith(panel, {157});
        // Clicks the delete icon, expects exactly one question with two answers and presses the
        // answer with the given number: 0 keeps the recording, 1 deletes it. Inside the lambda id
        // is that number and hides the broadcast's id of the same name.
        const auto answer = [&](int id) {
            emit remove->clicked();
            QCOMPARE(popups().size(), 1);
            PlayerPopup* question = popups().first();
            QCOMPARE(question->kind(), popupKind);
            QCOMPARE(question->windowModality(), Qt::ApplicationModal);
            QCOMPARE(question->answers().size(), 2);
            for (Label* label : question->answers())
                if (label->id == id)
                    emit label->clicked();
            // An answered popup may be hidden first and deleted later, so either counts as gone.
            // What is left of it is cleared away, as the next round expects to find one popup
            // alone.
            QTRY_VERIFY(popups().isEmpty() || !popups().first()->isVisible());
            closePopups();
        };
        // First no, then yes, on the same panel: after a no the record and its file are still
        // there and the icon has to ask again.
        answer(0);
        QCOMPARE(Fixture::count("pdb_sendungen", "id = ?", {id}), 1);
        QVERIFY(QFile::exists(path));
        answer(1);
        QCOMPARE(Fixture::count("pdb_sendungen", "id = ?", {id}), 0);
        QVERIFY(!QFile::exists(path));
    }

    void recordingAProgrammeEntryPlansItAndReportsIt()
    {
        const int id = Fixture::sendung(301, "2030-05-03T10:00:00", 3600, 0, "Aufnehmen");
        // These two numbers come back in the report as seId and voId, which makes the expected
        // text "4712/88".
        setColumn("pdb_sendungen", "sendung_id", 4712, id);
        setColumn("pdb_sendungen", "vorschau_id", 88, id);
        auto* panel = make<BroadcastHoverWidget>(id);
        emit iconWith(panel, {150})->clicked();
        QCOMPARE(Fixture::value("select status from pdb_sendungen where id = ?", {id}).toInt(), 1);
        // Other tests' reports may come in meanwhile: the one of this broadcast counts.
        const auto reported = [this] {
            for (const FakeWebRequest& request : m_service.requests())
                if (request.root == "SendRecordingEntry" && request.element("seId") == "4712")
                    return request.element("seId") + "/" + request.element("voId");
            return QString();
        };
        QTRY_COMPARE(reported(), QString("4712/88"));
    }

    void podcastRowsOpenTheirPanels()
    {
        PanelHost host;
        m_area.hide(); // the mouse goes to the list's window
        // Podcast 401 is put second, so a panel or a details request that took the first row
        // whatever the pointer's place would give itself away.
        StationRows::List<PodcastsView, PodcastsDelegate> list({402, 401}, FilterManager::PodcastMy,
                                                               QSize(520, 300));
        QWidget* viewport = list.view->viewport();
        const QPoint button(viewport->width() - 8, list.rowTop(1) + 20);
        QTest::mouseMove(viewport, button);
        QTest::mouseMove(viewport, button + QPoint(0, 4));
        auto* panel =
            qobject_cast<PodcastHoverWidget*>(list.view->indexWidget(list.model.index(1, 0)));
        QVERIFY(panel);
        QCOMPARE(panel->podcast(), Database::instance()->getPodcast(401));
        QCOMPARE(panel->index(), 1);
        QVERIFY(panel->closedRect().contains(button));
        emit panel->icons().first()->clicked();
        QCOMPARE(host.details, (QList<QPair<int, int>>{{1, 0}}));
    }

    // A click on a row's closed hover button opens its panel, one on an open panel beside its
    // icons does nothing; neither plays the row. The button of an episode's strip plays that
    // episode, and a click on the row itself still plays the row.
    void aClickOnARowPanelDoesWhatItsPlaceSays_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("played");
        // After the place come the panel's state right after the click and what is played. Station
        // 301 and podcast 401 stand in the first row. The strip that is clicked is the second,
        // hence "episode 1", while a click on the card itself plays "episode 0".
        QTest::newRow("station: closed button") << int(Station) << "button"
                                                << "opening"
                                                << "";
        QTest::newRow("station: open panel beside its icons") << int(Station) << "beside icons"
                                                              << "open"
                                                              << "";
        QTest::newRow("station: the row") << int(Station) << "row"
                                          << "gone"
                                          << "station 301";
        QTest::newRow("podcast: closed button") << int(Podcast) << "button"
                                                << "opening"
                                                << "";
        QTest::newRow("podcast: closed button clicked twice") << int(Podcast) << "button twice"
                                                              << "opening"
                                                              << "";
        QTest::newRow("podcast: open panel beside its icons") << int(Podcast) << "beside icons"
                                                              << "open"
                                                              << "";
        QTest::newRow("podcast: the episode strip's button") << int(Podcast) << "strip button"
                                                             << "gone"
                                                             << "episode 1";
        QTest::newRow("podcast: open episode strip beside its icons")
            << int(Podcast) << "strip beside icons"
            << "open"
            << "";
        QTest::newRow("podcast: the row") << int(Podcast) << "row"
                                          << "gone"
                                          << "episode 0";
    }
    void aClickOnARowPanelDoesWhatItsPlaceSays()
    {
        QFETCH(int, kind);
        QFETCH(QString, place);
        QFETCH(QString, panel);
        QFETCH(QString, played);
        PanelHost host;
        m_area.hide(); // the mouse goes to the list's window
        PlayerControl control;
        cPodcast* podcast = Database::instance()->getPodcast(401);
        // Tests that reach for the card's second strip expand the podcast first. The record is
        // shared, so it is folded again at the end.
        podcast->setExpanded(true);
        const auto clickOn = [&](auto& list) {
            list.view->setPlayerControl(&control);
            QWidget* viewport = list.view->viewport();
            const int top = list.rowTop(0);
            const QModelIndex row = list.model.index(0, 0);
            // Onto the row's hover button, or onto its second episode's button, from the row.
            QPoint target(viewport->width() - list.delegate->hoverButtonWidth() / 2 - 4, top + 10);
            if (place.startsWith("strip"))
                target =
                    list.delegate->smallHoverWidgetRects(row).at(1).translated(0, top + 1).center();
            QTest::mouseMove(viewport, QPoint(100, top + 30));
            QTest::mouseMove(viewport, target);
            // A guarded pointer, because the click may delete the panel; stateOf() then reads it
            // as "gone".
            QPointer<HoverWidget> shown = qobject_cast<HoverWidget*>(list.view->indexWidget(row));
            QVERIFY(shown);
            QCOMPARE(stateOf(shown), QString("closed"));
            QPoint at = buttonOf(shown).center();
            // Also true for "strip beside icons", whose target above is the strip's button. The
            // panel is opened by a call here, so the click under test is the first one it gets.
            if (place.endsWith("beside icons")) {
                shown->open();
                QTRY_COMPARE(stateOf(shown), QString("open"));
                at = besideIcons(shown);
                QVERIFY(at.x() >= 0);
            }
            // The click goes to the window and not to a widget, so Qt picks the receiver by the
            // place: the panel where it lies over the row, the viewport elsewhere. Sent to the
            // viewport directly it would pass under the panel.
            QWindow* window = list.window.windowHandle();
            const QPoint point = place == "row"
                                     ? viewport->mapTo(&list.window, QPoint(100, top + 30))
                                     : shown->mapTo(&list.window, at);
            if (place == "button twice")
                QTest::mouseDClick(window, Qt::LeftButton, {}, point);
            else
                QTest::mouseClick(window, Qt::LeftButton, {}, point);
            QCOMPARE(stateOf(shown), panel);
            QCOMPARE(requested(control), played);
            // The second press of a double click must not turn the panel round either: it still
            // has to arrive at open.
            if (panel == "opening")
                QTRY_COMPARE(stateOf(shown), QString("open"));
        };
        if (kind == Station) {
            StationRows::List<ChannelView, ChannelDelegate> list({301, 302}, 3, QSize(520, 300));
            clickOn(list);
        } else {
            StationRows::List<PodcastsView, PodcastsDelegate> list(
                {401, 402}, FilterManager::PodcastMy, QSize(520, 300));
            clickOn(list);
        }
        podcast->setExpanded(false);
        // Ends what a click may have started before the controller goes out of scope.
        control.OnStopButton();
    }

    // A click on a row's closed hover button opens its panel and plays nothing however the
    // pointer came there: in one jump, with no move over the list first, or brought there by
    // the wheel under the resting pointer. A second click while the panel slides open reaches
    // none of its icons, and the panel goes on opening.
    void aClosedButtonOpensItsPanelHoweverThePointerCame_data()
    {
        addRowsByKind("approach", {"jump", "wheel", "jump, then a click as it slides"});
    }
    void aClosedButtonOpensItsPanelHoweverThePointerCame()
    {
        QFETCH(int, kind);
        QFETCH(QString, approach);
        PanelHost host;
        m_area.hide(); // the mouse goes to the list's window
        PlayerControl control;
        onScrollingList(kind, [&](auto& list, const QList<int>&) {
            list.view->setPlayerControl(&control);
            QWidget* viewport = list.view->viewport();
            if (approach == "wheel") {
                const int before = list.view->verticalScrollBar()->value();
                // One notch on the rows before the button is chosen, with a check that the bar
                // really moved. The button looked for afterwards is one that lies whole in sight
                // in the scrolled list.
                wheelNotch(viewport, QPoint(100, 10));
                QVERIFY(list.view->verticalScrollBar()->value() > before);
            }
            const QPoint button = buttonInSight(list);
            QVERIFY(button.y() >= 0);
            const QModelIndex row = list.view->indexAt(button);
            // No panel is there yet, so the click itself has to bring it up. That is why it goes
            // to the viewport, while the click on an icon further down goes through the window.
            QVERIFY(!list.view->indexWidget(row));
            // Pressed and released on the button with no move over the list before.
            pointerJumpsTo(viewport, button);
            QTest::mouseClick(viewport, Qt::LeftButton, {}, button);
            QPointer<HoverWidget> shown = qobject_cast<HoverWidget*>(list.view->indexWidget(row));
            QVERIFY(shown);
            QCOMPARE(stateOf(shown), QString("opening"));
            QCOMPARE(requested(control), QString());

            if (approach.endsWith("slides")) {
                // An icon has slid into the panel's sight, and the panel slides on.
                Label* reached = nullptr;
                // Also ends when the panel has stopped opening. If the slide was over before an
                // icon was seen in it, the next checks fail at once instead of after the whole
                // waiting time.
                QTRY_VERIFY([&] {
                    for (const QPointer<Label>& icon : shown->icons())
                        if (shown->rect().contains(icon->geometry().center()))
                            reached = icon;
                    return reached || !shown->isOpening();
                }());
                QVERIFY(reached);
                QVERIFY(shown->isOpening());
                QList<QSignalSpy*> spies;
                for (const QPointer<Label>& icon : shown->icons())
                    spies.append(new QSignalSpy(icon.data(), &Label::clicked));
                // A QSignalSpy cannot be copied, so the list holds pointers. The guard deletes
                // them also when a failed check returns from the lambda early.
                const auto cleanSpies = qScopeGuard([&] { qDeleteAll(spies); });
                QVERIFY(!reached->isEnabled());
                QTest::mouseClick(list.window.windowHandle(), Qt::LeftButton, {},
                                  reached->mapTo(&list.window, reached->rect().center()));
                for (QSignalSpy* spy : spies)
                    QCOMPARE(spy->count(), 0);
                QCOMPARE(stateOf(shown), QString("opening"));
            }
            QTRY_COMPARE(stateOf(shown), QString("open"));
            // The homepage icon is let off, because it stays disabled for a record without an
            // address even when the panel is open.
            for (const QPointer<Label>& icon : shown->icons())
                QVERIFY(icon->isEnabled() || icon->accessibleName() == "TEXT_OPTIONS_HOME");
            QCOMPARE(requested(control), QString());
        });
        control.OnStopButton();
    }

    // However an open row panel comes to its end (the wheel, a click or a double click after a
    // notch, its own closing, a list read anew, a resize, the list hidden), the list lets it go
    // at once and lays its rows out again without it.
    void aRowPanelLeavesTheListWhateverEndsIt_data()
    {
        addRowsByKind("ending", {"wheel", "wheel, click", "wheel, double click",
                                 "its closing, wheel", "list read anew", "resize", "hide"});
    }
    void aRowPanelLeavesTheListWhateverEndsIt()
    {
        QFETCH(int, kind);
        QFETCH(QString, ending);
        PanelHost host;
        m_area.hide();
        PlayerControl control;
        onScrollingList(kind, [&](auto& list, const QList<int>& ids) {
            list.view->setPlayerControl(&control);
            QWidget* viewport = list.view->viewport();
            const QPoint button = buttonInSight(list);
            const QModelIndex row = list.view->indexAt(button);
            QTest::mouseMove(viewport, QPoint(100, button.y() + 20));
            QTest::mouseMove(viewport, button);
            // Turns null when the panel is deleted, and that is what the check after the endings
            // waits for: a panel that is merely hidden does not pass.
            QPointer<HoverWidget> shown = qobject_cast<HoverWidget*>(list.view->indexWidget(row));
            QVERIFY(shown);
            shown->open();
            QTRY_COMPARE(stateOf(shown), QString("open"));
            QWindow* window = list.window.windowHandle();
            const QPoint resting = viewport->mapTo(&list.window, button);

            if (ending.startsWith("wheel")) {
                wheelNotch(viewport, button);
                // Carries out pending deleteLater() calls now, so the layout and the click after
                // it meet a list from which the panel is really gone.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                list.view->doItemsLayout();
                if (ending == "wheel, click")
                    QTest::mouseClick(window, Qt::LeftButton, {}, resting);
                else if (ending == "wheel, double click")
                    QTest::mouseDClick(window, Qt::LeftButton, {}, resting);
            } else if (ending == "its closing, wheel") {
                shown->retract();
                QTRY_VERIFY(!shown || shown->isHidden());
                wheelNotch(viewport, button);
            } else if (ending == "list read anew") {
                // The same records in reverse, so the rows are replaced while the number of rows
                // and the list's height stay as they were.
                QList<int> reversed(ids.rbegin(), ids.rend());
                list.model.setQuery(StationRows::rowsQuery(reversed), QString(),
                                    list.model.group());
            } else if (ending == "resize") {
                list.view->verticalScrollBar()->setValue(1);
                list.view->resize(list.view->width() - 40, list.view->height() + 30);
            } else {
                list.view->hide();
                list.view->show();
            }
            QTRY_VERIFY(!shown);
            // The rows laid out again, with every row's widget the view still holds.
            list.view->doItemsLayout();
            QCoreApplication::processEvents();
            list.view->viewport()->repaint();
            for (int r = 0; r < list.model.rowCount(); ++r) {
                // A row may have no widget at all, but one that the view still holds must be
                // visible: a hidden one would be a leftover that the layout still carries along.
                QWidget* held = list.view->indexWidget(list.model.index(r, 0));
                QVERIFY(!held || held->isVisible());
            }
        });
        control.OnStopButton();
    }

    // A row panel that a click opened under the resting pointer closes once the pointer has
    // gone, however it went, and the next click on the button opens it again: it reaches none
    // of the icons the panel held there.
    void anOpenRowPanelClosesOnceThePointerHasGone_data()
    {
        addRowsByKind("way", {"a jump out of the window", "a window over it"});
    }
    void anOpenRowPanelClosesOnceThePointerHasGone()
    {
        QFETCH(int, kind);
        QFETCH(QString, way);
        PanelHost host;
        m_area.hide();
        UrlSpy urls;
        PlayerControl control;
        onScrollingList(kind, [&](auto& list, const QList<int>&) {
            list.view->setPlayerControl(&control);
            QWidget* viewport = list.view->viewport();
            const QPoint button = buttonInSight(list);
            const QModelIndex row = list.view->indexAt(button);
            // Over the new window first: the pointer may stand where a window before had it,
            // and only a move tells the offscreen platform that it is over this one.
            QTest::mouseMove(viewport, QPoint(100, button.y() + 20));
            QTest::mouseMove(viewport, button);
            QTest::mouseClick(viewport, Qt::LeftButton, {}, button);
            QPointer<HoverWidget> shown = qobject_cast<HoverWidget*>(list.view->indexWidget(row));
            QVERIFY(shown);
            QTRY_COMPARE(stateOf(shown), QString("open"));

            // A second window, 120 x 60 px, laid so that the button is 60 px in and 30 px down.
            // The pointer does not move, yet it no longer stands on the list, and the panel has to
            // notice that without a mouse move.
            QWidget cover;
            if (way == "a window over it") {
                cover.setGeometry(
                    QRect(viewport->mapToGlobal(button) - QPoint(60, 30), QSize(120, 60)));
                cover.show();
                QVERIFY(QTest::qWaitForWindowExposed(&cover));
            } else {
                pointerJumpsOutOf(list.window);
            }
            QTRY_VERIFY(!shown || shown->isHidden());
            cover.hide();

            QTest::mouseMove(viewport, button);
            // The labels under the viewport are watched from just before the click, after the
            // pointer has come back. A click that landed on an icon, whether of the old panel or
            // of a new one, would be counted.
            QList<std::shared_ptr<QSignalSpy>> clicks;
            for (Label* icon : viewport->findChildren<Label*>())
                clicks.append(std::make_shared<QSignalSpy>(icon, &Label::clicked));
            QTest::mouseClick(list.window.windowHandle(), Qt::LeftButton, {},
                              viewport->mapTo(&list.window, button));
            for (const auto& spy : clicks)
                QCOMPARE(spy->count(), 0);
            QVERIFY(urls.opened.isEmpty());
            QVERIFY(m_dialogs.opened.isEmpty());
            QPointer<HoverWidget> again = qobject_cast<HoverWidget*>(list.view->indexWidget(row));
            QVERIFY(again);
            QTRY_COMPARE(stateOf(again), QString("open"));
            QCOMPARE(requested(control), QString());
        });
        control.OnStopButton();
    }

    // A pointer that comes to rest on a row's closed button opens its panel after the delay,
    // however it came there: the panel made under it gets no enter event of its own.
    void aRestingPointerOpensTheClosedButtonsPanel_data()
    {
        addRowsByKind("came", {"in one move from outside the window",
                               "in one move from elsewhere in the list", "with the wheel",
                               "with the list read anew"});
    }
    void aRestingPointerOpensTheClosedButtonsPanel()
    {
        QFETCH(int, kind);
        QFETCH(QString, came);
        PanelHost host;
        m_area.hide();
        onScrollingList(kind, [&](auto& list, const QList<int>& ids) {
            QWidget* viewport = list.view->viewport();
            QPoint button = buttonInSight(list);
            // The wheel and the list read anew begin with "with", the two ways in one move begin
            // with "in". In the first pair the rows move under the pointer, in the second the
            // pointer moves over the rows.
            if (came.startsWith("with")) {
                button = bringUnderRestingPointer(list, ids, came,
                                                  [](const auto& l) { return buttonInSight(l); });
                QVERIFY(button.y() >= 0);
            } else {
                const bool fromOutside = came.endsWith("the window");
                if (fromOutside)
                    pointerJumpsOutOf(list.window);
                else
                    QTest::mouseMove(viewport, QPoint(100, button.y() + 20));
                pointerJumpsTo(viewport, button);
                // From outside, the window system reports only the pointer's arrival, as X
                // does; from within, one move onto the button that the panel made under it
                // does not see.
                if (!fromOutside) {
                    QMouseEvent move(QEvent::MouseMove, button, viewport->mapToGlobal(button),
                                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                    QApplication::sendEvent(viewport, &move);
                }
            }
            const QModelIndex row = list.view->indexAt(button);
            QVERIFY(row.isValid());
            QTRY_VERIFY(list.view->indexWidget(row));
            QPointer<HoverWidget> shown = qobject_cast<HoverWidget*>(list.view->indexWidget(row));
            QVERIFY(shown);
            // The panel has to come up closed and open later, with no further event sent: the
            // opening is then due to the delay and not to the arrival itself.
            QCOMPARE(stateOf(shown), QString("closed"));
            QTRY_COMPARE(stateOf(shown), QString("open"));
        });
    }

    // A pointer that crossed a row's closed button on its way to an episode strip's button
    // rests there: the strip's panel opens, the button's panel it crossed gives way.
    void aStripsPanelOpensAfterThePointerCrossedTheRowsButton()
    {
        PanelHost host;
        m_area.hide();
        cPodcast* podcast = Database::instance()->getPodcast(401);
        podcast->setExpanded(true);
        // Folds the shared podcast again also when a failed check returns early; otherwise the
        // next test would find the card expanded.
        const auto collapse = qScopeGuard([podcast] { podcast->setExpanded(false); });
        StationRows::List<PodcastsView, PodcastsDelegate> list({401, 402}, FilterManager::PodcastMy,
                                                               QSize(520, 300));
        QWidget* viewport = list.view->viewport();
        const int top = list.rowTop(0);
        const QModelIndex row = list.model.index(0, 0);
        const QPoint button(viewport->width() - list.delegate->hoverButtonWidth() / 2 - 4,
                            top + 10);
        const QRect strip = list.delegate->smallHoverWidgetRects(row).at(1).translated(0, top + 1);
        QTest::mouseMove(viewport, QPoint(100, top + 30));
        QTest::mouseMove(viewport, button);
        QPointer<HoverWidget> crossed = qobject_cast<HoverWidget*>(list.view->indexWidget(row));
        QVERIFY(crossed);
        QTest::mouseMove(viewport, strip.center());
        // A row holds one index widget at a time, so after the second move this gives the strip's
        // panel in place of the one for the row's button. The rectangle checked below tells the
        // two apart.
        QPointer<HoverWidget> shown = qobject_cast<HoverWidget*>(list.view->indexWidget(row));
        QVERIFY(shown);
        QVERIFY(shown->closedRect().contains(strip.center()));
        QTRY_VERIFY(!crossed || crossed->isHidden());
        QTRY_COMPARE(stateOf(shown), QString("open"));
    }

    // A pointer that comes to rest on a related line's button opens the line's panel after the
    // delay, however it came there: in one move from outside the window (the window system
    // reports only its arrival), or with an episode line brought under it by the wheel or by the
    // list read anew.
    void aRestingPointerOpensARelatedLinesPanel_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("came");
        for (const char* way :
             {"in one move from outside the window", "with the wheel", "with the list read anew"})
            QTest::addRow("episode line: %s", way) << int(Podcast) << QString(way);
        QTest::newRow("related broadcast: in one move from outside the window")
            << int(Broadcast) << QString("in one move from outside the window");
    }
    void aRestingPointerOpensARelatedLinesPanel()
    {
        QFETCH(int, kind);
        QFETCH(QString, came);
        // The flag follows the kind: lines under a podcast are episodes, lines under a broadcast
        // are related broadcasts.
        RowPanelHost host(kind == Podcast);
        m_area.hide();
        const auto check = [&](auto& list, const QList<int>& ids) {
            QWidget* viewport = list.view->viewport();
            QPoint line = relatedLineInSight(list);
            if (came.startsWith("with")) {
                line = bringUnderRestingPointer(
                    list, ids, came, [](const auto& l) { return relatedLineInSight(l); });
            } else {
                pointerJumpsOutOf(list.window);
                pointerJumpsTo(viewport, line);
            }
            QVERIFY(line.y() >= 0);
            const QModelIndex row = list.view->indexAt(line);
            QVERIFY(row.isValid());
            QTRY_VERIFY(list.view->indexWidget(row));
            QPointer<HoverWidget> shown = qobject_cast<HoverWidget*>(list.view->indexWidget(row));
            QVERIFY(shown);
            // The panel of the row's button and that of a line are found in the same way, through
            // the row's index. The closed rectangle shows that it is the line's panel that came
            // up.
            QVERIFY(shown->closedRect().contains(line));
            QTRY_COMPARE(stateOf(shown), QString("open"));
        };
        if (kind == Podcast) {
            onScrollingList(Podcast, check);
        } else {
            // This list is high enough for its rows and is tried with the one move from outside
            // alone, since bringUnderRestingPointer() needs a list that scrolls. The related lines
            // belong to the first row, m_programme.
            const QList<int> ids{m_programme, m_planned};
            StationRows::List<BroadcastView, BroadcastDelegate> list(
                ids, FilterManager::BroadcastMy, QSize(520, 300),
                {{m_programme, {m_recorded, m_regular}}});
            check(list, ids);
        }
    }

    // The pointer goes from the open panel of a card's episode line along the card onto the
    // card's closed button and rests there, or the other way: once the panel it left has
    // closed, the one under the resting pointer opens.
    void aRestingPointerOpensTheNextPlaceOfTheRowOnceItsPanelHasGone_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("the card's button after its line") << QString("line");
        QTest::newRow("the line after its card's button") << QString("button");
    }
    void aRestingPointerOpensTheNextPlaceOfTheRowOnceItsPanelHasGone()
    {
        QFETCH(QString, from);
        PanelHost host;
        m_area.hide();
        StationRows::List<PodcastsView, PodcastsDelegate> list({401, 402}, FilterManager::PodcastMy,
                                                               QSize(520, 300));
        QWidget* viewport = list.view->viewport();
        const QModelIndex row = list.model.index(0, 0);
        const int top = list.rowTop(0);
        const QPoint button(viewport->width() - list.delegate->hoverButtonWidth() / 2 - 4,
                            top + 10);
        const QPoint line =
            list.delegate->smallHoverWidgetRects(row).at(0).translated(0, top + 1).center();
        const QPoint first = from == "line" ? line : button;
        const QPoint next = from == "line" ? button : line;
        QTest::mouseMove(viewport, first - QPoint(3, 0));
        QTest::mouseMove(viewport, first);
        QPointer<HoverWidget> left = qobject_cast<HoverWidget*>(list.view->indexWidget(row));
        QVERIFY(left);
        QVERIFY(left->closedRect().contains(first));
        QTRY_COMPARE(stateOf(left), QString("open"));
        // Along the card, beside its panels, onto the other place.
        QTest::mouseMove(viewport, QPoint(100, first.y()));
        QTest::mouseMove(viewport, QPoint(100, next.y()));
        QTest::mouseMove(viewport, next - QPoint(3, 0));
        QTest::mouseMove(viewport, next);
        QTRY_VERIFY(!left || left->isHidden());
        QPointer<HoverWidget> shown;
        // Fetched anew on each try, because the row may for a while hold no panel or still the one
        // just left. The waiting ends once a panel's closed rectangle contains the place where the
        // pointer now rests.
        QTRY_VERIFY((shown = qobject_cast<HoverWidget*>(list.view->indexWidget(row))) &&
                    shown->closedRect().contains(next));
        QTRY_COMPARE(stateOf(shown), QString("open"));
    }

    // Esc closes a row panel under the resting pointer, and it stays closed until the pointer
    // moves: the list looks again at the pointer once the panel has gone, but leaves the place
    // the key closed alone.
    void escClosesARowPanelUnderTheRestingPointerForGood_data()
    {
        addRowsByKind("place", {"the row's button"});
        QTest::newRow("podcast: an episode line") << int(Podcast) << QString("an episode line");
    }
    void escClosesARowPanelUnderTheRestingPointerForGood()
    {
        QFETCH(int, kind);
        QFETCH(QString, place);
        PanelHost host;
        m_area.hide();
        onScrollingList(kind, [&](auto& list, const QList<int>&) {
            QWidget* viewport = list.view->viewport();
            const QPoint at =
                place == "an episode line" ? relatedLineInSight(list) : buttonInSight(list);
            QVERIFY(at.y() >= 0);
            QTest::mouseMove(viewport, at - QPoint(3, 0));
            QTest::mouseMove(viewport, at);
            const QModelIndex row = list.view->indexAt(at);
            QPointer<HoverWidget> shown = qobject_cast<HoverWidget*>(list.view->indexWidget(row));
            QVERIFY(shown);
            QTRY_COMPARE(stateOf(shown), QString("open"));
            QTest::keyClick(shown, Qt::Key_Escape);
            QTRY_VERIFY(!shown || shown->isHidden());
            // The delay and a whole slide: a panel that was going to open again under the resting
            // pointer would show it by now.
            QTest::qWait(HoverWidget::DelayMs + HoverWidget::AnimationMs);
            const auto* again = qobject_cast<HoverWidget*>(list.view->indexWidget(row));
            // Whether the list keeps a closed panel there or none makes no difference, so both are
            // read as "closed".
            QCOMPARE(stateOf(again).replace("gone", "closed"), QString("closed"));
            // The next move is the pointer's word again.
            QTest::mouseMove(viewport, at + QPoint(1, 0));
            QTRY_VERIFY(list.view->indexWidget(row));
            QTRY_COMPARE(stateOf(qobject_cast<HoverWidget*>(list.view->indexWidget(row))),
                         QString("open"));
        });
    }

    // A row's button that the pointer only crossed on its way out of the window is drawn at
    // rest again, as the row draws it with no panel.
    void aCrossedButtonIsDrawnAtRestOnceThePointerHasGone_data()
    {
        addRowsByKind("crossed", {"the row's button"});
        QTest::newRow("podcast: an episode line") << int(Podcast) << QString("an episode line");
    }
    void aCrossedButtonIsDrawnAtRestOnceThePointerHasGone()
    {
        QFETCH(int, kind);
        QFETCH(QString, crossed);
        PanelHost host;
        m_area.hide();
        onScrollingList(kind, [&](auto& list, const QList<int>&) {
            QWidget* viewport = list.view->viewport();
            const QPoint place =
                crossed == "an episode line" ? relatedLineInSight(list) : buttonInSight(list);
            QVERIFY(place.y() >= 0);
            pointerJumpsOutOf(list.window);
            QCoreApplication::processEvents();
            // The picture of the list at rest, taken with the pointer outside; the two later
            // pictures are both measured against it.
            const QImage before = list.grab();
            QTest::mouseMove(viewport, place - QPoint(3, 0));
            QTest::mouseMove(viewport, place);
            QPointer<HoverWidget> passed =
                qobject_cast<HoverWidget*>(list.view->indexWidget(list.view->indexAt(place)));
            QVERIFY(passed);
            // Kept now, because the panel may be gone by the time the second picture is measured.
            const QRect button = passed->closedRect();
            const int lit = meanColourDistance(before, list.grab(), button);
            pointerJumpsOutOf(list.window);
            QTest::qWait(HoverWidget::DelayMs + HoverWidget::AnimationMs);
            QCOMPARE(stateOf(passed).replace("gone", "closed"), QString("closed"));
            const int rest = meanColourDistance(before, list.grab(), button);
            // A lit button must differ by more than 30, one at rest by less than 6. A change of 10
            // in each channel makes exactly 30 and would not yet count as lit. The room below 6
            // allows for a button drawn a little aside by the panel.
            QVERIFY2(lit > 30 && rest < 6,
                     qPrintable(QString("lit %1, at rest %2").arg(lit).arg(rest)));
        });
    }

    // The pointer slips off an open row panel and comes back, each time sooner than the delay:
    // the panel stays open.
    void aSlipOffAnOpenPanelShorterThanTheDelayLeavesItOpen_data()
    {
        addRowsByKind("slip", {"onto the row", "out of the window"});
    }
    void aSlipOffAnOpenPanelShorterThanTheDelayLeavesItOpen()
    {
        QFETCH(int, kind);
        QFETCH(QString, slip);
        PanelHost host;
        m_area.hide();
        onScrollingList(kind, [&](auto& list, const QList<int>&) {
            QWidget* viewport = list.view->viewport();
            QPoint button;
            QPointer<HoverWidget> shown = restOnButton(list, &button);
            QVERIFY(shown);
            QTRY_COMPARE(stateOf(shown), QString("open"));
            QElapsedTimer away;
            // Six slips of half the delay each add up to three whole delays away from the panel.
            // It stays open only if the time starts anew with each return and is not summed.
            for (int round = 0; round < 6; ++round) {
                away.start();
                if (slip == "onto the row")
                    QTest::mouseMove(viewport, QPoint(20, button.y()));
                else
                    pointerJumpsOutOf(list.window);
                QTest::qWait(HoverWidget::DelayMs / 2);
                QTest::mouseMove(viewport, button);
                // On a slow machine the pointer was away longer than the delay, and then a closed
                // panel would be right. The round proves nothing in that case, so it is skipped
                // and not failed.
                if (away.elapsed() >= HoverWidget::DelayMs)
                    QSKIP("the machine took longer than the delay for a slip");
                QCOMPARE(stateOf(shown), QString("open"));
                QTest::qWait(20);
            }
            // Once more than the delay with the pointer back on the button, so a closing still
            // pending from the last slip would show.
            QTest::qWait(HoverWidget::DelayMs + 100);
            QCOMPARE(stateOf(shown), QString("open"));
        });
    }

    // A leave counts as the pointer gone though the position the window system reports stays
    // on the panel (an X program whose pointer went onto a Wayland window): the panel closes.
    void aLeaveClosesAnOpenPanelWhoseReportedPositionStays_data()
    {
        addRowsByKind("opened", {"by resting", "by a click"});
    }
    void aLeaveClosesAnOpenPanelWhoseReportedPositionStays()
    {
        QFETCH(int, kind);
        QFETCH(QString, opened);
        PanelHost host;
        m_area.hide();
        onScrollingList(kind, [&](auto& list, const QList<int>&) {
            QPoint button;
            QPointer<HoverWidget> shown = restOnButton(list, &button);
            QVERIFY(shown);
            if (opened == "by a click")
                QTest::mouseClick(list.window.windowHandle(), Qt::LeftButton, {},
                                  list.view->viewport()->mapTo(&list.window, button));
            QTRY_COMPARE(stateOf(shown), QString("open"));
            // Remembered to show at the end that the cursor was not touched. The window gets
            // nothing but a leave event, so a panel that trusted the reported position over that
            // event would stay open.
            const QPoint stays = QCursor::pos();
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(list.window.windowHandle(), &leave);
            QTRY_VERIFY(!shown || shown->isHidden());
            QCOMPARE(QCursor::pos(), stays);
        });
    }

    // An open row panel under a resting pointer waits for the pointer's events: no timer of it
    // ticks, and so nothing asks the window system where the pointer is.
    void aPanelHeldOpenByARestingPointerTicksNoTimer_data() { addRowsByKind("panel", {"open"}); }
    void aPanelHeldOpenByARestingPointerTicksNoTimer()
    {
        QFETCH(int, kind);
        PanelHost host;
        m_area.hide();
        onScrollingList(kind, [&](auto& list, const QList<int>&) {
            QPoint button;
            QPointer<HoverWidget> shown = restOnButton(list, &button);
            QVERIFY(shown);
            QTRY_COMPARE(stateOf(shown), QString("open"));
            // Gives timers and animations left over from the opening time to end before the
            // counting starts.
            QTest::qWait(100);
            struct Ticks : QObject {
                const QObject* panel = nullptr;
                int count = 0;
                bool eventFilter(QObject* watched, QEvent* event) override
                {
                    // Installed on the application, the filter sees the events of other objects
                    // too. A timer event counts if the panel is its receiver or one of the
                    // receiver's ancestors, so the timers of icons and of helpers inside the panel
                    // count as well. The event itself is passed on.
                    if (event->type() == QEvent::Timer)
                        for (const QObject* o = watched; o; o = o->parent())
                            if (o == panel)
                                ++count;
                    return false;
                }
            } ticks;
            ticks.panel = shown.data();
            qApp->installEventFilter(&ticks);
            // A full second, in which a timer that asked for the pointer every 50 ms would be
            // counted about 20 times.
            QTest::qWait(1000);
            qApp->removeEventFilter(&ticks);
            QCOMPARE(stateOf(shown), QString("open"));
            QCOMPARE(ticks.count, 0);
        });
    }

    // A row panel opened by the pointer, resting or clicking, leaves the keyboard in the field
    // that has it: the letters typed before, meanwhile and after the pointer left arrive there.
    void aRowPanelOpenedByThePointerLeavesTheKeyboardWhereItWas_data()
    {
        addRowsByKind("pointer", {"rests", "clicks"});
    }
    void aRowPanelOpenedByThePointerLeavesTheKeyboardWhereItWas()
    {
        QFETCH(int, kind);
        QFETCH(QString, pointer);
        PanelHost host;
        m_area.hide();
        onScrollingList(kind, [&](auto& list, const QList<int>&) {
            // A child of the list's window but declared after the list, so it is destroyed first
            // and leaves its parent in good time.
            QLineEdit field(&list.window);
            field.setGeometry(0, 0, 120, 22);
            field.show();
            list.window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&list.window));
            field.setFocus(Qt::MouseFocusReason);
            QWindow* window = list.window.windowHandle();
            // The keys go to the window, which hands them to the widget that has the focus. A
            // panel that took the focus would swallow letters, and they would be missing from the
            // text at the end.
            const auto type = [window](const QString& letters) {
                for (const QChar letter : letters)
                    QTest::keyClick(window, letter.toLatin1());
            };
            type("ja");

            QWidget* viewport = list.view->viewport();
            QPoint button;
            QPointer<HoverWidget> shown = restOnButton(list, &button);
            QVERIFY(shown);
            if (pointer == "clicks")
                QTest::mouseClick(window, Qt::LeftButton, {},
                                  viewport->mapTo(&list.window, button));
            QTRY_COMPARE(stateOf(shown), QString("open"));
            type("zz");
            pointerJumpsOutOf(list.window);
            QTRY_VERIFY(!shown || shown->isHidden());
            type(" fm");
            QCOMPARE(QApplication::focusWidget(), &field);
            // "ja" from before the panel, "zz" while it is open and " fm" after it has gone make
            // up the whole text, in this order.
            QCOMPARE(field.text(), QString("jazz fm"));
        });
    }

    // A row panel open as the list widens goes: no button stays behind at the old right edge.
    void aRowPanelGoesAsTheListWidens_data() { addRowsByKind("panel", {"open", "closed"}); }
    void aRowPanelGoesAsTheListWidens()
    {
        QFETCH(int, kind);
        QFETCH(QString, panel);
        PanelHost host;
        m_area.hide();
        onScrollingList(kind, [&](auto& list, const QList<int>&) {
            QWidget* viewport = list.view->viewport();
            QPoint button;
            QPointer<HoverWidget> shown = restOnButton(list, &button);
            QVERIFY(shown);
            if (panel == "open")
                QTRY_COMPARE(stateOf(shown), QString("open"));
            list.window.resize(list.window.width() + 60, list.window.height());
            list.view->resize(list.window.size());
            // AreaHost watches no widget, so the signal that tells of a new size is emitted by
            // hand, after the sizes have changed.
            emit m_host->contentResized();
            QCoreApplication::processEvents();
            const int rightEdge = viewport->width();
            // A panel may be gone, hidden or moved along. One still in sight has to end within 10
            // px of the new right edge; left at the old place it would be about 60 px short, as
            // the window grew by 60.
            for (const HoverWidget* left : viewport->findChildren<HoverWidget*>())
                QVERIFY2(left->isHidden() || left->geometry().right() > rightEdge - 10,
                         qPrintable(QStringLiteral("a panel at x %1 in a list %2 wide")
                                        .arg(left->geometry().right())
                                        .arg(rightEdge)));
        });
    }

    // A click on the button of an episode's strip, its card cut at the list's top, plays that
    // episode: the press does not scroll the card into sight under the pointer.
    void anEpisodeStripOfACardCutAtTheTopPlaysItsEpisode_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::addColumn<int>("pressMs");
        QTest::newRow("the pointer came along the strip") << true << 0;
        QTest::newRow("the pointer jumped onto the button") << false << 0;
        // The button is held down longer than the double click interval, so anything the list puts
        // off for that long would happen between press and release.
        QTest::newRow("jumped, a slow click") << false << QApplication::doubleClickInterval() + 300;
    }
    void anEpisodeStripOfACardCutAtTheTopPlaysItsEpisode()
    {
        QFETCH(bool, moved);
        QFETCH(int, pressMs);
        PanelHost host;
        m_area.hide();
        PlayerControl control;
        cPodcast* podcast = Database::instance()->getPodcast(401);
        podcast->setExpanded(true);
        const auto folded = qScopeGuard([podcast] { podcast->setExpanded(false); });
        StationRows::List<PodcastsView, PodcastsDelegate> list({401, 402}, FilterManager::PodcastMy,
                                                               QSize(520, 150));
        list.view->setPlayerControl(&control);
        QWidget* viewport = list.view->viewport();
        const QModelIndex card = list.model.index(0, 0);
        const QList<QRect> strips = list.delegate->smallHoverWidgetRects(card);
        QVERIFY(strips.size() >= 2);
        // The card's top goes out of sight; its second strip stays whole in sight.
        QScrollBar* bar = list.view->verticalScrollBar();
        // Scrolls to 10 px above the second strip. If the strip begins 90 px down the card, the
        // bar goes to 80: the card's top is out of sight and the strip lies about 10 px below the
        // upper edge of the viewport.
        bar->setValue(strips.at(1).top() - 10);
        QVERIFY(list.rowTop(0) < 0);
        const int scrolled = bar->value();
        const QRect strip = strips.at(1).translated(0, list.rowTop(0) + 1);
        QVERIFY(strip.top() >= 0 && strip.bottom() < viewport->height());
        QPoint at = strip.center();
        if (moved) {
            QTest::mouseMove(viewport, at + QPoint(0, 2));
            QTest::mouseMove(viewport, at);
            auto* shown = qobject_cast<HoverWidget*>(list.view->indexWidget(card));
            QVERIFY(shown);
            // The panel lies over the strip, so its own button is aimed at, moved from the panel's
            // coordinates into those of the viewport.
            at = shown->geometry().topLeft() + buttonOf(shown).center();
        } else {
            const SkinAtlas* atlas = SkinAtlas::instance();
            // There is no panel to ask, so the button's place is worked out from the skin: a fifth
            // of the related row's picture in width, its full height, beginning one pixel above
            // the strip.
            at = QRect(strip.x(), strip.y() - 1, atlas->width(SkinPicture::RelatedRow) / 5,
                       atlas->height(SkinPicture::RelatedRow))
                     .center();
        }
        QWindow* window = list.window.windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, viewport->mapTo(&list.window, at));
        QTest::qWait(pressMs);
        // Compared while the button is still down. If the press scrolled the card into sight,
        // another place would lie under the pointer and the release would miss the strip.
        QCOMPARE(bar->value(), scrolled);
        QTest::mouseRelease(window, Qt::LeftButton, {}, viewport->mapTo(&list.window, at));
        QCOMPARE(requested(control), QString("episode 1"));
        // Nor does the list scroll once the click is over.
        QTest::qWait(QApplication::doubleClickInterval() + 200);
        QCOMPARE(bar->value(), scrolled);
        control.OnStopButton();
    }

    void optionPanelsByPlayType()
    {
        // Declared before the panels and so destroyed after them. The other way round the parent
        // would delete its children first and the unique pointers would delete them a second time.
        QWidget parent;
        const std::unique_ptr<HoverWidget> station(
            RowHoverPanels::createForPlayType(0, &parent, nullptr));
        const std::unique_ptr<HoverWidget> broadcast(
            RowHoverPanels::createForPlayType(1, &parent, nullptr));
        const std::unique_ptr<HoverWidget> podcast(
            RowHoverPanels::createForPlayType(3, &parent, nullptr));
        QVERIFY(qobject_cast<ChannelHoverWidget*>(station.get()));
        QVERIFY(qobject_cast<BroadcastHoverWidget*>(broadcast.get()));
        QVERIFY(qobject_cast<PodcastHoverWidget*>(podcast.get()));
        // The play types 0, 1 and 3 give a station, a broadcast and a podcast panel; 4 has none,
        // and the caller has to reckon with null.
        QVERIFY(!RowHoverPanels::createForPlayType(4, &parent, nullptr));
    }
};

QL_TEST_WIDGETS_MAIN(TestHoverPopups)
#include "tst_hoverpopups.moc"

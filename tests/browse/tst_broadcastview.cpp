#include "broadcastdelegate.h"
#include "broadcastview.h"
#include "colourskin.h"
#include "database.h"
#include "hoverwidget.h"
#include "listscreenhost.h"
#include "sendung.h"
#include "stationrows.h"
#include "testenv.h"

#include <QApplication>

namespace
{

using BroadcastList = StationRows::List<BroadcastView, BroadcastDelegate>;

// The browse screen as the broadcast list sees it.
class ScreenHost : public ListScreenHost
{
public:
    ScreenHost() { ListScreenHost::setInstance(this); }
    ~ScreenHost() override { ListScreenHost::setInstance(nullptr); }

    HoverWidget* createHoverWidget(Panel panel, QWidget* parent) override
    {
        panels.append(panel);
        return new HoverWidget(parent);
    }
    HoverWidget* createRelatedHoverWidget(const QRect&, int n, const QModelIndex&,
                                          QWidget* parent) override
    {
        relatedPanels.append(n);
        return new HoverWidget(parent);
    }
    void showDetails(int row, int position) override { details.append({row, position}); }

    QList<Panel> panels;
    QList<int> relatedPanels;
    QList<QPair<int, int>> details;
};

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    PaintCounter(QWidget* widget, int* paints) : m_paints(paints)
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++*m_paints;
        return false;
    }

private:
    int* m_paints;
};

int pictureHeight(int id)
{
    return SkinAtlas::instance()->height(id);
}

} // namespace

// Broadcast rows with related rows: heights, the expand bar, and where clicks lead.
class TestBroadcastView : public QObject
{
    Q_OBJECT

private:
    int m_single = 0; // one related broadcast
    int m_series = 0; // three related broadcasts
    QVariantList m_singleRelated;
    QVariantList m_seriesRelated;

    QHash<int, QVariantList> related() const
    {
        return {{m_single, m_singleRelated}, {m_series, m_seriesRelated}};
    }

    int collapsedHeight(int rows) const
    {
        return AbstractViewDelegate::BaseRowHeight + pictureHeight(279) +
               rows * pictureHeight(280) + 6;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Fixture::openDatabase());
        ColourSkin::load();
        QList<int> ids;
        for (int i = 0; i < 6; ++i)
            ids.append(Fixture::sendung(0, "2030-01-0" + QString::number(i + 1) + "T20:00:00", 3600,
                                        1, "Folge " + QString::number(i)));
        m_single = ids.at(0);
        m_singleRelated = {ids.at(1)};
        m_series = ids.at(2);
        m_seriesRelated = {ids.at(3), ids.at(4), ids.at(5)};
        for (int id : ids)
            StationRows::storeLogo(Database::instance()->getSendung(id)->getLogoUrl(),
                                   StationRows::logoImage(Qt::gray, QString()));
    }

    void starAreaByGroup_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QPoint>("stars"); // (-1, -1): none
        for (int group : {8, 10, 11, 12, 16})
            QTest::addRow("group %d", group) << group << QPoint(-1, -1);
        for (int group : {1, 3, 6, 14, 17})
            QTest::addRow("group %d", group) << group << QPoint(71, 50);
        QTest::newRow("top stations") << 5 << QPoint(128, 50);
    }

    void starAreaByGroup()
    {
        QFETCH(int, group);
        QFETCH(QPoint, stars);
        BroadcastDelegate delegate;
        delegate.setGroup(FilterManager::Group(group));
        QCOMPARE(delegate.starArea().isValid(), stars.x() >= 0);
        if (stars.x() >= 0)
            QCOMPARE(delegate.starArea(),
                     QRect(stars, QSize(SkinAtlas::instance()->width(139), pictureHeight(139))));
    }

    void expandBarTogglesOnlySeries()
    {
        BroadcastList list({m_single, m_series}, 8, QSize(520, 500), related());
        QWidget* viewport = list.view->viewport();
        const QModelIndex single = list.model.index(0, 0);
        const QModelIndex series = list.model.index(1, 0);
        QCOMPARE(list.view->visualRect(single).height(), collapsedHeight(1));
        QCOMPARE(list.view->visualRect(series).height(), collapsedHeight(1));

        // One related row: the bar is disabled (frame 4) and a click does nothing.
        const QImage image = list.grab();
        const QRect singleBar = list.delegate->expandArea(single).translated(0, list.rowTop(0));
        const QRect seriesBar = list.delegate->expandArea(series).translated(0, list.rowTop(1));
        const int barY = list.rowTop(0) + list.view->visualRect(single).height() - 3 - 3 -
                         pictureHeight(277) / 2;
        QCOMPARE(image.pixelColor(60, barY), skinColourCode(277, 4));
        QCOMPARE(image.pixelColor(60, barY - list.rowTop(0) + list.rowTop(1)),
                 skinColourCode(277, 0));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(60, singleBar.center().y()));
        QVERIFY(!list.view->isExpanded(single));
        QCOMPARE(list.view->visualRect(single).height(), collapsedHeight(1));

        // Three: the click shows all of them, a second click one again.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(60, seriesBar.center().y()));
        QVERIFY(list.view->isExpanded(series));
        QTRY_COMPARE(list.view->visualRect(series).height(), collapsedHeight(3));
        QCOMPARE(list.delegate->smallHoverWidgetRects(series).size(), 3);
        // The height the row has when collapsed (where a detail page shrinks back to).
        QCOMPARE(list.delegate->collapsedRowHeight(series), collapsedHeight(1));
        QCOMPARE(list.delegate->collapsedRowHeight(single), collapsedHeight(1));
        const QRect expandedBar = list.delegate->expandArea(series).translated(0, list.rowTop(1));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(60, expandedBar.center().y()));
        QVERIFY(!list.view->isExpanded(series));
        QTRY_COMPARE(list.view->visualRect(series).height(), collapsedHeight(1));
    }

    void wishListAndTipRowsHaveNoRelatedRows()
    {
        for (int group : {11, 12}) {
            BroadcastList list({m_series}, group, QSize(520, 300), related());
            QCOMPARE(list.view->visualRect(list.model.index(0, 0)).height(),
                     AbstractViewDelegate::BaseRowHeight);
            QCOMPARE(list.delegate->smallHoverWidgetRects(list.model.index(0, 0)).size(), 0);
        }
    }

    // A row shows its broadcast's state as it changes while the list shows it (a recording
    // starts or ends, a plan is made or dropped): the list paints its rows again.
    void rowsArePaintedAgainWhenARecordingChanges()
    {
        BroadcastList list({m_single}, 11, QSize(520, 300));
        int paints = 0;
        PaintCounter counter(list.view->viewport(), &paints);
        QTest::qWait(200); // the first paints are through
        paints = 0;
        cSendung* broadcast = Database::instance()->getSendung(m_single);
        const int status = broadcast->getStatus();
        broadcast->setStatus(cSendung::Recorded);
        Database::instance()->emitUpdateRecording();
        QTRY_VERIFY(paints > 0);
        broadcast->setStatus(status);
    }

    void aRowIsChosenOnceByDoubleClickAndByEnter()
    {
        ScreenHost host;
        BroadcastList list({m_single, m_series}, 8, QSize(520, 500), related());
        QWidget* viewport = list.view->viewport();
        // What a double-click brings: press and release, then the double-click and its release.
        const QPoint row(200, list.rowTop(0) + 30);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, row);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, row);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, row);
        QCOMPARE(host.details, (QList<QPair<int, int>>{{0, 0}}));

        host.details.clear();
        list.view->setCurrentIndex(list.model.index(1, 0));
        QTest::keyClick(list.view, Qt::Key_Return);
        QCOMPARE(host.details, (QList<QPair<int, int>>{{1, 0}}));
    }

    // Tab into a scrolled list: Down chooses the first row in sight and shows it, the next Down
    // moves on from it and Enter takes the row shown as chosen.
    void keyboardChoosesARowInSight()
    {
        ScreenHost host;
        BroadcastList list(QList<int>(8, m_single), 8, QSize(520, 300), related());
        QAbstractItemView* view = list.view;
        list.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list.window));
        // The list had the keyboard before (its first row chosen), then it went elsewhere and the
        // wheel scrolled the list.
        view->setFocus(Qt::TabFocusReason);
        view->clearFocus();
        view->scrollTo(list.model.index(4, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(list.rowTop(4), 0);
        view->setFocus(Qt::TabFocusReason);
        // No row in sight was chosen: none is, until Down takes the first in sight.
        QVERIFY(!view->currentIndex().isValid());
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 4);

        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 5);
        const QRect chosen = view->visualRect(view->currentIndex());
        QVERIFY(view->viewport()->rect().contains(chosen));
        // The chosen row looks unlike the row below it, which shows the same broadcast (their
        // tops: the row below is partly in sight).
        const QImage shown = list.grab();
        const QRect below = view->visualRect(list.model.index(6, 0));
        QVERIFY(below.top() < view->viewport()->height() - 60);
        const QRect top(0, 0, chosen.width(), 60);
        QVERIFY(shown.copy(top.translated(chosen.topLeft())) !=
                shown.copy(top.translated(below.topLeft())));

        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(host.details, (QList<QPair<int, int>>{{5, 0}}));
    }

    void clicksOpenDetailsAndPanels()
    {
        ScreenHost host;
        BroadcastList list({m_single, m_series}, 8, QSize(520, 500), related());
        QWidget* viewport = list.view->viewport();
        const int width = viewport->width();
        const QModelIndex series = list.model.index(1, 0);

        // The row itself, then its first related row.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(200, list.rowTop(1) + 30));
        const QRect related =
            list.delegate->smallHoverWidgetRects(series).at(0).translated(0, list.rowTop(1) + 1);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, related.center());
        QCOMPARE(host.details, (QList<QPair<int, int>>{{1, 0}, {1, 1}}));

        // The hover button opens one panel per row; the panel asks for its deletion.
        const QPoint button(width - 8, list.rowTop(0) + 20);
        QTest::mouseMove(viewport, button);
        QTest::mouseMove(viewport, button + QPoint(0, 5));
        QCOMPARE(host.panels, QList<ListScreenHost::Panel>{ListScreenHost::Panel::Broadcast});
        auto* panel = qobject_cast<HoverWidget*>(list.view->indexWidget(list.model.index(0, 0)));
        QVERIFY(panel);
        emit panel->deleteIndex(0);
        QTRY_VERIFY(!list.view->indexWidget(list.model.index(0, 0)));

        // Over a related row's button the small panel opens for that row.
        QTest::mouseMove(viewport, QPoint(related.center().x(), related.center().y()));
        QCOMPARE(host.relatedPanels, QList<int>{0});
        QVERIFY(list.view->indexWidget(series));
    }
};

QL_TEST_WIDGETS_MAIN(TestBroadcastView)
#include "tst_broadcastview.moc"

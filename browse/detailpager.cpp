/*
 * Keeps one detail page per list kind and moves between list and page by animation. openForRow()
 * starts a zoom, and the page's signals call zoomOutFinished() or zoomInFinished(), which hide
 * whatever is then covered or done. During a slide a second page of the same kind waits in
 * m_pendingPages until finishSlide() puts it in the old one's place or cancelSlide() drops it.
 * setAreas() has to come first, since pages are created inside the detail area.
 */
#include "detailpager.h"

#include "abstractlistview.h"
#include "abstractviewdelegate.h"
#include "browsescreen.h"
#include "button.h"
#include "detailview.h"
#include "detailviewfactory.h"
#include "listmodel.h"
#include "resultarea.h"

#include <QLayout>
#include <QPropertyAnimation>

// The screen's widget is the parent, so the pager is destroyed along with it.
DetailPager::DetailPager(ListPanels* lists, BrowseScreen* screen)
    : QObject(screen->screenWidget()), m_lists(lists), m_browseScreen(screen),
      m_screen(screen->screenWidget())
{
}

void DetailPager::setAreas(QWidget* detailArea, QWidget* content)
{
    m_detailArea = detailArea;
    m_content = content;
}

// A kind outside the array gives null, so callers may pass one without checking.
DetailView* DetailPager::page(int kind) const
{
    return kind >= 0 && kind < KindCount ? m_pages[kind] : nullptr;
}

DetailView* DetailPager::pendingPage(int kind) const
{
    return kind >= 0 && kind < KindCount ? m_pendingPages[kind].data() : nullptr;
}

DetailView* DetailPager::currentPage() const
{
    return m_currentPage;
}

// Both the first page of a kind and the page of a slide are made here, so a page that slid in
// answers to the same signals as the one it replaces.
DetailView* DetailPager::createPreparedPage(int kind)
{
    if (!m_detailArea)
        return nullptr;
    DetailView* page = createDetailView(kind, m_detailArea, m_browseScreen);
    if (!page)
        return nullptr;
    page->hide();
    connect(page, &DetailView::animFinishForVisble, this, &DetailPager::zoomOutFinished);
    connect(page, &DetailView::animFinished, this, &DetailPager::zoomInFinished);
    connect(page, &DetailView::nextClicked, this, [this] { slideToRow(1); });
    connect(page, &DetailView::backClicked, this, [this] { slideToRow(-1); });
    return page;
}

DetailView* DetailPager::ensurePage(int kind)
{
    if (kind < 0 || kind >= KindCount)
        return nullptr;
    // A failed creation leaves null in the slot, so a later call tries again.
    if (!m_pages[kind])
        m_pages[kind] = createPreparedPage(kind);
    return m_pages[kind];
}

void DetailPager::hideOthers(int kind)
{
    for (int other = 0; other < KindCount; ++other)
        if (other != kind && m_pages[other])
            m_pages[other]->hide();
}

void DetailPager::openForRow(const QModelIndex& index, bool zoomIn)
{
    const int kind = m_lists->currentKind();
    // Creates nothing: without an earlier ensurePage() for the current kind, the call ends here.
    DetailView* page = m_pages[kind];
    AbstractListView* list = m_lists->view(kind);
    if (!page || !list || !m_detailArea)
        return;
    // The page becomes current first so that its own arrows follow its row.
    m_currentPage = page;
    updateArrows();
    if (!zoomIn) {
        if (!m_lists->emptyNotice())
            list->show();
        ExtraView::instance()->show();
        // The list has just been shown again, and Qt would lay it out only later. Activating the
        // layout now gives it its final geometry before the row is measured below.
        if (m_content && m_content->layout())
            m_content->layout()->activate();
    }
    m_detailArea->show();

    QRect rect = list->visualRect(index);
    // The row is measured in the list's viewport but the page zooms in the detail area's
    // coordinates, so the point goes through m_screen, which must be an ancestor of both.
    rect.moveTopLeft(
        m_detailArea->mapFrom(m_screen, list->viewport()->mapTo(m_screen, rect.topLeft())));
    // An expanded row is taller than its collapsed form; except for stations, the zoom uses the
    // collapsed height.
    if (kind != Stations && list->isExpanded(index))
        if (AbstractViewDelegate* delegate = m_lists->delegate(kind))
            rect.setHeight(delegate->collapsedRowHeight(index));
    page->startZoom(zoomIn, rect);
}

// The row is compared with the model of the current list. With 10 rows, down is disabled from row
// 9 on; with a single row both arrows are disabled.
void DetailPager::updateArrows()
{
    if (!m_currentPage)
        return;
    Button* up = m_currentPage->upArrow();
    Button* down = m_currentPage->downArrow();
    if (!up || !down)
        return;
    up->setEnabled(true);
    down->setEnabled(true);
    const int row = m_currentPage->row();
    if (row < 1)
        up->setEnabled(false);
    const ListModel* model = m_lists->currentModel();
    if (model && row >= model->rowCount() - 1)
        down->setEnabled(false);
}

void DetailPager::followRows(int kind)
{
    const AbstractListView* list = m_lists->view(kind);
    if (!list)
        return;
    // The page sliding in is updated too, as it is about to become the kind's page. A page without
    // an item (id 0), or whose item the list no longer holds, keeps its row.
    for (DetailView* page : {m_pages[kind], m_pendingPages[kind].data()}) {
        const int row = page && page->id() != 0 ? list->rowOfId(page->id()) : -1;
        if (row >= 0)
            page->setRow(row);
    }
    updateArrows();
}

// The list stays visible during the zoom and is hidden only now that the page covers it.
void DetailPager::zoomOutFinished()
{
    ExtraView::instance()->hide();
    if (AbstractListView* list = m_lists->currentView())
        list->hide();
    if (m_detailArea)
        m_detailArea->show();
    if (m_currentPage)
        m_currentPage->showContent(true);
}

void DetailPager::zoomInFinished()
{
    if (DetailView* page = m_pages[m_lists->currentKind()])
        page->hide();
    if (m_detailArea)
        m_detailArea->hide();
}

// Three checks end the call early: a slide of this kind still running, a row before the first, and
// a row without an item, for which idOfRow() gives 0, such as one past the end.
void DetailPager::slideToRow(int step)
{
    const int kind = m_lists->currentKind();
    DetailView* old = m_pages[kind];
    if (!old || m_pendingPages[kind] || old->row() + step < 0)
        return;
    const int row = old->row() + step;
    const int id = m_lists->idOfRow(kind, row);
    if (id == 0)
        return;
    DetailView* incoming = createPreparedPage(kind);
    if (!incoming)
        return;
    m_pendingPages[kind] = incoming;
    // The new page comes in from below for the next row, from above for the previous one.
    incoming->resize(m_detailArea->size());
    // In an area 600 high the next page starts at y = 602 and the previous one at -600.
    incoming->move(0, step > 0 ? m_detailArea->height() + 2 : -m_detailArea->height());
    incoming->show();
    incoming->SetId(id, 0);
    incoming->setRow(row);
    incoming->refresh();

    const auto slide = [](QWidget* page, const QPoint& end) {
        // The animation is a child of the page it moves: it goes when the page is deleted, and
        // cancelSlide() finds it among the page's children.
        auto* animation = new QPropertyAnimation(page, "pos", page);
        animation->setDuration(SlideMs);
        animation->setStartValue(page->pos());
        animation->setEndValue(end);
        animation->setEasingCurve(QEasingCurve::InOutCirc);
        return animation;
    };
    QPropertyAnimation* out = slide(old, QPoint(0, step > 0 ? -old->height() : old->height()));
    connect(out, &QVariantAnimation::valueChanged, old, qOverload<>(&QWidget::update));
    QPropertyAnimation* in = slide(incoming, QPoint(0, m_detailArea->contentsRect().top()));
    connect(in, &QVariantAnimation::valueChanged, m_screen, qOverload<>(&QWidget::update));
    // The slide that ends is the one of this kind, whatever list is current by then.
    connect(in, &QAbstractAnimation::finished, this, [this, kind] { finishSlide(kind); });
    out->start(QAbstractAnimation::DeleteWhenStopped);
    in->start(QAbstractAnimation::DeleteWhenStopped);
}

void DetailPager::cancelSlide(int kind)
{
    if (!m_pendingPages[kind])
        return;
    // Deleting the page also takes its animation along and turns the QPointer null, so a new slide
    // may start.
    delete m_pendingPages[kind];
    if (DetailView* page = m_pages[kind]) {
        // Only position animations are stopped; others of the page run on. This comes before the
        // move, as a running slide would set its own position again.
        for (QPropertyAnimation* animation : page->findChildren<QPropertyAnimation*>())
            if (animation->propertyName() == "pos")
                animation->stop();
        page->move(0, m_detailArea->contentsRect().top());
    }
}

void DetailPager::finishSlide(int kind)
{
    DetailView* incoming = pendingPage(kind);
    if (!incoming)
        return;
    DetailView* old = m_pages[kind];
    m_pendingPages[kind] = nullptr;
    m_pages[kind] = incoming;
    // If the listener has switched to another kind during the slide, that kind's page stays the
    // current one.
    if (!m_currentPage || m_currentPage == old)
        m_currentPage = incoming;
    // The old page's slide is its child, so it goes too if it has not ended yet.
    delete old;
    incoming->show();
    incoming->setArrowsVisible(true);
    incoming->placeArrows();
    incoming->scrollToTop();
    updateArrows();
}

void DetailPager::fitCurrentPage(bool refresh)
{
    if (!m_currentPage || !m_detailArea)
        return;
    m_currentPage->resize(m_detailArea->size());
    if (refresh)
        m_currentPage->refresh();
    // The arrows are placed last, once the page has its new size and, if asked, its new content.
    m_currentPage->placeArrows();
}

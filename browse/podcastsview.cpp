/*
 * Connects the rows of a podcast list to the podcast cache, the player, the votes, the hover
 * panels and the feed fetch. A row's model data is the podcast id, through which podcastOf() gets
 * the cached object an action works on. Download changes travel the other way: watchPodcast()
 * listens to the podcast, and podcastRowChanged() finds its row through a map that is filled on
 * demand and emptied by reset(). Expanding a row may start a fetch, whose end, good or bad, leads
 * to UpdateView().
 */
#include "podcastsview.h"

#include "abstractviewdelegate.h"
#include "database.h"
#include "filtermanager.h"
#include "hoverwidget.h"
#include "listmodel.h"
#include "listscreenhost.h"
#include "playercontrol.h"
#include "podcast.h"
#include "podcastfetch.h"
#include "skinapi.h"

#include <QMouseEvent>

namespace
{
cPodcast* podcastOf(const QModelIndex& index)
{
    return index.isValid() ? Database::instance()->getPodcast(index.data().toInt()) : nullptr;
}

// Catalogue podcasts take votes; own podcasts do not.
cPodcast* votablePodcast(int id)
{
    cPodcast* podcast = Database::instance()->getPodcast(id);
    return podcast && podcast->getId() < cPodcast::kOwnIdBase ? podcast : nullptr;
}
} // namespace

PodcastsView::PodcastsView(QWidget* parent) : AbstractListView(parent)
{
    setAccessibleName(tr("Podcasts"));
}

void PodcastsView::watchPodcast(cPodcast* podcast)
{
    if (!podcast || m_watched.contains(podcast->getId()))
        return;
    // Remembered by id, so that repeated calls add no second connection, which would run
    // podcastRowChanged() twice for one change.
    m_watched.insert(podcast->getId());
    const int id = podcast->getId();
    connect(podcast, &cPodcast::folgeChanged, this, [this, id] { podcastRowChanged(id); });
    // Until a podcast is loaded its row is laid out with room for an episode; one without
    // episodes gets its plain height now.
    if (podcast->getFolgenCount() == 0)
        scheduleDelayedItemsLayout();
}

void PodcastsView::reset()
{
    // Cleared before the base class resets, so that nothing run from there can look up a row
    // number of the old list.
    m_rows.clear();
    AbstractListView::reset();
}

int PodcastsView::cachedRowOf(int podcastId)
{
    const QAbstractItemModel* list = model();
    if (!list)
        return -1;
    if (m_rows.isEmpty()) {
        // Goes from the last row to the first because insert() replaces an earlier value: a
        // podcast in rows 2 and 5 ends up with 2.
        for (int row = list->rowCount() - 1; row >= 0; --row)
            m_rows.insert(list->index(row, 0).data().toInt(), row);
    }
    return m_rows.value(podcastId, -1);
}

void PodcastsView::podcastRowChanged(int podcastId)
{
    const int row = cachedRowOf(podcastId);
    if (row < 0)
        return;
    if (auto* list = qobject_cast<ListModel*>(model()))
        list->rowChanged(row);
    else
        update(rowIndex(row));
}

bool PodcastsView::isExpanded(const QModelIndex& index) const
{
    const cPodcast* podcast = podcastOf(index);
    return podcast && podcast->isExpanded();
}

void PodcastsView::hoverStars(QMouseEvent* event, const QRect& stars, int id)
{
    const QPoint pos = event->position().toPoint();
    const cPodcast* podcast = votablePodcast(id);
    if (!podcast || !indexAt(pos).isValid())
        return;
    // The first move over the stars opens the vote info and notes the row; while m_voteRow stays
    // set, further moves only pass their position on.
    if (m_voteRow < 0) {
        // The record counts its votes in ratingsum.
        showVoteInfo(podcast->getRatingSum(), stars, pos.x(), pos.y());
        m_voteRow = indexAt(pos).row();
    } else {
        emit moveOverStar(pos);
    }
}

void PodcastsView::voteStars(int id, int stars)
{
    cPodcast* podcast = votablePodcast(id);
    if (!podcast || stars < 1 || stars > 5)
        return;
    podcast->rate(stars);
    showPopup(tr("TEXT_POPUP_VOTE_OK_TITEL"), tr("TEXT_POPUP_VOTE_OK_TEXT"));
}

void PodcastsView::showHoverWidget(const QRect& button, int id, const QModelIndex& index,
                                   AbstractListView*)
{
    ListScreenHost* host = ListScreenHost::instance();
    // One panel per row: moves over an open panel's button leave it alone.
    if (!host || !index.isValid() || !takesPanelAt(index, button))
        return;
    HoverWidget* panel = host->createHoverWidget(ListScreenHost::Panel::Podcast, viewport());
    if (!panel)
        return;
    attachHoverWidget(panel, index);
    panel->setCornerPictures(SkinPicture::HoveredRowTopRight, SkinPicture::HoveredRowBottomRight);
    panel->setup(button.x(), button.y(), SkinPicture::RowHoverButton, SkinPicture::RowPanelShape,
                 id);
}

void PodcastsView::showSmallHoverWidget(const QRect& line, int n, const QModelIndex& index,
                                        AbstractListView*)
{
    ListScreenHost* host = ListScreenHost::instance();
    if (!host || !index.isValid() || !takesPanelAt(index, line))
        return;
    HoverWidget* panel = host->createRelatedHoverWidget(line, n, index, viewport());
    if (!panel)
        return;
    attachRelatedHoverWidget(panel, index, n);
}

void PodcastsView::handleLineClicked(const QModelIndex& index)
{
    if (index.isValid() && playerControl())
        playerControl()->playPodcast(index.data().toInt(), 0);
}

void PodcastsView::relatedRowClicked(const QModelIndex& index, int n)
{
    cPodcast* podcast = podcastOf(index);
    if (!podcast || !playerControl())
        return;
    // Loaded before the size check, which could otherwise turn down an existing episode. Episodes
    // count from 0 here: with three of them, n may be 0 to 2.
    podcast->loadFolgenIfNeeded();
    if (n >= 0 && podcast->getFolgen().size() > n)
        playerControl()->playPodcast(podcast->getId(), n);
}

void PodcastsView::toggleExpanded(const QModelIndex& index)
{
    cPodcast* podcast = podcastOf(index);
    if (!podcast)
        return;
    const bool expand = !podcast->isExpanded();
    // Collapsing does not fetch. Expanding again while at most one episode is known fetches anew,
    // but the unique connections keep UpdateView() from running twice per signal.
    if (expand && podcast->getPodcastStatus() == 0 && podcast->getFolgenCount() <= 1) {
        connect(podcast, &cPodcast::podcastsInserted, this, &PodcastsView::UpdateView,
                Qt::UniqueConnection);
        connect(podcast, &cPodcast::podcastsFaild, this, &PodcastsView::UpdateView,
                Qt::UniqueConnection);
        fetchPodcastWithPopup(podcast, window());
    }
    // Set whether or not a fetch was started, so the row counts as expanded when UpdateView() lays
    // the list out with the fetched episodes.
    podcast->setExpanded(expand);
    podcast->loadFolgenIfNeeded();
    // The delegate's pictures of this row belong to the other expansion state, so they are dropped
    // before the rows are laid out.
    if (auto* delegate = rowDelegate(index))
        delegate->resetPixmapsForRow(index);
    updateGeometries();
    doItemsLayout();
}

void PodcastsView::UpdateView()
{
    updateGeometries();
    doItemsLayout();
    FilterManager::instance()->updateModel();
}

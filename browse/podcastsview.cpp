#include "podcastsview.h"

#include "database.h"
#include "hoverwidget.h"
#include "listviewhost.h"
#include "podcast.h"

PodcastsView::PodcastsView(QWidget* parent) : AbstractListView(parent)
{
    setAccessibleName(tr("Podcasts"));
}

void PodcastsView::voteStars(int id, int stars)
{
    cPodcast* podcast = Database::instance()->getPodcast(id);
    if (!podcast || stars < 1 || stars > 5)
        return;
    podcast->rate(stars);
    showPopup(tr("TEXT_POPUP_VOTE_OK_TITEL"), tr("TEXT_POPUP_VOTE_OK_TEXT"));
}

void PodcastsView::showHoverWidget(const QRect& button, int id, const QModelIndex& index,
                                   AbstractListView*)
{
    ListViewHost* host = ListViewHost::instance();
    // One panel per row: moves over an open panel's button leave it alone.
    if (!host || !index.isValid() || indexWidget(index))
        return;
    HoverWidget* panel = host->createHoverWidget(ListViewHost::Panel::Podcast, viewport());
    if (!panel)
        return;
    attachHoverWidget(panel, index);
    panel->setCornerPictures(32, 33);
    panel->setup(button.x(), button.y(), 36, 236, id);
}

void PodcastsView::showSmallHoverWidget(const QRect& line, int n, const QModelIndex& index,
                                        AbstractListView*)
{
    ListViewHost* host = ListViewHost::instance();
    if (!host || !index.isValid() || indexWidget(index))
        return;
    HoverWidget* panel = host->createRelatedHoverWidget(line, n, index, viewport());
    if (!panel)
        return;
    attachHoverWidget(panel, index);
    // An episode's panel goes once it has closed.
    connect(panel, &HoverWidget::animCollapsed, panel, &HoverWidget::slotCloseWidget);
}

#include "podcastsview.h"

#include "database.h"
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

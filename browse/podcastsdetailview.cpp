#include "podcastsdetailview.h"

PodcastsDetailView::PodcastsDetailView(QWidget* parent) : DetailView(parent) {}

void PodcastsDetailView::SetId(int id, int second)
{
    DetailView::SetId(id, second);
}

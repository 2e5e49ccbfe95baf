#include "broadcastdetailview.h"

BroadcastDetailView::BroadcastDetailView(QWidget* parent) : DetailView(parent) {}

void BroadcastDetailView::SetId(int id, int second)
{
    DetailView::SetId(id, second);
}

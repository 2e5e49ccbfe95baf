#include "channeldetailview.h"

ChannelDetailView::ChannelDetailView(QWidget* parent) : DetailView(parent) {}

void ChannelDetailView::SetId(int id, int second)
{
    DetailView::SetId(id, second);
}

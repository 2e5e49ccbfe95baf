#include "rowhoverpanels.h"

#include "broadcasthoverwidget.h"
#include "channelhoverwidget.h"
#include "podcasthoverwidget.h"
#include "skinapi.h"

#include <memory>

namespace RowHoverPanels
{

HoverWidget* create(ListScreenHost::Panel panel, QWidget* parent)
{
    switch (panel) {
    case ListScreenHost::Panel::Channel:
        return new ChannelHoverWidget(0, parent);
    case ListScreenHost::Panel::Broadcast:
        return new BroadcastHoverWidget(0, parent);
    case ListScreenHost::Panel::Podcast:
        return new PodcastHoverWidget(0, parent);
    }
    return nullptr;
}

HoverWidget* createRelated(const QRect& line, int n, const QModelIndex& index, bool episode,
                           QWidget* parent)
{
    if (!index.isValid())
        return nullptr;
    // A row without the related record gets no panel: an empty one would cover the row.
    if (episode) {
        auto panel = std::make_unique<PodcastSmallHoverWidget>(index.row(), parent);
        panel->setupRelated(line.x(), line.y() - 1, SkinPicture::RelatedRow, -1, index, n);
        return panel->podcast() ? panel.release() : nullptr;
    }
    auto panel = std::make_unique<BroadcastSmallHoverWidget>(index.row(), parent);
    panel->setupRelated(line.x(), line.y() - 1, SkinPicture::RelatedRow, -1, index, n);
    return panel->relatedBroadcast() ? panel.release() : nullptr;
}

HoverWidget* createForPlayType(int playType, QWidget* parent)
{
    switch (playType) {
    case 0:
        return create(ListScreenHost::Panel::Channel, parent);
    case 1:
        return create(ListScreenHost::Panel::Broadcast, parent);
    case 3:
        return create(ListScreenHost::Panel::Podcast, parent);
    default:
        return nullptr;
    }
}

} // namespace RowHoverPanels

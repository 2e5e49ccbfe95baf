/*
 * Makes hover panels for list rows and gives each its browse screen before it is filled or
 * returned. A play type is first mapped to a panel kind, so both routes go through the same switch
 * in create(). Panels of related rows take another path: they are filled at once and handed out
 * only if they found their record.
 */
#include "rowhoverpanels.h"

#include "broadcasthoverwidget.h"
#include "channelhoverwidget.h"
#include "podcasthoverwidget.h"
#include "skinapi.h"

#include <memory>

namespace RowHoverPanels
{

namespace
{
template <class Panel> Panel* withScreen(Panel* panel, BrowseScreen* screen)
{
    panel->setScreen(screen);
    return panel;
}
} // namespace

HoverWidget* create(ListScreenHost::Panel panel, QWidget* parent, BrowseScreen* screen)
{
    switch (panel) {
    case ListScreenHost::Panel::Channel:
        return withScreen(new ChannelHoverWidget(0, parent), screen);
    case ListScreenHost::Panel::Broadcast:
        return withScreen(new BroadcastHoverWidget(0, parent), screen);
    case ListScreenHost::Panel::Podcast:
        return withScreen(new PodcastHoverWidget(0, parent), screen);
    }
    // A kind without a case above gives no panel, so callers must expect null.
    return nullptr;
}

HoverWidget* createRelated(const QRect& line, int n, const QModelIndex& index, bool episode,
                           QWidget* parent, BrowseScreen* screen)
{
    if (!index.isValid())
        return nullptr;
    // A row without the related record gets no panel: an empty one would cover the row.
    if (episode) {
        // The unique_ptr deletes the panel again when setupRelated() found no podcast; release()
        // hands a filled one over to the caller. The screen is set first because setup may already
        // need it.
        auto panel = std::make_unique<PodcastSmallHoverWidget>(index.row(), parent);
        panel->setScreen(screen);
        panel->setupRelated(line.x(), line.y() - 1, SkinPicture::RelatedRow, -1, index, n);
        return panel->podcast() ? panel.release() : nullptr;
    }
    auto panel = std::make_unique<BroadcastSmallHoverWidget>(index.row(), parent);
    panel->setScreen(screen);
    panel->setupRelated(line.x(), line.y() - 1, SkinPicture::RelatedRow, -1, index, n);
    return panel->relatedBroadcast() ? panel.release() : nullptr;
}

HoverWidget* createForPlayType(int playType, QWidget* parent, BrowseScreen* screen)
{
    switch (playType) {
    case 0:
        return create(ListScreenHost::Panel::Channel, parent, screen);
    case 1:
        return create(ListScreenHost::Panel::Broadcast, parent, screen);
    case 3:
        return create(ListScreenHost::Panel::Podcast, parent, screen);
    default:
        return nullptr;
    }
}

} // namespace RowHoverPanels

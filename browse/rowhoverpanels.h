#pragma once

#include "listscreenhost.h"

#include <QModelIndex>
#include <QRect>

class BrowseScreen;
class HoverWidget;
class QWidget;

// Makes the hover panels of the result lists and of the main panel's option button; each panel
// gets the browse screen its notices, dialogs and detail pages open on (null: none).
namespace RowHoverPanels
{

// A large panel of the kind, not yet set up (the list view places it).
HoverWidget* create(ListScreenHost::Panel panel, QWidget* parent, BrowseScreen* screen);
// The small panel of related row n of index on line (viewport coordinates), filled: an episode
// of a podcast row when episode is true, else a related broadcast; null when the row has no
// such record.
HoverWidget* createRelated(const QRect& line, int n, const QModelIndex& index, bool episode,
                           QWidget* parent, BrowseScreen* screen);
// The option panel of the playing item by play type (0 station, 1 broadcast, 3 podcast); null
// for other types.
HoverWidget* createForPlayType(int playType, QWidget* parent, BrowseScreen* screen);
} // namespace RowHoverPanels

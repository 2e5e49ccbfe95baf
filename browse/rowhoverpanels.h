#pragma once

#include "listscreenhost.h"

#include <QModelIndex>
#include <QRect>

class HoverWidget;
class QWidget;

// Makes the hover panels of the result lists and of the main panel's option button.
namespace RowHoverPanels
{

// A large panel of the kind, not yet set up (the list view places it).
HoverWidget* create(ListScreenHost::Panel panel, QWidget* parent);
// The small panel of related row n of index on line (viewport coordinates), filled: an episode
// of a podcast row when episode is true, else a related broadcast; null when the row has no
// such record.
HoverWidget* createRelated(const QRect& line, int n, const QModelIndex& index, bool episode,
                           QWidget* parent);
// The option panel of the playing item by play type (0 station, 1 broadcast, 3 podcast); null
// for other types.
HoverWidget* createForPlayType(int playType, QWidget* parent);
} // namespace RowHoverPanels

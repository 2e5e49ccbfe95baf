#pragma once

#include "registeredhost.h"

#include <QModelIndex>
#include <QRect>

class HoverWidget;
class QWidget;

// What the result lists need of the browse screen: the hover panels of their rows and the
// detail page of a row. The browse screen registers its implementation; without one the rows
// open no panels and no details.
class ListViewHost : public RegisteredHost<ListViewHost>
{
public:
    enum class Panel { Channel, Broadcast, Podcast };

    virtual ~ListViewHost() = default;

    // A new large hover panel of the given kind on parent (the list's viewport); null when the
    // screen has none.
    virtual HoverWidget* createHoverWidget(Panel panel, QWidget* parent) = 0;
    // A new small hover panel of related row n of index, placed on line (viewport
    // coordinates) and filled; null when the screen has none.
    virtual HoverWidget* createRelatedHoverWidget(const QRect& line, int n,
                                                  const QModelIndex& index, QWidget* parent) = 0;
    // Opens the detail page of a row: position 0 the row's own item, n + 1 its related row n.
    virtual void showDetails(int row, int position) = 0;
};

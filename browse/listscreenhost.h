#pragma once

#include "registeredhost.h"

#include <QModelIndex>
#include <QRect>
#include <QString>
#include <QStringList>

class HoverWidget;
class ListModel;
class QWidget;

// What the list groups and the result lists need of the browse screen: the skin's list queries
// and values, the navigation text, the empty-list and first-help panels, the result model shown,
// the hover panels of the rows and the detail page of a row. The browse screen (the content area)
// registers itself; tests register their own. Without a host (and in every default below) the
// skin supplies no list, there is no navigation text, no panel is shown and the rows open no
// panels and no details.
class ListScreenHost : public RegisteredHost<ListScreenHost>
{
public:
    enum class Panel { Channel, Broadcast, Podcast };

    virtual ~ListScreenHost();

    // The base list query the skin supplies for a group; empty when it supplies none.
    virtual QString getSkinNaviValue(int /*group*/) { return {}; }
    // A value of the skin's settings (the main window's player panel); empty when none.
    virtual QString skinValue(const QString& key);
    // The text of the navigation tree's current item's parent (empty when it has none) and of
    // the current item.
    virtual QStringList navigationText() { return {}; }
    virtual void showEmptyListPopup(int /*group*/) {}
    virtual void showFirstHelp(int /*group*/) {}
    virtual void hideEmptyListPopup() {}
    // The result model of the list shown; may be null.
    virtual ListModel* currentResultModel() { return nullptr; }

    // A new large hover panel of the given kind on parent (the list's viewport); null when the
    // screen has none.
    virtual HoverWidget* createHoverWidget(Panel /*panel*/, QWidget* /*parent*/) { return nullptr; }
    // A new small hover panel of related row n of index, placed on line (viewport
    // coordinates) and filled; null when the screen has none.
    virtual HoverWidget* createRelatedHoverWidget(const QRect& /*line*/, int /*n*/,
                                                  const QModelIndex& /*index*/, QWidget* /*parent*/)
    {
        return nullptr;
    }
    // Opens the detail page of a row: position 0 the row's own item, n + 1 its related row n.
    virtual void showDetails(int /*row*/, int /*position*/) {}

    // The list calls above through the registered host, or their stand-ins without one.
    static QString skinNaviValueOf(int group);
    static QString skinValueOf(const QString& key);
    static QStringList navigationTextOf();
};

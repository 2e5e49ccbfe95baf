/*
 * Fills the main menu from a fixed table of top entries and leaves, and translates between stored
 * positions, top ids and list kinds. The table's leaf order is the order on screen, and a skin may
 * add one entry to each top entry that asks for it.
 */
#include "navigationviewtable.h"

#include "database.h"
#include "navigationview.h"

#include <QCoreApplication>
#include <QStringList>

namespace MainNavigation
{
namespace
{

struct Leaf {
    const char* text;
    int menuId;
    int group;
};

struct Top {
    const char* text;
    int id;
    bool asksSkin;
    QList<Leaf> leaves;
};

QString translated(const char* key)
{
    return QCoreApplication::translate("PlayerExtraScreen", key);
}

// Built once and holding only text keys, so each fill translates them anew. The first leaf of each
// entry is also the fallback in positionFromText; keep the two in step.
const QList<Top>& tops()
{
    static const QList<Top> table = {
        {"TEXT_NAVI_STATION",
         Stations,
         true,
         {{"TEXT_NAVI_FAV", 1, 3},
          {"TEXT_NAVI_LAST", 3, 6},
          {"TEXT_NAVI_TOPS", 2, 5},
          {"TEXT_NAVI_NEWSTATION", 5, 7},
          {"TEXT_NAVI_SEARCH", 4, 1}}},
        {"TEXT_NAVI_SENDUNGEN",
         Broadcasts,
         true,
         {{"TEXT_NAVI_SENDUNGEN_MY", 16, 8},
          {"TEXT_NAVI_SENDUNGEN_NOW", 17, 10},
          {"TEXT_NAVI_SENDUNGEN_WISHLIST", 18, 11},
          {"TEXT_NAVI_SENDUNGEN_TIPPS", 19, 12}}},
        {"TEXT_NAVI_RECORD",
         Recordings,
         false,
         {{"TEXT_NAVI_RECORD_ALL", 12, 14},
          {"TEXT_NAVI_RECORD_NEW", 14, 15},
          {"TEXT_NAVI_RECORD_TIMER", 13, 16}}},
        {"TEXT_NAVI_PODCAST",
         Podcasts,
         true,
         {{"TEXT_NAVI_PODCAST_ABO", 9, 20}, {"TEXT_NAVI_SEARCH", 7, 17}}},
    };
    return table;
}

} // namespace

// The leaves go between the two spacer rows, so the order of these calls fixes the child indexes
// that NavigationView remembers. The returned entries are the skin's own pointers, and nothing
// here deletes them.
QList<SkinNaviEntry*> fill(NavigationView* view, GetSkinDependNaviFn skinEntry)
{
    QList<SkinNaviEntry*> inserted;
    for (const Top& top : tops()) {
        const QString topText = translated(top.text);
        view->addNavItem(topText, top.id, QString(), NavigationView::FirstRowId, 0);
        for (const Leaf& leaf : top.leaves)
            view->addNavItem(topText, top.id, translated(leaf.text), leaf.menuId, leaf.group);
        view->addNavItem(topText, top.id, QString(), NavigationView::LastRowId, 0);
        if (!top.asksSkin || !skinEntry)
            continue;
        SkinNaviEntry* entry = skinEntry(top.id);
        if (!entry)
            continue;
        QTreeWidgetItem* topItem = view->findOrCreateTopItem(topText, top.id);
        // The position counts the empty first row: 0 puts the entry above the first leaf, 2 below
        // the second. A position past the end gives a null child, and the entry lands just above
        // the last row.
        view->insertNavItem(entry, NavigationView::SkinEntryId, entry->group, topItem,
                            topItem->child(entry->position));
        inserted.append(entry);
    }
    return inserted;
}

// An empty text or one without a separator gives the first station leaf. Parts that are not
// numbers read as 0, and a pair of different ids is returned unchecked.
QPair<int, int> positionFromText(const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('|'));
    if (stored.isEmpty() || parts.size() < 2)
        return {Stations, 1};
    const int top = parts.at(0).toInt();
    int menu = parts.at(1).toInt();
    // A click on a top entry stores its id twice; the entry's first leaf takes the place of the
    // second.
    if (top == menu) {
        switch (top) {
        case Stations:
            menu = 1;
            break;
        case Podcasts:
            menu = 9;
            break;
        case Recordings:
            menu = 12;
            break;
        case Broadcasts:
            menu = 16;
            break;
        default:
            break;
        }
    }
    return {top, menu};
}

QPair<int, int> storedPosition()
{
    return positionFromText(
        Database::instance()->getSysVal(QStringLiteral("NavigationView"), true));
}

int listKindOfTop(int topId)
{
    switch (topId) {
    case Stations:
        return 0;
    case Broadcasts:
        return 1;
    case Recordings:
        return 2;
    case Podcasts:
        return 3;
    default:
        return -1;
    }
}

int topOfListKind(int kind)
{
    // The order must mirror listKindOfTop, so that kind 2 gives Recordings and Recordings gives 2
    // again.
    static const int tops[] = {Stations, Broadcasts, Recordings, Podcasts};
    return kind >= 0 && kind < 4 ? tops[kind] : -1;
}

} // namespace MainNavigation

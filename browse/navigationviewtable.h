#pragma once

#include "skinapi.h"

#include <QList>
#include <QPair>
#include <QString>

class NavigationView;

// The entries of the content area's navigation tree and the position it reopens at start.
namespace MainNavigation
{

// Top ids of the main menu.
enum TopId { Stations = 0, Podcasts = 6, Recordings = 11, Broadcasts = 15 };

// Fills the tree: stations, broadcasts, recordings and podcasts with their leaves, each top
// framed by an empty disabled first and last row. The skin's entry point (may be null) is
// asked for an extra leaf under every top but the recordings; the entries it returned are
// handed back in the order they were inserted.
QList<SkinNaviEntry*> fill(NavigationView* view, GetSkinDependNaviFn skinEntry);

// The top id and menu id a stored "top|menu" text reopens: favourites when the text has
// fewer than two parts; a stored top entry (both ids equal) opens its default leaf.
QPair<int, int> positionFromText(const QString& stored);
// The same for the stored setting "NavigationView".
QPair<int, int> storedPosition();

// The list kind a top entry selects (0 stations, 1 broadcasts, 2 recordings, 3 podcasts);
// -1 for other ids.
int listKindOfTop(int topId);
// The top id of a list kind; -1 for other kinds.
int topOfListKind(int kind);

} // namespace MainNavigation

#pragma once

class BrowseScreen;
class DetailView;
class QWidget;

// A new detail page for a list kind of the browse screen (0 stations, 1 broadcasts,
// 2 recordings, 3 podcasts) with its widgets built; null for another kind. The page reaches
// the screen it belongs to through `screen` (none: it opens its popups on its own window).
DetailView* createDetailView(int kind, QWidget* parent, BrowseScreen* screen = nullptr);

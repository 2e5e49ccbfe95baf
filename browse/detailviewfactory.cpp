/*
 * Picks the page class for a list kind, with kinds 1 and 2 sharing one, and returns it with its
 * widgets built.
 */
#include "detailviewfactory.h"

#include "broadcastdetailview.h"
#include "browsescreen.h"
#include "channeldetailview.h"
#include "podcastsdetailview.h"

DetailView* createDetailView(int kind, QWidget* parent, BrowseScreen* screen)
{
    DetailView* view = nullptr;
    switch (kind) {
    case 0:
        view = new ChannelDetailView(parent);
        break;
    case 1:
    case 2:
        view = new BroadcastDetailView(parent);
        break;
    case 3:
        view = new PodcastsDetailView(parent);
        break;
    default:
        return nullptr;
    }
    // Must precede buildWidgets(), which asks the screen for the area that carries the arrows.
    view->setScreen(screen);
    if (screen)
        view->setPlayerControl(screen->playerControl());
    view->buildWidgets();
    return view;
}

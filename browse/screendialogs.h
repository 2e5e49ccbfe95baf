#pragma once

#include "registeredhost.h"

class QWidget;

// The dialogs the browse screen opens. They live above the browse screen: the dialogs library
// registers its implementation at start; without one the action labels open nothing.
class ScreenDialogs : public RegisteredHost<ScreenDialogs>
{
public:
    virtual ~ScreenDialogs() = default;

    // Each opens its dialog on the host widget (construct, frame, show). A station or podcast
    // id of 0 adds a new one.
    virtual void openNewStation(int stationId, QWidget* host) = 0;
    virtual void openNewPodcast(int podcastId, QWidget* host) = 0;
    // Opens the new-wish-list dialog with the keyword field focused.
    virtual void openNewWishList(QWidget* host) = 0;
    // Deletes a wish list and its links to broadcasts; true when both statements succeeded.
    virtual bool deleteWishList(int id, bool silent) = 0;
};

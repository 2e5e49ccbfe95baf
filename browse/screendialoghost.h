#pragma once

#include "registeredhost.h"

#include <QList>

class PopupWidget;
class QWidget;

// The dialogs the browse screen, its detail pages and the row hover panels open. They live
// above the browse screen: the shell registers the dialogs library's implementation at start;
// without one nothing opens and the openers return null.
class ScreenDialogHost : public RegisteredHost<ScreenDialogHost>
{
public:
    // Object kinds of openNewCategory().
    enum CategoryKind { CategoryStation = 0, CategoryBroadcast = 2, CategoryPodcast = 3 };
    // Item kinds of openRecommend().
    enum RecommendKind { RecommendStationKind = 0, RecommendBroadcast = 1, RecommendPodcast = 2 };

    virtual ~ScreenDialogHost() = default;

    // Each opens its dialog on the host widget (construct, frame, show) and returns it; the
    // dialog deletes itself when closed. Station ids of own stations carry the 1000000 offset.
    // A station or podcast id of 0 adds a new one; NewStation emits stationChanged() after a
    // save.
    virtual PopupWidget* openNewStation(int stationId, QWidget* host) = 0;
    virtual PopupWidget* openNewPodcast(int podcastId, QWidget* host) = 0;
    // Opens the new-wish-list dialog with the keyword field focused.
    virtual PopupWidget* openNewWishList(QWidget* host) = 0;
    // Deletes a wish list and its links to broadcasts; true when both statements succeeded.
    // Unless silent a notice on host tells the outcome.
    virtual bool deleteWishList(int id, bool silent, QWidget* host) = 0;
    // Assigns a station, broadcast or podcast to the listener's categories.
    virtual PopupWidget* openNewCategory(int objectId, CategoryKind kind, QWidget* host) = 0;
    // Recommends a station, broadcast or podcast by e-mail.
    virtual PopupWidget* openRecommend(int itemId, RecommendKind kind, QWidget* host) = 0;
    // The manual recording timer of a station.
    virtual PopupWidget* openManualRecording(int stationId, QWidget* host) = 0;
    // The same dialog changing the stored manual timer of the station (stationId, broadcastId,
    // host).
    virtual PopupWidget* editManualRecording(int, int, QWidget*) { return nullptr; }
    // The recording options of broadcasts (the first id is loaded); group: the options of the
    // regular recording the broadcasts belong to.
    virtual PopupWidget* openRecordingSettings(const QList<int>& broadcastIds, bool group,
                                               QWidget* host) = 0;
    // Records the broadcast's series regularly.
    virtual PopupWidget* openRegularRecording(int broadcastId, QWidget* host) = 0;
};

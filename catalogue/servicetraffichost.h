#pragma once

#include "registeredhost.h"

#include <QString>

#include <memory>

class Transfer;
class cSendung;

// What the records need of the web-service client: their downloads (podcast feeds, episode
// files), fire-and-forget reports of the listener's actions and the programme search of a new
// regular recording. The service layer registers its implementation at start-up; without one
// nothing is sent and no transfer starts. A destroyed host unregisters itself.
class ServiceTrafficHost : public RegisteredHost<ServiceTrafficHost>
{
public:
    virtual ~ServiceTrafficHost() = default;

    // A new transfer, not started yet.
    virtual std::unique_ptr<Transfer> createTransfer() = 0;

    // Each report goes out on its own request; its outcome changes nothing locally.
    virtual void favoriteEntry(int channelId, bool added) = 0;
    virtual void recentStation(int channelId) = 0;
    virtual void senderRating(int channelId, int rating) = 0;
    virtual void podcastRating(int podcastId, int rating) = 0;
    // Asks the service for the broadcasts of the regular recording (the order's row id, entry
    // type, series id, keyword, days ahead). With resetFolgen the broadcast's follow-up list is
    // emptied once the request has completed (unless the broadcast is gone by then).
    virtual void updateSendungenSearch(cSendung* sendung, bool resetFolgen, int orderId,
                                       int entryType, int seriesId, const QString& keyword,
                                       int days) = 0;
};

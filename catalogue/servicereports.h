#pragma once

#include "registeredhost.h"

#include <QString>

class cSendung;

// What the records need of the web-service client: fire-and-forget reports of the listener's
// actions and the programme search of a new regular recording. The service layer registers its
// implementation at start-up; without one nothing is sent. A destroyed host unregisters itself.
class ServiceReportHost : public RegisteredHost<ServiceReportHost>
{
public:
    virtual ~ServiceReportHost() = default;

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

// The reports through the registered host; nothing is sent without one.
namespace ServiceReports
{
void favoriteEntry(int channelId, bool added);
void recentStation(int channelId);
void senderRating(int channelId, int rating);
void podcastRating(int podcastId, int rating);
} // namespace ServiceReports

#pragma once

#include "servicereports.h"

// Sends the records' reports and regular-recording searches with the web-service client. Each
// request runs on its own client object, which deletes itself once it has completed.
class ServiceReportSender : public ServiceReportHost
{
public:
    void favoriteEntry(int channelId, bool added) override;
    void recentStation(int channelId) override;
    void senderRating(int channelId, int rating) override;
    void podcastRating(int podcastId, int rating) override;
    void updateSendungenSearch(cSendung* sendung, bool resetFolgen, int orderId, int entryType,
                               int seriesId, const QString& keyword, int days) override;

    // The sender of the program (it lives until the program ends); the shell registers it.
    static ServiceReportHost* sender();
};

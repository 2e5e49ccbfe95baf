#pragma once

#include "servicetraffichost.h"

// The records' traffic through the web-service client: transfers (ServiceTransfer), reports and
// regular-recording searches. Each report runs on its own client object, which deletes itself
// once it has completed.
class ServiceTraffic : public ServiceTrafficHost
{
public:
    std::unique_ptr<Transfer> createTransfer() override;
    void favoriteEntry(int channelId, bool added) override;
    void recentStation(int channelId) override;
    void senderRating(int channelId, int rating) override;
    void podcastRating(int podcastId, int rating) override;
    void updateSendungenSearch(cSendung* sendung, bool resetFolgen, int orderId, int entryType,
                               int seriesId, const QString& keyword, int days) override;

    // The client traffic of the program (it lives until the program ends); the shell registers
    // it.
    static ServiceTrafficHost* shared();
};

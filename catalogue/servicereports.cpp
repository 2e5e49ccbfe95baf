/*
 * Passes the listener's actions on to the registered service host, which is looked up again for
 * each call. Without a host the report is dropped: it is not queued, and the caller is not told.
 */
#include "servicereports.h"

void ServiceReports::favoriteEntry(int channelId, bool added)
{
    if (ServiceTrafficHost* host = ServiceTrafficHost::instance())
        host->favoriteEntry(channelId, added);
}

void ServiceReports::recentStation(int channelId)
{
    if (ServiceTrafficHost* host = ServiceTrafficHost::instance())
        host->recentStation(channelId);
}

void ServiceReports::senderRating(int channelId, int rating)
{
    if (ServiceTrafficHost* host = ServiceTrafficHost::instance())
        host->senderRating(channelId, rating);
}

void ServiceReports::podcastRating(int podcastId, int rating)
{
    if (ServiceTrafficHost* host = ServiceTrafficHost::instance())
        host->podcastRating(podcastId, rating);
}

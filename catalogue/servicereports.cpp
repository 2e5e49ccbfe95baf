#include "servicereports.h"

void ServiceReports::favoriteEntry(int channelId, bool added)
{
    if (ServiceReportHost* host = ServiceReportHost::instance())
        host->favoriteEntry(channelId, added);
}

void ServiceReports::recentStation(int channelId)
{
    if (ServiceReportHost* host = ServiceReportHost::instance())
        host->recentStation(channelId);
}

void ServiceReports::senderRating(int channelId, int rating)
{
    if (ServiceReportHost* host = ServiceReportHost::instance())
        host->senderRating(channelId, rating);
}

void ServiceReports::podcastRating(int podcastId, int rating)
{
    if (ServiceReportHost* host = ServiceReportHost::instance())
        host->podcastRating(podcastId, rating);
}

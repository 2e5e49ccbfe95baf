#include "servicereports.h"

#include "cinternet.h"

namespace
{
// A report's request object deletes itself once the report has completed.
cInternet* newReport()
{
    return new cInternet(nullptr);
}
} // namespace

void ServiceReports::favoriteEntry(int channelId, bool added)
{
    newReport()->SendFavoriteEntry(channelId, added);
}

void ServiceReports::recentStation(int channelId)
{
    newReport()->SendRecentStation(channelId);
}

void ServiceReports::senderRating(int channelId, int rating)
{
    newReport()->SendSenderRating(channelId, rating);
}

void ServiceReports::podcastRating(int podcastId, int rating)
{
    newReport()->SendPodcastRating(podcastId, rating);
}

#pragma once

// Fire-and-forget reports of the listener's actions to the web service. Each one goes out on
// its own request object, which deletes itself; its outcome changes nothing locally.
namespace ServiceReports
{
void favoriteEntry(int channelId, bool added);
void recentStation(int channelId);
void senderRating(int channelId, int rating);
void podcastRating(int podcastId, int rating);
} // namespace ServiceReports

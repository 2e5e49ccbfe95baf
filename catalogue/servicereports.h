#pragma once

#include "servicetraffichost.h"

// The reports through the registered host; nothing is sent without one.
namespace ServiceReports
{
void favoriteEntry(int channelId, bool added);
void recentStation(int channelId);
void senderRating(int channelId, int rating);
void podcastRating(int podcastId, int rating);
} // namespace ServiceReports

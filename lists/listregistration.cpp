/*
 * Ties the groups of FilterManager to the model classes that show them. Each add call hands
 * FilterModelFactory a group and a function that makes the matching model, so add itself builds no
 * model. A new group needs its own call here, and the class and the group must be paired with
 * care, since the compiler accepts any pairing.
 */
#include "listregistration.h"

#include "broadcastflatfiltermodels.h"
#include "broadcastmyfiltermodel.h"
#include "broadcastprogramtipfiltermodel.h"
#include "channelfavoritefiltermodel.h"
#include "channelsearchfiltermodel.h"
#include "channeltopfiltermodels.h"
#include "filtermanager.h"
#include "filtermodelfactory.h"
#include "podcastfiltermodels.h"
#include "recordingfiltermodels.h"

namespace
{
template <class Model> void add(FilterManager::Group group)
{
    // The lambda captures nothing and makes a new model without a parent on each call, so whoever
    // asks for the model has to take ownership of it.
    FilterModelFactory::registerModel(group, [] { return new Model(); });
}
} // namespace

void registerListModels()
{
    using G = FilterManager;
    add<ChannelSearchFilterModel>(G::ChannelSearch);
    add<SkinDependChannelSearchFilterModel>(G::SkinDependChannelSearch);
    add<ChannelFavoriteFilterModel>(G::ChannelFavorite);
    add<SkinDependChannelFavoriteFilterModel>(G::SkinDependChannelFavorite);
    add<ChannelTopFilterModel>(G::ChannelTop);
    add<ChannelLastHeardFilterModel>(G::ChannelLastHeard);
    add<ChannelNewFilterModel>(G::ChannelNew);
    add<BroadcastMyFilterModel>(G::BroadcastMy);
    add<SkinDependBroadcastMyFilterModel>(G::SkinDependBroadcastMy);
    add<BroadcastNowRunningFilterModel>(G::BroadcastNowRunning);
    add<BroadcastWishListFilterModel>(G::BroadcastWishList);
    add<BroadcastProgramTipFilterModel>(G::BroadcastProgramTip);
    add<SkinDependBroadcastProgramTipFilterModel>(G::SkinDependBroadcastProgramTip);
    add<RecordingMyFilterModel>(G::RecordingMy);
    add<RecordingNewFilterModel>(G::RecordingNew);
    add<RecordingPlannedFilterModel>(G::RecordingPlanned);
    add<PodcastSearchFilterModel>(G::PodcastSearch);
    add<SkinDependPodcastSearchFilterModel>(G::SkinDependPodcastSearch);
    add<PodcastTopFilterModel>(G::PodcastTop);
    add<PodcastMyFilterModel>(G::PodcastMy);
}

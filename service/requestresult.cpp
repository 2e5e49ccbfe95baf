/*
 * Connects the station result to its parser and frees the records that the results still hold. The
 * destructors stand here because deleting a record needs its full type, which the header only
 * declares.
 */
#include "requestresult.h"

#include "channel.h"
#include "feedrecords.h"
#include "podcast.h"
#include "podcastfolge.h"
#include "senderxmlhandler.h"
#include "sendung.h"

ServiceResult::~ServiceResult() = default;

// The handler keeps plain pointers into this record, which must therefore outlive the parsing.
// Paging values are not bound and have to be fetched from the handler.
void StationFeedResult::bind(SenderXMLHandler& handler)
{
    handler.stationList = &stations;
    handler.channelList = &channels;
    handler.streamList = &streams;
    handler.ratingList = &ratings;
    handler.timestamp = &timestamp;
    handler.senderLogoBaseUrl = &senderLogoBaseUrl;
    handler.sendungLogoBaseUrl = &sendungLogoBaseUrl;
    handler.deletedStations = &deletedStations;
    handler.deletedChannels = &deletedChannels;
    handler.deletedStreams = &deletedStreams;
}

StationFeedResult::~StationFeedResult()
{
    // A writer that takes over a record must also remove it from its list, or it is deleted twice.
    qDeleteAll(stations);
    qDeleteAll(channels);
    qDeleteAll(streams);
    qDeleteAll(ratings);
}

DefineResult::~DefineResult()
{
    for (const QList<DefineRecord*>* list :
         {&genres, &sendungGenres, &languages, &countries, &stationTypes, &streamFormats})
        qDeleteAll(*list);
}

ListResult::~ListResult()
{
    qDeleteAll(topList);
}

ProgrammResult::~ProgrammResult()
{
    qDeleteAll(sendungen);
}

PodcastListResult::~PodcastListResult()
{
    qDeleteAll(podcasts);
}

PodcastFolgenResult::~PodcastFolgenResult()
{
    qDeleteAll(folgen);
}

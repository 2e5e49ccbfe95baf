#include "requestresult.h"

#include "channel.h"
#include "feedrecords.h"
#include "podcast.h"
#include "podcastfolge.h"
#include "sendung.h"

ServiceResult::~ServiceResult() = default;

StationFeedResult::~StationFeedResult()
{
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

#pragma once

#include <QList>
#include <QMap>
#include <QString>

class cChannel;
class cPodcast;
class cPodcastFolge;
class cSendung;
class DefineRecord;
class RatingRecord;
class SenderXMLHandler;
class StationRecord;
class StreamRecord;
class TopsenderRecord;

// Result records of the catalogue requests: what a request operation presets for its reply
// processor, and what the processor of a paged request collects across pages. A record owns the
// feed records in its lists and frees those that no writer took over.
class ServiceResult
{
public:
    virtual ~ServiceResult();

    QString pid;           // the player id sent
    QString sentTimestamp; // the time stamp sent with the first request
};

// A reply that may come in pages and carries its own time stamp.
class PagedResult : public ServiceResult
{
public:
    int page = 0; // of the last reply (before the first one: the page asked for)
    int morePages = 0;
    QString timestamp;      // of the last reply
    QString lastRequest;    // the document of the page asked for last
    int pagesRequested = 1; // pages asked for, the first one included
    int emptyReplies = 0;   // empty answers in a row to the page asked for last
    qint64 bytesHeld = 0;   // of the replies whose records are held
};

// Station catalogue, one channel, ratings (types 0, 15, 16, 17).
class StationFeedResult : public PagedResult
{
public:
    ~StationFeedResult() override;

    // Points the handler's outputs at this record's lists and texts.
    void bind(SenderXMLHandler& handler);

    QList<StationRecord*> stations;
    QList<cChannel*> channels;
    QList<StreamRecord*> streams;
    QList<RatingRecord*> ratings;
    QString senderLogoBaseUrl;
    QString sendungLogoBaseUrl;
    QString deletedStations;
    QString deletedChannels;
    QString deletedStreams;
};

// Define lists, podcast list, version information (types 1, 3, 4, 12).
class DefineResult : public ServiceResult
{
public:
    ~DefineResult() override;

    QList<DefineRecord*> genres;
    QList<DefineRecord*> sendungGenres;
    QList<DefineRecord*> languages;
    QList<DefineRecord*> countries;
    QList<DefineRecord*> stationTypes;
    QList<DefineRecord*> streamFormats;
    QString genreTimestamp;
    QString sendungGenreTimestamp;
    QString languageTimestamp;
    QString countryTimestamp;
    QString stationTypeTimestamp;
    QString streamFormatTimestamp;
    QMap<QString, QString> values;
};

// Top lists and podcast episodes (types 2, 5, 6).
class ListResult : public PagedResult
{
public:
    ~ListResult() override;

    QList<TopsenderRecord*> topList;
};

// Podcast list (type 4).
class PodcastListResult : public ServiceResult
{
public:
    ~PodcastListResult() override;

    QList<cPodcast*> podcasts;
    QString timestamp;
    QString deletedPodcasts;
};

// Podcast episodes (type 5), of all pages.
class PodcastFolgenResult : public PagedResult
{
public:
    ~PodcastFolgenResult() override;

    QList<cPodcastFolge*> folgen;
};

// Programme guide (types 7, 8, 9).
class ProgrammResult : public PagedResult
{
public:
    ~ProgrammResult() override;

    QList<cSendung*> sendungen; // of all pages

    // 0 for the tips, the skin's broadcasts and a channel's programme; for a search the entry
    // type of the regular recording or wish list it belongs to (3: wish list).
    int orderKind = 0;
    int orderId = 0; // the regular recording or wish list of a search
    int seriesId = 0;
    QString keyword;
    int days = 0;
    int genreId = 0;
    QString startTime; // of a channel's programme (type 9)
};

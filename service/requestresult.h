#pragma once

#include <QMap>
#include <QString>

// Result records of the catalogue requests: what a request operation presets for its reply
// processor, and what the processor of a paged request collects across pages.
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
    QString timestamp; // of the last reply
};

// Station catalogue, one channel, ratings (types 0, 15, 16, 17).
class StationFeedResult : public PagedResult
{
public:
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
};

// Programme guide (types 7, 8, 9).
class ProgrammResult : public PagedResult
{
public:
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

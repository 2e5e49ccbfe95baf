#pragma once

#include "xmlhandler.h"

#include <QList>
#include <QString>

class cChannel;
class RatingRecord;
class StationRecord;
class StreamRecord;

// Reads the station catalogue (stations, channels, streams, deleted ids, logo base URLs,
// paging) and rating replies. The reply processor points the targets into its result record
// before reading; a target left null is not filled. Records the handler creates belong to the
// list they were appended to. The subclasses read the other catalogue feeds on the same text
// buffer and paging values.
//
// Feed shape: the root UpdateDBResp (or UpdatePodcastRatingResp) with its values Timestamp,
// SenderlogoBaseUrl, SendunglogoBaseUrl, MorePages and Page, which count only before the first
// group or record; then the groups Stations, Channels and Streams holding Se, Ch and St records
// and a deleted element with id children. rating elements with the attributes id, sum and ct
// count anywhere.
class SenderXMLHandler : public XmlDefaultHandler
{
public:
    SenderXMLHandler();
    ~SenderXMLHandler() override;
    SenderXMLHandler(const SenderXMLHandler&) = delete;
    SenderXMLHandler& operator=(const SenderXMLHandler&) = delete;

    QList<StationRecord*>* stationList = nullptr;
    QList<cChannel*>* channelList = nullptr;
    QList<StreamRecord*>* streamList = nullptr;
    QList<RatingRecord*>* ratingList = nullptr;
    QString* timestamp = nullptr;
    QString* senderLogoBaseUrl = nullptr;
    QString* sendungLogoBaseUrl = nullptr;
    // Comma lists of the ids the feed marks as deleted; they grow across pages.
    QString* deletedStations = nullptr;
    QString* deletedChannels = nullptr;
    QString* deletedStreams = nullptr;

    // Paging values of the document; 0 when it has none.
    int getPage() const { return page; }
    int getMorePages() const { return morePages; }

    bool startElement(const QString& namespaceUri, const QString& localName, const QString& qName,
                      const XmlAttributes& attributes) override;
    bool endElement(const QString& namespaceUri, const QString& localName,
                    const QString& qName) override;
    // Collects the character data of the element being read.
    bool characters(const QString& chars) override;

protected:
    // The last record of a list, or null when there is no list or it is empty.
    template <class Record> static Record* lastOf(QList<Record*>* list)
    {
        return list && !list->isEmpty() ? list->last() : nullptr;
    }
    // Stores the text into a target that may be null.
    static void assign(QString* target, const QString& value)
    {
        if (target)
            *target = value;
    }

    QString text; // character data since the last start tag
    int state = 0;
    int page = 0;
    int morePages = 0;

private:
    enum State {
        None = 0,
        InStation = 1,
        InChannel = 2,
        InStream = 3,
        InRoot = 4,
        StationGroup = 5,
        ChannelGroup = 6,
        StreamGroup = 7,
        DeletedStations = 8,
        DeletedChannels = 9,
        DeletedStreams = 10,
    };

    void endStationField(const QString& name);
    void endChannelField(const QString& name);
    void endStreamField(const QString& name);
    void endRootValue(const QString& name);
};

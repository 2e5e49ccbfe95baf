/*
 * Reads the catalogue as a small state machine: a start tag sets the state and creates the record,
 * characters collects the text, and the end tag stores it according to the state. Short element
 * names such as N, Id, U and T recur in several records, so only the state tells whose field has
 * ended. Fields go to the last record of the matching list. End tags never change the state; it
 * holds until another start tag sets it.
 */
#include "senderxmlhandler.h"

#include "channel.h"
#include "feedrecords.h"
#include "feedvalues.h"

using FeedValue::toInt;
using FeedValue::toUnsigned;

SenderXMLHandler::SenderXMLHandler() = default;

SenderXMLHandler::~SenderXMLHandler() = default;

bool SenderXMLHandler::startElement(const QString&, const QString&, const QString& qName,
                                    const XmlAttributes& attributes)
{
    if (qName == QLatin1String("Se")) {
        // The state changes even without a list. The fields of this record are then dropped
        // instead of landing in a record of another kind.
        state = InStation;
        if (stationList)
            stationList->append(new StationRecord);
    } else if (qName == QLatin1String("Ch")) {
        state = InChannel;
        if (channelList)
            channelList->append(new cChannel);
    } else if (qName == QLatin1String("St")) {
        state = InStream;
        if (streamList)
            streamList->append(new StreamRecord);
    } else if (qName == QLatin1String("UpdateDBResp") ||
               qName == QLatin1String("UpdatePodcastRatingResp")) {
        state = InRoot;
    } else if (qName == QLatin1String("Stations")) {
        state = StationGroup;
    } else if (qName == QLatin1String("Channels")) {
        state = ChannelGroup;
    } else if (qName == QLatin1String("Streams")) {
        state = StreamGroup;
    } else if (qName == QLatin1String("deleted")) {
        // The state still names the last record after its end tag, so a deleted element behind the
        // records arrives in InStation, and one in a group without records in StationGroup. Both
        // lead to the same list. In any other state, such as InRoot, the element changes nothing
        // and its ids are ignored.
        if (state == InStation || state == StationGroup)
            state = DeletedStations;
        else if (state == InChannel || state == ChannelGroup)
            state = DeletedChannels;
        else if (state == InStream || state == StreamGroup)
            state = DeletedStreams;
    } else if (qName == QLatin1String("rating")) {
        // Ratings leave the state alone, so they can stand between other elements without
        // disturbing the fields that follow. One without attributes creates no record.
        if (!attributes.isEmpty() && ratingList) {
            auto* rating = new RatingRecord;
            rating->id = int(toUnsigned(attributes.value(QStringLiteral("id"))));
            rating->sum = int(toUnsigned(attributes.value(QStringLiteral("sum"))));
            rating->count = int(toUnsigned(attributes.value(QStringLiteral("ct"))));
            ratingList->append(rating);
        }
    }
    // Drops the white space between the tags, so a value holds only its own characters.
    text.clear();
    return true;
}

bool SenderXMLHandler::endElement(const QString&, const QString&, const QString& qName)
{
    switch (state) {
    case InStation:
        endStationField(qName);
        break;
    case InChannel:
        endChannelField(qName);
        break;
    case InStream:
        endStreamField(qName);
        break;
    // Reached only until the first group or record starts, because only a root start tag sets this
    // state.
    case InRoot:
        endRootValue(qName);
        break;
    case DeletedStations:
    case DeletedChannels:
    case DeletedStreams:
        // Compared with case: the id of a deleted entry is lower case, while records use Id. For
        // example, after a Ch record, deleted with the ids 12 and 15 makes two calls that both go
        // to deletedChannels.
        if (qName == QLatin1String("id")) {
            QString* list = state == DeletedStations   ? deletedStations
                            : state == DeletedChannels ? deletedChannels
                                                       : deletedStreams;
            FeedValue::appendId(list, text);
        }
        break;
    // Covers None and the three group states: a value standing directly in a group, such as a
    // Timestamp in Stations, is dropped.
    default:
        break;
    }
    text.clear();
    return true;
}

bool SenderXMLHandler::characters(const QString& chars)
{
    // Appends because a parser may deliver the text of one element in several pieces, for instance
    // around an entity.
    text.append(chars);
    return true;
}

void SenderXMLHandler::endStationField(const QString& name)
{
    // This is the record the latest Se tag created; it is null only when no list was set. Names
    // that match no field, including the end tag of the record itself, are passed over.
    StationRecord* station = lastOf(stationList);
    if (!station)
        return;
    if (name == QLatin1String("N"))
        station->setName(text);
    else if (name == QLatin1String("Id"))
        station->id = int(toUnsigned(text));
    else if (name == QLatin1String("U"))
        station->setHomepage(text);
    else if (name == QLatin1String("T"))
        station->typeId = toInt(text);
    else if (name == QLatin1String("L"))
        station->countryId = toInt(text);
    else if (name == QLatin1String("Logo"))
        station->setLogo(text);
}

// T is the on-air text here, but the type number in a station. The language and genre ids stay
// text, as they are passed on unsplit.
void SenderXMLHandler::endChannelField(const QString& name)
{
    cChannel* channel = lastOf(channelList);
    if (!channel)
        return;
    if (name == QLatin1String("N"))
        channel->setName(text);
    else if (name == QLatin1String("Id"))
        channel->setId(int(toUnsigned(text)));
    else if (name == QLatin1String("SId"))
        channel->setStationId(int(toUnsigned(text)));
    else if (name == QLatin1String("S"))
        channel->setSprachenIds(text);
    else if (name == QLatin1String("G"))
        channel->setGenreIds(text);
    else if (name == QLatin1String("Tx_ENG"))
        channel->setDescriptionEn(text);
    else if (name == QLatin1String("Tx"))
        channel->setDescription(text);
    else if (name == QLatin1String("T"))
        channel->setOnAirAnytime(text);
    else if (name == QLatin1String("M"))
        channel->setMetaUrl(text);
    else if (name == QLatin1String("TimeChanged"))
        channel->setChangeTime(text);
    else if (name == QLatin1String("TimeCreated"))
        channel->setCreationTime(text);
}

void SenderXMLHandler::endStreamField(const QString& name)
{
    StreamRecord* stream = lastOf(streamList);
    if (!stream)
        return;
    if (name == QLatin1String("U"))
        stream->setUrl(text);
    else if (name == QLatin1String("Id"))
        stream->id = int(toUnsigned(text));
    else if (name == QLatin1String("CId"))
        stream->channelId = int(toUnsigned(text));
    else if (name == QLatin1String("F"))
        stream->formatId = toInt(text);
    else if (name == QLatin1String("Q"))
        stream->quality = toInt(text);
}

// Texts go through assign because their targets may be null; the paging numbers belong to the
// handler. A repeated element replaces the earlier value.
void SenderXMLHandler::endRootValue(const QString& name)
{
    if (name == QLatin1String("SenderlogoBaseUrl"))
        assign(senderLogoBaseUrl, text);
    else if (name == QLatin1String("SendunglogoBaseUrl"))
        assign(sendungLogoBaseUrl, text);
    else if (name == QLatin1String("Timestamp"))
        assign(timestamp, text);
    else if (name == QLatin1String("MorePages"))
        morePages = toInt(text);
    else if (name == QLatin1String("Page"))
        page = toInt(text);
}

/*
 * Fills the caller's lists, timestamps and value map while the XML is parsed. The start tag of a
 * group sets the state, which chooses the list and the timestamp that later tags write to. An
 * item's start tag appends an empty record there, and the end tags of its children fill that
 * record from the text gathered since their own start tags. Elements that carry their data in
 * attributes are stored at their start tag, whatever the state. The caller sets the target
 * pointers before parsing.
 */
#include "definexmlhandler.h"

#include "feedrecords.h"
#include "feedvalues.h"

#include <utility>

DefineXMLHandler::DefineXMLHandler() = default;

DefineXMLHandler::~DefineXMLHandler() = default;

bool DefineXMLHandler::startElement(const QString&, const QString&, const QString& qName,
                                    const XmlAttributes& attributes)
{
    if (qName == QLatin1String("Genre")) {
        state = Genres;
    } else if (qName == QLatin1String("SendungGenre")) {
        state = SendungGenres;
    } else if (qName == QLatin1String("Sprachen")) {
        state = Languages;
    } else if (qName == QLatin1String("Laender")) {
        state = Countries;
    } else if (qName == QLatin1String("Typen")) {
        state = StationTypes;
    } else if (qName == QLatin1String("Formate")) {
        state = StreamFormats;
    } else if (qName == QLatin1String("item")) {
        // The record is appended empty, so that the end tags of its children find it as the last
        // of the list. Without a group or with a null list the item is skipped.
        if (QList<DefineRecord*>* list = listOfState())
            list->append(new DefineRecord);
    } else if (qName == QLatin1String("player")) {
        // Example: a player element with version="7" stores "7" under "player_version".
        storeAttributes(attributes, {{"player_version", "version"},
                                     {"player_status", "status"},
                                     {"player_update", "update"},
                                     {"player_infourl", "infourl"},
                                     {"player_infosize", "infosize"}});
    } else if (qName == QLatin1String("skin")) {
        storeAttributes(attributes, {{"skin_version", "version"},
                                     {"skin_status", "status"},
                                     {"skin_update", "update"},
                                     {"skin_addyurl", "addyurl"}});
    } else if (qName == QLatin1String("general")) {
        storeAttributes(attributes, {{"general_pid", "PId"},
                                     {"general_splash", "splash"},
                                     {"general_servertime", "ServerTime"}});
    }
    // Drops the whitespace between tags and the parent's text, so that an end tag sees only what
    // followed the latest start tag.
    text.clear();
    return true;
}

bool DefineXMLHandler::endElement(const QString&, const QString&, const QString& qName)
{
    // Before the first group an end tag has no target. A group's own end tag leaves the state set;
    // the next group's start tag replaces it.
    if (state == NoGroup)
        return true;
    if (qName == QLatin1String("timestamp")) {
        assign(timestampOfState(), text);
        return true;
    }
    // Children belong to the record appended last; with no record their text is dropped.
    DefineRecord* item = lastOf(listOfState());
    if (!item)
        return true;
    if (qName == QLatin1String("id"))
        item->id = int(FeedValue::toUnsigned(text));
    else if (qName == QLatin1String("name"))
        item->setName(text);
    else if (qName == QLatin1String("name_eng"))
        item->setNameEng(text);
    else if (qName == QLatin1String("sequence"))
        item->sequence = int(FeedValue::toUnsigned(text));
    else if (qName == QLatin1String("rel"))
        item->setRel(text);
    return true;
}

// Must cover the same groups as timestampOfState(): a group missing here loses its items.
QList<DefineRecord*>* DefineXMLHandler::listOfState() const
{
    switch (state) {
    case Genres:
        return genreList;
    case Countries:
        return countryList;
    case Languages:
        return languageList;
    case StationTypes:
        return stationTypeList;
    case StreamFormats:
        return streamFormatList;
    case SendungGenres:
        return sendungGenreList;
    default:
        return nullptr;
    }
}

QString* DefineXMLHandler::timestampOfState() const
{
    switch (state) {
    case Genres:
        return genreTimestamp;
    case Countries:
        return countryTimestamp;
    case Languages:
        return languageTimestamp;
    case StationTypes:
        return stationTypeTimestamp;
    case StreamFormats:
        return streamFormatTimestamp;
    case SendungGenres:
        return sendungGenreTimestamp;
    default:
        return nullptr;
    }
}

void DefineXMLHandler::storeAttributes(
    const XmlAttributes& attributes,
    std::initializer_list<std::pair<const char*, const char*>> keys)
{
    // A null map means the caller does not want these values.
    if (!values)
        return;
    for (const auto& [key, attribute] : keys)
        values->insert(QString::fromLatin1(key), attributes.value(QString::fromLatin1(attribute)));
}

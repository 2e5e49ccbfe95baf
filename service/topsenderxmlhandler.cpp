/*
 * Builds the top list during reading: an opening id tag appends a record, and the closing tag puts
 * the collected text into it as its id.
 */
#include "topsenderxmlhandler.h"

#include "feedrecords.h"
#include "feedvalues.h"

TopsenderXMLHandler::TopsenderXMLHandler() = default;

TopsenderXMLHandler::~TopsenderXMLHandler() = default;

bool TopsenderXMLHandler::startElement(const QString&, const QString&, const QString& qName,
                                       const XmlAttributes& attributes)
{
    if (qName == QLatin1String("id") && topList) {
        auto* entry = new TopsenderRecord;
        // Only position 0 is looked at: <id t="25">7</id> gives t 25 and id 7.
        if (!attributes.isEmpty() && attributes.localName(0) == QLatin1String("t"))
            entry->t = FeedValue::toUnsigned(attributes.value(0));
        topList->append(entry);
    }
    // Otherwise text from before this tag would run into the element's value.
    text.clear();
    return true;
}

bool TopsenderXMLHandler::endElement(const QString&, const QString&, const QString& qName)
{
    if (qName == QLatin1String("id")) {
        if (TopsenderRecord* entry = lastOf(topList))
            entry->id = int(FeedValue::toUnsigned(text));
    } else if (qName == QLatin1String("timestamp")) {
        assign(timestamp, text);
    }
    return true;
}

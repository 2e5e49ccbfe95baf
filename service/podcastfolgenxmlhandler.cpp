/*
 * Turns FOLGE start tags into episode records and the end tags of the paging and time stamp
 * elements into values. The list and the time stamp target are set from outside before parsing;
 * page and morePages stay in the base class. The base's characters collects the text that
 * endElement reads, after startElement has emptied the buffer.
 */
#include "podcastfolgenxmlhandler.h"

#include "feedvalues.h"
#include "podcastfolge.h"

using FeedValue::toInt;

PodcastFolgenXMLHandler::PodcastFolgenXMLHandler() = default;

PodcastFolgenXMLHandler::~PodcastFolgenXMLHandler() = default;

bool PodcastFolgenXMLHandler::startElement(const QString&, const QString&, const QString& qName,
                                           const XmlAttributes& attributes)
{
    if (qName == QLatin1String("FOLGE") && folgenList) {
        auto* folge = new cPodcastFolge;
        if (!attributes.isEmpty()) {
            folge->setPodcastId(toInt(attributes.value(QStringLiteral("pod_id"))));
            folge->setDatum(attributes.value(QStringLiteral("datum")));
            folge->setTitel(attributes.value(QStringLiteral("titel")));
            folge->setDescription(attributes.value(QStringLiteral("description")));
            folge->setEnclosureUrl(attributes.value(QStringLiteral("enc_url")));
            folge->setEnclosureSize(toInt(attributes.value(QStringLiteral("enc_size"))));
            folge->setEnclosureMimeType(attributes.value(QStringLiteral("enc_mime_typ")));
        }
        // An episode without attributes is appended too, with its fields as constructed, so the
        // list gains one entry per FOLGE element.
        folgenList->append(folge);
    }
    text.clear();
    return true;
}

bool PodcastFolgenXMLHandler::endElement(const QString&, const QString&, const QString& qName)
{
    if (qName == QLatin1String("MorePages"))
        morePages = toInt(text);
    else if (qName == QLatin1String("Page"))
        page = toInt(text);
    else if (qName == QLatin1String("timestamp"))
        assign(folgenTimestamp, text);
    return true;
}

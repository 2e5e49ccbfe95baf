/*
 * Builds each podcast in two steps: the start tag of URL creates the record and fills it from the
 * attributes, the end tag adds the address from the text collected in between. The steps meet
 * through the last entry of podcastList, so nothing else may append to or shorten that list during
 * parsing. The deleted ids and the time stamp are copied whole into their targets.
 */
#include "podcastxmlhandler.h"

#include "feedvalues.h"
#include "podcast.h"

using FeedValue::toInt;

PodcastXMLHandler::PodcastXMLHandler() = default;

PodcastXMLHandler::~PodcastXMLHandler() = default;

bool PodcastXMLHandler::startElement(const QString&, const QString&, const QString& qName,
                                     const XmlAttributes& attributes)
{
    if (qName == QLatin1String("URL") && podcastList) {
        auto* podcast = new cPodcast;
        if (!attributes.isEmpty()) {
            podcast->setId(toInt(attributes.value(QStringLiteral("id"))));
            podcast->setChannelId(toInt(attributes.value(QStringLiteral("channel_id"))));
            podcast->setSpracheId(toInt(attributes.value(QStringLiteral("sprache"))));
            podcast->setGenreIds(attributes.value(QStringLiteral("genre")));
            podcast->setCreationTime(attributes.value(QStringLiteral("datum_eingetragen")));
            podcast->setLogo(attributes.value(QStringLiteral("bild_url")));
            podcast->setDescription(attributes.value(QStringLiteral("description")));
            podcast->setTitel(attributes.value(QStringLiteral("title")));
            podcast->setHomepage(attributes.value(QStringLiteral("homepage")));
            podcast->setAutor(attributes.value(QStringLiteral("autor")));
        }
        // Appended even without attributes; otherwise the end tag would write this element's
        // address into the podcast before it.
        podcastList->append(podcast);
    }
    text.clear();
    return true;
}

bool PodcastXMLHandler::endElement(const QString&, const QString&, const QString& qName)
{
    if (qName == QLatin1String("URL")) {
        // Null when no list was set; the address is then dropped.
        if (cPodcast* podcast = lastOf(podcastList))
            podcast->setUrl(text);
    } else if (qName == QLatin1String("deleted")) {
        assign(deletedPodcasts, text);
    } else if (qName == QLatin1String("timestamp")) {
        assign(podcastTimestamp, text);
    }
    return true;
}

#pragma once

#include "senderxmlhandler.h"

class cPodcast;

// Reads the podcast list: URL elements whose attributes describe a podcast (id, channel_id,
// sprache, genre, datum_eingetragen, bild_url, description, title, homepage, autor) and whose text
// is its feed address; a deleted element with the comma list of removed podcasts (a later one
// replaces an earlier one) and a timestamp element.
class PodcastXMLHandler : public SenderXMLHandler
{
public:
    PodcastXMLHandler();
    ~PodcastXMLHandler() override;

    QList<cPodcast*>* podcastList = nullptr;
    QString* podcastTimestamp = nullptr;
    QString* deletedPodcasts = nullptr;

    bool startElement(const QString& namespaceUri, const QString& localName, const QString& qName,
                      const XmlAttributes& attributes) override;
    bool endElement(const QString& namespaceUri, const QString& localName,
                    const QString& qName) override;
};

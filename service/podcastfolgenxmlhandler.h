#pragma once

#include "senderxmlhandler.h"

class cPodcastFolge;

// Reads one page of podcast episodes: FOLGE elements whose attributes describe an episode
// (pod_id, datum, titel, description, enc_url, enc_size, enc_mime_typ), the paging values
// MorePages and Page and a timestamp element (lower case, unlike the station catalogue).
class PodcastFolgenXMLHandler : public SenderXMLHandler
{
public:
    PodcastFolgenXMLHandler();
    ~PodcastFolgenXMLHandler() override;

    QList<cPodcastFolge*>* folgenList = nullptr;
    QString* folgenTimestamp = nullptr;

    bool startElement(const QString& namespaceUri, const QString& localName, const QString& qName,
                      const XmlAttributes& attributes) override;
    bool endElement(const QString& namespaceUri, const QString& localName,
                    const QString& qName) override;
};

#pragma once

#include "senderxmlhandler.h"

class TopsenderRecord;

// Reads a top list (stations or podcasts): repeated id elements whose text is the entry's id
// and whose first attribute t, when it is the first one, carries the entry's value; and one
// timestamp element, stored through the inherited timestamp target.
class TopsenderXMLHandler : public SenderXMLHandler
{
public:
    TopsenderXMLHandler();
    ~TopsenderXMLHandler() override;

    QList<TopsenderRecord*>* topList = nullptr;

    bool startElement(const QString& namespaceUri, const QString& localName, const QString& qName,
                      const XmlAttributes& attributes) override;
    bool endElement(const QString& namespaceUri, const QString& localName,
                    const QString& qName) override;
};

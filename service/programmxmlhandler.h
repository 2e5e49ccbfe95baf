#pragma once

#include "senderxmlhandler.h"

#include <QList>

class cSendung;

// Reads the programme guide (replies of the tips, searches, the skin's broadcasts and one
// channel's programme) into broadcast records. Each item element becomes a new cSendung appended
// to the list; its attributes and those of the child elements zeit, sendung, vorschau, inhalt
// and bild fill the broadcast appended last. A child element acts only when it has attributes,
// and then sets every field of its table (an absent attribute gives an empty text or 0). The
// values MorePages, Page and timestamp are read wherever they stand; the root's name is not
// tested. Broadcasts belong to the list they were appended to.
class ProgrammXMLHandler : public SenderXMLHandler
{
public:
    // The list the broadcasts are appended to; the time stamp goes to the base's timestamp.
    QList<cSendung*>* sendungList = nullptr;

    bool startElement(const QString& namespaceUri, const QString& localName, const QString& qName,
                      const XmlAttributes& attributes) override;
    // End tags leave the text as it is.
    bool endElement(const QString& namespaceUri, const QString& localName,
                    const QString& qName) override;

    // The feed's date "yyyyMMddhhmm" in the form of the datum column; empty when it is not one.
    static QString datumFromFeed(const QString& text);
    // A comma list of weekdays; empty parts read as 0, an empty text gives an empty list.
    static QList<int> weekdaysFromFeed(const QString& text);

private:
    static void readItem(cSendung* s, const XmlAttributes& a);
    static void readZeit(cSendung* s, const XmlAttributes& a);
    static void readSendung(cSendung* s, const XmlAttributes& a);
    static void readVorschau(cSendung* s, const XmlAttributes& a);
    static void readInhalt(cSendung* s, const XmlAttributes& a);
    static void readBild(cSendung* s, const XmlAttributes& a);
};

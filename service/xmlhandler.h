#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QXmlStreamAttributes;

// The attributes of one start tag, in the order in which the document lists them.
class XmlAttributes
{
public:
    XmlAttributes() = default;
    explicit XmlAttributes(const QXmlStreamAttributes& attributes);

    int count() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QString localName(int index) const;
    QString qName(int index) const;
    QString value(int index) const;
    // The value of the attribute with this qualified name; empty when it is absent.
    QString value(const QString& qName) const;
    // Position of the attribute with this qualified name, or -1.
    int index(const QString& qName) const;

private:
    struct Entry {
        QString localName;
        QString qName;
        QString value;
    };
    QList<Entry> m_entries;
};

// Where and why a document stopped being readable.
struct XmlParseError {
    QString message;
    qint64 line = 0;
    qint64 column = 0;
};

// Callbacks of a document reader, called in document order. A callback that returns false
// stops the reading. The defaults accept everything and do nothing.
class XmlDefaultHandler
{
public:
    virtual ~XmlDefaultHandler();

    virtual bool startElement(const QString& namespaceUri, const QString& localName,
                              const QString& qName, const XmlAttributes& attributes);
    virtual bool endElement(const QString& namespaceUri, const QString& localName,
                            const QString& qName);
    virtual bool characters(const QString& text);
    virtual bool ignorableWhitespace(const QString& text);
    virtual bool processingInstruction(const QString& target, const QString& data);
    // Called once when the document turns out not to be well-formed; what the callbacks
    // received before stays with the handler.
    virtual bool fatalError(const XmlParseError& error);
};

// Outcome of reading one document.
struct XmlReadResult {
    bool wellFormed = false;
    QString root; // qualified name of the root element; empty when none was read
    XmlParseError error;
};

// Drives a handler over a document with QXmlStreamReader. Zero bytes at the end of the data
// (the padding of a deciphered service reply) are not part of the document.
namespace XmlReader
{
XmlReadResult parse(const QByteArray& data, XmlDefaultHandler& handler);
} // namespace XmlReader

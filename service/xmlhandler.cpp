/*
 * Turns the tokens of a QXmlStreamReader into callbacks on a handler. parse() runs the loop, hands
 * each start tag's attributes over as an XmlAttributes list, and stops at the end, at an error or
 * when a callback returns false. Its result tells these outcomes apart.
 */
#include "xmlhandler.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

// The texts are copied, so the list stays valid when the reader moves on.
XmlAttributes::XmlAttributes(const QXmlStreamAttributes& attributes)
{
    m_entries.reserve(attributes.size());
    for (const QXmlStreamAttribute& attribute : attributes)
        m_entries.append({attribute.name().toString(), attribute.qualifiedName().toString(),
                          attribute.value().toString()});
}

// A position out of range gives an empty string, just as an empty text would; the same holds for
// the two methods below.
QString XmlAttributes::localName(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).localName : QString();
}

QString XmlAttributes::qName(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).qName : QString();
}

QString XmlAttributes::value(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).value : QString();
}

QString XmlAttributes::value(const QString& qName) const
{
    // An absent name gives index -1, which the overload by position turns into an empty string.
    return value(index(qName));
}

// The comparison is case-sensitive and includes the prefix: "href" does not find "xlink:href".
int XmlAttributes::index(const QString& qName) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).qName == qName)
            return i;
    }
    return -1;
}

XmlDefaultHandler::~XmlDefaultHandler() = default;

bool XmlDefaultHandler::startElement(const QString&, const QString&, const QString&,
                                     const XmlAttributes&)
{
    return true;
}

bool XmlDefaultHandler::endElement(const QString&, const QString&, const QString&)
{
    return true;
}

bool XmlDefaultHandler::characters(const QString&)
{
    return true;
}

bool XmlDefaultHandler::ignorableWhitespace(const QString&)
{
    return true;
}

bool XmlDefaultHandler::processingInstruction(const QString&, const QString&)
{
    return true;
}

bool XmlDefaultHandler::fatalError(const XmlParseError&)
{
    return true;
}

namespace XmlReader
{

XmlReadResult parse(const QByteArray& data, XmlDefaultHandler& handler)
{
    // 16 bytes ending in three zeros leave 13 to read. Zeros before the last other byte stay in
    // the data.
    qsizetype end = data.size();
    while (end > 0 && data.at(end - 1) == '\0')
        --end;
    QXmlStreamReader reader(data.left(end));
    XmlReadResult result;
    bool go = true;
    while (go && !reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // The first start tag is the root; later ones must not replace it.
            if (result.root.isEmpty())
                result.root = reader.qualifiedName().toString();
            go = handler.startElement(reader.namespaceUri().toString(), reader.name().toString(),
                                      reader.qualifiedName().toString(),
                                      XmlAttributes(reader.attributes()));
            break;
        case QXmlStreamReader::EndElement:
            go = handler.endElement(reader.namespaceUri().toString(), reader.name().toString(),
                                    reader.qualifiedName().toString());
            break;
        // One element's text can come in several calls, for example around a comment, so a handler
        // has to collect it. Whitespace between elements arrives here too.
        case QXmlStreamReader::Characters:
            go = handler.characters(reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            go = handler.processingInstruction(reader.processingInstructionTarget().toString(),
                                               reader.processingInstructionData().toString());
            break;
        // Comments, the document type and the document's start and end have no callback.
        default:
            break;
        }
    }
    // An error also ends the loop, as atEnd() is then true. The return value of fatalError() does
    // not matter, since reading is already over.
    if (reader.hasError()) {
        result.error = {reader.errorString(), reader.lineNumber(), reader.columnNumber()};
        handler.fatalError(result.error);
        return result;
    }
    // A stop by the handler leaves wellFormed false but does not call fatalError(); root keeps the
    // name read so far.
    if (!go) {
        result.error = {QStringLiteral("reading stopped by the handler"), reader.lineNumber(),
                        reader.columnNumber()};
        return result;
    }
    result.wellFormed = !result.root.isEmpty();
    return result;
}

} // namespace XmlReader

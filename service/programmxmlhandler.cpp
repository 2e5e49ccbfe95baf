/*
 * Fills broadcasts from attributes alone: an item start tag appends a record, and the start tags
 * of its child elements hand their attributes to one read function each, which writes to the last
 * record of sendungList. Element text matters only for the paging values and the time stamp, which
 * endElement takes from the base's buffer. The conversions of dates and weekday lists are static
 * and keep no state.
 */
#include "programmxmlhandler.h"

#include "feedvalues.h"
#include "sendung.h"

#include <QDate>
#include <QTime>

using FeedValue::toInt;

namespace
{
QString textOf(const XmlAttributes& attributes, const char* name)
{
    return attributes.value(QLatin1String(name));
}

int numberOf(const XmlAttributes& attributes, const char* name)
{
    return toInt(textOf(attributes, name));
}
} // namespace

bool ProgrammXMLHandler::startElement(const QString&, const QString&, const QString& qName,
                                      const XmlAttributes& attributes)
{
    if (qName == QLatin1String("item")) {
        // Tested inside the branch, so an item without a list is skipped and never treated as a
        // child element.
        if (sendungList) {
            auto* sendung = new cSendung; // the list's
            // Appended before its attributes are read, and also when it has none: the child
            // elements that follow find their broadcast as the last entry and would otherwise
            // overwrite the one before.
            sendungList->append(sendung);
            if (!attributes.isEmpty())
                readItem(sendung, attributes);
        }
    } else if (cSendung* sendung = attributes.isEmpty() ? nullptr : lastOf(sendungList)) {
        // Child elements before the first item have no broadcast to fill.
        if (qName == QLatin1String("zeit"))
            readZeit(sendung, attributes);
        else if (qName == QLatin1String("sendung"))
            readSendung(sendung, attributes);
        else if (qName == QLatin1String("vorschau"))
            readVorschau(sendung, attributes);
        else if (qName == QLatin1String("inhalt"))
            readInhalt(sendung, attributes);
        else if (qName == QLatin1String("bild"))
            readBild(sendung, attributes);
    }
    // The end tag does not empty the buffer, so this must happen at each start tag. Without it a
    // MorePages of 1 followed directly by a Page of 2 would be read as page 12.
    text.clear();
    return true;
}

bool ProgrammXMLHandler::endElement(const QString&, const QString&, const QString& qName)
{
    if (qName == QLatin1String("MorePages"))
        morePages = toInt(text);
    else if (qName == QLatin1String("Page"))
        page = toInt(text);
    else if (qName == QLatin1String("timestamp"))
        assign(timestamp, text);
    return true;
}

QString ProgrammXMLHandler::datumFromFeed(const QString& text)
{
    // Read as plain date and time: a moment that a change of daylight saving time skips in the
    // local zone keeps its text.
    const QDate date = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
    // The text is cut after the eighth character: 202403310230 gives 20240331 and 0230 and becomes
    // 2024-03-31T02:30:00. The feed has no seconds, so they come out as 00.
    const QTime time = QTime::fromString(text.mid(8), QStringLiteral("hhmm"));
    // The length is tested as well, so a text with missing or extra characters is refused as a
    // whole. The result is then empty but not a null string.
    if (text.size() != 12 || !date.isValid() || !time.isValid())
        return QString("");
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') +
           time.toString(QStringLiteral("HH:mm:ss"));
}

QList<int> ProgrammXMLHandler::weekdaysFromFeed(const QString& text)
{
    QList<int> weekdays;
    // Splitting an empty text would give one empty part and so a list holding a single 0.
    if (text.isEmpty())
        return weekdays;
    const QStringList parts = text.split(QLatin1Char(','));
    // Empty parts keep their place: 1,,3 gives 1, 0 and 3.
    for (const QString& part : parts)
        weekdays.append(toInt(part));
    return weekdays;
}

void ProgrammXMLHandler::readItem(cSendung* s, const XmlAttributes& a)
{
    s->setChannelId(numberOf(a, "ch_id"));
    s->setSendungId(numberOf(a, "send_id"));
    s->setOrig(textOf(a, "orig"));
    s->setVorschauId(numberOf(a, "vor_id"));
    s->setGenre(numberOf(a, "genre")); // also forgets the genre's name
}

void ProgrammXMLHandler::readZeit(cSendung* s, const XmlAttributes& a)
{
    // A date that cannot be read still replaces the earlier one, with an empty text.
    s->setDatum(datumFromFeed(textOf(a, "datum")));
    s->setDauer(numberOf(a, "dauer"));
}

void ProgrammXMLHandler::readSendung(cSendung* s, const XmlAttributes& a)
{
    s->setSendungName(textOf(a, "name"));
    s->setSendungBeschreibung(textOf(a, "desc"));
    s->setWiederholungsArt(numberOf(a, "rep_art"));
    s->setWiederholungsArtDetails(numberOf(a, "rep_art_details"));
    s->setHomepage(textOf(a, "web_link"));
    s->setWiederholungTage(weekdaysFromFeed(textOf(a, "rep_tage")));
}

// The names hl and desc occur in inhalt too, and desc also in sendung; only the element they stand
// in decides which field they fill.
void ProgrammXMLHandler::readVorschau(cSendung* s, const XmlAttributes& a)
{
    s->setVorschauHeadline(textOf(a, "hl"));
    s->setVorschauBeschreibung(textOf(a, "desc"));
    s->setVorschauAnzahlTeile(numberOf(a, "anz_teile"));
    s->setVorschauAktuellerTeil(numberOf(a, "akt_teil"));
    s->setVorschauDarstellungsart(numberOf(a, "art"));
    s->setVorschauIstTipp(numberOf(a, "ist_tipp"));
}

void ProgrammXMLHandler::readInhalt(cSendung* s, const XmlAttributes& a)
{
    s->setInhaltHeadline(textOf(a, "hl"));
    s->setInhaltBeschreibung(textOf(a, "desc"));
    s->setInhaltInterpret(textOf(a, "interpret"));
    s->setInhaltJahr(textOf(a, "jahr"));
    s->setInhaltMitwirkende(textOf(a, "mitwirkende"));
    s->setInhaltWo(textOf(a, "wo"));
    s->setInhaltInterpretInfos(textOf(a, "interpret_info"));
}

void ProgrammXMLHandler::readBild(cSendung* s, const XmlAttributes& a)
{
    s->setBild(textOf(a, "url"));
    s->setBildQuelle(textOf(a, "quelle"));
    s->setBildFotograf(textOf(a, "wer"));
}

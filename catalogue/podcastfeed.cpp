#include "podcastfeed.h"

#include "texthelpers.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>
#include <QXmlStreamReader>

#include <optional>

namespace
{
QString decodedName(const QByteArray& body)
{
    const int start = body.indexOf("<?xml");
    if (start < 0)
        return QString();
    const int end = body.indexOf('>', start);
    if (end < 0)
        return QString();
    const QByteArray declaration = body.mid(start, end - start);
    const int key = declaration.indexOf("encoding");
    if (key < 0)
        return QString();
    int open = key + 8;
    while (open < declaration.size() && declaration.at(open) != '"' && declaration.at(open) != '\'')
        ++open;
    if (open >= declaration.size())
        return QString();
    const int close = declaration.indexOf(declaration.at(open), open + 1);
    if (close < 0)
        return QString();
    return QString::fromLatin1(declaration.mid(open + 1, close - open - 1)).trimmed();
}

// An http or https address, relative ones resolved against base; empty otherwise.
QString webAddress(const QString& text, const QUrl& base)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QUrl url = base.resolved(QUrl(trimmed));
    const QString scheme = url.scheme().toLower();
    if ((scheme != "http" && scheme != "https") || url.host().isEmpty())
        return QString();
    return url.toString(QUrl::FullyEncoded);
}

// What a feed's channel holds: of each named child element the first one's text (a null text
// when there is none), and the items.
struct FeedChannel {
    QString title;
    QString link;
    QString description;
    QString logo;
    QList<PodcastFeed::Item> items;
};

// Reads a feed as it streams by, with the structure a document tree of it would give: the
// first rss element, its first child channel (else the first channel anywhere in it), the
// channel's child elements and items. The whole text must be well-formed. Element names are
// compared as written, prefix and all (namespaces are not processed).
class FeedReader
{
public:
    FeedReader(const QString& text, const QUrl& base) : m_reader(text), m_base(base)
    {
        m_reader.setNamespaceProcessing(false);
    }

    // The channel; none when there is no rss element or no channel in it.
    std::optional<FeedChannel> read()
    {
        std::optional<FeedChannel> channel;
        while (!m_reader.atEnd() && !m_rssFound) {
            if (m_reader.readNext() == QXmlStreamReader::StartElement && is(u"rss")) {
                m_rssFound = true;
                channel = readRss();
            }
        }
        // The rest must be well-formed too.
        while (!m_reader.atEnd())
            m_reader.readNext();
        return channel;
    }

    bool rssFound() const { return m_rssFound; }
    bool hasError() const { return m_reader.hasError(); }
    QString errorString() const { return m_reader.errorString(); }
    int errorLine() const { return int(m_reader.lineNumber()); }
    int errorColumn() const { return int(m_reader.columnNumber()); }

private:
    bool is(QStringView name) const { return m_reader.qualifiedName() == name; }

    // The text of the current element and all of its descendants; reads past its end.
    QString text()
    {
        const QString value = m_reader.readElementText(QXmlStreamReader::IncludeChildElements);
        return value.isNull() ? QString(QLatin1String("")) : value;
    }

    // Takes the text of the current element into target unless an earlier one was taken.
    void takeFirst(QString* target)
    {
        if (target->isNull())
            *target = text();
        else
            m_reader.skipCurrentElement();
    }

    std::optional<FeedChannel> readRss()
    {
        std::optional<FeedChannel> child;
        std::optional<FeedChannel> deeper;
        int depth = 0; // of the current element below rss
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (is(u"channel") && !child && (depth == 0 || !deeper)) {
                    (depth == 0 ? child : deeper) = readChannel();
                    continue;
                }
                ++depth;
            } else if (token == QXmlStreamReader::EndElement) {
                if (depth == 0)
                    break;
                --depth;
            }
        }
        return child ? child : deeper;
    }

    FeedChannel readChannel()
    {
        FeedChannel channel;
        bool imageSeen = false;
        while (m_reader.readNextStartElement()) {
            if (is(u"title")) {
                takeFirst(&channel.title);
            } else if (is(u"link")) {
                takeFirst(&channel.link);
            } else if (is(u"description")) {
                takeFirst(&channel.description);
            } else if (is(u"image") && !imageSeen) {
                imageSeen = true;
                QString url;
                while (m_reader.readNextStartElement()) {
                    if (is(u"url"))
                        takeFirst(&url);
                    else
                        m_reader.skipCurrentElement();
                }
                channel.logo = webAddress(url, m_base);
            } else if (is(u"item")) {
                readItem(&channel.items);
            } else {
                m_reader.skipCurrentElement();
            }
        }
        return channel;
    }

    // An item with an enclosure whose address is http or https (the first such) joins items.
    void readItem(QList<PodcastFeed::Item>* items)
    {
        PodcastFeed::Item entry;
        QString title;
        QString date;
        QString description;
        while (m_reader.readNextStartElement()) {
            if (is(u"enclosure") && entry.enclosureUrl.isEmpty()) {
                const QXmlStreamAttributes attributes = m_reader.attributes();
                entry.enclosureUrl =
                    webAddress(attributes.value(QLatin1String("url")).toString(), m_base);
                bool sized = false;
                const qint64 size =
                    attributes.value(QLatin1String("length")).trimmed().toLongLong(&sized);
                entry.enclosureSize = sized && size > 0 ? size : 0;
                entry.enclosureMimeType =
                    attributes.value(QLatin1String("type")).trimmed().toString();
                m_reader.skipCurrentElement();
            } else if (is(u"title")) {
                takeFirst(&title);
            } else if (is(u"pubDate")) {
                takeFirst(&date);
            } else if (is(u"description")) {
                takeFirst(&description);
            } else {
                m_reader.skipCurrentElement();
            }
        }
        if (entry.enclosureUrl.isEmpty())
            return;
        entry.titel = title.simplified();
        entry.datum = rssDateToDatum(date);
        entry.description = description.trimmed();
        items->append(entry);
    }

    QXmlStreamReader m_reader;
    const QUrl m_base;
    bool m_rssFound = false;
};

PodcastFeed failed(PodcastFeed feed, const QString& message, int line = 0, int column = 0)
{
    feed.ok = false;
    feed.errorLine = line;
    feed.errorColumn = column;
    feed.errorMessage = message;
    return feed;
}
} // namespace

QString PodcastFeed::decode(const QByteArray& body)
{
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(body.mid(3));
    const QString name = decodedName(body);
    if (!name.isEmpty()) {
        QStringDecoder decoder(name.toLatin1().constData());
        if (decoder.isValid()) {
            QString text = decoder.decode(body);
            if (!decoder.hasError())
                return text;
        }
    }
    return QString::fromUtf8(body);
}

PodcastFeed PodcastFeed::read(const QString& text, const QString& feedUrl)
{
    PodcastFeed feed;
    FeedReader reader(text, QUrl(feedUrl.trimmed()));
    const std::optional<FeedChannel> channel = reader.read();
    if (reader.hasError())
        return failed(feed, reader.errorString(), reader.errorLine(), reader.errorColumn());
    if (!reader.rssFound())
        return failed(feed, "No RSS element found in the XML tree.");
    if (!channel)
        return failed(feed, "No channel element found in the RSS element of the XML tree.");
    if (channel->title.isNull())
        return failed(feed, QString("XML Parser error: No %1 element found.").arg("title"));

    feed.titel = channel->title.simplified();
    feed.homepage = channel->link.trimmed();
    feed.description = channel->description.trimmed();
    feed.logo = channel->logo;
    feed.items = channel->items;
    feed.ok = true;
    return feed;
}

namespace
{
// Month 1..12 of an English or German month name (its first three letters); 0 for none.
int monthOfName(const QString& word)
{
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug",
                                          "sep", "oct", "nov", "dec", "jan", "feb", "mar", "apr",
                                          "mai", "jun", "jul", "aug", "sep", "okt", "nov", "dez"};
    const QString name = word.left(3).toLower();
    for (int i = 0; i < 24 && !name.isEmpty(); ++i)
        if (name == QLatin1String(kMonths[i]))
            return i % 12 + 1;
    return 0;
}

// The number of a token of one or two digits; -1 for anything else.
int dayOf(const QString& word)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,2}$"));
    return digits.match(word).hasMatch() ? word.toInt() : -1;
}

// A year of four digits or of two (70..99 -> 19xx, else 20xx), read from the token's start.
int yearOf(const QString& word)
{
    int digits = 0;
    while (digits < word.size() && digits < 4 && word.at(digits).isDigit())
        ++digits;
    if (digits != 2 && digits != 4)
        return -1;
    int year = word.left(digits).toInt();
    if (digits == 2)
        year += year >= 70 ? 1900 : 2000;
    return year;
}
} // namespace

QString rssDateToDatum(const QString& text)
{
    QString rest = text;
    const int comma = rest.indexOf(QLatin1Char(','));
    if (comma >= 0)
        rest = rest.mid(comma + 1);
    QStringList parts = rest.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // asctime form: "Sat Sep  3 09:19:24 2016": weekday, month, day, time, year.
    if (comma < 0 && parts.size() >= 2 && dayOf(parts.at(0)) < 0 && monthOfName(parts.at(1)))
        parts.removeFirst();
    int day = -1;
    int month = 0;
    int year = -1;
    if (monthOfName(parts.value(0)) && dayOf(parts.value(1)) > 0) {
        month = monthOfName(parts.at(0));
        day = dayOf(parts.at(1));
        for (int i = 2; i < parts.size() && year < 0; ++i)
            if (!parts.at(i).contains(QLatin1Char(':')))
                year = yearOf(parts.at(i));
    } else {
        day = dayOf(parts.value(0));
        month = monthOfName(parts.value(1));
        year = yearOf(parts.value(2));
    }
    const QDate date(year, month, day);
    if (year < 0 || !date.isValid())
        return QStringLiteral("20000000"); // the stand-in of a feed item without a date
    return date.toString(QStringLiteral("yyyyMMdd"));
}

#include "podcastfeed.h"

#include "texthelpers.h"

#include <QDate>
#include <QDomDocument>
#include <QDomElement>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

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

// Plain text of a description that may hold HTML; text without markup stays as it is.
QString plainText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.contains(QLatin1Char('<')) && !trimmed.contains(QLatin1Char('&')))
        return trimmed;
    return htmlToPlainText(trimmed).trimmed();
}

QString childText(const QDomElement& parent, const QString& name)
{
    return parent.firstChildElement(name).text();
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
    QDomDocument document("Podcast");
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(text, false, &message, &line, &column))
        return failed(feed, message, line, column);

    QDomElement rss = document.documentElement();
    if (rss.tagName() != "rss")
        rss = document.elementsByTagName("rss").item(0).toElement();
    if (rss.isNull())
        return failed(feed, "No RSS element found in the XML tree.");
    QDomElement channel = rss.firstChildElement("channel");
    if (channel.isNull())
        channel = rss.elementsByTagName("channel").item(0).toElement();
    if (channel.isNull())
        return failed(feed, "No channel element found in the RSS element of the XML tree.");
    const QDomElement title = channel.firstChildElement("title");
    if (title.isNull())
        return failed(feed, QString("XML Parser error: No %1 element found.").arg("title"));

    const QUrl base(feedUrl.trimmed());
    feed.titel = title.text().simplified();
    feed.homepage = childText(channel, "link").trimmed();
    feed.description = plainText(childText(channel, "description"));
    const QDomElement image = channel.firstChildElement("image");
    if (!image.isNull())
        feed.logo = webAddress(childText(image, "url"), base);

    for (QDomElement item = channel.firstChildElement("item"); !item.isNull();
         item = item.nextSiblingElement("item")) {
        Item entry;
        for (QDomElement enclosure = item.firstChildElement("enclosure"); !enclosure.isNull();
             enclosure = enclosure.nextSiblingElement("enclosure")) {
            entry.enclosureUrl = webAddress(enclosure.attribute("url"), base);
            if (entry.enclosureUrl.isEmpty())
                continue;
            bool sized = false;
            const qint64 size = enclosure.attribute("length").trimmed().toLongLong(&sized);
            entry.enclosureSize = sized && size > 0 ? size : 0;
            entry.enclosureMimeType = enclosure.attribute("type").trimmed();
            break;
        }
        if (entry.enclosureUrl.isEmpty())
            continue;
        entry.titel = childText(item, "title").simplified();
        entry.datum = rssDateToDatum(childText(item, "pubDate"));
        entry.description = childText(item, "description").trimmed();
        feed.items.append(entry);
    }
    feed.ok = true;
    return feed;
}

QString PodcastFeed::Item::plainDescription() const
{
    return plainText(description);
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

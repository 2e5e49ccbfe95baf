#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// An RSS feed as the podcast refresh reads it.
struct PodcastFeed {
    struct Item {
        QString enclosureUrl; // trimmed, resolved against the feed's address
        qint64 enclosureSize = 0;
        QString enclosureMimeType;
        QString titel;
        QString datum; // "yyyyMMdd"
        // The description as the feed holds it (trimmed); it may hold HTML.
        QString description;
    };

    bool ok = false;
    // Where and why the feed could not be read (line and column 0 for a missing element).
    int errorLine = 0;
    int errorColumn = 0;
    QString errorMessage;

    QString titel; // as the feed holds it; it may hold HTML
    QString homepage;
    QString description; // as the feed holds it (trimmed); it may hold HTML
    QString logo;        // empty when the channel has no usable image
    QList<Item> items;

    // Text of the feed's bytes: the UTF-8 byte-order mark, else the encoding its XML declaration
    // names (in either kind of quotes), else UTF-8; a name no decoder knows gives UTF-8.
    static QString decode(const QByteArray& body);
    // Reads rss/channel: the channel's own title (required), link, description and image url,
    // and every item with an enclosure whose address is http or https (the first such
    // enclosure). Descriptions are read as they stand. Relative addresses are resolved
    // against feedUrl. Namespaces are not processed, so undeclared prefixes do no harm.
    static PodcastFeed read(const QString& text, const QString& feedUrl);
};

// The date of an RSS date text ("Mon, 07 Dec 2009 22:39:03 +0000") as "yyyyMMdd". The weekday
// and the time with its zone are not looked at; month names are English or German; a two-digit
// year below 70 is 20xx, from 70 on 19xx. Parts that cannot be read give 0 (a missing year
// gives 2000), so an empty text gives "20000000".
QString rssDateToDatum(const QString& text);

/*
 * Turns the raw text of a link into parts and a command, and answers what a caller must know
 * before acting on it. Parsing happens once; the accessors then work on the stored parts and
 * command. One keyword table serves both directions, from text to command and from command back to
 * its keyword. The arguments of a timer link have their own helpers: a decoder for the title, and
 * a period class that makes all its checks in the constructor and keeps the verdict.
 */
#include "links.h"

#include "texthelpers.h"

#include <QUrl>

namespace
{
struct CommandRow {
    const char* keyword;
    // Counts the scheme and keyword parts too: 3 asks for one argument at index 2, 6 for four at
    // indexes 2 to 5.
    int minParts;
    Link::Command command;
};

// Tested in this order; the first keyword the second part contains wins.
const CommandRow kCommands[] = {
    {"channelid", 3, Link::ChannelId},
    {"recordchannel", 3, Link::RecordChannel},
    {"timer", 6, Link::Timer},
    {"podcast", 3, Link::Podcast},
    {"CUSTOMURL", 5, Link::CustomUrl},
    {"StreamId", 3, Link::StreamId},
    {"ADDTOFAV", 3, Link::AddToFav},
    {"quit", 2, Link::Quit},
    {"SystemToSleep", 2, Link::SystemToSleep},
};

const QString kScheme = QStringLiteral("qlradio");
} // namespace

Link Link::parse(const QString& text)
{
    Link link;
    link.m_text = text;
    QString normalized = text;
    normalized.replace(QLatin1String("%7C"), QLatin1String("|"));
    normalized.replace(QLatin1String("%7c"), QLatin1String("|"));
    link.m_parts = normalized.split('|');
    // The command is still None here, so text without a bar or without the scheme in its first
    // part comes back as None, with its parts kept for the log.
    if (link.m_parts.size() < 2 || !link.m_parts.first().contains(kScheme))
        return link;
    const QString name = link.m_parts.at(1);
    // Splash stands outside the table and is tested first, with case respected, unlike the table's
    // keywords.
    if (link.m_parts.size() > 2 && name.contains(QLatin1String("splash"))) {
        link.m_command = Splash;
        return link;
    }
    for (const CommandRow& row : kCommands) {
        if (!name.contains(QLatin1String(row.keyword), Qt::CaseInsensitive))
            continue;
        // The first matching keyword ends the search even with too few parts. "qlradio|timer|5"
        // has 3 of 6 parts and stays None; no later row is tried.
        if (link.m_parts.size() >= row.minParts)
            link.m_command = row.command;
        return link;
    }
    return link;
}

QString Link::keyword(Command command)
{
    if (command == Splash)
        return QStringLiteral("splash");
    for (const CommandRow& row : kCommands) {
        if (row.command == command)
            return QString::fromLatin1(row.keyword);
    }
    return QString();
}

bool Link::needsConfirmation() const
{
    switch (m_command) {
    case RecordChannel:
    case Timer:
    case Podcast:
    case CustomUrl:
    case AddToFav:
        return true;
    default:
        return false;
    }
}

QString Link::forLog() const
{
    QStringList parts;
    for (const QString& part : m_parts)
        parts.append(partForLog(part));
    return parts.join('|');
}

QString Link::partForLog(const QString& part)
{
    // An address may also come percent-encoded as a whole.
    const QString decoded = QUrl::fromPercentEncoding(part.toUtf8());
    const QString shown = urlForLog(decoded);
    // The decoded form is shown only when there was something to strip from it; otherwise the part
    // goes through as it came, so ordinary text keeps its escapes in the log.
    return shown != decoded ? shown : urlForLog(part);
}

QString Link::url() const
{
    if (m_command == Podcast || m_command == CustomUrl)
        return part(2);
    return QString();
}

bool Link::hasAllowedUrl() const
{
    if (m_command != Podcast && m_command != CustomUrl)
        return true;
    const QUrl address(url(), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    return address.isValid() && (scheme == "http" || scheme == "https") &&
           !address.host().isEmpty();
}

int Link::number(int index) const
{
    return number(part(index));
}

int Link::number(const QString& text)
{
    QString digits = text;
    // "12/" gives 12, and so does "1/2". A missing part is an empty string and gives 0, as does a
    // number too large for int.
    digits.remove('/');
    return digits.toInt();
}

QString decodeLinkText(const QString& text)
{
    static const char* const refused[] = {"%60", "%5D", "%5B", "%7E", "%5E",
                                          "%5C", "%7C", "%7D", "%7B"};
    for (const char* escape : refused) {
        if (text.contains(QLatin1String(escape)))
            return QString();
    }
    static const char* const escapes[][2] = {{"%20", " "}, {"%3A", ":"}, {"%3B", ";"},
                                             {"%3D", "="}, {"%2F", "/"}, {"%3F", "?"},
                                             {"%40", "@"}, {"%24", "$"}, {"%2B", "+"}};
    QString decoded = text;
    for (const auto& escape : escapes)
        decoded.replace(QLatin1String(escape[0]), QLatin1String(escape[1]));
    decoded.replace('+', ' ');
    // An escaped "%3B" has become ";" by now and cuts the text as well. Without any ";" indexOf
    // gives -1, for which left() returns the whole text.
    return decoded.left(decoded.indexOf(';'));
}

TimerLinkPeriod::TimerLinkPeriod(const QString& start, const QString& end, const QDateTime& now)
{
    const QString format = QString::fromLatin1(kFormat);
    // Strict length: the reader would accept shorter numbers.
    if (start.size() == 14)
        m_start = QDateTime::fromString(start, format);
    if (end.size() == 14)
        m_end = QDateTime::fromString(end, format);
    if (!m_start.isValid() || !m_end.isValid()) {
        m_problem = QStringLiteral("ungültiges Datum");
        return;
    }
    // Start 23:30 and end 00:30 written with the same date give -82800 s; one day more makes it
    // 3600 s. An end more than a day early stays negative and is refused below.
    if (m_end < m_start)
        m_end = m_end.addDays(1); // over midnight
    const qint64 seconds = m_start.secsTo(m_end);
    if (seconds <= 0 || seconds > kMaxSecs) {
        m_problem = QStringLiteral("ungültige Dauer %1 s").arg(seconds);
        return;
    }
    m_ended = m_end <= now;
    // daysTo counts calendar days, so a start late on the seventh day still passes. A period that
    // has begun but not ended passes too.
    if (m_ended || now.daysTo(m_start) > kMaxDaysAhead) {
        m_problem = QStringLiteral("Zeitraum außerhalb der nächsten Tage");
        return;
    }
    m_usable = true;
}

QString TimerLinkPeriod::startText() const
{
    return m_start.toString(QString::fromLatin1(kFormat));
}

QString TimerLinkPeriod::endText() const
{
    return m_end.toString(QString::fromLatin1(kFormat));
}

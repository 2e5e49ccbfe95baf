#include "playlist.h"

#include <QRegularExpression>

namespace
{

bool contains(const QString& line, const char* text)
{
    return line.contains(QLatin1String(text), Qt::CaseInsensitive);
}

// Lines of a tag document written on one line: "<a><b>" becomes "<a>" and "<b>".
QStringList splitRunTogetherTags(const QStringList& lines)
{
    QStringList result;
    for (const QString& line : lines) {
        if (!line.contains(QLatin1String("><"))) {
            result.append(line);
            continue;
        }
        const QStringList parts = line.split(QLatin1String("><"));
        for (QString part : parts) {
            if (!part.startsWith(QLatin1Char('<')))
                part.prepend(QLatin1Char('<'));
            if (!part.endsWith(QLatin1Char('>')))
                part.append(QLatin1Char('>'));
            result.append(part);
        }
    }
    return result;
}

// First line at or after from that contains one of the texts; -1 when none does.
int findLine(const QStringList& lines, int from, std::initializer_list<const char*> texts)
{
    for (int i = from; i < lines.size(); ++i)
        for (const char* text : texts)
            if (contains(lines.at(i), text))
                return i;
    return -1;
}

// The address of a reference tag: the first quoted value after the first "=".
QString referenceOf(const QString& line)
{
    const int equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return QString();
    QString value = line.mid(equals + 1);
    value.remove(QLatin1String("/>"));
    const QStringList parts = value.split(QLatin1Char('"'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part.trimmed().isEmpty())
            continue;
        QString entry = part;
        entry.remove(QLatin1Char('"'));
        return entry.trimmed();
    }
    return QString();
}

bool parseAsx(const QStringList& body, QStringList* entries)
{
    const QStringList lines = splitRunTogetherTags(body);
    int at = findLine(lines, 0, {"<ASX VERSION", "<ASX>"});
    if (at < 0)
        return false;
    for (;;) {
        at = findLine(lines, at, {"<ENTRY"});
        if (at < 0)
            break;
        at = findLine(lines, at, {"<REF", "<ENTRYREF"});
        if (at < 0)
            break;
        const QString entry = referenceOf(lines.at(at));
        if (!entry.isEmpty())
            entries->append(entry);
        ++at;
    }
    return true;
}

// "[header]" followed by key=value lines; the values of the keys that contain key (empty
// values are skipped: an empty entry would end the list early).
bool parseKeyed(const QStringList& lines, const char* header, const char* key, QStringList* entries)
{
    if (!contains(lines.first(), header))
        return false;
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || !contains(line.left(equals), key))
            continue;
        const QString entry = line.mid(equals + 1).trimmed();
        if (!entry.isEmpty())
            entries->append(entry);
    }
    return true;
}

// A web page or binary data answered in place of a playlist.
bool isNoPlaylist(const QString& body)
{
    static const QRegularExpression page(
        QStringLiteral("<!doctype\\s+html|<html[\\s>]|<head[\\s>]|<body[\\s>]"),
        QRegularExpression::CaseInsensitiveOption);
    const QString start = body.left(4096);
    if (page.match(start).hasMatch())
        return true;
    int control = 0;
    for (const QChar c : start) {
        const ushort u = c.unicode();
        if (u == 0 || u == 0xFFFD || (u < 0x20 && u != '\t' && u != '\n' && u != '\r'))
            ++control;
    }
    return control > 0 && control * 20 > start.size(); // over 5 % is no text
}

// An absolute address of a scheme the player plays.
bool isStreamAddress(const QString& entry)
{
    static const QRegularExpression address(QStringLiteral("^(https?|mms[ht]?|rtsp)://[^\\s/]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    return address.match(entry).hasMatch();
}

} // namespace

QStringList Playlist::parse(const QString& body)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\n\r]"));
    QStringList lines;
    for (const QString& line : body.split(lineBreaks, Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            lines.append(line);
    QStringList entries;
    if (lines.isEmpty())
        return entries;
    if (parseAsx(lines, &entries) || parseKeyed(lines, "[Reference]", "Ref", &entries) ||
        parseKeyed(lines, "[playlist]", "file", &entries))
        return entries.mid(0, kMaxEntries);
    if (isNoPlaylist(body))
        return entries;
    // Any other text: only the lines that are stream addresses count.
    for (const QString& line : qAsConst(lines)) {
        const QString entry = line.trimmed();
        if (isStreamAddress(entry))
            entries.append(entry);
        if (entries.size() == kMaxEntries)
            break;
    }
    return entries;
}

QStringList Playlist::resolve(const QStringList& entries, const QUrl& base)
{
    QStringList resolved;
    for (const QString& entry : entries) {
        const QUrl url(entry);
        if (!url.isValid())
            continue;
        if (!url.isRelative()) {
            resolved.append(entry);
            continue;
        }
        const QUrl target = base.resolved(url);
        const QString scheme = target.scheme().toLower();
        const QString address = target.toString(QUrl::FullyEncoded);
        if (target.isValid() && !address.isEmpty() &&
            (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
            !target.host().isEmpty())
            resolved.append(address);
    }
    return resolved;
}

#include "safehtml.h"

#include <QRegularExpression>
#include <QSet>

namespace
{

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// Position after the next end (any case) from from on; the end of the text when there is none.
qsizetype pastNext(const QString& text, const QString& end, qsizetype from)
{
    const qsizetype at = text.indexOf(end, from, Qt::CaseInsensitive);
    return at < 0 ? text.size() : at + end.size();
}

// Position after the ">" that closes a tag whose attributes start at from (a quoted attribute
// value may hold ">"); -1 when the text ends inside the tag.
qsizetype tagEnd(const QString& text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('>'))
            return i + 1;
        if (c != QLatin1Char('='))
            continue;
        qsizetype value = i + 1;
        while (value < text.size() && isSpace(text.at(value)))
            ++value;
        if (value < text.size() &&
            (text.at(value) == QLatin1Char('"') || text.at(value) == QLatin1Char('\''))) {
            const qsizetype close = text.indexOf(text.at(value), value + 1);
            if (close < 0)
                return -1;
            i = close;
        } else {
            i = value - 1;
        }
    }
    return -1;
}

// The value of the named attribute in a tag's attribute text; empty when it has none.
QString attribute(const QString& attributes, const QString& name)
{
    const QRegularExpression pattern(
        QStringLiteral("(?:^|[\\s/])%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))").arg(name),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(attributes);
    if (!match.hasMatch())
        return QString();
    for (int group = 1; group <= 3; ++group)
        if (match.capturedStart(group) >= 0)
            return match.captured(group);
    return QString();
}

// A colour by name or "#" and hex digits; empty for anything else.
QString colour(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(#?[0-9A-Za-z]{1,20})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The tag as it is kept (name in lower case, only a colour as attribute); empty when it goes.
QString keptTag(const QString& name, bool closing, const QString& attributes)
{
    static const QSet<QString> formatting = {
        QStringLiteral("b"),    QStringLiteral("strong"), QStringLiteral("i"),
        QStringLiteral("em"),   QStringLiteral("u"),      QStringLiteral("s"),
        QStringLiteral("sub"),  QStringLiteral("sup"),    QStringLiteral("p"),
        QStringLiteral("br"),   QStringLiteral("div"),    QStringLiteral("ul"),
        QStringLiteral("ol"),   QStringLiteral("li"),     QStringLiteral("blockquote"),
        QStringLiteral("font"), QStringLiteral("span")};
    if (!formatting.contains(name))
        return QString();
    if (closing)
        return QStringLiteral("</") + name + QLatin1Char('>');
    if (name == QLatin1String("font")) {
        if (const QString color = colour(attribute(attributes, QStringLiteral("color")));
            !color.isEmpty())
            return QStringLiteral("<font color=\"%1\">").arg(color);
    } else if (name == QLatin1String("span")) {
        static const QRegularExpression style(QStringLiteral("^\\s*color\\s*:([^;]*);?\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match =
            style.match(attribute(attributes, QStringLiteral("style")));
        if (const QString color = match.hasMatch() ? colour(match.captured(1)) : QString();
            !color.isEmpty())
            return QStringLiteral("<span style=\"color:%1\">").arg(color);
    }
    return QLatin1Char('<') + name + QLatin1Char('>');
}

} // namespace

QString safeHtml(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('<')) {
            shown += c;
            ++i;
            continue;
        }
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (text.mid(i, 4) == QLatin1String("<!--")) {
            i = pastNext(text, QStringLiteral("-->"), i + 4);
            continue;
        }
        if (next == QLatin1Char('!') || next == QLatin1Char('?')) {
            i = pastNext(text, QStringLiteral(">"), i + 2);
            continue;
        }
        const bool closing = next == QLatin1Char('/');
        const qsizetype nameStart = i + (closing ? 2 : 1);
        const QChar first = nameStart < text.size() ? text.at(nameStart) : QChar();
        if (!isAsciiLetter(first)) {
            if (closing) { // "</>" and "</ ...>" are no text
                i = pastNext(text, QStringLiteral(">"), nameStart);
            } else {
                shown += QStringLiteral("&lt;");
                ++i;
            }
            continue;
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < text.size() && !isSpace(text.at(nameEnd)) &&
               text.at(nameEnd) != QLatin1Char('/') && text.at(nameEnd) != QLatin1Char('>'))
            ++nameEnd;
        const qsizetype end = tagEnd(text, nameEnd);
        if (end < 0) // a tag the text ends in shows nothing
            break;
        const QString name = text.mid(nameStart, nameEnd - nameStart).toLower();
        i = end;
        if (!closing && (name == QLatin1String("script") || name == QLatin1String("style"))) {
            i = pastNext(text, QStringLiteral(">"), pastNext(text, QStringLiteral("</") + name, i));
            continue;
        }
        shown += keptTag(name, closing, text.mid(nameEnd, end - 1 - nameEnd));
    }
    return shown;
}

QString safeHtmlDocument(const QString& fragment)
{
    return QStringLiteral("<html><body>") + safeHtml(fragment) + QStringLiteral("</body></html>");
}

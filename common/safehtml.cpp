#include "safehtml.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>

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

// How a tag is kept. Tags that only format text stay as they are; blocks that break a line
// stay too, and those a rich text label does not know show as a paragraph so that their texts
// stay apart.
enum class Kept { No, Inline, Block };

Kept keptKind(const QString& name)
{
    static const QSet<QString> inlineTags = {QStringLiteral("b"),    QStringLiteral("strong"),
                                             QStringLiteral("i"),    QStringLiteral("em"),
                                             QStringLiteral("u"),    QStringLiteral("s"),
                                             QStringLiteral("sub"),  QStringLiteral("sup"),
                                             QStringLiteral("font"), QStringLiteral("span")};
    static const QSet<QString> blockTags = {
        QStringLiteral("p"),          QStringLiteral("br"),    QStringLiteral("div"),
        QStringLiteral("ul"),         QStringLiteral("ol"),    QStringLiteral("li"),
        QStringLiteral("blockquote"), QStringLiteral("h1"),    QStringLiteral("h2"),
        QStringLiteral("h3"),         QStringLiteral("h4"),    QStringLiteral("h5"),
        QStringLiteral("h6"),         QStringLiteral("table"), QStringLiteral("thead"),
        QStringLiteral("tbody"),      QStringLiteral("tfoot"), QStringLiteral("tr"),
        QStringLiteral("td"),         QStringLiteral("th"),    QStringLiteral("caption"),
        QStringLiteral("hr"),         QStringLiteral("dl"),    QStringLiteral("dt"),
        QStringLiteral("dd"),         QStringLiteral("pre"),   QStringLiteral("center")};
    if (inlineTags.contains(name))
        return Kept::Inline;
    if (blockTags.contains(name))
        return Kept::Block;
    return Kept::No;
}

// Blocks of HTML a rich text label takes for inline tags; they show as a paragraph (a label
// would run the text after a closing "div" into it).
bool isOtherBlock(const QString& name)
{
    static const QSet<QString> tags = {
        QStringLiteral("section"), QStringLiteral("article"), QStringLiteral("header"),
        QStringLiteral("footer"),  QStringLiteral("nav"),     QStringLiteral("main"),
        QStringLiteral("aside"),   QStringLiteral("figure"),  QStringLiteral("figcaption"),
        QStringLiteral("details"), QStringLiteral("summary"), QStringLiteral("fieldset"),
        QStringLiteral("legend"),  QStringLiteral("form"),    QStringLiteral("hgroup"),
        QStringLiteral("dir"),     QStringLiteral("menu"),    QStringLiteral("noscript"),
        QStringLiteral("address")};
    return tags.contains(name);
}

// The tag as it is kept (name in lower case, only a colour as attribute); empty when it goes.
QString keptTag(QString name, bool closing, const QString& attributes, bool* block)
{
    if (isOtherBlock(name))
        name = QStringLiteral("p");
    const Kept kind = keptKind(name);
    if (kind == Kept::No)
        return QString();
    if (kind == Kept::Block)
        *block = true;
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

// The safe form of text; block tells whether a kept tag breaks a line.
QString filtered(const QString& text, bool* block)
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
        shown += keptTag(name, closing, text.mid(nameEnd, end - 1 - nameEnd), block);
    }
    return shown;
}

} // namespace

QString safeHtml(const QString& text)
{
    bool block = false;
    return filtered(text, &block);
}

QString safeHtmlKeepingLines(const QString& text)
{
    bool block = false;
    QString shown = filtered(text, &block);
    if (!block) {
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        shown.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    }
    return shown;
}

QString safeHtmlDocument(const QString& fragment)
{
    return QStringLiteral("<html><body>") + safeHtml(fragment) + QStringLiteral("</body></html>");
}

QString plainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

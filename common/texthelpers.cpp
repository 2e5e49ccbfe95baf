/*
 * Turns stored date texts, addresses, titles and HTML into the forms that screens, logs and file
 * names use. The date functions parse with one fixed format and print through QLocale's default,
 * so setDisplayLanguage() has to run first for day names to follow the program's language. The
 * HTML functions filter their input through safeHtmlDocument() before Qt parses it.
 */
#include "texthelpers.h"

#include "safehtml.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace
{
const char* const kDateFormat = "yyyy-MM-ddTHH:mm:ss";

QString formatDateText(const QString& text, const QString& format)
{
    if (text.isEmpty())
        return QString("");
    return displayDateText(dateTimeFromString(text), format);
}
} // namespace

void setDisplayLanguage(const QString& language)
{
    QLocale::setDefault(QLocale(language));
}

QString displayDateText(const QDateTime& dateTime, const QString& format)
{
    return QLocale().toString(dateTime, format);
}

QString urlForLog(const QUrl& url)
{
    // The text overload comes back here only with a valid URL, so the two cannot call each other
    // endlessly.
    if (!url.isValid())
        return urlForLog(url.toString(QUrl::None));
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString urlForLog(const QString& url)
{
    const QString text = url.trimmed();
    // A local path has no query or user part: it stays as it is.
    if (text.startsWith(QLatin1Char('/')))
        return url;
    const QUrl parsed(text);
    if (parsed.isValid())
        return urlForLog(parsed);
    // Not even a valid address: the same parts are cut from its text.
    static const QRegularExpression userInfo(QStringLiteral("^([^:/?#]*://)[^/?#]*@"));
    // Without "?" or "#" indexOf() gives -1, and left(-1) keeps the whole text.
    QString shown = text.left(text.indexOf(QRegularExpression(QStringLiteral("[?#]"))));
    return shown.replace(userInfo, QStringLiteral("\\1"));
}

QDateTime dateTimeFromString(const QString& text)
{
    if (text.isEmpty())
        return QDateTime();
    // The whole text has to match: one with milliseconds or a zone suffix gives an invalid
    // QDateTime.
    return QDateTime::fromString(text, kDateFormat);
}

QString dateTimeToString(const QDateTime& dateTime)
{
    return dateTime.toString(kDateFormat);
}

QString timeStringUhr(const QString& text)
{
    // Checked here too, or an empty time would still get the suffix.
    if (text.isEmpty())
        return QString("");
    return formatDateText(text, "HH:mm") + QCoreApplication::translate("Player", " Uhr");
}

QString timeString(const QString& text)
{
    return formatDateText(text, "HH:mm");
}

QString dateString(const QString& text)
{
    return formatDateText(text, "dd.MM.yyyy");
}

QString dayDateString(const QString& text)
{
    return formatDateText(text, "ddd, dd.MM.yyyy");
}

QString makeFileName(const QString& title)
{
    QString name = title.trimmed();
    // Umlauts are spelled out before the loop, which would turn them into "_".
    name.replace(QChar(0xE4), "ae");
    name.replace(QChar(0xFC), "ue");
    name.replace(QChar(0xF6), "oe");
    name.replace(QChar(0xC4), "Ae");
    name.replace(QChar(0xDC), "Ue");
    name.replace(QChar(0xD6), "Oe");
    name.replace(QChar(0xDF), "ss");
    for (QChar& c : name) {
        const ushort u = c.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                          (u >= '0' && u <= '9') || u == ' ' || u == '-' || u == '(' || u == ')' ||
                          u == '_';
        if (!keep)
            c = QChar('_');
    }
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && name.at(start) == QChar('_'))
        ++start;
    while (end > start && name.at(end - 1) == QChar('_'))
        --end;
    name = name.mid(start, end - start);
    return name.isEmpty() ? QString("_") : name;
}

QString htmlToPlainText(const QString& html)
{
    return QTextDocumentFragment::fromHtml(safeHtmlDocument(html)).toPlainText().trimmed();
}

QString htmlToPlainLine(const QString& html)
{
    return htmlToPlainText(html).simplified();
}

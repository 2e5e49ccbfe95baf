#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

// Date texts of the database ("yyyy-MM-ddTHH:mm:ss", local time) and their display forms.
QDateTime dateTimeFromString(const QString& text);
QString dateTimeToString(const QDateTime& dateTime);
QString timeStringUhr(const QString& text);
QString timeString(const QString& text);
QString dateString(const QString& text);
QString dayDateString(const QString& text);

// Every date shown on a screen goes through one locale: the program's language, set once at
// start from the translation (QLocale's default). Names of days and months follow it.
void setDisplayLanguage(const QString& language);
QString displayDateText(const QDateTime& dateTime, const QString& format);

// Every address as the logs show it: without user name, password, query and fragment (where
// stations put their tokens), also one without a host (file:, javascript:) or an invalid one.
// A local path comes back as it is.
QString urlForLog(const QUrl& url);
QString urlForLog(const QString& url);

// A file-name-safe form of a title.
QString makeFileName(const QString& title);

// Plain text of an HTML fragment, as a rich text label shows its safeHtmlDocument(), without
// white space at its ends; no scripts run and nothing is fetched.
QString htmlToPlainText(const QString& html);

// The plain text of a name or title on one line: htmlToPlainText() with its line ends and runs
// of white space made single spaces.
QString htmlToPlainLine(const QString& html);

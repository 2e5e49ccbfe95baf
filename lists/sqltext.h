#pragma once

#include <QSqlQuery>
#include <QString>

// Helpers of the filter models' statement templates.

// The template with its first "%1" replaced by the value (inserted as it stands).
inline QString fill(const QString& pattern, const QString& value)
{
    QString result = pattern;
    const int at = int(result.indexOf(QLatin1String("%1")));
    if (at >= 0)
        result.replace(at, 2, value);
    return result;
}

// Runs a statement on this thread's connection of the database; a failed statement gives a
// query without rows.
QSqlQuery runQuery(const QString& statement);

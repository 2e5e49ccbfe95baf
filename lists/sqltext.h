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

// Genre trees. A relation table (id, main_id) names the sub-genres of each main genre; a genre
// that is no sub-genre of another is a main genre of its own, and stations, broadcasts and
// podcasts may carry such a main genre directly, with or without sub-genres under it.

// A statement of the genre ids a chosen main genre stands for: its sub-genres and itself.
QString genresOfMain(const QString& relation, int mainGenre);
// The condition that column (a genre id) is a main genre of the genres a statement lists: the
// main genre of a listed sub-genre, or a listed genre that is no sub-genre.
QString isMainGenreOf(const QString& column, const QString& relation, const QString& listed);
// The condition that column is a main genre.
QString isMainGenre(const QString& column, const QString& relation);

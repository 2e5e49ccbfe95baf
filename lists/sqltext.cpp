/*
 * Runs statements and builds the SQL conditions that tell main genres from sub-genres by a
 * relation's (id, main_id) rows.
 */
#include "sqltext.h"

#include "database.h"

QSqlQuery runQuery(const QString& statement)
{
    QSqlQuery query(Database::instance()->connection());
    query.setForwardOnly(true);
    query.exec(statement);
    return query;
}

QString genresOfMain(const QString& relation, int mainGenre)
{
    const QString id = QString::number(mainGenre);
    return "select id from " + relation + " where main_id = " + id + " union select " + id;
}

QString isMainGenreOf(const QString& column, const QString& relation, const QString& listed)
{
    // If 7 is listed and the relation holds (7, 2), column 2 passes by the first half; a listed 5
    // without a row passes by the second.
    return "( " + column + " in ( select main_id from " + relation + " where id in ( " + listed +
           " ) ) or ( " + column + " in ( " + listed + " ) and " + isMainGenre(column, relation) +
           " ) )";
}

QString isMainGenre(const QString& column, const QString& relation)
{
    return column + " not in ( select id from " + relation + " )";
}

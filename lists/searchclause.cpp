/*
 * Builds SQL pieces from typed search text; nothing is run here. searchWords cuts the text into
 * distinct words, which leave in one of three ways: folded into one literal for the ql_search
 * functions, as a LIKE pattern through likeText, or as a plain equality on names. Each way does
 * its own quoting, so a caller passes raw text and must not escape it first.
 */
#include "searchclause.h"

#include "stationsearchindex.h"

namespace
{
// The words of a text folded as the station search index holds them, joined by blanks, as a
// quoted SQL literal.
QString wordsLiteral(const QStringList& words)
{
    // Quotes are doubled after the folding, so the quoting fits exactly the text the literal
    // holds.
    QString folded = StationSearchIndex::fold(words.join(QChar(' ')));
    folded.replace(QLatin1String("'"), QLatin1String("''"));
    return "'" + folded + "'";
}
} // namespace

QStringList searchWords(const QString& text)
{
    QStringList words;
    for (const QString& word : text.split(QChar(' '), Qt::SkipEmptyParts)) {
        // "Jazz FM jazz" gives Jazz and FM: the first spelling stays, and a repeat does not count
        // towards the limit.
        if (words.contains(word, Qt::CaseInsensitive))
            continue; // LIKE ignores the case of ASCII letters: the same condition again
        words.append(word);
        if (words.size() == kMaxSearchWords)
            break;
    }
    return words;
}

QString likeText(const QString& word)
{
    QString escaped;
    escaped.reserve(word.size() + 4);
    for (QChar c : word) {
        switch (c.unicode()) {
        case 0:
            break;
        case '\'':
            escaped += "''";
            break;
        case '\\':
        case '%':
        case '_':
            escaped += '\\';
            escaped += c;
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString likeCondition(const QString& column, const QString& word, const QString& prefix,
                      const QString& suffix)
{
    return column + " like '" + prefix + likeText(word) + suffix + "'" + kLikeEscape;
}

QString buildSearchClause(const QString& text)
{
    const QStringList words = searchWords(text);
    if (words.isEmpty())
        return {};
    return "ql_search_hit( rdb_channels.id, " + wordsLiteral(words) + " )";
}

QString searchRows(const QString& text, bool relevanceFirst)
{
    return "ql_search_rows( " + wordsLiteral(searchWords(text)) +
           (relevanceFirst ? ", 1 )" : ", 0 )");
}

QString exactNameRank(const QString& text)
{
    QString name = searchWords(text).join(QChar(' ')).toLower();
    name.remove(QChar(0));
    // An equality has no wildcards, so only quotes are doubled; "%" and "_" stay as typed.
    name.replace(QLatin1String("'"), QLatin1String("''"));
    return "case when lower( rdb_stations.name ) = '" + name +
           "' or lower( rdb_stations.name || ' - ' || rdb_channels.name ) = '" + name +
           "' then 0 else 1 end";
}

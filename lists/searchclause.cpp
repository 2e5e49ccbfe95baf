#include "searchclause.h"

namespace
{
// The condition of one word over a channel, its station and their lookup lists.
QString wordCondition(const QString& word)
{
    auto like = [&word](const QString& column) { return likeCondition(column, word); };
    return "( " + like("rdb_channels.name") + " or " + like("rdb_stations.name") +
           " or rdb_stations.typ_id in ( select id from define_stationtyp where " + like("name") +
           " ) or rdb_stations.land_id in ( select id from define_land where " + like("name") +
           " ) or rdb_channels.id in ( select channel_id from relation_channel_sprachen where "
           "sprachen_id in ( select id from define_sprache where " +
           like("name") +
           " ) ) or rdb_channels.id in ( select channel_id from relation_channel_genre where "
           "genre_id in ( select id from define_genre where " +
           like("name") + " ) ) )";
}

QString joinedConditions(const QStringList& words)
{
    QStringList conditions;
    conditions.reserve(words.size());
    for (const QString& word : words)
        conditions.append(wordCondition(word));
    return conditions.join(" and ");
}

bool containsAny(const QString& word, const QString& letters)
{
    for (QChar letter : letters) {
        if (word.contains(letter))
            return true;
    }
    return false;
}
} // namespace

QStringList searchWords(const QString& text)
{
    QStringList words;
    for (const QString& word : text.split(QChar(' '), Qt::SkipEmptyParts)) {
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
    static const QString capitalUmlauts = QString::fromUtf8("ÖÄÜ");
    static const QString smallUmlauts = QString::fromUtf8("öäü");
    QStringList turned;
    bool umlaut = false;
    for (const QString& word : words) {
        if (containsAny(word, capitalUmlauts)) {
            turned.append(word.toLower());
            umlaut = true;
        } else if (containsAny(word, smallUmlauts)) {
            turned.append(word.toUpper());
            umlaut = true;
        } else {
            turned.append(word);
        }
    }
    const QString plain = joinedConditions(words);
    if (!umlaut)
        return plain;
    return "((" + plain + ") OR (" + joinedConditions(turned) + "))";
}

QString exactNameRank(const QString& text)
{
    QString name = searchWords(text).join(QChar(' ')).toLower();
    name.remove(QChar(0));
    name.replace(QLatin1String("'"), QLatin1String("''"));
    return "case when lower( rdb_stations.name ) = '" + name +
           "' or lower( rdb_stations.name || ' - ' || rdb_channels.name ) = '" + name +
           "' then 0 else 1 end";
}

#pragma once

#include <QString>
#include <QStringList>

// Typed search text in the station lists' SQL. Words reach a statement only through likeText
// or as the quoted words literal of the station search index's functions, so any typed text
// searches for itself: quotes cannot end the literal and "%", "_" and "\" match themselves
// (each LIKE carries the escape clause kLikeEscape; the index compares plain text).

// Escape clause that follows every LIKE pattern made from typed words.
inline constexpr const char* kLikeEscape = " escape '\\'";

// Words taken from a search text: a pasted text must not make a statement that takes minutes
// or that SQLite refuses.
inline constexpr int kMaxSearchWords = 10;
// The search text split at blanks (U+0020); empty pieces dropped, tabs kept inside words; a
// word that came before (ignoring case) dropped; at most the first kMaxSearchWords.
QStringList searchWords(const QString& text);
// A word as the body of a LIKE literal: "'" doubled, "\", "%" and "_" escaped with "\", NUL
// dropped.
QString likeText(const QString& word);
// "<column> like '<prefix><word><suffix>' escape '\'".
QString likeCondition(const QString& column, const QString& word, const QString& prefix = "%",
                      const QString& suffix = "%");
// The station lists' condition for a search text over rdb_channels (joined with rdb_stations):
// every word must occur in the channel's or station's name, or in the name of its station
// type, country, one of its languages or genres; ASCII letters and umlauts in any case (the
// station search index). Empty when the text holds no word.
QString buildSearchClause(const QString& text);
// The channels a search text finds as a table (channel_id, position) whose position order is
// station name, then channel name (ASCII letters in any case), the words' relevance before them
// when relevanceFirst.
QString searchRows(const QString& text, bool relevanceFirst);
// SQL that is 0 for a channel whose station name or display name ("station - channel") equals
// the search words (joined by one blank; ASCII letters in any case), else 1: exact names rank
// first. Over rdb_channels joined with rdb_stations.
QString exactNameRank(const QString& text);

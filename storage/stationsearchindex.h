#pragma once

#include <QSqlDatabase>
#include <QString>

// The station search over a copy of every channel's searched names in memory: the names of the
// channel, its station, the station's type and country, the channel's languages and genres,
// folded (ASCII letters and umlauts in small letters) and joined by blanks. A search word holds
// no blank, so it is found inside one name or not at all.
//
// install() gives a connection, over the copy:
//   ql_search_hit(channel_id, words)  1 when every word is part of the channel's names, else 0;
//   ql_search_rows(words, relevance)  a table-valued function of the channels found (columns
//     channel_id, position), in name order (station name, then channel name, each ignoring the
//     case of ASCII letters, then id), after the words' relevance when relevance is 1 (station
//     name begins with the word 20, equals it 10 more, channel name holds it 5, each genre whose
//     name holds it 2, equals it 50 more), a channel whose station (or "station - channel")
//     is named exactly as the words read together first of all. Read in position order, the first
//     rows come without the rest being sorted.
// `words` is a text of words joined by blanks; a word is found in any case of ASCII letters and
// umlauts.
//
// The copy is built when a function first needs it and again after a committed change of the
// searched tables on any connection that install() was given (changes are noted by row hooks;
// a table emptied by "delete from" without a condition is not noted). The connection's WAL
// commit hook is taken for this; it checkpoints after 1000 frames as SQLite's own one does.
namespace StationSearchIndex
{
void install(const QSqlDatabase& db);
// The text as the copy holds it: ASCII letters and umlauts (ÄÖÜ) in small letters, NUL dropped.
QString fold(const QString& text);
// Builds the copy now when it is missing or older than the last noted change, so that the next
// search need not; false when it could not be read.
bool refresh(const QSqlDatabase& db);
// True when the copy is read and no change was noted since: a search needs no reading.
bool isCurrent();
} // namespace StationSearchIndex

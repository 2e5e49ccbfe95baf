/*
 * Answers station searches inside SQLite from a copy of the searched names held in memory. Row
 * hooks on the connections given to install() note changes, and a commit holding a noted change
 * raises s_generation. Index::current() compares that count and the database file name with the
 * copy it holds, and lets build() read a new Snapshot when either differs. Both SQL functions then
 * work on a shared Snapshot that no longer changes: searchHit() tests one channel, while
 * rowsFilter() computes a whole result list that the cursor callbacks step through.
 */
#include "stationsearchindex.h"

#include "logcategories.h"

#include <QHash>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// WAL frames after which a commit checkpoints, as SQLite's own hook does.
constexpr int kCheckpointFrames = 1000;

// Counts committed changes across all connections of the process. It starts at 1 so that the 0 in
// Index::m_readGeneration can never look current before the first reading.
std::atomic<quint64> s_generation{1};

// The tables whose rows make up the searched names.
bool isSearchedTable(const char* table)
{
    // These are the tables build() reads. A table added to the queries there must be added here
    // too, or its changes would leave an outdated copy in use.
    static const char* const tables[] = {
        "rdb_channels",   "rdb_stations", "define_stationtyp",      "define_land",
        "define_sprache", "define_genre", "relation_channel_genre", "relation_channel_sprachen"};
    for (const char* name : tables) {
        if (std::strcmp(table, name) == 0)
            return true;
    }
    return false;
}

// Works on UTF-8 bytes and writes back into the same string: out never passes at, because a
// character becomes at most as long as it was, so no unread byte is overwritten.
void foldInPlace(std::string& text)
{
    std::string::size_type out = 0;
    for (std::string::size_type at = 0; at < text.size(); ++at) {
        char c = text[at];
        if (c == '\0')
            continue;
        if (c >= 'A' && c <= 'Z') {
            c = char(c + 32);
        } else if (c == '\xC3' && at + 1 < text.size()) {
            // The capital umlauts are C3 84, C3 96 and C3 9C, and their small forms lie 0x20
            // higher in the second byte: Ä (C3 84) becomes ä (C3 A4). Other characters led by C3
            // pass through with both bytes unchanged.
            const char next = text[at + 1];
            text[out++] = c;
            ++at;
            c = (next == '\x84' || next == '\x96' || next == '\x9C') ? char(next + 0x20) : next;
        }
        text[out++] = c;
    }
    text.resize(out);
}

// A NULL column gives an empty string, so a channel or station without a name still gets its
// entry.
std::string foldedColumn(sqlite3_stmt* statement, int column)
{
    // The text is fetched before its length: sqlite3_column_bytes() then reports the size of the
    // UTF-8 form, without the closing NUL.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    std::string folded(text ? text : "",
                       text ? size_t(sqlite3_column_bytes(statement, column)) : 0);
    foldInPlace(folded);
    return folded;
}

// One channel's searched names. The channel name opens the text, the genres close it.
struct Entry {
    qint64 id = 0;
    std::string text;
    // Ends of the two names that relevance() needs apart from the rest of text. For channel "live"
    // and station "radio x" the text starts "live radio x", with channelEnd 4, stationBegin 5 and
    // stationEnd 12.
    quint32 channelEnd = 0;
    quint32 stationBegin = 0;
    quint32 stationEnd = 0;
    std::vector<int> genres; // places in Snapshot::genreNames, one per link

    std::string_view span(quint32 begin, quint32 end) const
    {
        return std::string_view(text).substr(begin, end - begin);
    }
    void append(const std::string& name)
    {
        // The blank keeps neighbouring names apart: a word without a blank cannot match across the
        // end of one name and the start of the next.
        text += ' ';
        text += name;
    }
};

// byId and byName hold places in entries, so entries must keep its order once they are filled.
// After build() returns it, a snapshot is handed out as const and may be read by several
// statements at once.
struct Snapshot {
    quint64 generation = 0;
    std::vector<Entry> entries;
    QHash<qint64, int> byId;
    std::vector<int> byName; // entries in name order
    std::vector<std::string> genreNames;

    const Entry* find(qint64 id) const
    {
        const auto it = byId.constFind(id);
        return it == byId.constEnd() ? nullptr : &entries[size_t(it.value())];
    }
};

// A statement of the index's own connection, finalized when it goes.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql)
    {
        // A failed prepare leaves a null statement: next() and done() are then both false, so the
        // reading loop is skipped and the caller's done() check reports the failure.
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            m_statement = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_statement != nullptr; }
    // True while there is a row; done() tells a finished statement from a failed one.
    bool next()
    {
        if (!m_statement)
            return false;
        m_last = sqlite3_step(m_statement);
        return m_last == SQLITE_ROW;
    }
    bool done() const { return m_statement && m_last == SQLITE_DONE; }
    sqlite3_stmt* get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_last = SQLITE_OK;
};

// Names of a small lookup table by id.
bool readNames(sqlite3* db, const char* sql, QHash<qint64, std::string>& names)
{
    Statement query(db, sql);
    while (query.next()) {
        // An id whose name is NULL is left out, so that links to it add nothing to an entry, not
        // even a blank.
        if (sqlite3_column_type(query.get(), 1) != SQLITE_NULL)
            names.insert(sqlite3_column_int64(query.get(), 0), foldedColumn(query.get(), 1));
    }
    return query.done();
}

// SQLite's NOCASE order: bytes with ASCII letters in small letters, a prefix first; NULL first.
struct NameKey {
    bool null = true;
    std::string bytes;
};

// Made from the raw column and not from foldedColumn(), because NOCASE lowers ASCII letters only:
// an Ä keeps its own bytes here, while the search text holds ä.
NameKey nameKey(sqlite3_stmt* statement, int column)
{
    NameKey key;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text)
        return key;
    key.null = false;
    key.bytes.assign(text, size_t(sqlite3_column_bytes(statement, column)));
    for (char& c : key.bytes) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return key;
}

// Negative, zero or positive like memcmp. "Radio" and "radio" compare equal, "radio" comes before
// "radio 1" because the common five bytes match and it is shorter, and two NULL keys are equal.
int compareKeys(const NameKey& a, const NameKey& b)
{
    if (a.null != b.null)
        return a.null ? -1 : 1;
    const int bytes =
        std::memcmp(a.bytes.data(), b.bytes.data(), std::min(a.bytes.size(), b.bytes.size()));
    if (bytes != 0)
        return bytes;
    return a.bytes.size() < b.bytes.size() ? -1 : (a.bytes.size() > b.bytes.size() ? 1 : 0);
}

// Reads the tables in one transaction and joins them in memory. Any failed query gives null
// instead of a partly filled copy, which would silently hide channels from the search.
std::shared_ptr<Snapshot> build(sqlite3* db, quint64 generation)
{
    // A plain begin takes no lock yet; the first select fixes the state that all later ones see,
    // so links and names cannot come from different commits.
    if (sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) != SQLITE_OK)
        return nullptr;
    // Declared before the statements, hence destroyed after them: they are finalized on every
    // return path before the rollback ends the read.
    struct EndRead {
        sqlite3* db;
        ~EndRead() { sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr); }
    } endRead{db};

    QHash<qint64, std::string> types, countries, languages, genres;
    if (!readNames(db, "select id, name from define_stationtyp", types) ||
        !readNames(db, "select id, name from define_land", countries) ||
        !readNames(db, "select id, name from define_sprache", languages) ||
        !readNames(db, "select id, name from define_genre", genres))
        return nullptr;

    // Stations first, by id: one pass over each table instead of a lookup per channel.
    struct Station {
        std::string name;
        NameKey key;
        std::string typeAndCountry;
    };
    QHash<qint64, Station> stations;
    Statement stationRows(db, "select id, name, typ_id, land_id from rdb_stations");
    while (stationRows.next()) {
        sqlite3_stmt* row = stationRows.get();
        const qint64 id = sqlite3_column_int64(row, 0);
        // Rows without an id are skipped, and of several rows with the same id the first one
        // counts.
        if (sqlite3_column_type(row, 0) == SQLITE_NULL || stations.contains(id))
            continue;
        Station& station = stations[id];
        station.name = foldedColumn(row, 1);
        station.key = nameKey(row, 1);
        // An absent or unknown type or country adds neither name nor blank. The column's NULL test
        // matters because sqlite3_column_int64() gives 0 for NULL, which could be a real id.
        for (const auto& [column, names] : {std::pair{2, &types}, std::pair{3, &countries}}) {
            const auto name = names->constFind(sqlite3_column_int64(row, column));
            if (sqlite3_column_type(row, column) != SQLITE_NULL && name != names->constEnd()) {
                station.typeAndCountry += ' ';
                station.typeAndCountry += name.value();
            }
        }
    }
    if (!stationRows.done())
        return nullptr;

    auto snapshot = std::make_shared<Snapshot>();
    snapshot->generation = generation;
    // Sort keys, station first and channel second, at the same places as snapshot->entries. The
    // station keys are pointers into stations, so that hash must not be changed from here on.
    std::vector<std::pair<const NameKey*, NameKey>> names;
    Statement channels(db, "select id, station_id, name from rdb_channels");
    while (channels.next()) {
        sqlite3_stmt* row = channels.get();
        const qint64 id = sqlite3_column_int64(row, 0);
        const auto station = stations.constFind(sqlite3_column_int64(row, 1));
        // Acts as an inner join: a channel without an existing station is not searchable. The byId
        // test keeps ids unique, which the final sort relies on.
        if (sqlite3_column_type(row, 0) == SQLITE_NULL ||
            sqlite3_column_type(row, 1) == SQLITE_NULL || station == stations.constEnd() ||
            snapshot->byId.contains(id))
            continue;
        Entry entry;
        entry.id = id;
        entry.text = foldedColumn(row, 2);
        entry.channelEnd = quint32(entry.text.size());
        // The station name must follow the channel name directly, since stationBegin is taken as
        // channelEnd plus the one blank that append() writes.
        entry.append(station->name);
        entry.stationBegin = entry.channelEnd + 1;
        entry.stationEnd = quint32(entry.text.size());
        entry.text += station->typeAndCountry;
        snapshot->byId.insert(id, int(snapshot->entries.size()));
        snapshot->entries.push_back(std::move(entry));
        names.emplace_back(&station->key, nameKey(row, 2));
    }
    if (!channels.done())
        return nullptr;
    Statement spoken(db, "select channel_id, sprachen_id from relation_channel_sprachen");
    while (spoken.next()) {
        const auto at = snapshot->byId.constFind(sqlite3_column_int64(spoken.get(), 0));
        const auto name = languages.constFind(sqlite3_column_int64(spoken.get(), 1));
        if (at != snapshot->byId.constEnd() && name != languages.constEnd())
            snapshot->entries[size_t(at.value())].append(name.value());
    }
    if (!spoken.done())
        return nullptr;
    // Genres get consecutive places in the order the hash yields them. That order has no meaning;
    // it only lets genreScores() use a plain vector in place of a lookup by id.
    QHash<qint64, int> genrePlaces;
    for (auto genre = genres.constBegin(); genre != genres.constEnd(); ++genre) {
        genrePlaces.insert(genre.key(), int(snapshot->genreNames.size()));
        snapshot->genreNames.push_back(genre.value());
    }
    Statement linked(db, "select channel_id, genre_id from relation_channel_genre");
    while (linked.next()) {
        const auto at = snapshot->byId.constFind(sqlite3_column_int64(linked.get(), 0));
        const auto place = genrePlaces.constFind(sqlite3_column_int64(linked.get(), 1));
        if (at == snapshot->byId.constEnd() || place == genrePlaces.constEnd())
            continue;
        Entry& entry = snapshot->entries[size_t(at.value())];
        entry.append(snapshot->genreNames[size_t(place.value())]);
        entry.genres.push_back(place.value());
    }
    if (!linked.done())
        return nullptr;

    // Sorts places instead of entries, as byId already points into entries. Equal station and
    // channel names fall back to the unique id, so the order is the same for every reading.
    std::vector<int> order(snapshot->entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        int c = compareKeys(*names[size_t(a)].first, *names[size_t(b)].first);
        if (c == 0)
            c = compareKeys(names[size_t(a)].second, names[size_t(b)].second);
        if (c == 0)
            return snapshot->entries[size_t(a)].id < snapshot->entries[size_t(b)].id;
        return c < 0;
    });
    snapshot->byName = std::move(order);
    return snapshot;
}

// The copy, read through a connection of its own in a transaction that begins after the
// generation is taken, so every change counted before is in the copy. The connection is opened
// for each reading: a file replaced under the same name is read anew.
class Index
{
public:
    static Index& instance()
    {
        static Index index;
        return index;
    }

    // Returns the held copy or reads a new one, and null when there is no file or the reading
    // fails. The lock is held during the reading, so callers arriving meanwhile wait and can use
    // its result. Callers keep their shared pointer, so replacing m_snapshot does not touch a
    // search still running.
    std::shared_ptr<const Snapshot> current(sqlite3* asking)
    {
        const char* name = sqlite3_db_filename(asking, "main");
        // An in-memory or temporary database has no file name, and a second connection could not
        // read its content.
        if (!name || !*name)
            return nullptr;
        const std::string file = name;
        // Taken before the read begins. A commit arriving during the reading raises the count past
        // this value, so at worst the next call reads again; taken afterwards, the count could
        // cover a change the copy lacks.
        const quint64 generation = s_generation.load();
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_snapshot && m_snapshot->generation == generation && m_file == file)
            return m_snapshot;
        sqlite3* db = nullptr;
        std::shared_ptr<Snapshot> built;
        // Without SQLITE_OPEN_CREATE a missing file is an error and no empty database is created.
        // NOMUTEX suffices because this connection stays within this call.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 10000);
            built = build(db, generation);
        }
        if (!built)
            qCWarning(lcStorage, "station search names not read: %s", sqlite3_errmsg(db));
        // Needed after a failed open as well, since SQLite usually hands out a handle then too;
        // closing a null handle does nothing.
        sqlite3_close(db);
        if (!built)
            return nullptr;
        // Reached only after a successful reading. After a failure the older copy and its
        // generation stay, so isCurrent() does not report the failed state as read.
        m_snapshot = std::move(built);
        m_file = file;
        m_readGeneration = generation;
        return m_snapshot;
    }

    // Asks no lock: a reading in progress does not hold the caller.
    bool isCurrent() const { return m_readGeneration.load() == s_generation.load(); }

private:
    std::mutex m_lock;
    std::string m_file;
    std::shared_ptr<const Snapshot> m_snapshot;
    std::atomic<quint64> m_readGeneration{0}; // of m_snapshot, 0 without one
};

// What one statement's calls share: the words of their constant argument and the copy.
struct Search {
    std::vector<std::string> words;
    // Holding the pointer here keeps a statement on one copy for as long as its search is kept,
    // even when another thread reads a newer one in between.
    std::shared_ptr<const Snapshot> snapshot;
};

// The words of a words argument: folded, split at blanks.
std::vector<std::string> wordsOf(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    std::string words(text ? text : "", text ? size_t(sqlite3_value_bytes(value)) : 0);
    foldInPlace(words);
    std::vector<std::string> split;
    std::string::size_type from = 0;
    for (;;) {
        const auto blank = words.find(' ', from);
        // At the last word blank is npos and substr() stops at the end of the text. Two blanks in
        // a row give an empty word: "a  b" becomes "a", "", "b".
        split.push_back(words.substr(from, blank - from));
        if (blank == std::string::npos)
            break;
        from = blank + 1;
    }
    return split;
}

// The words a hit must hold: a word inside another one is held with it.
std::vector<std::string> matchWords(const std::vector<std::string>& words)
{
    // Longest first, so that a word can only be contained in one already kept: "rock rockabilly"
    // keeps just "rockabilly", and a repeated word is kept once. An empty word is dropped beside
    // any other; alone it stays, and hits() then finds it in every entry.
    std::vector<std::string> longestFirst = words;
    std::stable_sort(
        longestFirst.begin(), longestFirst.end(),
        [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::vector<std::string> kept;
    for (const std::string& word : longestFirst) {
        if (std::none_of(kept.begin(), kept.end(), [&word](const std::string& longer) {
                return longer.find(word) != std::string::npos;
            }))
            kept.push_back(word);
    }
    return kept;
}

// On failure the SQL error is already set on the context, so the caller only has to return.
std::unique_ptr<Search> newSearch(sqlite3_context* context, sqlite3_value* wordsValue)
{
    auto search = std::make_unique<Search>();
    search->snapshot = Index::instance().current(sqlite3_context_db_handle(context));
    if (!search->snapshot) {
        sqlite3_result_error(context, "station search names not readable", -1);
        return nullptr;
    }
    search->words = matchWords(wordsOf(wordsValue));
    return search;
}

// Calls fn with the statement's search: made on its first row and kept for the next ones (as
// long as the words argument is constant, which SQLite decides).
template <typename Fn> void withSearch(sqlite3_context* context, sqlite3_value* words, Fn fn)
{
    // Index 1 is the words argument, to which the kept search belongs. SQLite returns null here on
    // the first row and whenever it has dropped the data.
    const auto* kept = static_cast<const Search*>(sqlite3_get_auxdata(context, 1));
    if (kept) {
        fn(*kept);
        return;
    }
    std::unique_ptr<Search> search = newSearch(context, words);
    if (!search)
        return;
    // Must run before the search is handed over: sqlite3_set_auxdata() may call the deleter at
    // once, after which the search no longer exists.
    fn(*search);
    sqlite3_set_auxdata(context, 1, search.release(),
                        [](void* p) { delete static_cast<Search*>(p); });
}

// An empty list of words hits every entry, and so does a single empty word.
bool hits(const Entry& entry, const std::vector<std::string>& words)
{
    const std::string_view text(entry.text);
    for (const std::string& word : words) {
        if (text.find(word) == std::string_view::npos)
            return false;
    }
    return true;
}

// Per genre of the copy, what its name adds to a channel's relevance for the words: 2 for each
// word it holds, 50 more for each word it equals.
std::vector<qint64> genreScores(const Snapshot& snapshot, const std::vector<std::string>& words)
{
    std::vector<qint64> scores(snapshot.genreNames.size(), 0);
    for (size_t genre = 0; genre < scores.size(); ++genre) {
        const std::string& name = snapshot.genreNames[genre];
        for (const std::string& word : words) {
            // Scores add up over the words: for "rock" and "rockabilly" a genre named "rockabilly"
            // gets 2 + 52 = 54, a genre named "rock" gets 52.
            if (name.find(word) != std::string::npos)
                scores[genre] += name == word ? 52 : 2;
        }
    }
    return scores;
}

// Adds up the points of all words. With the single word "radio", a station "radio" whose channel
// is "radio live" gets 30 + 5 = 35; a station "radio x" with that channel gets 20 + 5 = 25. Genre
// points are added once per link.
qint64 relevance(const Entry& entry, const std::vector<std::string>& words,
                 const std::vector<qint64>& genreScores)
{
    qint64 sum = 0;
    const std::string_view station = entry.span(entry.stationBegin, entry.stationEnd);
    const std::string_view channel = entry.span(0, entry.channelEnd);
    for (const std::string& word : words) {
        if (station.substr(0, word.size()) == word)
            sum += station.size() == word.size() ? 30 : 20;
        if (channel.find(word) != std::string_view::npos)
            sum += 5;
    }
    for (const int genre : entry.genres)
        sum += genreScores[size_t(genre)];
    return sum;
}

// Whether the words read together (one blank between) are the station's name or the
// channel's full name, "station - channel": such a channel is what the listener typed.
bool namedExactly(const Entry& entry, const std::string& phrase)
{
    const std::string_view station = entry.span(entry.stationBegin, entry.stationEnd);
    if (station == phrase)
        return true;
    const std::string_view channel = entry.span(0, entry.channelEnd);
    const std::string_view typed(phrase);
    // The length is compared first, so the later substr() positions always lie within the phrase.
    return typed.size() == station.size() + 3 + channel.size() &&
           typed.substr(0, station.size()) == station && typed.substr(station.size(), 3) == " - " &&
           typed.substr(station.size() + 3) == channel;
}

// Empty words are left out, so extra blanks in the typed text do not prevent an exact match.
std::string phraseOf(const std::vector<std::string>& words)
{
    std::string phrase;
    for (const std::string& word : words) {
        if (word.empty())
            continue;
        if (!phrase.empty())
            phrase += ' ';
        phrase += word;
    }
    return phrase;
}

// A channel id that is not in the copy gives 0, not an error.
void searchHit(sqlite3_context* context, int, sqlite3_value** arguments)
{
    withSearch(context, arguments[1], [&](const Search& search) {
        const Entry* entry = search.snapshot->find(sqlite3_value_int64(arguments[0]));
        sqlite3_result_int(context, entry && hits(*entry, search.words) ? 1 : 0);
    });
}

// The ids of the channels a search finds, in name order, by relevance first when asked.
std::vector<qint64> foundIds(const Snapshot& snapshot, const std::vector<std::string>& words,
                             bool relevanceFirst)
{
    // The reduced words only decide what is found. Scoring below takes the full list, so a word
    // contained in another one still earns its own points.
    const std::vector<std::string> needed = matchWords(words);
    const std::vector<qint64> scores =
        relevanceFirst ? genreScores(snapshot, words) : std::vector<qint64>();
    // A channel named exactly as typed comes before any relevance of single words.
    constexpr qint64 kExactName = qint64(1) << 40;
    const std::string phrase = phraseOf(words);
    std::vector<std::pair<qint64, qint64>> found; // relevance, id
    // Walking byName yields the hits already in name order, so without relevance no sorting is
    // needed.
    for (const int at : snapshot.byName) {
        const Entry& entry = snapshot.entries[size_t(at)];
        if (!hits(entry, needed))
            continue;
        qint64 rank = 0;
        if (relevanceFirst)
            rank = relevance(entry, words, scores) + (namedExactly(entry, phrase) ? kExactName : 0);
        found.emplace_back(rank, entry.id);
    }
    if (relevanceFirst) {
        // The sort has to be stable: channels of equal rank keep the name order they were
        // collected in.
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
    }
    std::vector<qint64> ids;
    ids.reserve(found.size());
    for (const auto& hit : found)
        ids.push_back(hit.second);
    return ids;
}

// The table-valued function ql_search_rows(words, relevance): the channels found, with their
// place in the order of foundIds.
enum SearchRowsColumn { ChannelColumn = 0, PositionColumn, WordsColumn, RelevanceColumn };

// base has to stay the first member, here and in SearchRowsCursor: SQLite only knows the base
// pointer, and the callbacks cast it back to the whole struct.
struct SearchRowsTable {
    sqlite3_vtab base{};
    sqlite3* db = nullptr;
};

struct SearchRowsCursor {
    sqlite3_vtab_cursor base{};
    // The complete result of the last rowsFilter() call. at is the current row and also its
    // position value, and reaching ids.size() means the end.
    std::vector<qint64> ids;
    size_t at = 0;
};

int rowsConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** table, char**)
{
    // The column order must match SearchRowsColumn. Hidden columns are what SQLite fills from the
    // function's arguments, so words is the first argument and relevance the second.
    const int rc = sqlite3_declare_vtab(
        db, "create table x(channel_id integer, position integer, words hidden, relevance hidden)");
    if (rc != SQLITE_OK)
        return rc;
    auto* created = new SearchRowsTable;
    created->db = db;
    *table = &created->base;
    return SQLITE_OK;
}

int rowsDisconnect(sqlite3_vtab* table)
{
    delete reinterpret_cast<SearchRowsTable*>(table);
    return SQLITE_OK;
}

// Tells SQLite which arguments to pass to rowsFilter(): words as arguments[0] and, if given,
// relevance as arguments[1]. idxNum 1 records that the second one is there.
int rowsBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    int words = -1;
    int relevanceFirst = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (!constraint.usable || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        if (constraint.iColumn == WordsColumn)
            words = i;
        else if (constraint.iColumn == RelevanceColumn)
            relevanceFirst = i;
    }
    // The high cost steers the planner towards a plan that can supply the words. If none exists,
    // rowsFilter() gets no argument and returns no rows.
    if (words < 0) {
        info->estimatedCost = 1e15; // no plan without the words
        return SQLITE_OK;
    }
    info->aConstraintUsage[words].argvIndex = 1;
    // omit stops SQLite from checking the condition again on each row. rowsColumn() returns NULL
    // for the hidden columns, so such a check would reject every row.
    info->aConstraintUsage[words].omit = 1;
    if (relevanceFirst >= 0) {
        info->aConstraintUsage[relevanceFirst].argvIndex = 2;
        info->aConstraintUsage[relevanceFirst].omit = 1;
        info->idxNum = 1;
    }
    // Rows come out by ascending position anyway, so SQLite may skip its own sort for exactly that
    // order; with a LIMIT it can then stop after the first rows.
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == PositionColumn &&
        !info->aOrderBy[0].desc)
        info->orderByConsumed = 1;
    info->estimatedCost = 1000;
    info->estimatedRows = 1000;
    return SQLITE_OK;
}

int rowsOpen(sqlite3_vtab*, sqlite3_vtab_cursor** cursor)
{
    *cursor = &(new SearchRowsCursor)->base;
    return SQLITE_OK;
}

int rowsClose(sqlite3_vtab_cursor* cursor)
{
    delete reinterpret_cast<SearchRowsCursor*>(cursor);
    return SQLITE_OK;
}

// Does the whole search at once and keeps only the ids, so the copy is not needed while the rows
// are read.
int rowsFilter(sqlite3_vtab_cursor* cursor, int idxNum, const char*, int argc,
               sqlite3_value** arguments)
{
    auto* rows = reinterpret_cast<SearchRowsCursor*>(cursor);
    auto* table = reinterpret_cast<SearchRowsTable*>(cursor->pVtab);
    // SQLite may filter the same cursor repeatedly, for instance in the inner loop of a join, so
    // the previous result has to go first.
    rows->ids.clear();
    rows->at = 0;
    if (argc < 1)
        return SQLITE_OK;
    const std::shared_ptr<const Snapshot> snapshot = Index::instance().current(table->db);
    if (!snapshot) {
        // SQLite releases zErrMsg with sqlite3_free(), so the text must come from
        // sqlite3_mprintf(), and an earlier message is freed before it is replaced.
        sqlite3_free(table->base.zErrMsg);
        table->base.zErrMsg = sqlite3_mprintf("station search names not readable");
        return SQLITE_ERROR;
    }
    const bool relevanceFirst = idxNum == 1 && argc > 1 && sqlite3_value_int(arguments[1]) == 1;
    rows->ids = foundIds(*snapshot, wordsOf(arguments[0]), relevanceFirst);
    return SQLITE_OK;
}

int rowsNext(sqlite3_vtab_cursor* cursor)
{
    ++reinterpret_cast<SearchRowsCursor*>(cursor)->at;
    return SQLITE_OK;
}

int rowsEof(sqlite3_vtab_cursor* cursor)
{
    const auto* rows = reinterpret_cast<SearchRowsCursor*>(cursor);
    return rows->at >= rows->ids.size();
}

int rowsColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column)
{
    const auto* rows = reinterpret_cast<SearchRowsCursor*>(cursor);
    if (column == ChannelColumn)
        sqlite3_result_int64(context, rows->ids[rows->at]);
    else if (column == PositionColumn)
        sqlite3_result_int64(context, qint64(rows->at));
    else
        sqlite3_result_null(context);
    return SQLITE_OK;
}

// The position serves as rowid, as it is unique within one result; it does not identify a channel
// across searches.
int rowsRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid)
{
    *rowid = sqlite3_int64(reinterpret_cast<SearchRowsCursor*>(cursor)->at);
    return SQLITE_OK;
}

sqlite3_module searchRowsModule()
{
    sqlite3_module module{};
    module.xConnect = &rowsConnect; // no xCreate: the table exists in every connection
    module.xBestIndex = &rowsBestIndex;
    module.xDisconnect = &rowsDisconnect;
    module.xOpen = &rowsOpen;
    module.xClose = &rowsClose;
    module.xFilter = &rowsFilter;
    module.xNext = &rowsNext;
    module.xEof = &rowsEof;
    module.xColumn = &rowsColumn;
    module.xRowid = &rowsRowid;
    return module;
}

// A connection's changes of the searched tables since its last commit.
struct ConnectionChanges {
    bool searched = false;
};

// Runs for each changed row before the commit, so it only sets a mark. Raising the count here
// would let a reader store the old content under the new count.
void noteRow(void* changes, int, const char* database, const char* table, sqlite3_int64)
{
    if (std::strcmp(database, "main") == 0 && isSearchedTable(table))
        static_cast<ConnectionChanges*>(changes)->searched = true;
}

// Runs once a commit is in the file, so a copy read after the count was taken holds it.
int committed(void* changes, sqlite3* db, const char* database, int frames)
{
    auto* noted = static_cast<ConnectionChanges*>(changes);
    if (noted->searched) {
        // Cleared so that later commits that touch no searched table leave the copy valid.
        noted->searched = false;
        ++s_generation;
    }
    // Setting a WAL hook replaces SQLite's automatic checkpoint; without this step the WAL file
    // would keep growing. The checkpoint's result is not passed on, so a busy database does not
    // turn a finished commit into an error.
    if (frames >= kCheckpointFrames)
        sqlite3_wal_checkpoint(db, database);
    return SQLITE_OK;
}

// The noted rows never reached the file, so the next commit must not count them.
void rolledBack(void* changes)
{
    static_cast<ConnectionChanges*>(changes)->searched = false;
}

// Null when the driver is missing or its handle is not an SQLite one. The type name is checked
// first because constData() is then read as a pointer to sqlite3*.
sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}
} // namespace

namespace StationSearchIndex
{
void install(const QSqlDatabase& db)
{
    sqlite3* handle = handleOf(db);
    if (!handle)
        return;
    auto* changes = new ConnectionChanges;
    // The changes live as long as the connection: the first function frees them when it goes.
    sqlite3_create_function_v2(handle, "ql_search_hit", 2, SQLITE_UTF8, changes, &searchHit,
                               nullptr, nullptr,
                               [](void* p) { delete static_cast<ConnectionChanges*>(p); });
    // Static because SQLite keeps the pointer to the module instead of copying it, so it has to
    // outlive every connection.
    static const sqlite3_module rows = searchRowsModule();
    sqlite3_create_module_v2(handle, "ql_search_rows", &rows, nullptr, nullptr);
    // A connection has one hook of each kind, so another caller setting one of these three later
    // would end the noting of changes here. Counting also depends on WAL mode, as SQLite calls the
    // WAL hook only there.
    sqlite3_update_hook(handle, &noteRow, changes);
    sqlite3_rollback_hook(handle, &rolledBack, changes);
    sqlite3_wal_hook(handle, &committed, changes);
}

// Uses the same folding as the copy, so text prepared here compares equal to the names in it.
QString fold(const QString& text)
{
    std::string folded = text.toStdString();
    foldInPlace(folded);
    return QString::fromStdString(folded);
}

// Also false for a connection that is not SQLite or has no database file.
bool refresh(const QSqlDatabase& db)
{
    sqlite3* handle = handleOf(db);
    return handle && Index::instance().current(handle) != nullptr;
}

bool isCurrent()
{
    return Index::instance().isCurrent();
}

} // namespace StationSearchIndex

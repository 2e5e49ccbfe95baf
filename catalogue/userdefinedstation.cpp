/*
 * Keeps the listener's own stations in the database: load() fills the members from a row, save()
 * writes them back and remove() deletes the row. A row id of 0 marks a station that is not stored
 * yet. The recently played table holds these stations under the shifted id, so statements on it
 * add kUserStationOffset. Genre names and main genre are queried on each call, while the stream
 * record is built once.
 */
#include "userdefinedstation.h"

#include "feedrecords.h"
#include "listrefresh.h"
#include "sqlhelpers.h"

#include <QCoreApplication>
#include <QMutexLocker>

namespace
{
// Placeholder genre of own stations whose genre has no main genre.
const int kDefaultUserGenre = 95;
} // namespace

QString cUserDefinedStation::getGenreNames() const
{
    const QString names = joinedNames(
        "SELECT define_genre.name FROM define_genre where define_genre.id = ?", m_genreId);
    return names.isEmpty() ? QCoreApplication::translate("cChannel", "TEXT_GENRE_UNBEKANNT")
                           : names;
}

// Builds the single record on the first call, under the lock so that concurrent callers do not add
// a second one. The station keeps ownership of the returned pointer.
QList<const StreamRecord*> cUserDefinedStation::getStreams() const
{
    QMutexLocker locker(&m_lazyLock);
    if (!m_streamsLoaded) {
        auto stream = std::make_unique<StreamRecord>();
        stream->setUrl(m_streamUrl);
        m_streams.push_back(std::move(stream));
        m_streamsLoaded = true;
    }
    return {m_streams.front().get()};
}

bool cUserDefinedStation::load(int id)
{
    QSqlQuery query = Sql::run(
        "SELECT name ,homepage,genre_id ,format_id ,stream_url FROM rdb_user_stations WHERE id = ?",
        {id});
    // A station whose row is gone (a stale recently played entry) does not load.
    if (!query.isActive() || !query.next())
        return false;
    setId(id);
    m_name = query.value(0).toString();
    m_homepage = query.value(1).toString();
    m_genreId = query.value(2).toInt();
    m_formatId = query.value(3).toInt();
    m_streamUrl = query.value(4).toString();
    return true;
}

void cUserDefinedStation::addToRecent()
{
    const int recentId = getId() + kUserStationOffset;
    // Deleting first leaves one entry per station and makes a replayed one the newest insert.
    Sql::exec("delete FROM rdb_recent_sender where id = ?", {recentId});
    Sql::exec("insert INTO rdb_recent_sender (id) values(?)", {recentId});
}

QString cUserDefinedStation::getLogoUrlForGenre(const QString&) const
{
    return getLogoUrl();
}

QString cUserDefinedStation::getLogoUrl() const
{
    const int mainGenre = getMainGenreId();
    // A genre without a main genre gives 0 here, which is replaced by the placeholder genre.
    return placeholderLogoUrl(QString::number(mainGenre == 0 ? kDefaultUserGenre : mainGenre));
}

int cUserDefinedStation::getMainGenreId() const
{
    return Sql::firstValue("SELECT relation_genre_genre.main_id FROM relation_genre_genre where "
                           "relation_genre_genre.id = ? LIMIT 1",
                           {m_genreId})
        .toInt();
}

bool cUserDefinedStation::save()
{
    const bool isNew = getId() == 0;
    // The order must match the placeholders of both statements; the id comes last, for the where
    // clause of the update.
    QVariantList binds = {getDisplayName(), getHomepage(), m_genreId, m_formatId, m_streamUrl};
    if (!isNew)
        binds.append(getId());
    QSqlQuery query = Sql::run(
        isNew
            ? "insert into rdb_user_stations (name,homepage,genre_id,format_id,stream_url) "
              "values(?,?,?,?,?)"
            : "update rdb_user_stations set name=?,homepage=?,genre_id=?,format_id=?,stream_url=? "
              "where id = ?",
        binds);
    if (!query.isActive())
        return false;
    // With the new id set, the next save() updates this row instead of inserting another.
    if (isNew)
        setId(query.lastInsertId().toInt());
    return true;
}

bool cUserDefinedStation::remove()
{
    const bool removed = Sql::exec("delete from rdb_user_stations where id=?", {getId()});
    // Runs even when the first delete failed; the return value reports only the station's row.
    Sql::exec("delete FROM rdb_recent_sender where id = ?", {getId() + kUserStationOffset});
    requestListRefresh();
    return removed;
}

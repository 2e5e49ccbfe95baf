/*
 * Fills a channel record from the database and answers questions about it, mostly with small
 * queries keyed by m_id. load() sets that id and the station record on which display name, logo,
 * homepage and country rest; without a station these fall back to a fixed text, an empty string or
 * a placeholder picture. Genre names, language names, streams and the main genre are fetched on
 * request and kept under m_lazyLock. Favourites, ratings and the recent list are written straight
 * to their tables and then reported to the service.
 */
#include "channel.h"

#include "database.h"
#include "feedrecords.h"
#include "imageserver.h"
#include "listrefresh.h"
#include "servicereports.h"
#include "sqlhelpers.h"
#include "texthelpers.h"

#include <QMutexLocker>
#include <QStringList>

namespace
{
// Example: "3,,x" appends 3 and 0, as the empty part is dropped and toInt gives 0 for text that is
// no number.
void appendIds(QList<int>& list, const QString& ids)
{
    const QStringList parts = ids.split(',', Qt::SkipEmptyParts);
    for (const QString& part : parts)
        list.append(part.toInt());
}
} // namespace

// Constructor and destructor are defined here because the header only forward-declares the station
// and stream records, and their unique_ptr members need the complete types.
cChannel::cChannel() = default;
cChannel::~cChannel() = default;

// The key fills the statement's single placeholder. No rows give an empty string, which the
// callers take as not found yet.
QString cChannel::joinedNames(const QString& statement, int key)
{
    QStringList names;
    const QVariantList values = Sql::column(statement, {key});
    for (const QVariant& value : values)
        names.append(value.toString());
    return names.join(" | ");
}

QString cChannel::placeholderLogoUrl(const QString& genreId)
{
    return imageServerUrl("/bilder/platzhalter_sender_id" + genreId + "_60.gif");
}

QString cChannel::getGenreNames() const
{
    // Held during the query too, so a second thread waits for the result instead of changing the
    // string at the same time.
    QMutexLocker locker(&m_lazyLock);
    if (m_genreNames.isEmpty())
        m_genreNames =
            joinedNames("SELECT define_genre.name FROM define_genre,relation_channel_genre where "
                        "relation_channel_genre.channel_id = ? AND define_genre.id = "
                        "relation_channel_genre.genre_id",
                        m_id);
    return m_genreNames;
}

QString cChannel::getSprachenNames() const
{
    // Language relations belong to catalogue channels; an own station's row id is no key there.
    if (isUserDefined())
        return QString();
    QMutexLocker locker(&m_lazyLock);
    if (m_sprachenNames.isEmpty())
        m_sprachenNames = joinedNames(
            "SELECT define_sprache.name FROM define_sprache,relation_channel_sprachen where "
            "relation_channel_sprachen.channel_id = ? AND define_sprache.id = "
            "relation_channel_sprachen.sprachen_id",
            m_id);
    return m_sprachenNames;
}

QList<const StreamRecord*> cChannel::getStreams() const
{
    QMutexLocker locker(&m_lazyLock);
    if (!m_streamsLoaded) {
        const QVariantList ids = Sql::column("SELECT id FROM rdb_streams WHERE channel_id = ? AND "
                                             "format_id != 1 ORDER by quality DESC",
                                             {m_id});
        for (const QVariant& id : ids) {
            auto stream = std::make_unique<StreamRecord>();
            stream->load(id.toInt());
            m_streams.push_back(std::move(stream));
            m_streamsLoaded = true;
        }
    }
    // The list carries bare pointers; m_streams goes on owning the records, so callers must
    // neither delete them nor use them after the channel is gone.
    QList<const StreamRecord*> list;
    for (const auto& stream : m_streams)
        list.append(stream.get());
    return list;
}

bool cChannel::load(int id)
{
    QSqlQuery query =
        Sql::run("SELECT rdb_channels.name, rdb_channels.station_id, "
                 "rdb_channels.ratingsum, rdb_channels.ratingcount, "
                 "rdb_channels.description FROM rdb_channels WHERE rdb_channels.id = ?",
                 {id});
    // Leaves before any member is touched, so a failed load keeps the record as it was.
    if (!query.isActive() || !query.next())
        return false;
    m_id = id;
    m_name = query.value(0).toString();
    m_ratingSum = query.value(2).toInt();
    m_ratingCount = query.value(3).toInt();
    m_description = query.value(4).toString();
    auto station = std::make_unique<StationRecord>();
    station->load(query.value(1).toInt());
    m_station = std::move(station);
    return true;
}

bool cChannel::isFavorite() const
{
    return Sql::firstValue("SELECT id FROM rdb_favoriten where id = ?", {m_id}).isValid();
}

void cChannel::toggleFavorite()
{
    // An own station's row id may equal a catalogue channel's id.
    if (isUserDefined())
        return;
    // Read before the change, because it selects the statement and its opposite is the new state
    // that gets reported.
    const bool wasFavorite = isFavorite();
    Sql::exec(wasFavorite ? "delete FROM rdb_favoriten where id = ?"
                          : "insert INTO rdb_favoriten (id) values(?)",
              {m_id});
    ServiceReports::favoriteEntry(m_id, !wasFavorite);
    requestListRefresh();
}

// The own-station test comes first, so such an id never enters the list of rated channels, where
// it could block the catalogue channel with the same number.
bool cChannel::rate(int rating)
{
    // Ratings belong to catalogue channels; an own station's row id would hit another channel.
    if (isUserDefined() || !Database::instance()->addRatedChannel(m_id))
        return true;
    // Example: a rating of 4 turns ratingsum 10 and ratingcount 37 into 11 and 41, an average of
    // 41 / 11.
    Sql::exec("update rdb_channels set ratingsum = ratingsum + 1, ratingcount = ratingcount+? "
              "where id = ?",
              {rating, m_id});
    // Repeats the update on the loaded record, so its getters match the row without another load.
    m_ratingCount += rating;
    m_ratingSum += 1;
    ServiceReports::senderRating(m_id, rating);
    return true;
}

void cChannel::addToRecent()
{
    // Removing the old row first keeps one entry per channel; the new row then counts as the
    // latest, which getLastRecentChannel looks up by position.
    Sql::exec("delete FROM rdb_recent_sender where id = ?", {m_id});
    Sql::exec("insert INTO rdb_recent_sender (id) values(?)", {m_id});
    requestListRefresh();
    ServiceReports::recentStation(m_id);
}

QString cChannel::getDisplayName() const
{
    if (!m_station)
        return "nicht geladen !!!!";
    // Example: for the station "Radio A" the channel "Live" shows as "Radio A", the channel "Jazz"
    // as "Radio A - Jazz".
    if (m_name == "Live")
        return m_station->getName();
    return m_station->getName() + " - " + m_name;
}

QString cChannel::getPlainDisplayName() const
{
    return htmlToPlainLine(getDisplayName());
}

QString cChannel::getStationTypeName() const
{
    if (!m_station)
        return QString();
    QString names;
    const QVariantList values =
        Sql::column("SELECT name FROM define_stationtyp where id = ?", {m_station->typeId});
    for (const QVariant& value : values)
        names += value.toString();
    return names;
}

QString cChannel::getLandName() const
{
    if (!m_station)
        return QString();
    return Sql::firstValue("SELECT name FROM define_land where id = ?", {m_station->countryId})
        .toString();
}

QString cChannel::getLogoUrlForGenre(const QString& genreId) const
{
    const QString logo = m_station ? m_station->getLogo() : QString();
    // The station stores only the last part of the address; the base comes from the settings.
    if (!logo.isEmpty())
        return Database::instance()->getSysVal("SenderLogoBaseUrl", true) + logo;
    return placeholderLogoUrl(genreId);
}

QString cChannel::getLogoUrl() const
{
    const QString logo = m_station ? m_station->getLogo() : QString();
    if (!logo.isEmpty())
        return Database::instance()->getSysVal("SenderLogoBaseUrl", true) + logo;
    // getMainGenreId locks m_lazyLock itself and the mutex is not recursive, so this must not be
    // called with the lock held. A channel without main genre asks for the placeholder of id 0.
    return placeholderLogoUrl(QString::number(getMainGenreId()));
}

QString cChannel::getHomepage() const
{
    return m_station ? m_station->getHomepage() : QString();
}

int cChannel::getMainGenreId() const
{
    QMutexLocker locker(&m_lazyLock);
    // 0 means not found yet, so a channel without main genre is looked up again on each call. If
    // its genres belong to several main genres, LIMIT 1 without an order leaves the choice to the
    // database.
    if (m_mainGenreId == 0)
        m_mainGenreId = Sql::firstValue("SELECT main_id FROM relation_genre_genre where id IN "
                                        "(SELECT genre_id from relation_channel_genre where "
                                        "channel_id = ?) LIMIT 1",
                                        {m_id})
                            .toInt();
    return m_mainGenreId;
}

// The statement must expect the channel id first and the main genre second. A missing row gives an
// invalid value, which toInt turns into 0, the mark for no placing.
int cChannel::placing(const QString& statement, int mainGenreId) const
{
    // Charts hold catalogue channels; an own station's row id is no key there.
    if (isUserDefined())
        return 0;
    return Sql::firstValue(statement, {m_id, mainGenreId}).toInt();
}

int cChannel::getTopPlatzierung(int mainGenreId) const
{
    return placing("select platzierung from rdb_topsender_platzierung where channel_id = ? AND "
                   "main_genre_id = ?",
                   mainGenreId);
}

int cChannel::getLastTopPlatzierung(int mainGenreId) const
{
    return placing("select platzierung from rdb_topsender_last_entry_platzierung where channel_id "
                   "= ? AND main_genre_id = ?",
                   mainGenreId);
}

void cChannel::setGenreIds(const QString& ids)
{
    appendIds(m_genreIds, ids);
}

void cChannel::setSprachenIds(const QString& ids)
{
    appendIds(m_sprachenIds, ids);
}

cChannel* getLastRecentChannel()
{
    // An empty table also ends as 0 here, so 0 stands for no entry and the record cache is not
    // asked.
    const int id =
        Sql::firstValue("select id FROM rdb_recent_sender order by position DESC limit 1").toInt();
    return id == 0 ? nullptr : Database::instance()->getChannel(id);
}

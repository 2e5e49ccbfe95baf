/*
 * Stores a podcast with its episodes and keeps both up to date from its feed. A refresh starts in
 * update(), returns through ReceivedData(), is parsed and written by storeFeed() in one
 * transaction, and then the episodes are reloaded and automatic downloads started. Subscribing
 * triggers such a refresh, while unsubscribing first asks about the downloaded files. The episode
 * and unheard counts are cached, with -1 meaning unknown, so code that changes episodes has to
 * reset them.
 */
#include "podcast.h"

#include "database.h"
#include "dbtransaction.h"
#include "listrefresh.h"
#include "log.h"
#include "logcategories.h"
#include "noticehost.h"
#include "podcastfeed.h"
#include "podcastfolge.h"
#include "servicereports.h"
#include "sqlhelpers.h"
#include "texthelpers.h"
#include "transfer.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace
{
// Accepts only http and https addresses with a host. A file address or a bare name without a
// scheme is refused before a request is created.
bool isFeedAddress(const QString& url)
{
    const QUrl parsed(url.trimmed());
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == "http" || scheme == "https") && !parsed.host().isEmpty();
}
} // namespace

cPodcast::cPodcast() = default;

cPodcast::~cPodcast()
{
    // The request may still signal while it is being destroyed along with this object.
    // Disconnecting keeps ReceivedData() from running on a half-destroyed podcast.
    if (m_feedRequest)
        m_feedRequest->disconnect(this);
}

QString cPodcast::getLogo() const
{
    // save() writes this value too, so a podcast without a logo gets the placeholder name into its
    // row.
    return m_logo.isEmpty() ? QString("DEF_IMAGE_NO_GENRE") : m_logo;
}

bool cPodcast::load(int id)
{
    QSqlQuery query = Sql::run(
        "select url,titel,description,homepage,channel_id,sprache_id,logo,creationtime,"
        "podcast_status,zuletzt_aktualisiert,folgen_count,ratingsum,ratingcount,autor from "
        "pdb_podcasts where id=?",
        {id});
    // A failed query or an unknown id leaves the object as it was.
    if (!query.isActive() || !query.next())
        return false;
    m_id = id;
    m_url = query.value(0).toString();
    m_titel = query.value(1).toString();
    m_description = query.value(2).toString();
    m_homepage = query.value(3).toString();
    m_channelId = query.value(4).toInt();
    m_spracheId = query.value(5).toInt();
    m_logo = query.value(6).toString();
    m_creationtime = query.value(7).toString();
    m_podcastStatus = query.value(8).toInt();
    m_zuletztAktualisiert = query.value(9).toString();
    m_ratingsum = query.value(11).toInt();
    m_ratingcount = query.value(12).toInt();
    m_autor = query.value(13).toString();
    // Cached values of the former record are dropped. The stored folgen_count is not taken over,
    // because getFolgenCount() counts the episode rows itself.
    m_genreNames.clear();
    m_folgenCount = -1;
    return true;
}

// Updates the row of a known id, or inserts a new one when the id is 0. With withFolgen the loaded
// episodes are saved as well.
bool cPodcast::save(bool withFolgen)
{
    QString statement;
    if (m_id != 0) {
        statement = "update pdb_podcasts set url = :url, folgen_count = :folgen_count, titel = "
                    ":titel, description = :description, homepage = :homepage, channel_id = "
                    ":channel_id, sprache_id = :sprache_id, logo = :logo, creationtime = "
                    ":creationtime, podcast_status = :podcast_status, zuletzt_aktualisiert = "
                    ":zuletzt_aktualisiert, autor = :autor where id = :id";
    } else {
        QVariant highest;
        if (!Sql::fetchFirst("select max( id ) from pdb_podcasts where id > ?", {kOwnIdBase},
                             &highest))
            return false;
        // New ids lie above kOwnIdBase, which is how finishToggle() recognises an own podcast. If
        // the base were 1000, an empty range would give 1001, since max() over no rows is NULL and
        // reads as 0, and a highest id of 1004 would give 1005.
        m_id = qMax(kOwnIdBase + 1, highest.toInt() + 1);
        statement = "insert into pdb_podcasts ( id, folgen_count, url, titel, description, "
                    "homepage, channel_id, sprache_id, logo, creationtime, podcast_status, "
                    "zuletzt_aktualisiert,autor ) values ( :id, :folgen_count, :url, :titel, "
                    ":description, :homepage, :channel_id, :sprache_id, :logo, :creationtime, "
                    ":podcast_status, :zuletzt_aktualisiert,:autor )";
    }
    // The values are bound by name, so one list serves both statements despite their different
    // order. The rating columns are left out, so saving does not overwrite what rate() added in
    // the table.
    const QSqlQuery query =
        Sql::runNamed(statement, {{":id", m_id},
                                  {":folgen_count", getFolgenCount()},
                                  {":url", m_url},
                                  {":titel", m_titel},
                                  {":description", m_description},
                                  {":homepage", m_homepage},
                                  {":channel_id", m_channelId},
                                  {":sprache_id", m_spracheId},
                                  {":logo", getLogo()},
                                  {":creationtime", m_creationtime},
                                  {":podcast_status", m_podcastStatus},
                                  {":autor", m_autor},
                                  {":zuletzt_aktualisiert", m_zuletztAktualisiert}});
    bool ok = query.isActive();
    if (!ok)
        qCDebug(lcCatalogue) << "cPodcast::save" << query.lastError().text();
    // folge->save() stands before ok, so the remaining episodes are still saved after one has
    // failed.
    if (withFolgen) {
        for (cPodcastFolge* folge : qAsConst(m_folgen))
            ok = folge->save() && ok;
    }
    return ok;
}

// Feed refresh.

void cPodcast::update()
{
    // At most one request runs per podcast. The result comes through podcastsInserted or
    // podcastsFaild, not from this call.
    if (m_feedRequest)
        return; // the running refresh answers for this call too
    if (!isFeedAddress(m_url)) {
        failLater("Podcast-Adresse abgelehnt: " + urlForLog(m_url));
        return;
    }
    m_feedRequest = Transfer::create();
    if (!m_feedRequest) {
        failLater("Kein Podcast-Abruf möglich: der Dienst-Client ist nicht eingerichtet");
        return;
    }
    // Connected before the start, so that an early finish is not missed.
    connect(m_feedRequest.get(), &Transfer::finished, this, &cPodcast::ReceivedData);
    m_feedRequest->start(m_url.trimmed(), kFeedLimit, nullptr);
}

void cPodcast::failLater(const QString& reason)
{
    qCDebug(lcCatalogue).noquote() << reason;
    // Queued, so the signal comes after update() has returned, as with a real request. Qt drops
    // the call if the podcast is destroyed before then.
    QMetaObject::invokeMethod(this, &cPodcast::podcastsFaild, Qt::QueuedConnection);
}

void cPodcast::ReceivedData()
{
    if (!m_feedRequest)
        return;
    // The request is still inside its finished() signal.
    Transfer* request = m_feedRequest.release();
    // With m_feedRequest already emptied, a slot of the result signals may call update() again.
    // Deleting is left to the event loop because the sender is still on the call stack.
    request->disconnect(this);
    request->deleteLater();
    m_unheardCount = -1;
    if (!request->succeeded()) {
        qCDebug(lcCatalogue).noquote()
            << "SORRY: cPodcast::ReceivedData() did not succeed. " + urlForLog(m_url);
        Q_EMIT podcastsFaild();
        return;
    }
    // The signal follows the storing and reloading, so its receivers already find the new
    // episodes.
    if (parseFeed(PodcastFeed::decode(request->body())))
        Q_EMIT podcastsInserted();
    else
        Q_EMIT podcastsFaild();
}

void cPodcast::setParseError(int line, int column, const QString& message)
{
    m_errorLine = line;
    m_errorColumn = column;
    m_errorMessage = message;
    qCDebug(lcCatalogue).noquote() << "SORRY: Could not parse XML file!";
    qCDebug(lcCatalogue).noquote() << QString(" Error in line %1 column %2").arg(line).arg(column);
    qCDebug(lcCatalogue).noquote() << " Message: " + message;
}

// Returns whether the feed was both readable and stored. The error fields are cleared first, so
// after the call they describe this feed only.
bool cPodcast::parseFeed(const QString& text)
{
    m_errorLine = 0;
    m_errorColumn = 0;
    m_errorMessage.clear();
    const PodcastFeed feed = PodcastFeed::read(text, m_url);
    bool result = feed.ok;
    if (!result) {
        setParseError(feed.errorLine, feed.errorColumn, feed.errorMessage);
    } else {
        // storeFeed() sets this flag itself. An unchanged feed leaves it false, which spares the
        // reload when the episodes are already in memory.
        bool episodesWritten = true;
        result = storeFeed(feed, &episodesWritten);
        m_folgenCount = -1;
        // Episodes loaded before stay as they are when the refresh wrote none of them.
        if (episodesWritten || m_folgenNotLoaded)
            loadFolgen();
    }
    // Has to follow loadFolgen(), since it works on the loaded list. It also runs after a failed
    // refresh, then with the episodes loaded earlier.
    startAutomaticDownloads();
    m_unheardCount = -1;
    return result;
}

// Writes the podcast and its changed episodes in one transaction. An episode is recognised by its
// enclosure address; its file path and heard mark are not touched when it is already stored.
bool cPodcast::storeFeed(const PodcastFeed& feed, bool* episodesWritten)
{
    *episodesWritten = false;
    // save() may assign an id, and the feed's values replace the members before anything is
    // committed. These copies restore the object after a failure.
    const int storedId = m_id;
    const QString titel = m_titel;
    const QString homepage = m_homepage;
    const QString description = m_description;
    const QString logo = m_logo;
    // Titles are kept as plain text on one line, as the catalogue stores them.
    m_titel = htmlToPlainLine(feed.titel);
    m_homepage = feed.homepage;
    m_description = feed.description;
    // A feed without a logo keeps the one known before.
    if (!feed.logo.isEmpty())
        m_logo = feed.logo;

    // The podcast is saved first, because a new one gets the id here that its episodes refer to.
    // The statements below use the transaction's own connection and are prepared once for the
    // whole feed.
    DbTransaction unit;
    bool ok = unit.isActive() && save(false);
    QSqlQuery owner(unit.connection());
    QSqlQuery insert(unit.connection());
    QSqlQuery refresh(unit.connection());
    QSqlQuery refreshKeepingText(unit.connection());
    ok = ok &&
         owner.prepare("select podcast_id, titel, enclosure_mime_type, enclosure_size, datum "
                       "from pdb_podcast_folgen where enclosure_url = ?") &&
         insert.prepare("insert into pdb_podcast_folgen ( podcast_id, titel, description, "
                        "enclosure_url, enclosure_mime_type,enclosure_size, datei_pfad, "
                        "schon_gehoert, datum ) values ( ?, ?, ?, ?, ?, ?, '', 'false', ? )") &&
         refresh.prepare("update pdb_podcast_folgen set titel = ?, description = ?, "
                         "enclosure_mime_type = ?, enclosure_size = ?, datum = ? where "
                         "enclosure_url = ? and podcast_id = ?") &&
         refreshKeepingText.prepare("update pdb_podcast_folgen set titel = ?, "
                                    "enclosure_mime_type = ?, enclosure_size = ?, datum = ? where "
                                    "enclosure_url = ? and podcast_id = ?");
    // Hashes of the texts written in this run. They join m_storedDescriptions only after the
    // commit; otherwise a text that was rolled back would count as stored.
    QHash<QString, size_t> written;
    for (const PodcastFeed::Item& item : feed.items) {
        if (!ok)
            break;
        owner.addBindValue(item.enclosureUrl);
        if (!owner.exec()) {
            ok = false;
            break;
        }
        const bool stored = owner.next();
        const int ownerId = stored ? owner.value(0).toInt() : 0;
        // The description is not compared here, as the query does not read it. The hash below
        // stands in for it.
        const bool sameFields = stored && owner.value(1).toString() == item.titel &&
                                owner.value(2).toString() == item.enclosureMimeType &&
                                owner.value(3).toLongLong() == item.enclosureSize &&
                                owner.value(4).toString() == item.datum;
        // Ends the select before the same table is written, and frees the statement for the next
        // item.
        owner.finish();
        if (stored && ownerId != m_id)
            continue; // the episode belongs to another podcast
        // The first refresh of an object knows no hashes, so stored episodes are written in full.
        // With the same feed again, hash and fields match and nothing is written. If only a title
        // changed, refreshKeepingText leaves the description alone. An address listed twice in a
        // new feed is inserted and then fully updated, so the later item wins.
        const size_t textHash = qHash(item.description);
        const auto known = m_storedDescriptions.constFind(item.enclosureUrl);
        const bool textKept = stored && known != m_storedDescriptions.constEnd() &&
                              *known == textHash && storedId == m_id;
        if (textKept && sameFields)
            continue; // nothing of the episode changed
        // The three statements use positional placeholders, so the conditional binds below must
        // keep their order. An insert takes the podcast id first and the address after the
        // description, while both updates take the address and the podcast id last.
        QSqlQuery& statement = !stored ? insert : textKept ? refreshKeepingText : refresh;
        if (!stored)
            statement.addBindValue(m_id);
        statement.addBindValue(item.titel);
        if (!textKept)
            statement.addBindValue(item.description);
        if (!stored)
            statement.addBindValue(item.enclosureUrl);
        statement.addBindValue(item.enclosureMimeType);
        statement.addBindValue(item.enclosureSize);
        statement.addBindValue(item.datum);
        if (stored) {
            statement.addBindValue(item.enclosureUrl);
            statement.addBindValue(m_id);
        }
        ok = statement.exec();
        *episodesWritten = true;
        written.insert(item.enclosureUrl, textHash);
    }
    if (!ok)
        qCDebug(lcCatalogue).noquote()
            << "Podcast nicht gespeichert: " +
                   (owner.lastError().isValid()
                        ? owner.lastError().text()
                        : insert.lastError().text() + refresh.lastError().text() +
                              refreshKeepingText.lastError().text());
    // No statement should still be open on the connection when the transaction is committed or
    // rolled back.
    owner.finish();
    insert.finish();
    refresh.finish();
    refreshKeepingText.finish();
    if (ok && unit.commit()) {
        // The hashes belong to the id they were stored under. When save() gave the podcast a new
        // one, the old entries go before the new ones are added.
        if (storedId != m_id)
            m_storedDescriptions.clear();
        m_storedDescriptions.insert(written);
        return true;
    }
    unit.rollback();
    // Nothing was stored: the record keeps what it had.
    m_id = storedId;
    // With the id back at 0, a later save() of a new podcast inserts it instead of updating a row
    // that does not exist.
    m_titel = titel;
    m_homepage = homepage;
    m_description = description;
    m_logo = logo;
    return false;
}

// Only a subscribed podcast, status 1, downloads by itself. Setting 0 fetches the newest episode
// if it has no file yet, setting 1 each loaded episode without a file, and other values none.
void cPodcast::startAutomaticDownloads()
{
    if (m_podcastStatus != 1)
        return;
    const int setting = Database::instance()->getSysVal("PODCAST_SETTING", true).toInt();
    if (setting == 0) {
        if (!m_folgen.isEmpty() && m_folgen.first()->getDateiPfad().isEmpty())
            m_folgen.first()->DownloadEpisode();
    } else if (setting == 1) {
        for (cPodcastFolge* folge : qAsConst(m_folgen)) {
            if (folge->getDateiPfad().isEmpty())
                folge->DownloadEpisode();
        }
    }
}

// Subscription.

void cPodcast::ToggleAbo()
{
    // The status is saved before the question, so the subscription is off even if no answer comes.
    // The podcast may be gone when the answer arrives, hence the guarded pointer.
    if (m_podcastStatus != 0) {
        m_podcastStatus = 0;
        save(false);
        const QPointer<cPodcast> self(this);
        NoticeHost::question(NoticeHost::OverContent, tr("TEXT_POPUP_PODABO_OFF_DELETE_TITEL"),
                             tr("TEXT_POPUP_PODABO_OFF_DELETE_TEXT"),
                             {{1, tr("TEXT_POPUP_JA")}, {0, tr("TEXT_POPUP_NEIN")}},
                             [self](int answer) {
                                 if (self)
                                     self->finishUnsubscribe(answer);
                             });
        return;
    }
    // Set before update(), so that the downloads following the refresh see a subscribed podcast.
    // finishToggle() stores the status without waiting for the feed.
    m_podcastStatus = 1;
    NoticeHost::notice(nullptr, tr("TEXT_POPUP_PODABO_OK_TITEL"), tr("TEXT_POPUP_PODABO_OK_TEXT"),
                       0);
    update();
    finishToggle(false);
}

void cPodcast::finishUnsubscribe(int answer)
{
    if (answer == 1) {
        // The episodes may never have been loaded, and without them their files would not be
        // found.
        loadFolgenIfNeeded();
        for (cPodcastFolge* folge : qAsConst(m_folgen)) {
            if (folge->getDateiPfad().length() > 1) {
                // The download is cancelled before its file is removed and the path cleared, and
                // the episode is saved last so that its row no longer names the file.
                folge->cancelDownload();
                QFile::remove(folge->getDateiPfad());
                folge->setDateiPfad(QString());
                folge->save();
            }
        }
        NoticeHost::notice(nullptr, tr("TEXT_POPUP_PODABO_OFF_DELETE_OK_TITEL"),
                           tr("TEXT_POPUP_PODABO_OFF_DELETE_OK_TEXT"), 0);
    } else {
        NoticeHost::notice(nullptr, tr("TEXT_POPUP_PODABO_OFF_KEEP_OK_TITEL"),
                           tr("TEXT_POPUP_PODABO_OFF_KEEP_OK_TEXT"), 0);
    }
    finishToggle(true);
}

// Podcasts with ids up to kOwnIdBase stay in the catalogue with their new status. Only an
// unsubscribed own one is deleted, episodes and podcast together or not at all.
void cPodcast::finishToggle(bool unsubscribed)
{
    save(false);
    if (unsubscribed && m_id > kOwnIdBase) {
        // An own podcast leaves the catalogue with its episodes, so that its feed can be added
        // again with them.
        DbTransaction unit;
        const bool removed =
            Sql::exec("delete from pdb_podcast_folgen where podcast_id = ?", {m_id}) &&
            Sql::exec("delete from pdb_podcasts where id = ?", {m_id}) && unit.commit();
        if (!removed)
            qCDebug(lcCatalogue).noquote() << QString("Podcast %1 nicht entfernt").arg(m_id);
    }
    requestListRefresh();
}

// Rating.

bool cPodcast::rate(int rating)
{
    // When addRatedPodcast() refuses, nothing is counted or reported, yet the result is true.
    if (!Database::instance()->addRatedPodcast(m_id))
        return true;
    // ratingsum grows by one per rating and ratingcount by the rating's value: from 2 and 7, a
    // rating of 4 leads to 3 and 11. The members follow only if the table was changed, while the
    // report is sent either way.
    if (Sql::exec("update pdb_podcasts set ratingsum = ratingsum + 1, ratingcount = "
                  "ratingcount+? where id = ?",
                  {rating, m_id})) {
        m_ratingsum += 1;
        m_ratingcount += rating;
    }
    ServiceReports::podcastRating(m_id, rating);
    return true;
}

// Episodes.

void cPodcast::loadFolgen()
{
    if (m_id == 0)
        return;
    QSqlQuery query = Sql::runNamed(
        "select titel, description, enclosure_url, enclosure_mime_type,enclosure_size, "
        "datei_pfad, schon_gehoert, datum from pdb_podcast_folgen where podcast_id = "
        ":podcast_id order by datum desc, rowid",
        {{":podcast_id", m_id}});
    // Episode objects of the same address are kept: a download running on one goes on.
    QHash<QString, cPodcastFolge*> previous;
    for (cPodcastFolge* folge : qAsConst(m_folgen))
        previous.insert(folge->getEnclosureUrl(), folge);
    m_folgen.clear();
    while (query.isActive() && query.next()) {
        const QString url = query.value(2).toString();
        // take() removes the match, so what remains in previous afterwards are episodes no longer
        // in the table.
        cPodcastFolge* folge = previous.take(url);
        if (!folge)
            folge = new cPodcastFolge(this);
        folge->setTitel(query.value(0).toString());
        folge->setDescription(query.value(1).toString());
        folge->setEnclosureUrl(url);
        folge->setEnclosureMimeType(query.value(3).toString());
        folge->setEnclosureSize(query.value(4).toLongLong());
        folge->setDateiPfad(query.value(5).toString());
        folge->setSchonGehoert(query.value(6).toBool());
        folge->setDatum(query.value(7).toString());
        folge->setPodcastId(m_id);
        m_folgen.append(folge);
    }
    // After a failed query the flag stays set if it was, so loadFolgenIfNeeded() tries again.
    if (query.isActive())
        m_folgenNotLoaded = false;
    for (cPodcastFolge* folge : qAsConst(previous)) {
        // A running download finishes first; its object goes with the podcast.
        const int state = folge->getDownloadState();
        if (state != cPodcastFolge::Running && state != cPodcastFolge::CancelRequested)
            delete folge;
    }
    m_unheardCount = -1;
}

void cPodcast::loadFolgenIfNeeded()
{
    if (m_folgenNotLoaded)
        loadFolgen();
}

void cPodcast::setFolgeGehoert(int index)
{
    // An index out of range or an episode already heard changes nothing and causes no write.
    if (index < 0 || index >= m_folgen.size() || m_folgen.at(index)->getSchonGehoert())
        return;
    m_folgen.at(index)->setSchonGehoert(true);
    m_folgen.at(index)->save();
    m_unheardCount = -1;
}

int cPodcast::getFolgenCount()
{
    // A failed count leaves -1, which is returned and makes the next call ask again.
    if (m_folgenCount != -1)
        return m_folgenCount;
    QVariant count;
    if (Sql::fetchFirst("select count(*) as anzahl from pdb_podcast_folgen where podcast_id = ?",
                        {m_id}, &count))
        m_folgenCount = count.toInt();
    return m_folgenCount;
}

bool cPodcast::hasUnheardEpisodes()
{
    if (m_unheardCount == -1) {
        QVariant count;
        // New episodes are stored with the text 'false', and only that text counts as unheard. A
        // NULL becomes 0 and does not match. If the query fails, the answer is false and the next
        // call repeats it.
        if (Sql::fetchFirst("select count(*) as anzahl from pdb_podcast_folgen where podcast_id "
                            "= ? AND ifnull(schon_gehoert,0)='false'",
                            {m_id}, &count))
            m_unheardCount = count.toInt();
    }
    return m_unheardCount > 0;
}

QString cPodcast::getGenreNames()
{
    if (!m_genreNames.isEmpty())
        return m_genreNames;
    QStringList names;
    for (const QVariant& name :
         Sql::column("SELECT define_podcast_genre.name FROM "
                     "define_podcast_genre,relation_podcast_genre where "
                     "relation_podcast_genre.podcast_id = ? AND define_podcast_genre.id = "
                     "relation_podcast_genre.genre_id",
                     {m_id}))
        names.append(name.toString());
    // The text for an unknown genre is cached as well, so a podcast without genres is looked up
    // once until load() clears the names.
    m_genreNames = names.isEmpty() ? tr("TEXT_GENRE_UNBEKANNT") : names.join(" | ");
    return m_genreNames;
}

QString cPodcast::getSpracheName() const
{
    return Sql::firstValue("SELECT define_sprache.name FROM define_sprache where "
                           "define_sprache.id = ?",
                           {m_spracheId})
        .toString();
}

void cPodcast::setGenreIds(const QString& commaList)
{
    // Empty parts are skipped and spaces trimmed, so "3, 7,," adds 3 and 7 to the ids already
    // held.
    for (const QString& part : commaList.split(QLatin1Char(','), Qt::SkipEmptyParts))
        m_genreIds.append(part.trimmed().toInt());
}

// Fills two lists of equal length, where the title at an index belongs to the source at the same
// index. A downloaded file is preferred to the address, and only loaded episodes are included.
QStringList cPodcast::buildPlayList()
{
    m_playListSources.clear();
    m_playListTitles.clear();
    for (cPodcastFolge* folge : qAsConst(m_folgen)) {
        const QString path = folge->getDateiPfad();
        m_playListSources.append(path.isEmpty() ? folge->getEnclosureUrl() : path);
        m_playListTitles.append(folge->getTitel());
    }
    return m_playListSources;
}

// May be called from another thread: the work is queued to the application's thread, where the
// podcasts are fetched and refreshed. It returns before any refresh has begun.
void cPodcast::updateSubscribed()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [] {
            const QVariantList ids =
                Sql::column("select id from pdb_podcasts where podcast_status = 1");
            for (const QVariant& id : ids) {
                if (cPodcast* podcast = Database::instance()->getPodcast(id.toInt()))
                    podcast->update();
            }
        },
        Qt::QueuedConnection);
}

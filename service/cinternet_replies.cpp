// Reply processors of the catalogue requests of cInternet.

#include "cinternet.h"

#include "apppaths.h"
#include "backgroundrun.h"
#include "channel.h"
#include "database.h"
#include "dbtransaction.h"
#include "definexmlhandler.h"
#include "feedrecords.h"
#include "log.h"
#include "logcategories.h"
#include "requestdocument.h"
#include "requestresult.h"
#include "senderxmlhandler.h"
#include "storedvalues.h"
#include "topsenderxmlhandler.h"

#include <QDateTime>
#include <QPointer>
#include <QThread>

#include <memory>

namespace
{
// Turns catalogue replies into database rows and stored keys, and supplies the reading, paging and
// finishing steps that the other reply processors use too. A processor fetches its result record,
// lets a handler fill it, runs the writers and then stores the time stamp of what was written. It
// ends in finishReply() or failReply(), or keeps the request open by asking for a page. The
// station catalogue is parsed and merged on other threads; its record travels with that work and
// comes back to the client's thread for the next step.
const char* const kStationFeedRoot = "UpdateDBResp";
const char* const kRatingRoot = "UpdatePodcastRatingResp";
// The service's update offer is stored as the version record of this module.
const char* const kOfferModuleId = "1111111";
const char* const kOfferName = "quillmere-Player";
// Top lists of this many entries or fewer are not written.
const int kTopListMinimum = 100;
// Bounds of a paged request: empty answers in a row to one page, and pages in all.
const int kMaxEmptyReplies = 3;
const int kMaxPages = 500;
// Bound of the replies a paged request holds until its last page; ini service/max_paged_kb.
const qint64 kDefaultPagedLimitKb = 65536;

// A missing, unreadable, zero or negative ini value falls back to the default, 65536 * 1024 =
// 67108864 bytes. The value is read anew on each call, so a changed setting can take effect
// between two pages.
qint64 pagedLimit()
{
    bool ok = false;
    const qint64 kb = AppPaths::iniValue("service/max_paged_kb").toLongLong(&ok);
    return (ok && kb > 0 ? kb : kDefaultPagedLimitKb) * 1024;
}

} // namespace

// Shared steps.

bool cInternet::parseReply(const QByteArray& xml, XmlDefaultHandler& handler,
                           const QStringList& roots)
{
    return checkRead(XmlReader::parse(xml, handler), roots);
}

// On false the request has already ended through failReply(), so callers just return. The handler
// may have filled part of the record before the error showed, which is why nothing may be written
// from it then. An empty roots list accepts any root element.
bool cInternet::checkRead(const XmlReadResult& read, const QStringList& roots)
{
    if (!read.wellFormed) {
        failReply(QString("Antwort vom Typ %1 ist kein gültiges XML (Zeile %2, Spalte %3): %4")
                      .arg(m_requestType)
                      .arg(read.error.line)
                      .arg(read.error.column)
                      .arg(read.error.message));
        return false;
    }
    if (!roots.isEmpty() && !roots.contains(read.root)) {
        failReply(QString("Antwort vom Typ %1 mit unerwartetem Wurzelelement %2")
                      .arg(m_requestType)
                      .arg(read.root));
        return false;
    }
    return true;
}

void cInternet::inBackground(std::function<bool()> work, std::function<void(bool)> then)
{
    // The id is taken on the client's thread before the work starts. Compared afterwards, it tells
    // a newer request from this one, while m_underWay tells an ended one. If either check fails,
    // then is dropped together with the records it captured. The work itself must not use the
    // client, which may be deleted while it runs.
    const int id = m_requestId;
    BackgroundRun::start(this, std::move(work), [this, id, then = std::move(then)](bool done) {
        // A request aborted, ended or replaced meanwhile is not continued.
        if (id == m_requestId && m_underWay)
            then(done);
    });
}

bool cInternet::readReply(XmlDefaultHandler& handler, const QStringList& roots, bool progress)
{
    bool empty = false;
    const QByteArray xml = readServiceReply(&empty, progress);
    // An empty reply is final here. ProcessUpdateDB, which asks again for an empty page, calls
    // readServiceReply() itself instead.
    if (empty) {
        failReply(QString("Leere Antwort auf die Anfrage vom Typ %1").arg(m_requestType));
        return false;
    }
    return parseReply(xml, handler, roots);
}

void cInternet::requestPage(PagedResult& result, const QString& xml)
{
    // The counter is raised before the test: the call that brings it to 500 still sends its page,
    // the one that brings it to 501 fails the request.
    if (++result.pagesRequested > kMaxPages) {
        failReply(QString("Anfrage vom Typ %1 abgebrochen: mehr als %2 Seiten")
                      .arg(m_requestType)
                      .arg(kMaxPages));
        return;
    }
    // The records of every page are held until the last one: their replies are bounded.
    result.bytesHeld += m_data.size();
    // m_data still holds the answer just read, so its size has to be added before PostRequest()
    // starts the next exchange. A sum equal to the limit passes.
    if (result.bytesHeld > pagedLimit()) {
        failReply(QString("Anfrage vom Typ %1 abgebrochen: die Seiten sind größer als %2 Bytes")
                      .arg(m_requestType)
                      .arg(pagedLimit()));
        return;
    }
    // Kept so that repeatEmptyPage() can send the very same document again.
    result.lastRequest = xml;
    PostRequest(xml);
}

void cInternet::repeatEmptyPage(PagedResult& result)
{
    // Three empty answers in a row are each followed by a repeat, the fourth fails the request.
    // Without a kept document there is nothing to repeat, so the first one fails it.
    if (++result.emptyReplies > kMaxEmptyReplies || result.lastRequest.isEmpty()) {
        failReply(QString("Anfrage vom Typ %1 abgebrochen: die Seite blieb %2-mal leer")
                      .arg(m_requestType)
                      .arg(result.emptyReplies));
        return;
    }
    PostRequest(result.lastRequest);
}

// Leaves m_success as it is, so a caller with a result to report sets it first. The record is
// freed here, and pointers into it are dead afterwards. deleteLater() only schedules the deletion,
// so the object lives on through complete() until control is back in the event loop.
void cInternet::finishReply(bool selfDelete)
{
    m_result.reset();
    releaseConnection();
    if (selfDelete)
        deleteLater();
    complete(m_requestType);
}

// Callers return right after this call, because a slot of RequestComplete(int) may delete the
// client and the record with it. It also works while m_result is empty, as after runWriters() or a
// background merge.
void cInternet::failReply(const QString& reason)
{
    qCDebug(lcService).noquote() << reason;
    m_success = false;
    releaseConnection();
    complete(m_requestType);
}

void cInternet::finishStored(bool stored, const QString& failure)
{
    if (stored)
        finishReply(true);
    else
        failReply(failure);
}

bool cInternet::runWriters(std::unique_ptr<ServiceResult>& held,
                           const std::function<bool()>& writers, const QString& failure, bool keep)
{
    held = std::move(m_result);
    // A QPointer turns null when its object is destroyed, so the test after the writers works even
    // when this is no longer valid. It has to come before any use of a member.
    const QPointer<cInternet> self(this);
    const bool written = writers();
    if (!self)
        return false;
    // The record goes back before a possible failReply(), so the slots of RequestComplete(int)
    // find it after a failed write too.
    if (keep)
        m_result = std::move(held);
    if (!written) {
        failReply(failure);
        return false;
    }
    return true;
}

bool cInternet::readStationFeed(StationFeedResult& result, const QStringList& roots, bool progress)
{
    SenderXMLHandler handler;
    result.bind(handler);
    if (!readReply(handler, roots, progress))
        return false;
    // The lists went straight into the record through bind(), but the paging values have to be
    // copied before the local handler is gone.
    result.page = handler.getPage();
    result.morePages = handler.getMorePages();
    return true;
}

bool cInternet::writeStationFeed(const StationFeedResult& result)
{
    // Each result is kept in a variable, so all three writers run even if an earlier one failed;
    // joining the calls themselves with && would stop at the first failure. The function uses no
    // member of the client and can therefore run on the merging thread.
    Database* db = Database::instance();
    const bool stations = db->writeStations(result.stations, result.deletedStations);
    const bool channels = db->writeChannels(result.channels, result.deletedChannels);
    const bool streams = db->writeStreams(result.streams, result.deletedStreams);
    return stations && channels && streams;
}

// Station catalogue (paged), one channel, ratings.

void cInternet::ProcessUpdateDB()
{
    auto* result = resultOf<StationFeedResult>();
    if (!result)
        return;
    bool empty = false;
    const QByteArray xml = readServiceReply(&empty);
    if (empty) {
        repeatEmptyPage(*result);
        return;
    }
    // A page with content ends the run of empty answers, so the limit applies to each page and not
    // to the whole catalogue.
    result->emptyReplies = 0;
    // A page is read on a thread of its own. The record goes with the reading meanwhile, so a
    // client deleted during the read frees nothing the reading thread fills.
    auto held = std::make_shared<std::unique_ptr<ServiceResult>>(std::move(m_result));
    auto handler = std::make_shared<SenderXMLHandler>();
    result->bind(*handler);
    auto read = std::make_shared<XmlReadResult>();
    inBackground(
        [xml, held, handler, read] {
            *read = XmlReader::parse(xml, *handler);
            // Whether the document was usable is told by read; the continuation ignores this
            // value.
            return true;
        },
        [this, held, handler, read](bool) {
            // The record must be back in m_result before a further page is asked for, because the
            // processor of that page fetches it there. Its kind was checked by resultOf() before
            // the read, so a static_cast is enough.
            m_result = std::move(*held);
            if (!checkRead(*read, {kStationFeedRoot}))
                return;
            auto* result = static_cast<StationFeedResult*>(m_result.get());
            result->page = handler->getPage();
            result->morePages = handler->getMorePages();
            stationPageRead(*result);
        });
}

void cInternet::stationPageRead(StationFeedResult& result)
{
    if (result.morePages >= 1) {
        // Each page repeats the time stamp of the first request, and only the page number moves
        // on: after page 3 the document asks for Page 4.
        requestPage(result, RequestDocument("UpdateDB")
                                .add("PId", result.pid)
                                .addNumber("Page", result.page + 1)
                                .add("Timestamp", result.sentTimestamp)
                                .text());
        return;
    }
    // The whole catalogue is merged on a thread of its own; the station writers touch no cache.
    // The record goes with the merge.
    auto held = std::make_shared<std::unique_ptr<ServiceResult>>(std::move(m_result));
    // feed is valid only as long as held, so both lambdas capture held although neither uses it by
    // name. m_result is empty from here on, and the steps after the merge must read from feed.
    const auto* feed = static_cast<const StationFeedResult*>(held->get());
    inBackground([held, feed] { return writeStationFeed(*feed); },
                 [this, held, feed](bool written) {
                     if (!written) {
                         failReply("DB_Update nicht gespeichert; die Zeit bleibt " +
                                   feed->sentTimestamp);
                         return;
                     }
                     storeStationTimes(*feed);
                 });
}

void cInternet::storeStationTimes(const StationFeedResult& result)
{
    qCDebug(lcService).noquote() << "DB_Update komplett. Time: " + result.timestamp;
    // The time stamp and the logo addresses of the same reply are stored together or not at all.
    bool stored = false;
    {
        DbTransaction unit;
        // stored carries the first failure to the end: once it is false, no further value is
        // stored and commit() is not reached. An empty logo address is skipped, which keeps the
        // one stored before.
        stored = unit.isActive() && storeValue("DB_Time", result.timestamp);
        if (!result.senderLogoBaseUrl.isEmpty())
            stored = stored && storeValue("SenderLogoBaseUrl", result.senderLogoBaseUrl);
        if (!result.sendungLogoBaseUrl.isEmpty())
            stored = stored && storeValue("SendungLogoBaseUrl", result.sendungLogoBaseUrl);
        stored = stored && unit.commit();
    }
    // The transaction has ended with its block, before finishReply() lets slots run that may use
    // the database themselves. If the times could not be stored, the merged stations stay,
    // success() is false and the client still deletes itself.
    m_success = stored;
    finishReply(true);
}

void cInternet::ProcessUpdateChannel()
{
    auto* result = resultOf<StationFeedResult>();
    if (!result)
        return;
    if (!readStationFeed(*result, {kStationFeedRoot}, false))
        return;
    std::unique_ptr<ServiceResult> held;
    if (!runWriters(
            held, [&] { return writeStationFeed(*result); }, "Kanal nicht gespeichert"))
        return;
    qCDebug(lcService).noquote() << "update channel komplett.";
    // No time stamp is stored, because one channel says nothing about the state of the whole
    // catalogue under DB_Time. The client is not deleted here; that is left to its creator.
    finishReply(false);
}

void cInternet::processRatings(bool channels)
{
    auto* result = resultOf<StationFeedResult>();
    if (!result)
        return;
    if (!readStationFeed(*result, {kRatingRoot, kStationFeedRoot}, false))
        return;
    std::unique_ptr<ServiceResult> held;
    // Both kinds of rating arrive in the same list of the record, so only the flag decides which
    // table writer gets them. It must match the request that was sent.
    const auto write = [&] {
        Database* db = Database::instance();
        return channels ? db->writeChannelRatings(result->ratings)
                        : db->writePodcastRatings(result->ratings);
    };
    if (!runWriters(held, write,
                    channels ? "Senderbewertungen nicht gespeichert"
                             : "Podcastbewertungen nicht gespeichert"))
        return;
    qCDebug(lcService).noquote() << (channels ? "DB_Senderrating komplett. Time: "
                                              : "DB_Podcastrating komplett. Time: ") +
                                        result->timestamp;
    // requestRatings() measures its one-day pause from this stamp. Storing it only after the write
    // keeps a failed write from holding back the next request.
    m_success =
        storeValue(channels ? "SenderRating_Time" : "PodcastRating_Time", result->timestamp);
    finishReply(true);
}

void cInternet::ProcessUpdateSenderRating()
{
    processRatings(true);
}

void cInternet::ProcessUpdatePodRating()
{
    processRatings(false);
}

// Define lists and version information.

void cInternet::ProcessUpdateListen()
{
    auto* result = resultOf<DefineResult>();
    if (!result)
        return;
    DefineXMLHandler handler;
    handler.genreList = &result->genres;
    handler.sendungGenreList = &result->sendungGenres;
    handler.languageList = &result->languages;
    handler.countryList = &result->countries;
    handler.stationTypeList = &result->stationTypes;
    handler.streamFormatList = &result->streamFormats;
    handler.genreTimestamp = &result->genreTimestamp;
    handler.sendungGenreTimestamp = &result->sendungGenreTimestamp;
    handler.languageTimestamp = &result->languageTimestamp;
    handler.countryTimestamp = &result->countryTimestamp;
    handler.stationTypeTimestamp = &result->stationTypeTimestamp;
    handler.streamFormatTimestamp = &result->streamFormatTimestamp;
    if (!readReply(handler))
        return;

    Database* db = Database::instance();
    // The rows refer to lists and time stamps inside the record instead of copying them, so the
    // table must not be used once finishStored() has freed the record.
    const struct {
        bool (Database::*writer)(const QList<DefineRecord*>&);
        const QList<DefineRecord*>& list;
        const char* key;
        const QString& timestamp;
    } lists[] = {
        {&Database::writeGenres, result->genres, "DB_Genre_Time", result->genreTimestamp},
        {&Database::writeSendungGenres, result->sendungGenres, "DB_SendungGenre_Time",
         result->sendungGenreTimestamp},
        {&Database::writeLanguages, result->languages, "DB_Sprachen_Time",
         result->languageTimestamp},
        {&Database::writeCountries, result->countries, "DB_Laender_Time", result->countryTimestamp},
        {&Database::writeStationTypes, result->stationTypes, "DB_Typen_Time",
         result->stationTypeTimestamp},
        {&Database::writeStreamFormats, result->streamFormats, "DB_Formate_Time",
         result->streamFormatTimestamp},
    };
    QStringList failed;
    for (const auto& entry : lists) {
        // The && keeps the old stamp of a list whose writer failed, so that list is asked for
        // again. The loop goes on, so one failed list does not hold up the others, but a single
        // failure is enough to fail the request at the end.
        if ((db->*entry.writer)(entry.list) && storeValue(entry.key, entry.timestamp))
            continue;
        failed.append(entry.key);
    }
    finishStored(failed.isEmpty(),
                 "Listen nicht gespeichert, die Zeiten bleiben: " + failed.join(", "));
}

void cInternet::ProcessUpdatePodListen()
{
    auto* result = resultOf<DefineResult>();
    if (!result)
        return;
    DefineXMLHandler handler;
    handler.genreList = &result->genres;
    handler.genreTimestamp = &result->genreTimestamp;
    if (!readReply(handler))
        return;
    // The writer stands first, so a failed write never reaches storeValue() and the old stamp
    // stays.
    finishStored(Database::instance()->writePodcastGenres(result->genres) &&
                     storeValue("DB_Pod_Genre_Time", result->genreTimestamp),
                 "Podcast-Genres nicht gespeichert");
}

void cInternet::ProcessVersionCheck()
{
    auto* result = resultOf<DefineResult>();
    if (!result)
        return;
    DefineXMLHandler handler;
    handler.values = &result->values;
    if (!readReply(handler))
        return;

    const QMap<QString, QString>& values = result->values;
    const VersionInfo offer{values.value("player_version"), kOfferModuleId, kOfferName};
    // Values missing from the reply arrive as empty strings, and a missing or unreadable
    // player_status becomes 0.
    bool ok = Database::instance()->writeVersionInfo(
        offer, values.value("player_status").trimmed().toInt(), values.value("player_update"),
        values.value("player_infourl"), values.value("player_infosize"));

    // Without a readable server time the stored difference stays.
    const QDateTime serverTime =
        QDateTime::fromString(values.value("general_servertime"), kTimestampFormat);
    if (serverTime.isValid()) {
        // Positive when the server is ahead: a server time of 12:00:10 at 12:00:00 on this machine
        // stores 10. Both times are taken as local time.
        const qint64 diff =
            serverTime.toSecsSinceEpoch() - QDateTime::currentDateTime().toSecsSinceEpoch();
        // storeValue() stands left of the && so that it runs even after an earlier failure; the
        // values of this reply do not depend on each other.
        ok = storeValue("SystemTimeDiff", QString::number(diff)) && ok;
    }
    // A reply without a player id keeps the one stored.
    const QString pid = values.value("general_pid");
    if (!pid.isEmpty())
        ok = storeValue("PlayerId", pid) && ok;
    finishStored(ok, "Versionsprüfung nicht gespeichert");
}

// Top lists.

void cInternet::processTopList(const QString& timestampKey, bool stations)
{
    auto* result = resultOf<ListResult>();
    if (!result)
        return;
    TopsenderXMLHandler handler;
    handler.topList = &result->topList;
    handler.timestamp = &result->timestamp;
    if (!readReply(handler))
        return;
    // A short list is taken for an incomplete one: the stored chart stays, and the next
    // request asks again from the same time stamp.
    bool stored = true;
    // A list of 101 entries is written, one of 100 is not. The short list leaves stored true, so
    // the request ends as processed and not as failed.
    if (result->topList.size() > kTopListMinimum) {
        Database* db = Database::instance();
        const bool written = stations ? db->writeTopStations(result->topList)
                                      : db->writeTopPodcasts(result->topList);
        stored = written && storeValue(timestampKey, result->timestamp);
    }
    finishStored(stored, QString("Topliste vom Typ %1 nicht gespeichert").arg(m_requestType));
}

void cInternet::ProcessUpdateTopsender()
{
    processTopList("DB_Topsender_Time", true);
}

void cInternet::ProcessUpdateToppodcast()
{
    // Key and flag have to name the same chart; otherwise one chart's rows would be written under
    // the other's time stamp.
    processTopList("DB_Toppodcasts_Time", false);
}

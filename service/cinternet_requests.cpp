// Catalogue requests of cInternet.

#include "cinternet.h"

#include "log.h"
#include "logcategories.h"
#include "requestdocument.h"
#include "requestresult.h"
#include "storedvalues.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>

namespace
{
// Result needs a default constructor and the members pid and sentTimestamp. Callers pass an empty
// QString for a value their request does not send, so the result reflects what was asked.
template <class Result>
std::unique_ptr<Result> presetResult(const QString& pid, const QString& sentTimestamp)
{
    auto result = std::make_unique<Result>();
    result->pid = pid;
    result->sentTimestamp = sentTimestamp;
    return result;
}
} // namespace

// The requests in this code all end here. The object holds one type and one result, so a new
// request replaces those of the one before.
void cInternet::sendRequest(int type, std::unique_ptr<ServiceResult> result, const QString& xml)
{
    // Type and result are in place before PostRequest runs, so whatever it reaches sees this
    // request and not the previous one.
    m_requestType = type;
    m_result = std::move(result);
    // A paged result keeps the XML it was asked with. The cast gives null for other kinds of
    // result and for the null result of a report, which are then left alone.
    if (auto* paged = dynamic_cast<PagedResult*>(m_result.get()))
        paged->lastRequest = xml;
    PostRequest(xml);
}

void cInternet::UpdateDB()
{
    const QString pid = storedValue("PlayerId");
    // Read once and used three times, so the result, the log line and the XML carry the same
    // stamp.
    const QString stamp = storedValue("DB_Time");
    auto result = presetResult<StationFeedResult>(pid, stamp);
    // This request counts pages from 1, and the number must agree with the Page element below. The
    // podcast episode and programme requests start with Page 0.
    result->page = 1;
    qCDebug(lcService).noquote() << "Starte DB_Update. LastTime: " + stamp;
    sendRequest(TypeUpdateDB, std::move(result),
                RequestDocument("UpdateDB")
                    .add("PId", pid)
                    .add("Page", "1")
                    .add("Timestamp", stamp)
                    .text());
}

void cInternet::UpdateListen()
{
    const QString pid = storedValue("PlayerId");
    // Five lists are asked for at once, each with its own stamp. No single one could stand for the
    // request, so sentTimestamp stays empty.
    sendRequest(TypeUpdateListen, presetResult<DefineResult>(pid, QString()),
                RequestDocument("UpdateListen")
                    .add("PId", pid)
                    .add("Timestamp_Genre", storedValue("DB_Genre_Time"))
                    .add("Timestamp_Sprachen", storedValue("DB_Sprachen_Time"))
                    .add("Timestamp_Laender", storedValue("DB_Laender_Time"))
                    .add("Timestamp_Typen", storedValue("DB_Typen_Time"))
                    .add("Timestamp_Formate", storedValue("DB_Formate_Time"))
                    .text());
}

void cInternet::UpdateTopsender()
{
    const QString pid = storedValue("PlayerId");
    const QString stamp = storedValue("DB_Topsender_Time");
    sendRequest(TypeUpdateTopsender, presetResult<ListResult>(pid, stamp),
                RequestDocument("UpdateTopsender").add("PId", pid).add("Timestamp", stamp).text());
}

void cInternet::UpdatePodListen()
{
    const QString pid = storedValue("PlayerId");
    const QString stamp = storedValue("DB_Pod_Genre_Time");
    // Only one list is asked for here, so its stamp can be noted in the result, unlike in
    // UpdateListen.
    sendRequest(
        TypeUpdatePodListen, presetResult<DefineResult>(pid, stamp),
        RequestDocument("UpdatePodListen").add("PId", pid).add("Timestamp_Genre", stamp).text());
}

void cInternet::UpdatePodcast()
{
    const QString stamp = storedValue("DB_Podcast_Time");
    // No player id is sent, and the result's pid is left empty to match.
    sendRequest(TypeUpdatePodcast, presetResult<PodcastListResult>(QString(), stamp),
                RequestDocument("UpdatePodcast").add("Timestamp", stamp).text());
}

void cInternet::UpdatePodFolgen()
{
    const QString pid = storedValue("PlayerId");
    const QString stamp = storedValue("DB_PodcastFolgen_Time");
    sendRequest(TypeUpdatePodFolgen, presetResult<PodcastFolgenResult>(pid, stamp),
                RequestDocument("UpdatePodFolgen")
                    .add("PId", pid)
                    .add("Timestamp", stamp)
                    .add("Page", "0")
                    .text());
}

void cInternet::UpdateToppodcast()
{
    const QString pid = storedValue("PlayerId");
    // The timestamp is sent empty on purpose of the request's form: no stored stamp is read, and
    // the result records none either.
    sendRequest(TypeUpdateToppodcast, presetResult<ListResult>(pid, QString()),
                RequestDocument("UpdateToppodcast").add("PId", pid).add("Timestamp", "").text());
}

void cInternet::UpdateSendungenTipps()
{
    const QString pid = storedValue("PlayerId");
    // Shares its type and request name with UpdateSendungenSearch. The element tipps tells them
    // apart: "1" here, "0" there. The search fields of the result keep their defaults.
    sendRequest(TypeUpdateSendungen, presetResult<ProgrammResult>(pid, QString()),
                RequestDocument("UpdateSendungen")
                    .add("PId", pid)
                    .add("timestamp", "")
                    .add("tipps", "1")
                    .add("Page", "0")
                    .text());
}

void cInternet::UpdateSendungenSearch(int orderId, int entryType, int seriesId,
                                      const QString& keyword, int days, int genreId)
{
    const QString pid = storedValue("PlayerId");
    auto result = presetResult<ProgrammResult>(pid, QString());
    // The search terms are kept in the result as well as sent. orderId and entryType are not part
    // of the XML at all: the result is the only place that ties the answer to the order.
    result->orderId = orderId;
    result->orderKind = entryType;
    result->seriesId = seriesId;
    result->keyword = keyword;
    result->days = days;
    result->genreId = genreId;
    sendRequest(TypeUpdateSendungen, std::move(result),
                RequestDocument("UpdateSendungen")
                    .add("PId", pid)
                    .add("timestamp", "")
                    .add("tipps", "0")
                    .addNumber("sendungId", seriesId)
                    .add("stichwort", keyword)
                    .addNumber("anzahl_tage", days)
                    .addNumber("genre_id", genreId)
                    .add("Page", "0")
                    .text());
}

void cInternet::UpdateSkinDependSendungen()
{
    const QString pid = storedValue("PlayerId");
    // The skin's programmes have a stamp under a key of their own, and the stored skin id is sent
    // along with it.
    const QString stamp = storedValue("DB_Sendungen_Time_SKIN");
    sendRequest(TypeUpdateSkinDependSendungen, presetResult<ProgrammResult>(pid, stamp),
                RequestDocument("UpdateSkinDependSendungen")
                    .add("PId", pid)
                    .add("Skin", storedValue("SkinId"))
                    .add("timestamp", stamp)
                    .add("Page", "0")
                    .text());
}

void cInternet::SucheSendung(int channelId, const QString& startTime, const QString& endTime)
{
    const QString pid = storedValue("PlayerId");
    // The start of the searched span doubles as the sent timestamp and is also kept as startTime.
    // The end is only sent.
    auto result = presetResult<ProgrammResult>(pid, startTime);
    result->startTime = startTime;
    sendRequest(TypeSucheSendung, std::move(result),
                RequestDocument("SucheSendung")
                    .add("PId", pid)
                    .add("timestamp", startTime)
                    .add("timestamp_bis", endTime)
                    .addNumber("channel_id", channelId)
                    .text());
}

void cInternet::VersionCheck()
{
    const QString pid = storedValue("PlayerId");
    // The player name comes from the running application, the other values from the store. No
    // timestamp is involved, so the result gets an empty one.
    sendRequest(TypeVersionCheck, presetResult<DefineResult>(pid, QString()),
                RequestDocument("VersionCheck")
                    .add("PId", pid)
                    .add("PlayerVersion", storedValue("PlayerVersion"))
                    .add("SkinId", storedValue("SkinId"))
                    .add("SkinVersion", storedValue("SkinVersion"))
                    .add("PlayerName", QCoreApplication::applicationName())
                    .addNumber("Language", storedNumber("Language"))
                    .text());
}

void cInternet::UpdateChannel(int channelId)
{
    const QString pid = storedValue("PlayerId");
    // A single station is asked for by id, without a timestamp, yet the answer uses the same
    // result type as UpdateDB.
    sendRequest(
        TypeUpdateChannel, presetResult<StationFeedResult>(pid, QString()),
        RequestDocument("UpdateChannel").add("PId", pid).addNumber("ChannelId", channelId).text());
}

bool cInternet::ratingUpdateDue(const QString& timestampKey, const QString& logText) const
{
    const QString stamp = storedValue(timestampKey);
    // A missing or unreadable stamp gives an invalid time. Adding a day leaves it invalid, and the
    // isValid() test below then lets the update run.
    const QDateTime last = QDateTime::fromString(stamp, kTimestampFormat);
    const QDateTime due = last.addDays(1);
    qCDebug(lcService).noquote() << "bisher: " + due.toString(kTimestampFormat);
    // Ratings are fetched at most once a day. With a stamp of Monday 10:00, due is Tuesday 10:00:
    // a call on Tuesday at 09:00 or at exactly 10:00 returns false, a later one returns true.
    if (last.isValid() && due >= QDateTime::currentDateTime())
        return false;
    qCDebug(lcService).noquote() << logText + stamp;
    return true;
}

// Common path of both rating updates. One key serves for the daily check and for the stamp that is
// sent, so the two can't drift apart.
void cInternet::requestRatings(RequestType type, const QString& request,
                               const QString& timestampKey, const QString& logText)
{
    if (!ratingUpdateDue(timestampKey, logText)) {
        // Nothing is sent when the last update is recent enough. The call is still completed under
        // its own type, and m_result is not touched here.
        completeAtOnce(type);
        return;
    }
    const QString pid = storedValue("PlayerId");
    const QString stamp = storedValue(timestampKey);
    sendRequest(type, presetResult<StationFeedResult>(pid, stamp),
                RequestDocument(request).add("PId", pid).add("Timestamp", stamp).text());
}

void cInternet::UpdateSenderRating()
{
    // The log text ends with a blank because ratingUpdateDue appends the stamp directly to it.
    requestRatings(TypeUpdateSenderRating, "UpdateSenderRating", "SenderRating_Time",
                   "Starte senderrating Update. LastTime: ");
}

void cInternet::UpdatePodRating()
{
    requestRatings(TypeUpdatePodRating, "UpdatePodRating", "PodcastRating_Time",
                   "Starte podcastrating Update. LastTime: ");
}

// Reports of cInternet: usage statistics, fire-and-forget reports and forms.

#include "cinternet.h"

#include "requestdocument.h"
#include "requestresult.h"
#include "sessionhost.h"
#include "statisticsbatch.h"
#include "storedvalues.h"

// The caller supplies finished XML elements, so they go in through addFragment, not as a named
// value. Only the player id is added here.
void cInternet::SendLogInfo(const QString& xmlElements)
{
    // Reports pass no result object: sendRequest then sets m_result to null, dropping the result
    // of an earlier request.
    sendRequest(TypeReport, nullptr,
                RequestDocument("SendLogInfo")
                    .add("PId", storedValue("PlayerId"))
                    .addFragment(xmlElements)
                    .text());
}

// Both ids are plain ints, so a swapped call would still compile: the first goes out as seId, the
// second as voId.
void cInternet::SendRecordingEntry(int broadcastId, int previewId)
{
    sendRequest(TypeReport, nullptr,
                RequestDocument("SendRecordingEntry")
                    .add("PId", storedValue("PlayerId"))
                    .addNumber("seId", broadcastId)
                    .addNumber("voId", previewId)
                    .text());
}

void cInternet::SendFavoriteEntry(int channelId, bool added)
{
    // The flag travels as text: true gives "1", false gives "0", so one report covers both adding
    // and taking away.
    sendRequest(TypeReport, nullptr,
                RequestDocument("SendFavoriteEntry")
                    .add("PId", storedValue("PlayerId"))
                    .addNumber("chId", channelId)
                    .add("add", added ? "1" : "0")
                    .text());
}

void cInternet::SendRecentStation(int channelId)
{
    sendRequest(TypeReport, nullptr,
                RequestDocument("SendRecentStation")
                    .add("PId", storedValue("PlayerId"))
                    .addNumber("chId", channelId)
                    .text());
}

void cInternet::SendSenderRating(int channelId, int rating)
{
    sendRequest(TypeReport, nullptr,
                RequestDocument("SendSenderRating")
                    .add("PId", storedValue("PlayerId"))
                    .addNumber("chId", channelId)
                    .addNumber("rating", rating)
                    .text());
}

// Same form as the station rating, but the id goes under podId instead of chId.
void cInternet::SendPodcastRating(int podcastId, int rating)
{
    sendRequest(TypeReport, nullptr,
                RequestDocument("SendPodcastRating")
                    .add("PId", storedValue("PlayerId"))
                    .addNumber("podId", podcastId)
                    .addNumber("rating", rating)
                    .text());
}

void cInternet::SendPlayInfo()
{
    SessionHost* host = SessionHost::instance();
    // Without a session host this check is skipped and the upload goes ahead unmarked.
    if (host && host->GetUseTimeActive()) {
        completeAtOnce(TypePlayInfo); // an upload is under way; its rows are not sent twice
        return;
    }
    // The batch stays local until it proves to have rows. On an early return it is simply dropped
    // and m_statistics keeps what it held.
    auto batch = std::make_unique<StatisticsBatch>();
    batch->load();
    if (batch->reportedRows() == 0) {
        completeAtOnce(TypePlayInfo);
        return;
    }
    // The text must be built before the batch is moved into m_statistics, because the local
    // pointer is null afterwards.
    const QString text = RequestDocument("PlayInfo")
                             .add("PId", storedValue("PlayerId"))
                             .add("PlayerVersion", storedValue("PlayerVersion"))
                             .add("skinId", storedValue("SkinId"))
                             .addNumber("oem", storedNumber("OEM"))
                             .addNumber("language", storedNumber("Language"))
                             .addFragment(batch->elements())
                             .text();
    m_statistics = std::move(batch);
    // The mark is set before the request goes out, so a further call during the upload ends at the
    // check above.
    if (host)
        host->SetUseTimeActive(true);
    sendRequest(TypePlayInfo, nullptr, text);
}

// Forms are sent as TypeSendReply, unlike the reports above, and this one carries no player id.
// The six topic values go out as the numbers passed in.
void cInternet::SendNewsletterAbo(const QString& email, int konzert, int hoerspiel, int musik,
                                  int dance, int info, int kinder)
{
    sendRequest(TypeSendReply, nullptr,
                RequestDocument("NewsletterAbo")
                    .add("email", email)
                    .addNumber("konzert", konzert)
                    .addNumber("hoerspiel", hoerspiel)
                    .addNumber("musik", musik)
                    .addNumber("dance", dance)
                    .addNumber("info", info)
                    .addNumber("kinder", kinder)
                    .text());
}

// The stored SkinId goes out as skin_key here, while SendPlayInfo names it skinId. The element
// names belong to the individual request and can't be made uniform on this side alone.
void cInternet::SendRecommend(const QString& senderAdr, const QString& receiverAdr, int typ, int id,
                              const QString& message, const QString& extraInfo)
{
    sendRequest(TypeSendReply, nullptr,
                RequestDocument("Recommend")
                    .add("senderAdr", senderAdr)
                    .add("receiverAdr", receiverAdr)
                    .addNumber("typ", typ)
                    .addNumber("id", id)
                    .add("nachricht", message)
                    .add("skin_key", storedValue("SkinId"))
                    .addNumber("oem", storedNumber("OEM"))
                    .addNumber("language", storedNumber("Language"))
                    .add("zusatzinfo", extraInfo)
                    .text());
}

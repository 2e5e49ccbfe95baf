// Reply processors of the podcast list and episode requests of cInternet.

#include "cinternet.h"

#include "database.h"
#include "podcastfolgenxmlhandler.h"
#include "podcastxmlhandler.h"
#include "requestdocument.h"
#include "requestresult.h"
#include "storedvalues.h"

// Takes the replies to the podcast list and podcast episode requests into the database. Each
// processor points a feed handler at the lists of the request's result record, reads the reply,
// runs its writer and stores the reply's time stamp only once the writer has succeeded. A failed
// write therefore leaves the old stamp, from which the next request asks again. Episodes come in
// pages, which are written together after the last one.
void cInternet::ProcessUpdatePodcast()
{
    auto* result = resultOf<PodcastListResult>();
    if (!result)
        return;
    PodcastXMLHandler handler;
    handler.podcastList = &result->podcasts;
    handler.podcastTimestamp = &result->timestamp;
    handler.deletedPodcasts = &result->deletedPodcasts;
    if (!readReply(handler, QStringList(), false))
        return;
    Q_EMIT DownloadComplete(TypeUpdatePodcast);
    // The record moves from m_result into held, so result stays valid for the writer and for the
    // time stamp stored after it.
    std::unique_ptr<ServiceResult> held;
    if (!runWriters(
            held,
            [&] {
                return Database::instance()->writePodcasts(result->podcasts,
                                                           result->deletedPodcasts);
            },
            "Podcasts nicht gespeichert; die Zeit bleibt " + result->sentTimestamp))
        return;
    m_success = storeValue("DB_Podcast_Time", result->timestamp);
    finishReply(true);
}

void cInternet::ProcessUpdatePodFolgen()
{
    auto* result = resultOf<PodcastFolgenResult>();
    if (!result)
        return;
    PodcastFolgenXMLHandler handler;
    handler.folgenList = &result->folgen;
    handler.folgenTimestamp = &result->timestamp;
    if (!readReply(handler, QStringList(), false))
        return;
    result->page = handler.getPage();
    result->morePages = handler.getMorePages();
    // Any value but 0 asks for another page: after page 2 the request carries Page 3. The record
    // stays in m_result, where the next reply looks for it, and nothing is written yet.
    if (result->morePages != 0) {
        // Further pages carry an empty time stamp.
        requestPage(*result, RequestDocument("UpdatePodFolgen")
                                 .add("PId", storedValue("PlayerId"))
                                 .add("Timestamp", QString())
                                 .addNumber("Page", result->page + 1)
                                 .text());
        return;
    }
    Q_EMIT DownloadComplete(TypeUpdatePodFolgen);
    std::unique_ptr<ServiceResult> held;
    if (!runWriters(
            held, [&] { return Database::instance()->writePodcastFolgen(result->folgen); },
            "Podcast-Folgen nicht gespeichert; die Zeit bleibt " + result->sentTimestamp))
        return;
    // Set before finishReply(), which emits RequestComplete(int) while its slots read success().
    m_success = storeValue("DB_PodcastFolgen_Time", result->timestamp);
    finishReply(true);
}

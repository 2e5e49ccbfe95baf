/*
 * Sends each report or search update through a client created for that one call, so two calls
 * share no request state. The callers get no result back.
 */
#include "servicereportsender.h"

#include "cinternet.h"
#include "sendung.h"

namespace
{
// A report's request object deletes itself once the report has completed.
cInternet* newRequest()
{
    return new cInternet(nullptr);
}
} // namespace

void ServiceReportSender::favoriteEntry(int channelId, bool added)
{
    newRequest()->SendFavoriteEntry(channelId, added);
}

void ServiceReportSender::recentStation(int channelId)
{
    newRequest()->SendRecentStation(channelId);
}

void ServiceReportSender::senderRating(int channelId, int rating)
{
    newRequest()->SendSenderRating(channelId, rating);
}

void ServiceReportSender::podcastRating(int podcastId, int rating)
{
    newRequest()->SendPodcastRating(podcastId, rating);
}

void ServiceReportSender::updateSendungenSearch(cSendung* sendung, bool resetFolgen, int orderId,
                                                int entryType, int seriesId, const QString& keyword,
                                                int days)
{
    auto* client = new cInternet(nullptr);
    // Connected before the request starts, so an early completion is not missed. deleteLater
    // leaves the deletion to the event loop, so the client outlives the delivery of its own
    // signal.
    QObject::connect(client, &cInternet::RequestComplete, client, &QObject::deleteLater);
    // With sendung as the receiver, Qt drops this connection if that object is destroyed first.
    if (resetFolgen && sendung)
        QObject::connect(client, &cInternet::RequestComplete, sendung, &cSendung::ResetFolgen);
    client->UpdateSendungenSearch(orderId, entryType, seriesId, keyword, days, 0);
}

void ServiceReportSender::install()
{
    static ServiceReportSender sender;
    ServiceReportHost::setInstance(&sender);
}

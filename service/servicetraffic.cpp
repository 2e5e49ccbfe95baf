#include "servicetraffic.h"

#include "cinternet.h"
#include "sendung.h"
#include "servicetransfer.h"

#include <QCoreApplication>
#include <QThread>

namespace
{
// A report's request object deletes itself once the report has completed; on the application's
// thread the application owns it until then, so one still under way at exit is freed too.
cInternet* newRequest()
{
    QCoreApplication* app = QCoreApplication::instance();
    return new cInternet(app && app->thread() == QThread::currentThread() ? app : nullptr);
}
} // namespace

std::unique_ptr<Transfer> ServiceTraffic::createTransfer()
{
    return std::make_unique<ServiceTransfer>();
}

void ServiceTraffic::favoriteEntry(int channelId, bool added)
{
    newRequest()->SendFavoriteEntry(channelId, added);
}

void ServiceTraffic::recentStation(int channelId)
{
    newRequest()->SendRecentStation(channelId);
}

void ServiceTraffic::senderRating(int channelId, int rating)
{
    newRequest()->SendSenderRating(channelId, rating);
}

void ServiceTraffic::podcastRating(int podcastId, int rating)
{
    newRequest()->SendPodcastRating(podcastId, rating);
}

void ServiceTraffic::updateSendungenSearch(cSendung* sendung, bool resetFolgen, int orderId,
                                           int entryType, int seriesId, const QString& keyword,
                                           int days)
{
    cInternet* client = newRequest();
    QObject::connect(client, &cInternet::RequestComplete, client, &QObject::deleteLater);
    if (resetFolgen && sendung)
        QObject::connect(client, &cInternet::RequestComplete, sendung, &cSendung::ResetFolgen);
    client->UpdateSendungenSearch(orderId, entryType, seriesId, keyword, days, 0);
}

ServiceTrafficHost* ServiceTraffic::shared()
{
    static ServiceTraffic traffic;
    return &traffic;
}

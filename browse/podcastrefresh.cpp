/*
 * Sends two requests through separate cInternet clients and counts their completions down to zero,
 * when the popup closes and finished() is emitted. The started flag is not reset, so one object
 * runs at most one refresh. Reports arriving in between can bring the popup back while a request
 * is still open.
 */
#include "podcastrefresh.h"

#include "cinternet.h"
#include "playerpopup.h"
#include "skinapi.h"

#include <QWidget>

PodcastRefresh::PodcastRefresh(QWidget* screen) : QObject(screen), m_screen(screen) {}

void PodcastRefresh::startOnce()
{
    if (m_started || !m_screen->isVisible())
        return;
    m_started = true;
    showPopup();
    // Set before the first request goes out, so that a completion delivered during the call is
    // already counted.
    m_pending = RequestCount;
    int tag = 1;
    for (auto request : {&cInternet::UpdatePodcast, &cInternet::UpdatePodFolgen}) {
        auto* client = new cInternet();
        client->setTag(QString::number(tag++));
        connect(client, &cInternet::DownloadingProgress, this, &PodcastRefresh::downloadProgress);
        connect(client, &cInternet::DownloadComplete, this, &PodcastRefresh::downloadComplete);
        connect(client, &cInternet::RequestComplete, this, &PodcastRefresh::requestComplete);
        // A processed reply disposes of the client itself, a failed one leaves it to us; a
        // second deleteLater() is harmless.
        connect(client, &cInternet::RequestComplete, client, &QObject::deleteLater);
        (client->*request)();
    }
}

void PodcastRefresh::showPopup()
{
    // The guarded pointer turns null when the popup is destroyed elsewhere, which lets a later
    // report create a new one.
    if (m_popup || !m_host)
        return;
    auto* popup = new PlayerPopupBig(tr("TEXT_POPUP_PODCAST_UPDATE_TITEL"),
                                     tr("TEXT_POPUP_PODCAST_UPDATE_TEXT"), 3, m_host);
    popup->setAnimation(SkinPicture::BusyAnimation);
    m_popup = popup;
}

void PodcastRefresh::downloadProgress(qint64 bytes)
{
    Q_UNUSED(bytes);
    if (m_pending <= 0 || !m_screen->isVisible() || m_popup)
        return;
    showPopup();
}

void PodcastRefresh::downloadComplete(int type)
{
    Q_UNUSED(type);
    if (m_pending <= 0 || !m_screen->isVisible())
        return;
    showPopup();
}

void PodcastRefresh::requestComplete(int type)
{
    Q_UNUSED(type);
    if (m_pending > 0)
        --m_pending;
    // The first of two answers lowers the count from 2 to 1 and keeps the notice; the second
    // reaches 0 and ends the refresh, even on a hidden screen.
    if (m_pending > 0) {
        if (m_screen->isVisible())
            showPopup();
        return;
    }
    if (m_popup) {
        m_popup->closePopup();
        m_popup = nullptr;
    }
    emit finished();
}

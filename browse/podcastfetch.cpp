/*
 * Shows a busy popup over the browse content, ties its closing to the podcast's two result signals
 * and then starts the podcast's update.
 */
#include "podcastfetch.h"

#include "playerpopup.h"
#include "podcast.h"
#include "skinapi.h"
#include "windowhost.h"

#include <QCoreApplication>
#include <QWidget>

namespace
{
constexpr int kStaysOpen = 3;
} // namespace

void fetchPodcastWithPopup(cPodcast* podcast, QWidget* fallback)
{
    if (!podcast)
        return;
    WindowHost* host = WindowHost::instance();
    QWidget* parent = host && host->contentArea() ? host->contentArea() : fallback;
    // Without any parent widget the popup is skipped, but the update still runs.
    if (parent) {
        auto* popup = new PlayerPopupBig(
            QCoreApplication::translate("PodcastsView", "TEXT_POPUP_PODCAST_MANUELL_UPDATE_TITEL"),
            QCoreApplication::translate("PodcastsView", "TEXT_POPUP_PODCAST_MANUELL_UPDATE_TEXT"),
            kStaysOpen, parent);
        popup->setObjectName("podcastFetchPopup");
        popup->setAnimation(SkinPicture::BusyAnimation);
        // Both connections are made before update(), so a result reported during that call still
        // closes the popup.
        QObject::connect(podcast, &cPodcast::podcastsInserted, popup, &PlayerPopup::closePopup);
        QObject::connect(podcast, &cPodcast::podcastsFaild, popup, &PlayerPopup::closePopup);
    }
    podcast->update();
}

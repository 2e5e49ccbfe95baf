#pragma once

#include "detailview.h"

class cPodcast;
class cPodcastFolge;
class QWidget;

// The detail page of a podcast (second SetId value 0) or of its n-th episode, newest first
// (value n): texts, logo, rating, subscription status and the actions that apply.
class PodcastsDetailView : public DetailView
{
    Q_OBJECT
public:
    // Delays of a subscription change and of the page's renewal after it.
    static constexpr int ToggleDelayMs = 100;
    static constexpr int RenewDelayMs = 200;

    explicit PodcastsDetailView(QWidget* parent = nullptr);

    cPodcast* podcast() const { return m_podcast; }
    bool hasEpisodes() const { return m_hasEpisodes; }

public slots:
    void SetId(int id, int index) override;
    void SetId(int id) { SetId(id, 0); }
    void slotAddCategory();
    void slotSubscribe();
    void slotPreferences();
    void slotPlay();
    void slotHome();
    void slotRecommend();
    void slotdelayedRefresh();
    void slotDownloadFolge();
    void slotCancelDownloadFolge();
    void slotDeleteFolge();
    void slotDownloadAll();

private:
    // Deletes the episode's file (the listener said yes) and tells how it went.
    void deleteEpisodeFile(cPodcastFolge* folge);
    // The shown episode, null for the podcast itself or an index past the list.
    cPodcastFolge* episode() const;
    void setLogo();
    void fillInfo();
    void fillFunctions();

    bool m_hasEpisodes = false;
    cPodcast* m_podcast = nullptr; // the cache's
};

#pragma once

#include "rowhoverwidget.h"

#include <QModelIndex>

class cPodcast;
class cPodcastFolge;

// The hover panel of a podcast row (and of the main panel's option button while a podcast
// plays): details, subscription, category, homepage, recommendation and downloading every
// episode.
class PodcastHoverWidget : public RowHoverWidget
{
    Q_OBJECT
public:
    static constexpr int SubscribeDelayMs = 200;

    PodcastHoverWidget(int row, QWidget* parent);

    void setup(int x, int y, int pictureId, int secondPictureId, int podcastId) override;

    cPodcast* podcast() const { return m_podcast; }

public slots:
    void slotDetail();
    void slotSubscribe();
    void slotAddCategory();
    void slotHome();
    void slotRecommend();
    void slotDownloadAll();
    void slotSettings();
    void slotPickUp();

private:
    cPodcast* m_podcast = nullptr;
    int m_podcastId = -1;
};

// The small hover panel of one episode row under a podcast row: details and, for a subscribed
// podcast, exactly one of delete, cancel or download for the episode. It opens by itself when
// the mouse still rests on it 200 ms after it was made.
class PodcastSmallHoverWidget : public RowHoverWidget
{
    Q_OBJECT
public:
    PodcastSmallHoverWidget(int row, QWidget* parent);

    // index: the podcast row; relatedRow: the episode's position in the podcast's list.
    void setupRelated(int x, int y, int pictureId, int secondPictureId, const QModelIndex& index,
                      int relatedRow);

    cPodcast* podcast() const { return m_podcast; }
    int recordId() const { return m_recordId; }
    int relatedRow() const { return m_relatedRow; }
    // The episode at the related row; null when there is none.
    cPodcastFolge* episode() const;

public slots:
    void slotDetails();
    void slotDeleteSequence();
    void slotDownload();
    void slotCancelDownload();

private:
    cPodcast* m_podcast = nullptr;
    int m_recordId = -1;
    int m_relatedRow = -1;
};

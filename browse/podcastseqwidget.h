#pragma once

#include "seqwidget.h"

#include <QPointer>

class cPodcast;

// The episode list under a podcast's detail page: the podcast, then its episodes newest first;
// the row of what the page shows is disabled, a click on another shows that one. An
// unsubscribed podcast that knows fewer than two episodes fetches its feed before the list
// opens the first time.
class PodcastSeqWidget : public SeqWidget
{
    Q_OBJECT
public:
    PodcastSeqWidget();

    // Fills the rows; index is what the page shows (0 the podcast, n the n-th episode).
    void setPodcast(cPodcast* podcast, int index);
    cPodcast* podcast() const;

public slots:
    void openMe() override;
    // Refills the rows from the podcast's episodes and opens the list.
    void updatePodcast();

private:
    void addRow(int id, const QString& title, const QString& date, bool enabled);

    QPointer<cPodcast> m_podcast; // the cache's
};

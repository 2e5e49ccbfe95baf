#pragma once

#include "abstractlistview.h"

#include <QHash>
#include <QPointer>
#include <QSet>

class cPodcast;

// The podcast lists (search, top and subscribed podcasts). A click plays the podcast's newest
// episode, a click on an episode row plays that episode; the expand bar shows all episodes and
// fetches the feed of an unsubscribed podcast that knows one episode or none. The hover panels
// are those of podcast rows and of their episode rows.
class PodcastsView : public AbstractListView
{
    Q_OBJECT
public:
    explicit PodcastsView(QWidget* parent = nullptr);

    bool isExpanded(const QModelIndex& index) const override;
    // Repaints the podcast's row whenever one of its episodes reports a download change.
    void watchPodcast(cPodcast* podcast);
    void reset() override;

public slots:
    void handleLineClicked(const QModelIndex& index) override;
    // Lays the rows out again and re-runs the list query (after a feed fetch).
    void UpdateView();

protected:
    void hoverStars(QMouseEvent* event, const QRect& stars, int id) override;
    // A vote of 1 to 5 stars for the podcast of the row.
    void voteStars(int id, int stars) override;
    void showHoverWidget(const QRect& button, int id, const QModelIndex& index,
                         AbstractListView* view) override;
    void showSmallHoverWidget(const QRect& line, int n, const QModelIndex& index,
                              AbstractListView* view) override;
    void relatedRowClicked(const QModelIndex& index, int n) override;
    void toggleExpanded(const QModelIndex& index) override;

private:
    void podcastRowChanged(int podcastId);
    int cachedRowOf(int podcastId);

    QSet<int> m_watched;
    QHash<int, int> m_rows; // podcast id -> first row, rebuilt after the list is reset
};

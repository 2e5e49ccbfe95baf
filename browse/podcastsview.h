#pragma once

#include "abstractlistview.h"

// The podcast lists (search, top and subscribed podcasts), with the hover panels of podcast
// rows and of their episode rows.
class PodcastsView : public AbstractListView
{
    Q_OBJECT
public:
    explicit PodcastsView(QWidget* parent = nullptr);

    bool isExpanded(const QModelIndex&) const override { return false; }

protected:
    // A vote of 1 to 5 stars for the podcast of the row.
    void voteStars(int id, int stars) override;
    void showHoverWidget(const QRect& button, int id, const QModelIndex& index,
                         AbstractListView* view) override;
    void showSmallHoverWidget(const QRect& line, int n, const QModelIndex& index,
                              AbstractListView* view) override;
};

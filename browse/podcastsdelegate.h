#pragma once

#include "abstractviewdelegate.h"

// The painter of podcast rows: the podcast's logo, its genres and title, and its stars.
class PodcastsDelegate : public AbstractViewDelegate
{
    Q_OBJECT
public:
    enum FontIndex { GenreFont = 19, TitleFont = 20 };

    explicit PodcastsDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    QList<QRect> smallHoverWidgetRects(const QModelIndex&) const override { return {}; }
    int visibleRelatedCount(const QModelIndex&) const override { return 0; }
    int relatedCount(const QModelIndex&) const override { return 0; }
    bool hasRelated(const QModelIndex&) const override { return false; }
};

#pragma once

#include "abstractviewdelegate.h"

// The painter of broadcast rows: the broadcast's picture, genre and title, and below it its
// related rows (the other parts of a series), the first one while collapsed, all of them
// while expanded. Rows of the wish-list and programme-tip groups have no related rows.
class BroadcastDelegate : public AbstractViewDelegate
{
    Q_OBJECT
public:
    enum FontIndex { GenreFont = 19, TitleFont = 20, RelatedTitleFont = 22 };

    explicit BroadcastDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    QList<QRect> smallHoverWidgetRects(const QModelIndex& index) const override;
    int relatedArea(const QModelIndex& index, QRect& area) const override;
    int visibleRelatedCount(const QModelIndex& index) const override;
    int relatedCount(const QModelIndex& index) const override;
    bool hasRelated(const QModelIndex& index) const override;

private:
    // Left edge and size of the related rows' buttons.
    int relatedLeft() const;
    int relatedLineHeight() const;
};

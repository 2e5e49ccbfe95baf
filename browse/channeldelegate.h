#pragma once

#include "abstractviewdelegate.h"

class cChannel;

// The painter of station rows: logo, genre and name lines, the stars of catalogue stations,
// and in the top-stations group the chart place with its movement or the "new" badge.
class ChannelDelegate : public AbstractViewDelegate
{
    Q_OBJECT
public:
    // Skin pictures and fonts of the row content.
    enum Picture { PlaceUpPicture = 94, PlaceDownPicture = 95, PlaceSamePicture = 96 };
    enum FontIndex { GenreFont = 19, NameFont = 20, PlaceFont = 24, NewFont = 25, MoveFont = 26 };
    // Text lines start this far right in the top-stations group.
    static constexpr int TopTextOffset = 57;

    explicit ChannelDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    QList<QRect> smallHoverWidgetRects(const QModelIndex&) const override { return {}; }
    int visibleRelatedCount(const QModelIndex&) const override { return 0; }
    int relatedCount(const QModelIndex&) const override { return 0; }
    bool hasRelated(const QModelIndex&) const override { return false; }

private:
    void drawPlacing(QPainter* painter, const cChannel* channel, int x, int y) const;
};

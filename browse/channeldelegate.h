#pragma once

#include "abstractviewdelegate.h"

#include <QColor>
#include <QPointer>

class PlayerControl;
class cChannel;

// The painter of station rows: logo, genre and name lines, the stars of catalogue stations,
// in the top-stations group the chart place with its movement or the "new" badge, and a mark
// on the row of the station that plays.
class ChannelDelegate : public AbstractViewDelegate
{
    Q_OBJECT
public:
    // Skin pictures and fonts of the row content.
    enum FontIndex { GenreFont = 19, NameFont = 20, PlaceFont = 24, NewFont = 25, MoveFont = 26 };
    // Text lines start this far right in the top-stations group.
    static constexpr int TopTextOffset = 57;
    static constexpr QRgb PlayingColour = 0xffd2561c;

    explicit ChannelDelegate(QObject* parent = nullptr);

    // The controller whose playing station the rows mark; null: none is marked.
    void setPlayerControl(const PlayerControl* control);
    // The station plays now (the player's channel, playing or paused).
    bool isPlaying(const cChannel* channel) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    QList<QRect> smallHoverWidgetRects(const QModelIndex&) const override { return {}; }
    int visibleRelatedCount(const QModelIndex&) const override { return 0; }
    int relatedCount(const QModelIndex&) const override { return 0; }
    bool hasRelated(const QModelIndex&) const override { return false; }

private:
    void drawPlacing(QPainter* painter, const cChannel* channel, int x, int y) const;
    static void drawPlayingMark(QPainter* painter, const QRect& row);

    QPointer<const PlayerControl> m_control;
};

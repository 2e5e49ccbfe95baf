/*
 * Paints a caller's list of skin pictures onto a transparent pixmap; the two small builders make
 * entries for that list.
 */
#include "skinpieces.h"

#include "skinatlas.h"

#include <QPainter>

QPixmap paintSkinPieces(const QSize& size, const QVector<SkinPiece>& pieces)
{
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const SkinAtlas* atlas = SkinAtlas::instance();
    // List order is stacking order: a later piece covers an earlier one.
    for (const SkinPiece& piece : pieces) {
        if (!piece.stretched)
            atlas->draw(&painter, piece.rect.x(), piece.rect.y(), piece.picture);
        else if (piece.rect.width() > 0 && piece.rect.height() > 0)
            atlas->drawStretched(&painter, piece.rect.x(), piece.rect.y(), piece.rect.width(),
                                 piece.rect.height(), piece.picture);
    }
    return pixmap;
}

SkinPiece ownPiece(int picture, int x, int y)
{
    // The size stays 0 x 0, as paintSkinPieces() reads only the position of an unstretched piece.
    return {picture, QRect(x, y, 0, 0), false};
}

SkinPiece stretchedPiece(int picture, int x, int y, int w, int h)
{
    return {picture, QRect(x, y, w, h), true};
}

#pragma once

#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QVector>

// One skin picture of a framed background: drawn at its own size at the rectangle's top
// left, or scaled into the rectangle.
struct SkinPiece {
    int picture = 0;
    QRect rect;
    bool stretched = false;
};

// A transparent pixmap of `size` with the pieces painted in order. Stretched pieces with no
// area and absent pictures are left out.
QPixmap paintSkinPieces(const QSize& size, const QVector<SkinPiece>& pieces);

// Corners drawn at their own size, edges and middle stretched.
SkinPiece ownPiece(int picture, int x, int y);
SkinPiece stretchedPiece(int picture, int x, int y, int w, int h);

/*
 * Composes a framed background into a new pixmap, where the sizes of the corner and edge pictures
 * in the skin atlas decide how far the edges and the middle stretch. The stretched pieces are
 * painted first and the corners last, so a corner stays on top where pieces overlap.
 */
#include "skinframe.h"

#include "skinatlas.h"

#include <QPainter>

QPixmap paintSkinFrame(const QSize& size, const SkinFrame& f)
{
    // At least 1 x 1, so that the painter has a pixmap to work on; the layout below still uses the
    // size asked for.
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const SkinAtlas* atlas = SkinAtlas::instance();
    auto w = [atlas](int id) { return atlas->width(id); };
    auto h = [atlas](int id) { return atlas->height(id); };
    auto stretched = [&](int id, int x, int y, int width, int height) {
        if (id && width > 0 && height > 0)
            atlas->drawStretched(&painter, x, y, width, height, id);
    };
    const int W = size.width();
    const int H = size.height();
    const int sideTop = h(f.topLeft);
    // Both sides take their extent from the left corners: a height of 100 with corners of 20 and
    // 30 leaves 50.
    const int sideHeight = H - h(f.topLeft) - h(f.bottomLeft);

    stretched(f.middle, w(f.left), sideTop, W - w(f.left) - w(f.right), sideHeight);
    stretched(f.top, w(f.topLeft), 0, W - w(f.topLeft) - w(f.topRight), h(f.topLeft));
    stretched(f.bottom, w(f.bottomLeft), H - h(f.bottom), W - w(f.bottomLeft) - w(f.bottomRight),
              h(f.bottom));
    stretched(f.left, 0, sideTop, w(f.left), sideHeight);
    stretched(f.right, W - w(f.right), sideTop, w(f.right), sideHeight);
    atlas->draw(&painter, 0, 0, f.topLeft);
    atlas->draw(&painter, W - w(f.topRight), 0, f.topRight);
    atlas->draw(&painter, 0, H - h(f.bottomLeft), f.bottomLeft);
    atlas->draw(&painter, W - w(f.bottomRight), H - h(f.bottomRight), f.bottomRight);
    return pixmap;
}

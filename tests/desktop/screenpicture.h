#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRgb>

// Reading a screenshot: dark rectangles, text ink, skin pictures and leftovers on the desktop.
namespace ScreenPicture
{
// The largest rectangle inside area whose pixels are all near black (no channel above
// maxLevel); empty when there is none.
QRect largestDarkRect(const QImage& screen, const QRect& area, int maxLevel = 12);
// The largest rectangle inside area whose pixels all have the given colour.
QRect largestRectOf(const QImage& screen, const QRect& area, QRgb colour, int tolerance = 8);

// Pixels of area that stand out from its most common colour (text, pictures); a line of text
// gives dozens.
int inkPixels(const QImage& screen, const QRect& area);

// Share of the pixels of area that differ between two pictures of the same screen.
double changedShare(const QImage& before, const QImage& after, const QRect& area);

// Places (top left) where picture appears inside area; only its opaque pixels count, each
// channel within tolerance.
QList<QPoint> find(const QImage& screen, const QImage& picture, const QRect& area,
                   int tolerance = 24);

// The bounding box of the pixels of area that are not the given colour.
QRect otherThan(const QImage& screen, const QRect& area, QRgb colour, int tolerance = 8);
} // namespace ScreenPicture

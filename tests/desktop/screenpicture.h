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

// Pixels of area within tolerance of colour in each channel.
int pixelsNear(const QImage& screen, const QRect& area, QRgb colour, int tolerance);

// The lines of text in area: for each run of pixel rows with ink (a descender's row may have
// one pixel), the box of its ink.
QList<QRect> inkLines(const QImage& screen, const QRect& area);
// The words of a line of text in area: runs of pixel columns with ink that at least minGap
// columns without ink part, each as its box across area.
QList<QRect> inkWords(const QImage& screen, const QRect& area, int minGap);

// Share of the pixels of area that differ between two pictures of the same screen.
double changedShare(const QImage& before, const QImage& after, const QRect& area);

// Places (top left) where picture appears inside area; only its opaque pixels count, each
// channel within tolerance.
QList<QPoint> find(const QImage& screen, const QImage& picture, const QRect& area,
                   int tolerance = 24);

// The bounding box of the pixels of area that are not the given colour.
QRect otherThan(const QImage& screen, const QRect& area, QRgb colour, int tolerance = 8);
} // namespace ScreenPicture

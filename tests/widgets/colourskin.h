#pragma once

#include "colourcode.h"
#include "skinfixture.h"

#include <QColor>
#include <QImage>
#include <QPair>
#include <QWidget>

// The colour-coded test build of the default skin: every frame of every picture is one solid
// colour naming the picture and the frame, so a grabbed widget tells what it drew.
namespace ColourSkin
{

// Pictures the widget tests draw, with their frame sizes in that skin.
enum Picture {
    Strip = SkinTestPictures::Strip100, // 5 frames of 20 x 10
    PresetButton = 325,                 // 5 frames of 80 x 22
    CapLeft = 284,                      // 5 frames of 8 x 20, stretched button pieces
    CapMiddle = 285,
    CapRight = 286,
    CapIcon = 279, // 5 frames of 16 x 16
    Hover = 282,   // one picture of 22 x 20
    Busy = 193,    // animation, 8 frames of 24 x 24
};

inline void load()
{
    SkinFixture::load(QStringLiteral("colour"));
}

inline QImage grab(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The picture and frame whose code colour is at (x, y) of the grabbed widget, else (-1, -1).
inline QPair<int, int> shownFrame(QWidget& widget, int x, int y)
{
    const QColor c = grab(widget).pixelColor(x, y);
    const int frame = (c.red() - 20) / 25;
    const bool highIds = c.blue() == 180;
    if (c.alpha() != 255 || (c.red() - 20) % 25 != 0 || frame < 0 || frame > 9 ||
        (c.blue() != 60 && !highIds))
        return {-1, -1};
    const int id = c.green() + (highIds ? 256 : 0);
    return skinColourCode(id, frame) == c ? qMakePair(id, frame) : qMakePair(-1, -1);
}

// Whether a fully opaque pixel of the image has exactly this colour.
inline bool contains(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgba())
                return true;
    return false;
}

} // namespace ColourSkin

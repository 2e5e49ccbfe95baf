#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// An in-process skin whose state strips draw every frame in its own solid colour, so that a
// grabbed widget tells which picture and frame it shows. Fonts are DejaVu Sans entries with
// distinct sizes and colours per state.
namespace ColourSkin
{

// Picture ids of the fixture.
enum Picture {
    ButtonStrip = 10,   // 5 frames of 20 x 20
    WideButton = 11,    // 5 frames of 40 x 20, for captions
    StretchLeft = 12,   // 5 frames of 4 x 20
    StretchMiddle = 13, // 5 frames of 2 x 20
    StretchRight = 14,  // 5 frames of 6 x 20
    StretchIcon = 15,   // 5 frames of 8 x 8
    LabelBack = 20,     // 5 frames of 40 x 16
    LabelHover = 21,    // one picture of 40 x 16
    Busy = 193,         // animation of 4 frames of 16 x 16
    Still = 194,        // animation of 1 frame of 16 x 16
};

// Font indices with a special trait; every other index is a plain entry.
enum FontIndex {
    PlainFont = 0,
    UpperCaseFont = 1, // capitalization 1
    RedFont = 3,       // pure red normal colour
    RadioPlain = 34,
    RadioHighlighted = 35,
};

// Loads the skin into a fresh atlas.
void load();

QColor frameColour(int pictureId, int frame);
// The picture and frame whose colour is at (x, y) of the grabbed widget; (-1, -1) otherwise.
QPair<int, int> shownFrame(QWidget& widget, int x, int y);
QImage grab(QWidget& widget);
// Whether any pixel of the image has exactly this colour.
bool contains(const QImage& image, const QColor& colour);

} // namespace ColourSkin

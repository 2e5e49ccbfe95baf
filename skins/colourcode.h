#pragma once

#include <QColor>

// The colour-coded test skin fills every frame of every picture with one solid colour that
// names the picture and the frame, so a grabbed widget shows which frame it drew.
inline QColor skinColourCode(int pictureId, int frame)
{
    const int step = frame < 0 ? 0 : (frame > 9 ? 9 : frame);
    return QColor(20 + 25 * step, pictureId & 0xff, 60 + 120 * ((pictureId >> 8) & 1));
}

// The columns of a strip that lie beyond its last whole frame.
inline QColor skinColourCodeRemainder()
{
    return QColor(255, 0, 255);
}

// Pictures the colour-coded skin adds for atlas edge cases (unused by the program).
namespace SkinTestPictures
{
constexpr int Absent = 5;   // left edge -1
constexpr int NoHeight = 6; // top and bottom -1
constexpr int Strip100 = 7; // 100 px wide five-frame strip
constexpr int Strip102 = 8; // 102 px wide: two columns beyond the last frame
} // namespace SkinTestPictures

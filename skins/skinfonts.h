#pragma once

#include "fontdescription.h"

#include <QFont>

// The default skin's fonts: DejaVu Sans registered as application fonts, and the 60 skin
// font entries on one type scale.
namespace SkinFonts
{

enum class Face { Regular, Bold };

// Registers the faces once; returns the application font id of a face, -1 when its file
// was not found.
int fontId(Face face);

// A font of the skin's faces at a pixel size, for text drawn into the atlas.
QFont font(Face face, int pixelSize);

FontDescription description(int index);

} // namespace SkinFonts

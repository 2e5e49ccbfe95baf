#pragma once

#include <QRectF>

#include <functional>
#include <vector>

class QPainter;

// One picture of the skin: frames of equal size side by side. paint draws one frame into
// the given rectangle of the atlas.
struct PictureSpec {
    int id = 0;
    int frameWidth = 0;
    int height = 0;
    int frames = 1;
    bool animated = false; // frames are animation steps, not the five widget states
    bool shaped = false;   // its transparent pixels matter (window and widget shapes)
    std::function<void(QPainter& p, const QRectF& frame, int index)> paint;
};

// Every picture of the default skin.
std::vector<PictureSpec> pictureCatalogue();

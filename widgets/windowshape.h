#pragma once

#include <QRegion>
#include <Qt>

class QImage;
class QPixmap;
class QWidget;

// The look of the program's own top-level windows (main window, popups, splash): shaped and
// translucent where a compositing manager runs; without one, shaped by a window mask and
// painted opaque, so that nothing translucent turns black.
namespace WindowShape
{
// Whether windows made now may be translucent.
bool translucent();

// Makes `window` a frameless top-level of the given type (Qt::Window, Qt::Dialog, ...),
// transient for the main window when `transientFor` is one, translucent where that is
// possible. Call before the window is first shown.
void makeTopLevel(QWidget* window, Qt::WindowType type, QWidget* transientFor = nullptr);

// The region of the picture's pixels at or above the alpha threshold.
QRegion regionOf(const QImage& picture, int alphaThreshold = 128);
QRegion regionOf(const QPixmap& picture, int alphaThreshold = 128);

// Sets the window's mask to the shape of its background picture (drawn at 0,0).
void applyShape(QWidget* window, const QPixmap& background);
} // namespace WindowShape

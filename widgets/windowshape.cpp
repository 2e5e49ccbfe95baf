#include "windowshape.h"

#include "compositor.h"

#include <QBitmap>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

bool WindowShape::translucent()
{
    return Compositor::isRunning();
}

void WindowShape::makeTopLevel(QWidget* window, Qt::WindowType type, QWidget* transientFor)
{
    if (transientFor && window->parentWidget() != transientFor)
        window->setParent(transientFor);
    window->setWindowFlags(type | Qt::FramelessWindowHint);
    const bool clear = translucent();
    window->setAttribute(Qt::WA_TranslucentBackground, clear);
    // Opaque windows paint every pixel of their shape themselves.
    window->setAttribute(Qt::WA_NoSystemBackground, clear);
    if (QWidget* parent = window->parentWidget()) {
        // The window system keeps a transient window above its parent and minimises both
        // together. Qt sets the hint when it creates the window from the parent's window.
        QWindow* handle = window->windowHandle();
        QWindow* parentHandle = parent->window()->windowHandle();
        if (handle && parentHandle)
            handle->setTransientParent(parentHandle);
    }
}

QRegion WindowShape::regionOf(const QImage& picture, int alphaThreshold)
{
    if (picture.isNull())
        return QRegion();
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    // One rectangle per run of shown pixels, row by row: already in the banded order
    // QRegion::setRects() expects.
    QList<QRect> runs;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        int start = -1;
        for (int x = 0; x <= argb.width(); ++x) {
            const bool in = x < argb.width() && qAlpha(line[x]) >= alphaThreshold;
            if (in && start < 0) {
                start = x;
            } else if (!in && start >= 0) {
                runs.append(QRect(start, y, x - start, 1));
                start = -1;
            }
        }
    }
    QRegion region;
    region.setRects(runs.constData(), static_cast<int>(runs.size()));
    return region;
}

QRegion WindowShape::regionOf(const QPixmap& picture, int alphaThreshold)
{
    return regionOf(picture.toImage(), alphaThreshold);
}

void WindowShape::applyShape(QWidget* window, const QPixmap& background)
{
    const bool clear = window->testAttribute(Qt::WA_TranslucentBackground);
    const QRegion shape = regionOf(background, clear ? 1 : 128);
    if (!shape.isEmpty())
        window->setMask(shape);
}

/*
 * Works out where and how large a window opens, from plain rectangles and stored texts; only
 * centerWidget() asks for the real screen.
 */
#include "startupgeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// An area at (0, 25) of 1920 x 1055 and a size of 800 x 600 give (560, 252).
QPoint centredPosition(const QRect& area, const QSize& size)
{
    return area.topLeft() +
           QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
}

QPoint mainWindowPosition(const QRect& available, const QPoint& stored, const QSize& windowSize)
{
    QPoint position = stored;
    // Only the top left corner is tested. On an area at (0, 0) the added 1 keeps this corner from
    // counting as centred below.
    if (!available.contains(position))
        position = available.topLeft() + QPoint(1, 1);
    if (position.x() <= 0 || position.y() <= 0)
        return centredPosition(available, windowSize);
    return position;
}

void centerWidget(QWidget* widget)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (widget && screen)
        widget->move(centredPosition(screen->availableGeometry(), widget->size()));
}

QSize storedWindowSize(const QString& width, const QString& height, const QSize& minimum,
                       const QSize& maximum)
{
    bool widthOk = false;
    bool heightOk = false;
    const int w = width.toInt(&widthOk);
    const int h = height.toInt(&heightOk);
    // The default QSize is invalid, which callers can test with isValid().
    if (!widthOk || !heightOk || w < minimum.width() || w > maximum.width() ||
        h < minimum.height() || h > maximum.height())
        return QSize();
    return QSize(w, h);
}

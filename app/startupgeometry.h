#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// Where the main window opens. The stored position counts when the available screen area holds
// it, else the area's top left corner + (1, 1) is used; a position whose x or y is 0 or less
// means centred (the result is then the centred position).
QPoint mainWindowPosition(const QRect& available, const QPoint& stored, const QSize& windowSize);

// The top left corner that centres a widget of size in the area, the area's origin included.
QPoint centredPosition(const QRect& area, const QSize& size);

// Moves a widget to the centre of the primary screen's available area.
void centerWidget(QWidget* widget);

// The stored window size when both texts are numbers within the bounds (bounds included);
// an invalid size otherwise.
QSize storedWindowSize(const QString& width, const QString& height, const QSize& minimum,
                       const QSize& maximum);

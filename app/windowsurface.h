#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QSize>

class QPainter;
class QRect;
class QWidget;
class WindowFrameHandler;
class WindowParts;

// The main window's visible surface: the background and mask composed from the panels' shapes,
// the window's shape (the panels, and dialog veils that lie over the whole window), painting,
// moving and resizing the frameless window by mouse, and its stored geometry. Translucent only
// where a compositing manager runs; otherwise the mask gives the shape and the layer behind the
// panels is painted opaque. Works on the window it is handed and that window's panels.
class WindowSurface : public QObject
{
    Q_OBJECT
public:
    WindowSurface(QWidget* window, const WindowParts* parts);

    bool isTranslucent() const { return m_translucent; }
    // The layer colour cut to the window's shape, at the window's size.
    QPixmap background() const;

    // Drops the shape; the next compose() makes it at the window's size.
    void resetPixmaps();
    // Composes the window's shape from the panels shown now; paint() fills it with the layer
    // colour, whose alpha the shape's edges multiply.
    void compose();
    // Paints the background into that area of the window (from the window's paint event).
    void paint(const QRect& area);
    // The window was resized: the content area takes the difference, the top part (main and
    // options panel) the window's width, the pictures follow.
    void resized(const QSize& old, const QSize& now);
    // The main panel and the options panel below it span the window's width.
    void fitTopPart();
    // A child was added: a veil over the whole window widens the shape while it is shown.
    void watchChild(QObject* child);

    // Where the window opens: the stored position on the primary screen, else centred.
    QPoint openingPosition() const;
    // The stored size when it lies within the window's bounds.
    void restoreSize();
    void saveGeometry();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QColor layerColour() const;
    QPixmap shapeOf(QWidget* panel) const;
    void applyWindowMask(const QImage& panels);
    // Hides the web panel's page while something of the window lies over it.
    void coverWebPage();
    QImage backgroundOf(const QRect& area) const;
    static void drawShape(QPainter& painter, const QPoint& at, const QPixmap& shape);
    static void drawShape(QPainter& painter, const QWidget* panel, const QPixmap& shape);

    QWidget* m_window;
    const WindowParts* m_parts;
    bool m_translucent = false;
    WindowFrameHandler* m_frameHandler = nullptr; // a child of the window
    QImage m_shape; // alpha only: a quarter of a coloured picture of the window's size
    QColor m_layer;
    QRect m_emptyPlace;    // the hidden content area's place
    QPixmap m_emptyScreen; // what is painted there
};

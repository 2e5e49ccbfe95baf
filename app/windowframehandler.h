#pragma once

#include <QObject>
#include <QPoint>

class QMouseEvent;
class QWidget;

// Moves and resizes a frameless window with the mouse through the window system: a drag that
// starts near an edge resizes that edge, a drag that starts anywhere else on the window's own
// surface (not taken by a child) moves the window. The window system takes over only once the
// pointer has moved with the button held, so a click (or a tap whose press and release come
// together) never leaves the window following the pointer.
class WindowFrameHandler : public QObject
{
    Q_OBJECT
public:
    // Width of the edge zones that resize.
    static constexpr int kBorder = 6;

    explicit WindowFrameHandler(QWidget* window);

    // The edges a press at pos (window coordinates) resizes; none for a move.
    Qt::Edges edgesAt(const QPoint& pos) const;
    // Whether a press is waiting for the drag that would move or resize the window.
    bool isArmed() const { return m_armed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onPress(const QMouseEvent* press);
    bool onMove(const QMouseEvent* move);

    QWidget* m_window;
    bool m_armed = false;
    QPoint m_pressPos;
    Qt::Edges m_pressEdges;
};

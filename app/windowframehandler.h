#pragma once

#include <QObject>

class QMouseEvent;
class QWidget;

// Moves and resizes a frameless window with the mouse through the window system: a press near
// an edge starts a system resize of that edge, a press anywhere else on the window's own
// surface (not taken by a child) starts a system move.
class WindowFrameHandler : public QObject
{
    Q_OBJECT
public:
    // Width of the edge zones that resize.
    static constexpr int kBorder = 6;

    explicit WindowFrameHandler(QWidget* window);

    // The edges a press at pos (window coordinates) resizes; none for a move.
    Qt::Edges edgesAt(const QPoint& pos) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
};

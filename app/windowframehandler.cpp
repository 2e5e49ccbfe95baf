#include "windowframehandler.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

WindowFrameHandler::WindowFrameHandler(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

Qt::Edges WindowFrameHandler::edgesAt(const QPoint& pos) const
{
    Qt::Edges edges;
    const QRect r = m_window->rect();
    if (pos.x() < kBorder)
        edges |= Qt::LeftEdge;
    if (pos.x() >= r.width() - kBorder)
        edges |= Qt::RightEdge;
    if (pos.y() < kBorder)
        edges |= Qt::TopEdge;
    if (pos.y() >= r.height() - kBorder)
        edges |= Qt::BottomEdge;
    return edges;
}

bool WindowFrameHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || event->type() != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    auto* press = static_cast<QMouseEvent*>(event);
    QWindow* handle = m_window->windowHandle();
    if (press->button() != Qt::LeftButton || !handle)
        return false;
    const Qt::Edges edges = edgesAt(press->position().toPoint());
    // Either call is refused (false) where the window system does not support it.
    const bool started = edges ? handle->startSystemResize(edges) : handle->startSystemMove();
    return started;
}

/*
 * Lets the user move or resize a window by dragging inside it, with the window system doing the
 * actual work. A left press arms the handler and notes the edges under it, and the first move far
 * enough from that point hands the drag over. m_armed links the steps, and whatever ends the press
 * clears it.
 */
#include "windowframehandler.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

// The window is also the parent, so the handler is deleted along with it.
WindowFrameHandler::WindowFrameHandler(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

// Two edges can combine to a corner; no edge at all means a move.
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

bool WindowFrameHandler::onPress(const QMouseEvent* press)
{
    m_armed = press->button() == Qt::LeftButton && m_window->windowHandle();
    if (!m_armed)
        return false;
    m_pressPos = press->position().toPoint();
    m_pressEdges = edgesAt(m_pressPos);
    // Taken, so that the moves of this press come to the window.
    return true;
}

bool WindowFrameHandler::onMove(const QMouseEvent* move)
{
    if (!m_armed)
        return false;
    // The release may have gone elsewhere, so the button state is checked too.
    if (!(move->buttons() & Qt::LeftButton)) {
        m_armed = false;
        return false;
    }
    // With a distance of 10, a shift of (6, 3) still waits and (6, 4) starts the drag.
    if ((move->position().toPoint() - m_pressPos).manhattanLength() <
        QApplication::startDragDistance())
        return true;
    // One press starts one drag at most; the next needs a new press.
    m_armed = false;
    QWindow* handle = m_window->windowHandle();
    if (!handle)
        return false;
    // Either call is refused (false) where the window system does not support it.
    if (m_pressEdges)
        handle->startSystemResize(m_pressEdges);
    else
        handle->startSystemMove();
    return true;
}

bool WindowFrameHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return onPress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return onMove(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        // Disarms without consuming, so the window still gets the event.
        m_armed = false;
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}

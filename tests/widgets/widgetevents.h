#pragma once

#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QWidget>

// Pointer and focus events as the window system would deliver them, without a real pointer.
namespace WidgetEvents
{

inline void enter(QWidget& widget)
{
    widget.setAttribute(Qt::WA_UnderMouse, true);
    const QPointF inside(1, 1);
    QEnterEvent event(inside, inside, widget.mapToGlobal(inside));
    QApplication::sendEvent(&widget, &event);
}

inline void leave(QWidget& widget)
{
    widget.setAttribute(Qt::WA_UnderMouse, false);
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

inline void focus(QWidget& widget, bool in)
{
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&widget, &event);
}

} // namespace WidgetEvents

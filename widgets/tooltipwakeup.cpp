#include "tooltipwakeup.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QTimerEvent>
#include <QWidget>

TooltipWakeUp::TooltipWakeUp(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

TooltipWakeUp::~TooltipWakeUp()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TooltipWakeUp::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        // Qt shows tips only in the active window unless the window asks for them always.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            static_cast<QWidget*>(watched)->setAttribute(Qt::WA_AlwaysShowToolTips);
        break;
    case QEvent::Enter:
        if (watched->isWidgetType())
            entered(static_cast<QWidget*>(watched), event);
        break;
    case QEvent::MouseMove:
        if (event->spontaneous())
            moved(event);
        break;
    case QEvent::Leave:
        if (watched->isWidgetType())
            left(static_cast<QWidget*>(watched));
        break;
    // Input makes tips sleep, as it makes Qt's, until the pointer moves or comes anew: a widget
    // that a click brings under the pointer shows no tip.
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        forget();
        m_asleep = true;
        break;
    // Qt's delay ends here; the pointer that still rests waits anew.
    case QEvent::ActivationChange:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (m_widget)
            startDelay();
        break;
    default:
        break;
    }
    return false;
}

void TooltipWakeUp::entered(QWidget* widget, QEvent* event)
{
    // A drag passes over widgets without tips, as with Qt's delay.
    if (m_asleep || QGuiApplication::mouseButtons() != Qt::NoButton) {
        forget();
        return;
    }
    // Enters come from the outermost widget inwards: the last one is the widget under the
    // pointer.
    m_widget = widget;
    if (const auto* enter = dynamic_cast<const QEnterEvent*>(event)) {
        m_pos = enter->position().toPoint();
        m_globalPos = enter->globalPosition().toPoint();
    } else {
        m_globalPos = QCursor::pos();
        m_pos = widget->mapFromGlobal(m_globalPos);
    }
    startDelay();
}

void TooltipWakeUp::moved(QEvent* event)
{
    // Qt's own delay runs from a move; the widget under the pointer came with its enter.
    m_wakeUp.stop();
    m_asleep = false;
    if (!m_widget)
        return;
    m_globalPos = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    m_pos = m_widget->mapFromGlobal(m_globalPos);
}

void TooltipWakeUp::left(QWidget* widget)
{
    // A pointer that left a window comes back anew.
    if (widget->isWindow())
        m_asleep = false;
    if (m_widget && (widget == m_widget || widget->isAncestorOf(m_widget)))
        forget();
}

void TooltipWakeUp::startDelay()
{
    const int delay =
        m_widget->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, m_widget);
    m_wakeUp.start(delay, this);
}

void TooltipWakeUp::forget()
{
    m_wakeUp.stop();
    m_widget = nullptr;
}

void TooltipWakeUp::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_wakeUp.timerId())
        return QObject::timerEvent(event);
    m_wakeUp.stop();
    wakeUp();
}

void TooltipWakeUp::wakeUp()
{
    QWidget* widget = m_widget;
    if (!widget || !widget->isVisible() || !widget->underMouse() ||
        QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    // An open popup menu takes the pointer: only its own widgets have tips meanwhile.
    if (const QWidget* popup = QApplication::activePopupWidget())
        if (popup != widget->window())
            return;
    QHelpEvent help(QEvent::ToolTip, m_pos, m_globalPos);
    QCoreApplication::sendEvent(widget, &help);
}

#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

// Brings a widget's tool tip to a pointer that rests on it however it came. Qt starts the
// tool-tip delay only on a mouse move and ends it when the active window changes: a pointer
// that jumps onto a widget, or a widget that appears under a resting pointer, may bring only an
// enter, and a window that takes or loses the focus meanwhile leaves the pointer without a tip.
// The delay starts on an enter too and again when the active window or the focus changes under
// the resting pointer; a click, a key or the wheel ends it as it ends Qt's, and the pointer
// rests anew only when it moves or comes back into a window. Every window shows tips whether active
// or not. Installs itself on the application for its lifetime.
class TooltipWakeUp : public QObject
{
    Q_OBJECT
public:
    explicit TooltipWakeUp(QObject* parent = nullptr);
    ~TooltipWakeUp() override;

    // True while the delay for the widget under the resting pointer runs.
    bool isWaiting() const { return m_wakeUp.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void entered(QWidget* widget, QEvent* event);
    void moved(QEvent* event);
    void left(QWidget* widget);
    void startDelay();
    void forget();
    // The tip of the widget still under the pointer, asked for as Qt asks for it.
    void wakeUp();

    QBasicTimer m_wakeUp;
    // The widget the pointer rests on, and where, since its enter or last move.
    QPointer<QWidget> m_widget;
    QPoint m_pos;
    QPoint m_globalPos;
    // Since a click, a key or the wheel, until the pointer moves or leaves a window.
    bool m_asleep = false;
};

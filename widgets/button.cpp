/*
 * Turns mouse, keyboard and slot input into clicked() and paints the strip frame chosen by the
 * state bits. The click is reported on the press, not the release: hold() marks the button as
 * held, the checked bit flips, the receiver runs, and release() later tells whether to take the
 * flip back. Hovering changes the state bit at once, while the hover action signals wait for a
 * delay.
 */
#include "button.h"

#include "skinatlas.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace
{

const int HoverDelayMs = 500;

bool isActivationKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

Button::Button(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
}

Button::Button(int pictureId, QWidget* parent) : Button(parent)
{
    setImageIndex(pictureId);
}

void Button::fixSize(int width, int height)
{
    resize(width, height);
    setMinimumSize(width, height);
    setMaximumSize(width, height);
}

void Button::setImageIndex(int pictureId)
{
    if (pictureId == m_id)
        return;
    m_id = pictureId;
    SkinAtlas* atlas = SkinAtlas::instance();
    // The five frames lie side by side, so a strip 200 wide gives a button 40 wide.
    fixSize(atlas->width(pictureId) / 5, atlas->height(pictureId));
}

void Button::setExtraHeight(int height)
{
    m_extraHeight = height;
    SkinAtlas* atlas = SkinAtlas::instance();
    fixSize(atlas->width(m_id) / 5, atlas->height(m_id) + height);
}

void Button::setAccessibleText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
}

void Button::setState(int bits)
{
    // Only calls from outside are noted here. The key handlers use applyState() directly, or their
    // own flip would count as a state to keep.
    if (m_held)
        m_setWhileHeld = true;
    applyState(bits);
}

void Button::applyState(int bits)
{
    m_state = bits;
    update();
    setAccessibleName((bits & Checked) ? m_text + QStringLiteral("Ausgewählt") : m_text);
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void Button::setEnabled(bool enabled)
{
    if (enabled)
        m_state &= ~Disabled;
    else
        m_state = (m_state & ~Checked) | Disabled;
    update();
    QWidget::setEnabled(enabled);
}

void Button::fireStartHoverAction()
{
    // Tested when the delay ends, as the mouse may have left by then. Quick re-entries can leave
    // several delays pending, and m_hoverAction lets only the first of them emit.
    if (testAttribute(Qt::WA_UnderMouse) && !m_hoverAction) {
        m_hoverAction = true;
        emit hoverActionStart();
    }
}

void Button::fireStopHoverAction()
{
    if (!testAttribute(Qt::WA_UnderMouse) && m_hoverAction) {
        m_hoverAction = false;
        emit hoverActionEnd();
    }
}

bool Button::press()
{
    // Read before the receiver runs, since the receiver may change the state. A disabled button is
    // not flipped, though the click is still emitted.
    const bool disabled = m_state & Disabled;
    if (!disabled)
        flipChecked();
    // A receiver may close the window that owns the button.
    QPointer<Button> self(this);
    emit clicked(clickId());
    if (!self || disabled)
        return false;
    update();
    return true;
}

void Button::firePressedEvent()
{
    press();
}

void Button::hold()
{
    m_held = true;
    m_setWhileHeld = false;
}

bool Button::release()
{
    // Worked out before the flags are reset, because the answer depends on m_setWhileHeld.
    const bool takeBack = !m_toggle && !m_setWhileHeld;
    m_held = false;
    m_setWhileHeld = false;
    return takeBack;
}

void Button::mousePressEvent(QMouseEvent* event)
{
    hold();
    // A false result can mean that the button is gone, so no member may be touched after it.
    if (press())
        QWidget::mousePressEvent(event);
}

void Button::mouseReleaseEvent(QMouseEvent* event)
{
    if (release())
        m_state &= ~Checked;
    update();
    QWidget::mouseReleaseEvent(event);
}

void Button::enterEvent(QEnterEvent* event)
{
    if (m_state & Disabled)
        return;
    m_state |= Hover;
    update();
    QTimer::singleShot(HoverDelayMs, this, &Button::fireStartHoverAction);
    QWidget::enterEvent(event);
}

void Button::leaveEvent(QEvent* event)
{
    // Cleared ahead of the disabled check, so that a button disabled under the mouse does not keep
    // the hover bit after the mouse has left.
    m_state &= ~Hover;
    if (m_state & Disabled)
        return;
    update();
    QTimer::singleShot(HoverDelayMs, this, &Button::fireStopHoverAction);
    QWidget::leaveEvent(event);
    emit leaveSignal();
}

void Button::focusInEvent(QFocusEvent* event)
{
    m_state |= Hover;
    update();
    QWidget::focusInEvent(event);
}

void Button::focusOutEvent(QFocusEvent* event)
{
    m_state &= ~Hover;
    update();
    QWidget::focusOutEvent(event);
}

void Button::keyPressEvent(QKeyEvent* event)
{
    if (!isActivationKey(event->key()))
        return;
    hold();
    if (!(m_state & Disabled))
        applyState(m_state ^ Checked);
    emit clicked(clickId());
}

void Button::keyReleaseEvent(QKeyEvent* event)
{
    if (!isActivationKey(event->key()))
        return;
    if (release())
        applyState(m_state ^ Checked);
}

void Button::paintEvent(QPaintEvent*)
{
    // Id 0 means that no picture has been set, so there is nothing to paint.
    if (m_id == 0)
        return;
    QPainter painter(this);
    SkinAtlas::instance()->drawFrame(&painter, 0, m_extraHeight, m_id, m_state);
}

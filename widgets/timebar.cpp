/*
 * A seek bar that shows playing time and sends the chosen second through MoveToTime.
 * setTimeSource() must come before setActive(true), which connects the source's reports to
 * OnTimeChanged(); these set range and value and switch the bar on or off as a length is known.
 * Mouse handlers turn positions into seconds with secondsAt(), which the tooltip uses too. While
 * dragging, only the bar moves, and the seek goes out on release.
 */
#include "timebar.h"

#include "playercontrol.h"
#include "skinatlas.h"
#include "tooltippopup.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTime>

namespace
{
constexpr int TooltipFont = 27;
} // namespace

Timebar::Timebar(QWidget* parent, Qt::Orientation orientation) : QSlider(orientation, parent)
{
    const SkinAtlas* atlas = SkinAtlas::instance();
    setGeometry(0, 0, atlas->width(SkinPicture::TimebarTrack),
                atlas->height(SkinPicture::TimebarTrack));
}

QString Timebar::timeText(int seconds)
{
    // Time of day wraps at midnight, so 86400 seconds read 00:00:00 again.
    return QTime(0, 0, 0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
}

int Timebar::secondsAt(int x) const
{
    const int width = SkinAtlas::instance()->width(SkinPicture::TimebarTrack);
    // At x 50 on a track of 200 with a maximum of 3600 this gives 900. The product is formed in 64
    // bits so that long durations do not overflow, and x is not clamped here.
    return width > 0 ? int(qint64(x) * maximum() / width) : 0;
}

void Timebar::setTimeSource(PlayerControl* source)
{
    m_timeSource = source;
}

void Timebar::followTime()
{
    // A live connection is kept, so repeated calls do not deliver each report twice.
    if (m_timeConnection || !m_timeSource)
        return;
    // Queued, so the slot runs from the bar's event loop and not inside the source's emit.
    m_timeConnection = connect(m_timeSource, &PlayerControl::TimeChanged, this,
                               &Timebar::OnTimeChanged, Qt::QueuedConnection);
}

TooltipPopup* Timebar::tooltip() const
{
    return m_tooltip.data();
}

void Timebar::closeTooltip()
{
    if (m_tooltip)
        m_tooltip->slotCloseToolTip();
    m_tooltip = nullptr;
}

void Timebar::stopFollowing()
{
    m_lengthKnown = false;
    closeTooltip();
    // Only the time source is let go: the bar's own signals stay with their receivers.
    disconnect(m_timeConnection);
    m_timeConnection = {};
}

void Timebar::updateTooltip(QPoint position)
{
    const SkinAtlas* atlas = SkinAtlas::instance();
    const int w = atlas->width(SkinPicture::TimebarTrack);
    const int h = atlas->height(SkinPicture::TimebarTrack);
    const int x = position.x();
    const QString text = timeText(secondsAt(x));
    if (!m_tooltip) {
        // Positions are in the parent's coordinates, hence the bar's own x and y are added.
        m_tooltip = new TooltipPopup(this->x() + x, y() + position.y() - 2 * h, TooltipFont, text,
                                     parentWidget());
        connect(this, &Timebar::leaveTimeBar, m_tooltip, &TooltipPopup::slotCloseToolTip);
        connect(this, &Timebar::moveOverTimeBar, m_tooltip, &TooltipPopup::slotMoved);
        connect(m_tooltip, &TooltipPopup::visible, this, &Timebar::slotToolTipVisible);
    } else {
        m_tooltip->setText(text);
    }
    // Slides from left-aligned at the bar's start to right-aligned at its end.
    const int shift = w > 0 && x > 0 ? m_tooltip->width() * x / w : 0;
    m_tooltip->move(this->x() + x - shift, y() - 2 * h);
}

void Timebar::setActive(bool active)
{
    if (active)
        followTime();
    else
        stopFollowing();
    setUsable(active);
}

void Timebar::setUsable(bool usable)
{
    // Unlike setActive(), this leaves the connection to the time source untouched.
    if (!usable)
        closeTooltip();
    setMouseTracking(usable);
    setEnabled(usable);
}

void Timebar::OnTimeChanged(int position, int duration)
{
    // Mouse presses do nothing until a length has been reported.
    m_lengthKnown = duration > 0;
    if (duration <= 0) {
        setRange(0, 1);
        setValue(0);
        // Still following: the source's next report with a length makes it active again.
        if (isEnabled())
            setUsable(false);
        return;
    }
    setRange(0, duration);
    // While the knob is dragged the bar shows where it would go.
    if (!m_dragged)
        setValue(position);
    // The source is already connected at this point, so this amounts to making the bar usable.
    if (!isEnabled())
        setActive(true);
}

void Timebar::slotToolTipVisible()
{
    m_tooltipShown = true;
}

void Timebar::mousePressEvent(QMouseEvent* event)
{
    // Taken, so that the window does not start a move from it.
    if (!m_lengthKnown)
        return;
    if (event->button() == Qt::LeftButton) {
        // Only the left button can begin a drag, though a press of any button seeks at once.
        m_pressedAt = event->position().toPoint();
        m_dragged = false;
    }
    emit MoveToTime(secondsAt(event->position().toPoint().x()));
}

void Timebar::mouseReleaseEvent(QMouseEvent* event)
{
    // Kept aside because the drag state is cleared before the signal goes out.
    const bool dragged = m_dragged;
    m_pressedAt.reset();
    m_dragged = false;
    // A plain click has already sought on press, so only a drag seeks here. The pointer may be
    // released outside the bar, hence the clamp.
    if (dragged && event->button() == Qt::LeftButton)
        emit MoveToTime(secondsAt(qBound(0, event->position().toPoint().x(), width())));
}

void Timebar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // A drag starts at a distance of 2, across and down added together, so one pixel of jitter
    // stays a click. Once begun it goes on even if the pointer comes back.
    if (m_pressedAt && (event->buttons() & Qt::LeftButton) &&
        (m_dragged || (point - *m_pressedAt).manhattanLength() >= 2)) {
        m_dragged = true;
        setValue(secondsAt(qBound(0, point.x(), width())));
        update();
    }
    if (testAttribute(Qt::WA_UnderMouse)) {
        emit moveOverTimeBar(event->position().toPoint());
        updateTooltip(event->position().toPoint());
    } else
        m_tooltipShown = false;
    QSlider::mouseMoveEvent(event);
}

void Timebar::enterEvent(QEnterEvent* event)
{
    // A pointer that jumps onto the bar may bring no move: the tooltip starts from the enter.
    if (isEnabled() && testAttribute(Qt::WA_UnderMouse) &&
        QGuiApplication::mouseButtons() == Qt::NoButton)
        updateTooltip(event->position().toPoint());
    QSlider::enterEvent(event);
}

void Timebar::leaveEvent(QEvent* event)
{
    m_tooltipShown = false;
    // The popup closes itself on leaveTimeBar().
    m_tooltip = nullptr;
    // The popup is connected to this signal itself, so it still closes after the pointer was
    // cleared; the next hover makes a new one.
    emit leaveTimeBar();
    QSlider::leaveEvent(event);
}

void Timebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SkinAtlas* atlas = SkinAtlas::instance();
    if (!isEnabled()) {
        atlas->draw(&painter, 0, 0, SkinPicture::TimebarDisabled);
        return;
    }
    atlas->draw(&painter, 0, 0, SkinPicture::TimebarTrack);
    // The played part is cut from the left: value 900 of 3600 on a track of 200 fills 50 pixels.
    const int fill =
        maximum() > 0 ? int(qint64(atlas->width(SkinPicture::TimebarTrack)) * value() / maximum())
                      : 0;
    if (fill > 0)
        atlas->drawPart(&painter, 0, 0, SkinPicture::TimebarPlayed,
                        QRect(0, 0, fill, atlas->height(SkinPicture::TimebarTrack)));
}

/*
 * Draws the text once into a strip pixmap and shows a window of it, moved along by a timer if the
 * strip is wider than the label. setText() rebuilds both pixmaps and restarts from the left, and
 * the icon methods go through it too.
 */
#include "scrolllabel.h"

#include "logcategories.h"

#include <QDebug>
#include <QFontMetrics>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

namespace
{
const int ScrollStepMs = 80;
const QString Separator = QStringLiteral(" *** ");

} // namespace

ScrollLabel::ScrollLabel(QWidget* parent) : Label(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void ScrollLabel::stopTimer()
{
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

// Qualified because this method hides QObject::startTimer().
void ScrollLabel::startTimer()
{
    m_timerId = QObject::startTimer(ScrollStepMs);
}

void ScrollLabel::setText(const QString& text)
{
    qCDebug(lcWidgets) << "ScrollLabel::setText" << text;
    m_view = QPixmap(size());
    if (!m_view.isNull())
        m_view.fill(Qt::transparent);
    m_offset = 0;
    m_text = text;
    Label::setText(text);

    m_shown = text;
    // Only text too wide for the label gets the separator, and not a second one if it already ends
    // with it.
    if (textWidth(m_shown) > m_view.width() && !m_shown.endsWith(Separator))
        m_shown += Separator;
    const QString& shown = m_shown;

    const QFont font = textFont();
    const QFontMetrics metrics(font);
    const int h = height();
    m_strip = QPixmap(metrics.horizontalAdvance(shown), h);
    if (!m_strip.isNull()) {
        m_strip.fill(Qt::transparent);
        QPainter painter(&m_strip);
        painter.setFont(font);
        painter.setPen(textColor());
        // The font's whole height centred: accents over capitals and descenders stay inside.
        painter.drawText(0, (h - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent(),
                         shown);
    }

    stopTimer();
    if (m_strip.width() > m_view.width()) {
        startTimer();
    } else if (!m_view.isNull()) {
        QPainter painter(&m_view);
        painter.drawPixmap(indent() + 1, 0, m_strip);
    }
    setPixmap(m_view);
    update();
}

void ScrollLabel::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId || m_timerId == 0)
        return;
    // Stopped first, so the null check below ends the scrolling; otherwise the next step is timed
    // from the end of the drawing.
    stopTimer();
    if (m_view.isNull() || m_strip.isNull())
        return;
    if (++m_offset > m_strip.width())
        m_offset = 0;
    const int viewWidth = m_view.width();
    // Strip columns left from the offset on: with a strip of 300, a view of 100 and an offset of
    // 250, d is 50, and the strip's start is drawn from x 50 to close the loop.
    const int d = std::min(viewWidth, m_strip.width() - m_offset);

    m_view.fill(Qt::transparent);
    {
        QPainter painter(&m_view);
        painter.drawPixmap(indent() + 1, 0, m_strip, m_offset, 0, -1, -1);
        if (d < viewWidth)
            painter.drawPixmap(d, 0, m_strip, 0, 0, viewWidth - d, -1);
    }
    setPixmap(m_view);
    startTimer();
}

void ScrollLabel::setIcon(int pictureId, int y, int x, int gap, int interval)
{
    Label::setIcon(pictureId, y, x, gap, interval);
    // Lays the text out again around the icon, from m_text and not m_shown, which may carry the
    // separator.
    setText(m_text);
}

void ScrollLabel::removeIcon()
{
    Label::removeIcon();
    setText(m_text);
}

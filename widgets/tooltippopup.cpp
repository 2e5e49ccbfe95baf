/*
 * Sizes a small box to its text, places it 5 pixels left of the given x and shows it later from a
 * single-shot timer. A close request sets a flag before closing, so a timer that fires afterwards
 * leaves the box hidden. Sizing and painting use the same text and font index, so a new text needs
 * both a resize and a repaint.
 */
#include "tooltippopup.h"

#include "skinatlas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

namespace
{
const QColor TooltipColour(92, 92, 92);
}

TooltipPopup::TooltipPopup(int x, int y, int fontIndex, const QString& text, QWidget* parent)
    : QWidget(parent), m_pos(x - 5, y), m_text(text), m_fontIndex(fontIndex)
{
    setAttribute(Qt::WA_DeleteOnClose);
    resize(textSize());
    move(m_pos);
    QTimer::singleShot(ShowDelayMs, this, &TooltipPopup::show_up);
}

QSize TooltipPopup::textSize() const
{
    const Font* entry = SkinAtlas::instance()->font(m_fontIndex);
    const QRect bounds = QFontMetrics(entry ? QFont(*entry) : font()).boundingRect(m_text);
    // The 20 extra pixels are the 10 pixel text inset of paintEvent() on both sides.
    return QSize(bounds.width() + 20, qMax(1, bounds.height() - 1));
}

void TooltipPopup::setText(const QString& text)
{
    m_text = text;
    resize(textSize());
    update();
}

void TooltipPopup::show_up()
{
    if (m_closed)
        return;
    show();
    emit visible();
}

void TooltipPopup::slotCloseToolTip()
{
    m_closed = true;
    close();
}

void TooltipPopup::slotMoved(const QPoint& point)
{
    move(point.x() - 60, y());
}

void TooltipPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(TooltipColour);
    painter.setBackground(TooltipColour);
    painter.setBrush(TooltipColour);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.drawRoundedRect(0, 0, width() - 1, height() - 1, 3, 3);
    painter.setBackgroundMode(Qt::TransparentMode);
    SkinAtlas::instance()->drawText(&painter, 10, height() - 2, m_text, m_fontIndex);
}

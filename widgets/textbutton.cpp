/*
 * Adds a caption to a picture button and toggles it on press, reporting the id given at
 * construction. The setters only store and request a repaint; fitting the caption to the width is
 * left to paintEvent().
 */
#include "textbutton.h"

#include "skinatlas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>

TextButton::TextButton(int buttonId, int pictureId, QWidget* parent)
    : Button(pictureId, parent), m_buttonId(buttonId)
{
}

void TextButton::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void TextButton::setFontIndex(int index)
{
    m_fontIndex = index;
    update();
}

void TextButton::mousePressEvent(QMouseEvent* event)
{
    // Flips only the Checked bit; other state bits stay. This precedes the signal, so receivers
    // see the new state.
    setState(state() ^ Checked);
    // A receiver may delete the button during the signal, after which no member may be touched.
    QPointer<TextButton> self(this);
    emit clicked(m_buttonId);
    if (!self)
        return;
    update();
    // Goes past Button's own handler; QWidget's leaves the event ignored, so it passes on to the
    // parent.
    QWidget::mousePressEvent(event);
}

void TextButton::paintEvent(QPaintEvent* event)
{
    Button::paintEvent(event);
    if (m_caption.isEmpty() || m_fontIndex == -1)
        return;
    SkinAtlas* atlas = SkinAtlas::instance();
    const QFontMetrics metrics(*atlas->font(m_fontIndex));
    // This overwrites the stored caption, so caption() then returns the shortened text and a wider
    // button does not bring the rest back.
    if (metrics.horizontalAdvance(m_caption) > width())
        m_caption = metrics.elidedText(m_caption, Qt::ElideRight, width());
    const int captionWidth = metrics.horizontalAdvance(m_caption);

    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    atlas->drawText(&painter, width() / 2 - captionWidth / 2,
                    metrics.height() / 2 + height() / 2 - 2, m_caption, m_fontIndex);
}

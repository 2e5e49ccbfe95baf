/*
 * Paints a resize grip from the skin, with another frame under the mouse; the owner sets the
 * offset and calls updatePosition() after the parent resizes.
 */
#include "qlsizegrip.h"

#include "skinatlas.h"

#include <QPainter>

namespace
{
}

qlSizeGrip::qlSizeGrip(QWidget* parent) : QSizeGrip(parent)
{
    const SkinAtlas* atlas = SkinAtlas::instance();
    // The picture holds five frames side by side, so the grip is a fifth of its width.
    resize(atlas->width(SkinPicture::SizeGrip) / 5, atlas->height(SkinPicture::SizeGrip));
}

void qlSizeGrip::setOffset(int x, int y)
{
    m_offsetX = x;
    m_offsetY = y;
}

void qlSizeGrip::updatePosition()
{
    if (QWidget* parent = parentWidget())
        move(parent->width() - m_offsetX, parent->height() - m_offsetY);
    update();
}

void qlSizeGrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SkinAtlas::instance()->drawFrame(&painter, 0, 0, SkinPicture::SizeGrip,
                                     testAttribute(Qt::WA_UnderMouse) ? 1 : 0);
}

void qlSizeGrip::enterEvent(QEnterEvent* event)
{
    QSizeGrip::enterEvent(event);
    // Repaints because paintEvent() picks its frame by the hover state.
    update();
}

void qlSizeGrip::leaveEvent(QEvent* event)
{
    QSizeGrip::leaveEvent(event);
    update();
}

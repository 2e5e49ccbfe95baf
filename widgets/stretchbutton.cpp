/*
 * Paints a toggle button from up to four strip pictures, using the button state as the frame
 * number. The ends keep their own width and the middle fills what lies between them, so the button
 * can have any width.
 */
#include "stretchbutton.h"

#include "skinatlas.h"

#include <QPainter>

StretchButton::StretchButton(QWidget* parent) : Button(parent)
{
    setToggle(true);
}

StretchButton::StretchButton(int pictureId, QWidget* parent) : Button(pictureId, parent)
{
    setToggle(true);
}

void StretchButton::setPictures(int left, int middle, int right, int icon)
{
    m_left = left;
    m_middle = middle;
    m_right = right;
    m_icon = icon;
    update();
}

void StretchButton::paintEvent(QPaintEvent*)
{
    SkinAtlas* atlas = SkinAtlas::instance();
    QPainter painter(this);
    const int frame = state();
    // A strip holds five frames side by side, so one frame is a fifth of its width: a strip of 100
    // gives 20. An absent end takes no room.
    const int leftWidth = m_left ? atlas->width(m_left) / 5 : 0;
    const int rightWidth = m_right ? atlas->width(m_right) / 5 : 0;
    if (m_left)
        atlas->drawFrame(&painter, 0, 0, m_left, frame);
    if (m_right)
        atlas->drawFrame(&painter, width() - rightWidth, 0, m_right, frame);
    if (m_middle) {
        // The middle follows the height of the left end, or fills the button when there is none.
        const int middleHeight = m_left ? atlas->height(m_left) : height();
        atlas->drawFrameStretched(&painter, leftWidth, 0, width() - leftWidth - rightWidth,
                                  middleHeight, m_middle, frame);
    }
    if (m_icon) {
        // Centred by the size of one frame: 20 wide in a button of 60 starts at 20.
        atlas->drawFrame(&painter, (width() - atlas->width(m_icon) / 5) / 2,
                         (height() - atlas->height(m_icon)) / 2, m_icon, frame);
    }
}

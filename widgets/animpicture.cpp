/*
 * Shows one frame at a time, from the skin atlas or from an own image. setAnimation() sets the
 * picture, frame count and first frame that the timer and paintEvent() work with. For an own image
 * it is called with -1 first, which sets the frame count to 1 that setImage() divides by.
 */
#include "animpicture.h"

#include "skinatlas.h"

#include <QPainter>

#include <algorithm>

animPicture::animPicture(QWidget* parent) : QWidget(parent), m_timer(this)
{
    connect(&m_timer, &QTimer::timeout, this, &animPicture::onTimer);
}

void animPicture::setAnimation(int pictureId, int interval)
{
    m_timer.stop();
    m_pictureId = pictureId;
    m_interval = interval;
    m_currentFrame = 0;
    if (pictureId < 0) {
        m_frameCount = 1;
    } else {
        SkinAtlas* atlas = SkinAtlas::instance();
        // At least 1, because the count divides the strip's width: 480 pixels with 8 frames make a
        // widget 60 wide.
        m_frameCount = std::max(1, atlas->frameCount(pictureId));
        const QSize size(atlas->width(pictureId) / m_frameCount, atlas->height(pictureId));
        resize(size);
        setMinimumSize(size);
    }
    m_animating = m_frameCount > 1;
    if (m_animating && !m_hidden)
        m_timer.start(interval);
    update();
}

void animPicture::setImage(const QImage& image)
{
    m_pictureId = -1;
    m_image = image;
    const QSize size(image.width() / m_frameCount, image.height());
    resize(size);
    setMinimumSize(size);
    update();
}

void animPicture::setHandCursor()
{
    setCursor(Qt::PointingHandCursor);
}

void animPicture::onTimer()
{
    ++m_currentFrame;
    if (m_currentFrame > m_frameCount - 1) {
        // With 4 frames the step from 3 to 4 either stays at 3 or wraps to 0. Clearing m_animating
        // keeps showEvent() from starting a finished animation again.
        if (playOnce) {
            m_animating = false;
            m_timer.stop();
            m_currentFrame = m_frameCount - 1;
        } else {
            m_currentFrame = 0;
        }
    }
    update();
}

void animPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_pictureId == -1)
        painter.drawImage(0, 0, m_image);
    else
        SkinAtlas::instance()->drawAnimFrame(&painter, 0, 0, m_pictureId, m_currentFrame,
                                             m_frameCount);
}

void animPicture::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_hidden = false;
    // setAnimation() may have started the timer before the first show; another start() would begin
    // its interval anew.
    if (m_animating && !m_timer.isActive())
        m_timer.start(m_interval);
}

void animPicture::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_hidden = true;
    m_timer.stop();
}

void animPicture::mousePressEvent(QMouseEvent* event)
{
    emit clicked();
    QWidget::mousePressEvent(event);
}

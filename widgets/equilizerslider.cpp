/*
 * Maps the mouse height straight to a value and paints that value as a filled part rising from the
 * bottom of the track. setValueAt() and paintEvent() are the two directions of the same mapping.
 */
#include "equilizerslider.h"

#include "skinatlas.h"

#include <QMouseEvent>
#include <QPainter>

namespace
{
} // namespace

equilizerSlider::equilizerSlider(QWidget* parent, Qt::Orientation orientation)
    : QSlider(orientation, parent)
{
    setRange(0, 360);
    setValue(360);
    setEnabled(true);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    const SkinAtlas* atlas = SkinAtlas::instance();
    setFixedSize(atlas->width(SkinPicture::EqualiserTrack),
                 atlas->height(SkinPicture::EqualiserTrack));
}

void equilizerSlider::setValueAt(int y)
{
    const int trackHeight = SkinAtlas::instance()->height(SkinPicture::EqualiserTrack);
    // The top gives the maximum: with a track and widget 120 high, y = 30 gives 360 * 90 / 120 =
    // 270. setValue() clamps results from drags beyond the ends.
    if (trackHeight > 0)
        setValue(int(qint64(maximum()) * (height() - y) / trackHeight));
}

void equilizerSlider::mousePressEvent(QMouseEvent* event)
{
    setValueAt(event->position().toPoint().y());
    QSlider::mousePressEvent(event);
}

void equilizerSlider::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking also delivers moves without a button, which must not change the value.
    if (event->buttons() & Qt::LeftButton)
        setValueAt(event->position().toPoint().y());
}

void equilizerSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SkinAtlas* atlas = SkinAtlas::instance();
    atlas->draw(&painter, 0, 0, SkinPicture::EqualiserTrack);
    const int trackHeight = atlas->height(SkinPicture::EqualiserTrack);
    const int fill =
        maximum() > 0
            ? int(qint64(atlas->height(SkinPicture::EqualiserFilled)) * value() / maximum())
            : 0;
    // One row less than fill is drawn, so a fill of 1 would leave an empty part.
    if (fill > 1)
        atlas->drawPart(&painter, 0, trackHeight - fill, SkinPicture::EqualiserFilled,
                        QRect(0, 0, atlas->width(SkinPicture::EqualiserTrack), fill - 1));
}

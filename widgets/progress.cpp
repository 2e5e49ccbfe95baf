/*
 * Shows the playing position as a skin picture revealed from the left over a track picture.
 */
#include "progress.h"

#include "skinatlas.h"

#include <QPainter>

progress::progress(int trackPicture, int fillPicture, QWidget* parent, Qt::Orientation orientation)
    : QSlider(orientation, parent), m_trackPicture(trackPicture), m_fillPicture(fillPicture),
      m_trackWidth(SkinAtlas::instance()->width(trackPicture)),
      m_trackHeight(SkinAtlas::instance()->height(trackPicture))
{
    setGeometry(0, 0, m_trackWidth, m_trackHeight);
}

void progress::OnTimeChanged(int position, int duration)
{
    // The range goes first because setValue() clamps to it; without a duration the bar is empty
    // and disabled.
    setRange(0, duration <= 0 ? 1 : duration);
    setValue(duration <= 0 ? 0 : position);
    setEnabled(duration > 0);
}

void progress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SkinAtlas* atlas = SkinAtlas::instance();
    atlas->draw(&painter, 0, 0, m_trackPicture);
    // The product is 64-bit to avoid overflow: 30 of 120 on a 200 px track fills 50 px.
    const int fill = maximum() > 0 ? int(qint64(value()) * m_trackWidth / maximum()) : 0;
    if (fill > 0)
        atlas->drawPart(&painter, 0, 0, m_fillPicture, QRect(0, 0, fill, m_trackHeight));
}

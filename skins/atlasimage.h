#pragma once

#include <QImage>
#include <QRect>

#include <array>

// The default skin's atlas: every picture drawn once, on first use, into one image.
class AtlasImage
{
public:
    static AtlasImage& instance();

    QImage* image() { return &m_image; }
    QRect rect(int id) const;
    int frameCount(int id) const;

private:
    AtlasImage();

    QImage m_image;
    std::array<QRect, 339> m_rects;
    std::array<int, 339> m_frames;
};

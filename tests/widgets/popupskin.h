#pragma once

#include "skinatlas.h"

#include <QColor>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>

// A colour-coded skin for the popup tests, served in process: every picture the popups use
// is a block of its own size and solid colour, so a grabbed widget tells which picture was
// drawn where. The main window's corner pictures 201-204 are transparent in their outer
// 4 x 4 pixels.
namespace PopupSkin
{

struct Picture {
    int id;
    int width;
    int height;
};

inline const QVector<Picture>& pictures()
{
    static const QVector<Picture> list = {
        // dialog frame
        {160, 12, 16},
        {161, 14, 16},
        {162, 8, 16},
        {163, 16, 14},
        {164, 10, 14},
        {165, 8, 12},
        {166, 12, 8},
        {167, 10, 8},
        // popups
        {169, 330, 140},
        {170, 350, 160},
        {171, 330, 50},
        {172, 330, 30},
        {173, 330, 10},
        {174, 350, 60},
        {175, 350, 30},
        {176, 350, 10},
        // close button strip, animation of 4 frames
        {181, 110, 22},
        {193, 96, 24},
        // main window corners
        {201, 10, 10},
        {202, 10, 10},
        {203, 10, 10},
        {204, 10, 10},
        // bubbles: top left, bottom left, top right, bottom right, left, right, top, bottom, middle
        {217, 11, 13},
        {218, 11, 17},
        {219, 15, 13},
        {220, 15, 17},
        {221, 11, 5},
        {222, 15, 5},
        {223, 5, 13},
        {224, 5, 17},
        {225, 5, 5},
        {226, 10, 12},
        {227, 10, 16},
        {228, 14, 12},
        {229, 14, 16},
        {230, 10, 4},
        {231, 14, 4},
        {232, 4, 12},
        {233, 4, 16},
        {234, 4, 4},
        // first-steps frame: top left, bottom left, left, top right, bottom right, right, top,
        // bottom, middle; then the pictures of the groups
        {242, 16, 18},
        {243, 16, 22},
        {244, 16, 4},
        {245, 20, 18},
        {246, 20, 22},
        {247, 20, 4},
        {248, 4, 18},
        {249, 4, 22},
        {250, 4, 4},
        {283, 60, 60},
        {318, 80, 80},
        {319, 90, 80},
        {320, 70, 80},
        {321, 100, 80},
        {322, 50, 80}};
    return list;
}

// The colour of picture `id`: distinct for every picture of the list.
inline QColor colour(int id)
{
    return QColor(QColor::fromHsv((id * 47) % 360, 160 + id % 80, 150 + (id * 7) % 100).rgb());
}

inline QColor fontColour(int index, int state)
{
    return QColor(QColor::fromHsv((index * 29 + state * 90) % 360, 255, 120).rgb());
}

inline bool cornerPixelTransparent(int id, int x, int y)
{
    const bool left = x < 4, right = x >= 6, top = y < 4, bottom = y >= 6;
    switch (id) {
    case 201:
        return left && top;
    case 202:
        return left && bottom;
    case 203:
        return right && top;
    case 204:
        return right && bottom;
    default:
        return false;
    }
}

struct Layout {
    QImage image;
    QHash<int, QRect> rects;
};

inline Layout& layout()
{
    static Layout built = [] {
        Layout l;
        l.image = QImage(1024, 512, QImage::Format_ARGB32);
        l.image.fill(Qt::transparent);
        int x = 0, y = 0, rowHeight = 0;
        for (const Picture& p : pictures()) {
            if (x + p.width > l.image.width()) {
                x = 0;
                y += rowHeight;
                rowHeight = 0;
            }
            const QRect rect(x, y, p.width, p.height);
            l.rects.insert(p.id, rect);
            for (int py = 0; py < p.height; ++py)
                for (int px = 0; px < p.width; ++px)
                    l.image.setPixel(x + px, y + py,
                                     cornerPixelTransparent(p.id, px, py) ? qRgba(0, 0, 0, 0)
                                                                          : colour(p.id).rgb());
            x += p.width;
            rowHeight = qMax(rowHeight, p.height);
        }
        return l;
    }();
    return built;
}

inline QImage* image()
{
    return &layout().image;
}

inline QRect rect(int id)
{
    return layout().rects.value(id, QRect(-1, -1, 0, 0));
}

inline int frameCount(int id)
{
    return id == 193 ? 4 : 1;
}

inline FontDescription font(int index)
{
    static const int fontId =
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    FontDescription d;
    d.fontId = fontId;
    d.sizeNormal = 12;
    d.sizeHover = 12;
    d.sizePressed = 12;
    d.colorNormal = fontColour(index, 0);
    d.colorHover = fontColour(index, 1);
    d.colorPressed = fontColour(index, 2);
    d.colorDisabled = fontColour(index, 4);
    return d;
}

// The widget and its children as painted on a transparent image, without the window
// background that QWidget::grab adds.
inline QImage paintedImage(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Makes this skin the active one.
inline void load()
{
    SkinEntryPoints table;
    table.getResourceRect = &rect;
    table.getResourceImage = &image;
    table.getAnimFrameCount = &frameCount;
    table.getFontDescription = &font;
    SkinAtlas::destroyInstance();
    SkinAtlas::instance()->load(&table);
}

} // namespace PopupSkin

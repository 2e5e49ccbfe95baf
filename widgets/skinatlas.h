#pragma once

#include "font.h"
#include "skinentrypoints.h"

#include <QBitmap>
#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QPainter;

// The process-wide store of the active skin's pictures and fonts, and every drawing
// operation the skinned widgets use. GUI thread only.
//
// Pictures are addressed by id (0..338) inside the skin's single atlas image. A picture whose
// rectangle has left edge -1 is absent. State strips hold five frames of equal width
// (normal, hover, pressed, checked, disabled); animated pictures hold frameCount(id) frames.
class SkinAtlas
{
public:
    static SkinAtlas* instance();
    static void destroyInstance();

    // Called when a skin delivers no atlas image. The default shows the message box (logs
    // instead on a platform without a screen); tests install their own.
    using NullImageHook = std::function<void()>;
    static void setNullImageHook(NullImageHook hook);
    static void showNullImageMessage();

    // Takes the skin's pictures, rectangles and fonts from its entry points. The atlas keeps
    // a copy of the table, and with it the skin library, until it is destroyed.
    void load(const SkinEntryPoints* table);

    int frameCount(int id) const;
    int width(int id) const;
    int height(int id) const;
    // The rectangle of a picture inside the atlas image.
    QRect pictureRect(int id) const;

    // The atlas entry itself (not a copy); null for an index outside 0..59.
    Font* font(int index);

    QImage picture(int id) const;
    QImage pictureFrame(int id, int frame) const;

    void draw(QPainter* painter, int x, int y, int id) const;
    void drawFrame(QPainter* painter, int x, int y, int id, int frame) const;
    void drawFrameStretched(QPainter* painter, int x, int y, int w, int h, int id, int frame) const;
    void drawAnimFrame(QPainter* painter, int x, int y, int id, int frame, int count) const;
    void drawStretched(QPainter* painter, int x, int y, int w, int h, int id) const;
    // Draws the part of a picture (in the picture's own coordinates, cut to the picture)
    // unscaled with its top left corner at (x, y).
    void drawPart(QPainter* painter, int x, int y, int id, const QRect& part) const;

    // Window and widget shapes: the pixels of the picture that are not fully transparent
    // (mask), or exactly the fully transparent ones (inverseMask).
    QBitmap mask(int id) const;
    QBitmap inverseMask(int id) const;
    // The mask of a picture of the caller's own (one made wider, say).
    static QBitmap maskOf(const QImage& picture);
    // A picture made wider by repeating one of its columns: the columns left of it keep their
    // place, those right of it move to the new right edge. The picture as it is when width is
    // not larger or the column lies outside it.
    static QImage widened(const QImage& picture, int width, int column);

    // Draws text with its base line at (x, y) in the entry's font and state colour.
    void drawText(QPainter* painter, int x, int y, const QString& text, int fontIndex);

    const SkinEntryPoints* entryPoints() const { return m_loaded ? &m_table : nullptr; }

private:
    SkinAtlas() = default;

    bool validId(int id) const { return id >= 0 && id < SkinPictureCount; }
    bool absent(int id) const;
    QRect frameRect(int id, int frame) const;
    void blit(QPainter* painter, const QRectF& target, const QRect& source) const;
    static QBitmap alphaMask(const QImage& picture, bool transparentPixels);

    SkinEntryPoints m_table;
    bool m_loaded = false;
    std::array<QRect, SkinPictureCount> m_rects{};
    const QImage* m_image = nullptr;
    std::array<Font, SkinFontCount> m_fonts{};
};

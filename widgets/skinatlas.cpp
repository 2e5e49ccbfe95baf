/*
 * Keeps one process-wide atlas of the skin's pictures and fonts and paints pieces of it. load()
 * fills it from the skin's entry points: first the image, then a rectangle for each picture id and
 * a description for each font index. The draw methods for pictures turn an id, and a frame where
 * there is one, into a source rectangle in that image and pass it to blit(), which does the
 * painting. Before a load, or after one without an image, they draw nothing and picture() returns
 * a null image.
 */
#include "skinatlas.h"

#include "logcategories.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>

#include <algorithm>

namespace
{

SkinAtlas* g_instance = nullptr;
SkinAtlas::NullImageHook g_nullImageHook;

} // namespace

SkinAtlas* SkinAtlas::instance()
{
    if (!g_instance)
        g_instance = new SkinAtlas;
    return g_instance;
}

void SkinAtlas::destroyInstance()
{
    // Pointers handed out by font() die here, and the next instance() starts an empty atlas that
    // needs load() again. The null image hook lives outside the object and survives.
    delete g_instance;
    g_instance = nullptr;
}

void SkinAtlas::setNullImageHook(NullImageHook hook)
{
    g_nullImageHook = std::move(hook);
}

void SkinAtlas::showNullImageMessage()
{
    // A modal box on a platform without a screen could never be answered.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        qCWarning(lcWidgets, "Image Viewer: resource bild nicht geladen!");
        return;
    }
    QMessageBox::information(nullptr, QStringLiteral("Image Viewer"),
                             QStringLiteral("resource bild nicht geladen!"), QMessageBox::Ok);
}

void SkinAtlas::load(const SkinEntryPoints* table)
{
    if (!table)
        return;
    m_table = *table;
    m_loaded = true;
    // The image is only borrowed: nothing here deletes it, so it must stay valid as long as the
    // atlas draws from it.
    m_image = m_table.getResourceImage ? m_table.getResourceImage() : nullptr;
    if (!m_image || m_image->isNull()) {
        m_image = nullptr;
        if (g_nullImageHook)
            g_nullImageHook();
        else
            showNullImageMessage();
        // Rectangles and fonts stay as they were, yet entryPoints() already returns the new table.
        return;
    }
    if (m_table.getResourceRect) {
        for (int id = 0; id < SkinPictureCount; ++id)
            m_rects[id] = m_table.getResourceRect(id);
    }
    if (m_table.getFontDescription) {
        for (int index = 0; index < SkinFontCount; ++index)
            m_fonts[index].setDescription(m_table.getFontDescription(index));
    }
}

int SkinAtlas::frameCount(int id) const
{
    return m_table.getAnimFrameCount ? m_table.getAnimFrameCount(id) : 1;
}

QRect SkinAtlas::pictureRect(int id) const
{
    return validId(id) ? m_rects[id] : QRect();
}

int SkinAtlas::width(int id) const
{
    const QRect r = pictureRect(id);
    // A rectangle with every edge at -1 would otherwise count as one pixel wide (-1 - -1 + 1 = 1).
    if (r.top() == -1 && r.bottom() == -1)
        return 0;
    return qMax(0, r.right() - r.left() + 1);
}

int SkinAtlas::height(int id) const
{
    const QRect r = pictureRect(id);
    if (r.top() == -1 && r.bottom() == -1)
        return 0;
    return qMax(0, r.bottom() - r.top() + 1);
}

Font* SkinAtlas::font(int index)
{
    return index >= 0 && index < SkinFontCount ? &m_fonts[index] : nullptr;
}

bool SkinAtlas::absent(int id) const
{
    // A rectangle never filled in has left edge 0 and so is not absent; its zero size stops it in
    // blit() instead.
    return !validId(id) || m_rects[id].left() == -1;
}

QRect SkinAtlas::frameRect(int id, int frame) const
{
    const QRect r = pictureRect(id);
    // Whole pixels only: a strip 52 px wide gives frames of 10 px, frame 4 starts at 40 and the
    // last 2 px belong to none. The frame number is not limited here; drawFrame() and
    // drawFrameStretched() cap it at 4.
    const int frameWidth = width(id) / 5;
    return QRect(r.left() + frame * frameWidth, r.top(), frameWidth, height(id));
}

void SkinAtlas::blit(QPainter* painter, const QRectF& target, const QRect& source) const
{
    // QPainter reads an empty source rectangle as "the rest of the image": draw nothing.
    if (!painter || !m_image || source.width() <= 0 || source.height() <= 0)
        return;
    painter->drawImage(target, *m_image, source);
}

QImage SkinAtlas::picture(int id) const
{
    return m_image && validId(id) ? m_image->copy(m_rects[id]) : QImage();
}

QImage SkinAtlas::pictureFrame(int id, int frame) const
{
    return m_image && validId(id) ? m_image->copy(frameRect(id, frame)) : QImage();
}

void SkinAtlas::draw(QPainter* painter, int x, int y, int id) const
{
    if (absent(id))
        return;
    const QRect source = m_rects[id];
    blit(painter, QRectF(x, y, source.width(), source.height()), source);
}

void SkinAtlas::drawPart(QPainter* painter, int x, int y, int id, const QRect& part) const
{
    if (absent(id))
        return;
    const QRect picture = m_rects[id];
    // Moved into atlas coordinates and cut so that no neighbouring picture shows. For a 20 px wide
    // picture at x 100, a part from 15 with width 10 becomes 115 to 119, and the target shrinks to
    // the same 5 px, so nothing is scaled.
    const QRect source = part.translated(picture.topLeft()).intersected(picture);
    blit(painter, QRectF(x, y, source.width(), source.height()), source);
}

void SkinAtlas::drawFrame(QPainter* painter, int x, int y, int id, int frame) const
{
    if (!validId(id))
        return;
    const QRect source = frameRect(id, qMin(frame, 4));
    blit(painter, QRectF(x, y, source.width(), source.height()), source);
}

void SkinAtlas::drawFrameStretched(QPainter* painter, int x, int y, int w, int h, int id,
                                   int frame) const
{
    if (absent(id))
        return;
    blit(painter, QRectF(x, y, w, h), frameRect(id, qMin(frame, 4)));
}

void SkinAtlas::drawAnimFrame(QPainter* painter, int x, int y, int id, int frame, int count) const
{
    if (!validId(id))
        return;
    // A frame outside the strip would cut into the neighbouring picture: start again at 0.
    count = qMax(1, count);
    if (frame < 0 || frame >= count)
        frame = 0;
    const QRect r = m_rects[id];
    // count is at least 1 by now, so the division is defined. A 100 px strip with count 4 gives 25
    // px frames: frame 3 starts at 75, while frame 4 has become 0 again.
    const int frameWidth = width(id) / count;
    const QRect source(r.left() + frame * frameWidth, r.top(), frameWidth, height(id));
    blit(painter, QRectF(x, y, source.width(), source.height()), source);
}

void SkinAtlas::drawStretched(QPainter* painter, int x, int y, int w, int h, int id) const
{
    if (absent(id))
        return;
    blit(painter, QRectF(x, y, w, h), m_rects[id]);
}

QBitmap SkinAtlas::alphaMask(const QImage& picture, bool transparentPixels)
{
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    if (source.isNull())
        return QBitmap();
    QImage bits(source.size(), QImage::Format_MonoLSB);
    bits.setColor(0, qRgb(255, 255, 255));
    bits.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const bool transparent = qAlpha(line[x]) == 0;
            // A set bit belongs to the shape: for mask() a pixel with alpha 1 to 255, for
            // inverseMask() one with alpha 0.
            bits.setPixel(x, y, transparent == transparentPixels ? 1 : 0);
        }
    }
    return QBitmap::fromImage(bits);
}

QBitmap SkinAtlas::mask(int id) const
{
    return alphaMask(picture(id), false);
}

QBitmap SkinAtlas::inverseMask(int id) const
{
    return alphaMask(picture(id), true);
}

QBitmap SkinAtlas::maskOf(const QImage& picture)
{
    return alphaMask(picture, false);
}

QImage SkinAtlas::widened(const QImage& picture, int width, int column)
{
    if (picture.isNull() || width <= picture.width() || column < 0 || column >= picture.width())
        return picture;
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int added = width - source.width();
    QImage wide(width, source.height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(wide.scanLine(y));
        std::copy(in, in + column, out);
        // The column itself plus the added ones: widening 10 px to 14 at column 3 fills 3 to 7
        // with it, and the old columns 4 to 9 land at 8 to 13.
        std::fill(out + column, out + column + added + 1, in[column]);
        std::copy(in + column + 1, in + source.width(), out + column + added + 1);
    }
    return wide;
}

void SkinAtlas::drawText(QPainter* painter, int x, int y, const QString& text, int fontIndex)
{
    Font* entry = font(fontIndex);
    if (!painter || !entry)
        return;
    painter->save();
    // The entry is shared through font(), so its weight is set back to the described one before
    // the copy for the paint device is taken.
    entry->setWeight(static_cast<QFont::Weight>(entry->description().weight));
    painter->setPen(entry->color());
    painter->setFont(QFont(*entry, painter->device()));
    painter->drawText(QPointF(x, y), text);
    painter->restore();
}

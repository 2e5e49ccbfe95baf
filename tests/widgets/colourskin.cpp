/*
 * Builds a skin in memory in which each frame of a picture is one flat colour made from the
 * picture's id and the frame number, then feeds it to SkinAtlas through function pointers. One
 * table of strips drives the painting, the rectangles and the frame counts, so these stay in step.
 * After load(), a test can grab a widget and decode a pixel back into picture and frame, so
 * encoding and decoding must change together.
 */
#include "colourskin.h"

#include "skinatlas.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>

namespace ColourSkin
{
namespace
{

struct Strip {
    QRect rect;
    int frames;
};

// Each picture in its own row of the atlas.
const QHash<int, Strip>& strips()
{
    // Rows must not overlap, must fit the 256 x 192 atlas, and each width must divide evenly by
    // its frame count: 200 / 5 gives 40 pixels a frame.
    static const QHash<int, Strip> table = {
        {ButtonStrip, {QRect(0, 0, 100, 20), 5}},  {WideButton, {QRect(0, 20, 200, 20), 5}},
        {StretchLeft, {QRect(0, 40, 20, 20), 5}},  {StretchMiddle, {QRect(0, 60, 10, 20), 5}},
        {StretchRight, {QRect(0, 80, 30, 20), 5}}, {StretchIcon, {QRect(0, 100, 40, 8), 5}},
        {LabelBack, {QRect(0, 110, 200, 16), 5}},  {LabelHover, {QRect(0, 130, 40, 16), 1}},
        {Busy, {QRect(0, 150, 64, 16), 4}},        {Still, {QRect(0, 170, 16, 16), 1}},
    };
    return table;
}

QImage* atlasImage()
{
    // Painted on the first call and kept until the program ends; callers share this one image and
    // must not delete it.
    static QImage image = [] {
        QImage atlas(256, 192, QImage::Format_ARGB32);
        atlas.fill(Qt::transparent);
        QPainter painter(&atlas);
        for (auto it = strips().begin(); it != strips().end(); ++it) {
            const QRect& r = it->rect;
            const int frameWidth = r.width() / it->frames;
            for (int frame = 0; frame < it->frames; ++frame)
                painter.fillRect(r.left() + frame * frameWidth, r.top(), frameWidth, r.height(),
                                 frameColour(it.key(), frame));
        }
        return atlas;
    }();
    return &image;
}

QRect resourceRect(int id)
{
    return strips().contains(id) ? strips().value(id).rect : QRect();
}

int animFrameCount(int id)
{
    return strips().contains(id) ? strips().value(id).frames : 1;
}

int dejaVuId()
{
    // Registers the font file only once; the id is -1 if it cannot be loaded.
    static const int id =
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return id;
}

FontDescription fontDescription(int index)
{
    FontDescription d;
    d.fontId = dejaVuId();
    d.sizeNormal = 12.7;
    d.sizeHover = 14;
    d.sizePressed = 16;
    d.colorNormal = QColor(0x20, 0x30, 0x40);
    d.colorHover = QColor(0x30, 0x40, 0x50);
    d.colorPressed = QColor(0x40, 0x50, 0x60);
    d.colorDisabled = QColor(0x50, 0x60, 0x70);
    d.weight = QFont::Normal;
    if (index == UpperCaseFont)
        d.capitalization = QFont::AllUppercase;
    if (index == RedFont) {
        d.colorNormal = QColor(255, 0, 0);
        d.colorDisabled = QColor(0x00, 0xaa, 0x00);
    }
    if (index == RadioPlain) {
        d.colorNormal = QColor(0x12, 0x34, 0x56);
        d.colorDisabled = QColor(0x65, 0x43, 0x21);
    }
    if (index == RadioHighlighted) {
        d.colorNormal = QColor(0xab, 0xcd, 0xef);
        d.weight = QFont::Bold;
    }
    return d;
}

} // namespace

QColor frameColour(int pictureId, int frame)
{
    // Red holds the id, so ids stop at 255; green must stay within 255 too, which allows frames 0
    // to 5 (40 + 40 * 5 = 240).
    return QColor(pictureId, 40 + 40 * frame, 128);
}

void load()
{
    SkinEntryPoints table;
    table.getResourceRect = &resourceRect;
    table.getResourceImage = &atlasImage;
    table.getAnimFrameCount = &animFrameCount;
    table.getFontDescription = &fontDescription;
    SkinAtlas::destroyInstance();
    SkinAtlas::instance()->load(&table);
}

QImage grab(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QPair<int, int> shownFrame(QWidget& widget, int x, int y)
{
    const QColor c = grab(widget).pixelColor(x, y);
    // Blue 128 marks a coded colour, and green must be a whole step: 120 gives frame 2, while 130
    // leaves a remainder of 10 and is refused.
    if (c.blue() != 128 || (c.green() - 40) % 40 != 0)
        return {-1, -1};
    return {c.red(), (c.green() - 40) / 40};
}

bool contains(const QImage& image, const QColor& colour)
{
    // rgb() sets alpha to 255, so the alpha of the colour asked for is ignored; the image's pixel
    // must itself be opaque.
    const QRgb wanted = colour.rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xff000000) == wanted && qAlpha(image.pixel(x, y)) == 255)
                return true;
    return false;
}

} // namespace ColourSkin

/*
 * Packs the catalogue's pictures into one image and answers where each one lies. The constructor
 * first assigns all rectangles, because the image's height follows from them, then paints each
 * picture into its own. rect() and frameCount() afterwards only look up these tables by picture
 * id.
 */
#include "atlasimage.h"

#include "colourcode.h"
#include "pictures.h"

#include <QPainter>

#include <algorithm>

namespace
{

constexpr int kAtlasWidth = 1200; // widened when a picture needs more
constexpr int kGap = 2;           // keeps smooth scaling from sampling a neighbour

// An absent picture: left edge -1, and no height.
const QRect kAbsent(QPoint(-1, -1), QPoint(-1, -1));

#ifdef QL_SKIN_COLOUR_CODED
void colourCode(QPainter& p, const PictureSpec& pic, const QRect& area)
{
    for (int f = 0; f < pic.frames; ++f) {
        const QRect frame(area.left() + f * pic.frameWidth, area.top(), pic.frameWidth, pic.height);
        // SourceIn colours only what the picture has painted and keeps its transparency; Source
        // replaces the whole frame.
        if (pic.shaped) {
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        } else {
            p.setCompositionMode(QPainter::CompositionMode_Source);
        }
        p.fillRect(frame, skinColourCode(pic.id, f));
    }
    // Painting after this has to blend normally again.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Pictures only the colour-coded skin has, for the atlas's edge cases.
void addTestPictures(std::vector<PictureSpec>& specs)
{
    PictureSpec strip100;
    strip100.id = SkinTestPictures::Strip100;
    strip100.frameWidth = 20;
    strip100.height = 10;
    strip100.frames = 5;
    specs.push_back(strip100);
    PictureSpec strip102 = strip100;
    strip102.id = SkinTestPictures::Strip102;
    specs.push_back(strip102);
}
#endif

} // namespace

AtlasImage& AtlasImage::instance()
{
    static AtlasImage atlas;
    return atlas;
}

AtlasImage::AtlasImage()
{
    // Ids that the catalogue does not contain keep these defaults.
    m_rects.fill(kAbsent);
    m_frames.fill(1);

    std::vector<PictureSpec> specs = pictureCatalogue();
#ifdef QL_SKIN_COLOUR_CODED
    addTestPictures(specs);
#endif

    // Shelf packing, tallest first, so the atlas stays compact and deterministic.
    std::vector<const PictureSpec*> order;
    // The list points into specs, which must not grow or be reordered from here on.
    for (const PictureSpec& pic : specs)
        order.push_back(&pic);
    // Stable, so pictures of equal height keep their catalogue order and the layout is the same on
    // each run.
    std::stable_sort(order.begin(), order.end(), [](const PictureSpec* a, const PictureSpec* b) {
        return a->height > b->height;
    });
    int atlasWidth = kAtlasWidth;
    // The 2 extra pixels leave room for the remainder columns of a strip, so a single picture fits
    // into an empty row.
    for (const PictureSpec* pic : order)
        atlasWidth = std::max(atlasWidth, pic->frameWidth * pic->frames + 2);
    int x = 0, y = 0, shelf = 0;
    for (const PictureSpec* pic : order) {
        int width = pic->frameWidth * pic->frames;
#ifdef QL_SKIN_COLOUR_CODED
        if (pic->id == SkinTestPictures::Strip102)
            width += 2;
#endif
        // In an atlas 1200 wide, a picture of 300 at x 950 would end at 1250, so it starts a new
        // row at x 0. That row lies below the tallest picture of the old one plus the gap.
        if (x + width > atlasWidth) {
            x = 0;
            y += shelf + kGap;
            shelf = 0;
        }
        m_rects[pic->id] = QRect(x, y, width, pic->height);
        // A strip that is not animated reports one frame, although its rectangle spans all of
        // them.
        m_frames[pic->id] = pic->animated ? pic->frames : 1;
        x += width + kGap;
        shelf = std::max(shelf, pic->height);
    }

    m_image = QImage(atlasWidth, y + shelf, QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
    QPainter p(&m_image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);
    for (const PictureSpec& pic : specs) {
        const QRect area = m_rects[pic.id];
        if (pic.paint) {
            for (int f = 0; f < pic.frames; ++f) {
                const QRectF frame(area.left() + f * pic.frameWidth, area.top(), pic.frameWidth,
                                   pic.height);
                p.save();
                // Keeps a frame's drawing from spilling into its neighbours.
                p.setClipRect(frame);
                pic.paint(p, frame, f);
                p.restore();
            }
        }
#ifdef QL_SKIN_COLOUR_CODED
        colourCode(p, pic, area);
        // right() is the last column inside: a strip 102 wide at x 0 has right() 101, so columns
        // 100 and 101 are filled.
        if (pic.id == SkinTestPictures::Strip102)
            p.fillRect(QRect(area.right() - 1, area.top(), 2, area.height()),
                       skinColourCodeRemainder());
#endif
    }
    p.end();

#ifdef QL_SKIN_COLOUR_CODED
    // Set after packing and painting, so these rectangles take no room in the image.
    m_rects[SkinTestPictures::Absent] = QRect(QPoint(-1, 0), QPoint(9, 9));
    m_rects[SkinTestPictures::NoHeight] = QRect(QPoint(0, -1), QPoint(9, -1));
#endif
}

// An id out of range gets the same rectangle as a picture that is absent.
QRect AtlasImage::rect(int id) const
{
    return id >= 0 && id < int(m_rects.size()) ? m_rects[id] : kAbsent;
}

int AtlasImage::frameCount(int id) const
{
    return id >= 0 && id < int(m_frames.size()) ? m_frames[id] : 1;
}

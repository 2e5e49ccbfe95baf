// Screenshot: every picture of the default skin with its id, at 100 %.

#include "skinfixture.h"

#include <QApplication>
#include <QFont>
#include <QPainter>

#include <vector>

namespace
{

// A picture's slot on the sheet: the caption line with the picture below it, at least 40 pixels
// wide.
struct Cell {
    int id;
    QRect place;
};

// Flows the pictures into rows of at most sheetWidth pixels, a caption line above each.
std::vector<Cell> layout(SkinAtlas* atlas, int sheetWidth, int* height)
{
    constexpr int margin = 12, caption = 14, gap = 14;
    std::vector<Cell> cells;
    int x = margin, y = margin, row = 0;
    for (int id = 0; id < SkinPictureCount; ++id) {
        // Ids without a picture, told by a left edge of -1 or no width, take no slot.
        if (atlas->pictureRect(id).left() == -1 || atlas->width(id) == 0)
            continue;
        const int w = qMax(atlas->width(id), 40);
        const int h = atlas->height(id) + caption;
        // Wraps when the slot would cross the right margin: on a 1200 pixel sheet, a slot of 200
        // at x = 1000 ends at 1200, beyond 1188. The x > margin test stops a picture too wide for
        // any row from wrapping at the row's start, which would only add an empty row.
        if (x + w > sheetWidth - margin && x > margin) {
            x = margin;
            y += row + gap;
            row = 0;
        }
        cells.push_back({id, QRect(x, y, w, h)});
        x += w + gap;
        row = qMax(row, h);
    }
    *height = y + row + margin;
    return cells;
}

void checker(QPainter& p, const QRect& r)
{
    // Odd rows start 6 pixels further right, giving a chequered ground that shows through
    // transparent parts; squares at the edge are clipped to r.
    p.fillRect(r, QColor(0xfa, 0xfa, 0xfa));
    for (int y = r.top(); y < r.bottom(); y += 6)
        for (int x = r.left() + ((y - r.top()) / 6 % 2) * 6; x < r.right(); x += 12)
            p.fillRect(QRect(x, y, 6, 6).intersected(r), QColor(0xec, 0xec, 0xec));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SkinAtlas* atlas = SkinFixture::load(QStringLiteral("default"));

    constexpr int sheetWidth = 1200;
    int height = 0;
    // Placement comes first because the image below needs the height it yields.
    const std::vector<Cell> cells = layout(atlas, sheetWidth, &height);

    QImage sheet(sheetWidth, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont caption(QStringLiteral("DejaVu Sans"));
    caption.setPixelSize(10);
    p.setFont(caption);
    for (const Cell& cell : cells) {
        const int frames = atlas->frameCount(cell.id);
        const QString label = frames > 1 ? QStringLiteral("%1 (%2 steps)").arg(cell.id).arg(frames)
                                         : QString::number(cell.id);
        p.setPen(Qt::white);
        p.drawText(QRect(cell.place.left(), cell.place.top(), cell.place.width() + 40, 12),
                   Qt::AlignLeft | Qt::AlignVCenter, label);
        // The 14 is the caption height in layout() and must change with it.
        const QRect picture(cell.place.left(), cell.place.top() + 14, atlas->width(cell.id),
                            atlas->height(cell.id));
        checker(p, picture);
        atlas->draw(&p, picture.left(), picture.top(), cell.id);
    }
    // Painting has to end before the image is read for saving.
    p.end();
    return saveScreenshot(sheet, QStringLiteral("skin-atlas")) ? 0 : 1;
}

// Screenshot: the default skin's nine-part frames and bars put together at a sample size,
// the way the screens compose them (corners at their size, edges and centre stretched).

#include "skinfixture.h"

#include <QApplication>
#include <QPainter>

namespace
{

// Picture ids of a frame's parts; -1 for a part the frame leaves open.
struct Frame {
    const char* name;
    int topLeft, top, topRight, left, centre, right, bottomLeft, bottom, bottomRight;
    // Outer size of the assembled sample, corners included.
    QSize size;
};

// The ids follow the order of the fields, row by row through the frame, and not their numbers: in
// the first entry 19 is the bottom left corner and 26 the centre.
const Frame kFrames[] = {
    {"list row 18-26", 18, 21, 23, 20, 26, 25, 19, 22, 24, {300, 73}},
    {"list row hovered 27-35", 27, 30, 32, 29, 35, 34, 28, 31, 33, {300, 73}},
    {"screen background 42-50", 42, 45, 47, 44, 50, 49, 43, 46, 48, {300, 160}},
    {"screen frame 63-71", 63, 66, 68, 65, 71, 70, 64, 67, 69, {300, 160}},
    {"browser panel 52-60", 52, 55, 57, 54, 60, 59, 53, 56, 58, {300, 160}},
    {"dialog 160-167", 161, 162, 160, 167, -1, 166, 164, 165, 163, {367, 269}},
    {"help bubble 217-225", 217, 223, 219, 221, 225, 222, 218, 224, 220, {240, 90}},
    {"compact bubble 226-234", 226, 232, 228, 230, 234, 231, 227, 233, 229, {240, 90}},
    {"first steps 242-250", 242, 248, 245, 244, 250, 247, 243, 249, 246, {416, 266}},
    {"sequence panel 300-316", 310, 308, 306, 302, 300, 304, 316, 314, 312, {300, 120}},
};

// Corners keep their size and the edges fill what is left: with a width of 300 and corners 10 and
// 12 wide, the top edge is stretched to 278.
void drawFrame(QPainter& p, SkinAtlas* a, const Frame& f, const QPoint& at)
{
    const int w = f.size.width(), h = f.size.height();
    // The left corners give the heights of the top and bottom rows, so the right corners have to
    // be equally high for the right edge to meet them.
    const int l = a->width(f.topLeft), t = a->height(f.topLeft);
    const int r = a->width(f.topRight), b = a->height(f.bottomLeft);
    const int x = at.x(), y = at.y();
    a->draw(&p, x, y, f.topLeft);
    a->draw(&p, x + w - r, y, f.topRight);
    a->draw(&p, x, y + h - b, f.bottomLeft);
    a->draw(&p, x + w - r, y + h - b, f.bottomRight);
    a->drawStretched(&p, x + l, y, w - l - r, a->height(f.top), f.top);
    a->drawStretched(&p, x + l, y + h - a->height(f.bottom), w - l - r, a->height(f.bottom),
                     f.bottom);
    a->drawStretched(&p, x, y + t, a->width(f.left), h - t - b, f.left);
    a->drawStretched(&p, x + w - a->width(f.right), y + t, a->width(f.right), h - t - b, f.right);
    // Sideways the centre runs between the edge pieces and not the corners, so no gap stays open
    // where a corner is wider than its edge.
    if (f.centre >= 0)
        a->drawStretched(&p, x + a->width(f.left), y + t, w - a->width(f.left) - a->width(f.right),
                         h - t - b, f.centre);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SkinAtlas* atlas = SkinFixture::load(QStringLiteral("default"));

    constexpr int columnWidth = 440, margin = 16, caption = 16;
    // Three columns and a closing margin make 1336 pixels. The height of 1100 is only working
    // space and is cut down at the end.
    QImage sheet(columnWidth * 3 + margin, 1100, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xc8, 0xc4, 0xba));
    QPainter p(&sheet);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    p.setFont(font);

    int column = 0;
    int y[3] = {margin, margin, margin};
    // Frames are dealt to the columns in turn, and each column keeps its own y. The first frame
    // moves y[0] from 16 to 121: caption 16, frame 73, margin 16.
    for (const Frame& frame : kFrames) {
        const QPoint at(margin + column * columnWidth, y[column] + caption);
        p.setPen(QColor(0x2e, 0x2b, 0x26));
        p.drawText(QPoint(at.x(), y[column] + 11), QString::fromLatin1(frame.name));
        drawFrame(p, atlas, frame, at);
        y[column] += caption + frame.size.height() + margin;
        column = (column + 1) % 3;
    }
    p.end();
    // Each y already includes a margin below its last frame. Here the third column is the longest,
    // with 16 + 192 + 301 + 298 = 807.
    const int height = qMax(y[0], qMax(y[1], y[2]));
    return saveScreenshot(sheet.copy(0, 0, sheet.width(), height), QStringLiteral("skin-frames"))
               ? 0
               : 1;
}

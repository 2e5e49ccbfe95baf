/*
 * Builds the skin's picture list: pictureCatalogue runs eight table functions, each appending
 * PictureSpec entries to one vector. An entry holds an id, a frame size, a frame count and a
 * closure that paints one frame into a given rectangle, so nothing is drawn while the list is
 * built. The tables use the helpers of this unnamed namespace, not the same-named ones in
 * SkinDraw, so a change to one set does not reach the other. Some closures paint beyond their
 * rectangle or leave the painter changed, so the caller must clip to each frame and restore the
 * painter after it.
 */
#include "pictures.h"

#include "glyphs.h"
#include "palette.h"
#include "skinapi.h"
#include "skinfonts.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace Palette
{

// Moves each channel towards 255 by the given fraction and cuts the step down to a whole number.
// The panel colour (244, 239, 225) at 0.08 has steps of 0.88, 1.28 and 2.4, so it becomes (244,
// 240, 227); a small amount can leave a channel unchanged. Amounts above 1 would push channels
// past 255.
QColor lighter(const QColor& c, double amount)
{
    QColor out(c.red() + int((255 - c.red()) * amount), c.green() + int((255 - c.green()) * amount),
               c.blue() + int((255 - c.blue()) * amount), c.alpha());
    return out;
}

// Scales each channel by one minus the fraction and drops the remainder: the panel colour (244,
// 239, 225) at 0.05 gives (231, 227, 213).
QColor darker(const QColor& c, double amount)
{
    return QColor(int(c.red() * (1.0 - amount)), int(c.green() * (1.0 - amount)),
                  int(c.blue() * (1.0 - amount)), c.alpha());
}

} // namespace Palette

namespace
{

using Paint = std::function<void(QPainter&, const QRectF&, int)>;
using namespace Palette;

// The values are the frame numbers given to a paint closure, so their order is the order of the
// frames in a button strip. The logo's paint also tests Checked to Pressed as a range, so those
// two must stay next to each other.
enum Frame { Normal = 0, Hover = 1, Checked = 2, Pressed = 3, Disabled = 4 };

// ---- surfaces ---------------------------------------------------------------------------

// A raised surface: soft vertical gradient, a lighter top edge and a darker bottom edge.
void surface(QPainter& p, const QRectF& r, const QColor& base, double radius,
             const QColor& edge = QColor())
{
    p.save();
    // Half a pixel comes off each side so that the 1 px outline fills the outermost pixels exactly
    // instead of being spread over two.
    const QRectF body = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    // For the panel colour the three stops come out as (247, 244, 235), (244, 239, 225) and (236,
    // 231, 218).
    fill.setColorAt(0.0, lighter(base, 0.35));
    fill.setColorAt(0.5, base);
    fill.setColorAt(1.0, darker(base, 0.03));
    p.setBrush(fill);
    // An invalid edge, which is the default, asks for an outline derived from the base colour.
    p.setPen(QPen(edge.isValid() ? edge : darker(base, 0.12), 1.0));
    p.drawRoundedRect(body, radius, radius);
    // 1 px lighter line under the top edge.
    p.setPen(QPen(lighter(base, 0.6), 1.0));
    // Runs on the second pixel row, just inside the outline, and stops one radius short of each
    // side so that it does not cross the rounded corners.
    p.drawLine(QPointF(body.left() + radius, body.top() + 1.0),
               QPointF(body.right() - radius, body.top() + 1.0));
    p.restore();
}

// A filled rounded rectangle with an optional 1 px outline. Mask pictures pass no edge, and the
// fill then covers the whole of r; with an edge the path moves in by half a pixel so that the pen
// stays inside r.
void flatRounded(QPainter& p, const QRectF& r, const QColor& fill, double radius,
                 const QColor& edge = QColor())
{
    p.save();
    p.setBrush(fill);
    if (edge.isValid())
        p.setPen(QPen(edge, 1.0));
    else
        p.setPen(Qt::NoPen);
    const QRectF body = edge.isValid() ? r.adjusted(0.5, 0.5, -0.5, -0.5) : r;
    p.drawRoundedRect(body, radius, radius);
    p.restore();
}

// An accent line along the top of a card, inside its rounded outline (radius 6).
void accentTopLine(QPainter& p, const QRectF& card)
{
    QPainterPath outline;
    outline.addRoundedRect(card.adjusted(1, 1, -1, -1), 5.5, 5.5);
    p.save();
    // The clip narrows the one already set, which matters when nineParts paints a template larger
    // than the part wanted. For a card starting at y 0 it begins at y 1, so rows 1 to 3 of the 4
    // px band remain and follow the rounded corners.
    p.setClipPath(outline, Qt::IntersectClip);
    p.fillRect(QRectF(card.left(), card.top(), card.width(), 4), accent());
    p.restore();
}

// ---- state strips -----------------------------------------------------------------------

enum class Plate {
    Raised, // a 4 px rounded button
    Round,  // the main play button
    Flat,   // only a glyph until hovered (window buttons, small tools)
    Bare,   // glyph only in every state
};

// Fill colour of a raised or round plate per frame; checked plates take the button's own
// checked colour (accent unless given).
QColor plateColour(int frame, const QColor& checked = QColor())
{
    const QColor on = checked.isValid() ? checked : accent();
    switch (frame) {
    case Hover:
        return lighter(panel(), 0.08);
    case Checked:
        return on;
    case Pressed:
        // A custom checked colour has no pressed shade in the palette, so one is derived from it;
        // the accent uses the palette's own.
        return checked.isValid() ? darker(on, 0.12) : accentPressed();
    // Normal and Disabled both land here; stateFrame tells them apart by giving Normal a gradient
    // surface and Disabled a flat one.
    default:
        return panel();
    }
}

QColor glyphColour(int frame, Plate plate, const QColor& normal)
{
    switch (frame) {
    case Checked:
    case Pressed:
        // A bare glyph has no filled plate under it, so it takes the pressed accent where the
        // others take white.
        return plate == Plate::Bare ? accentPressed() : white();
    case Disabled: {
        QColor c = normal;
        // Sets the alpha rather than scaling it, so a translucent normal colour would end at 0.4
        // as well.
        c.setAlphaF(0.4);
        return c;
    }
    case Hover:
        return plate == Plate::Bare ? accent() : normal;
    default:
        return normal;
    }
}

// Paints one button frame: the plate by kind and state, then the glyph centred in r. In a 32 x 32
// frame a 14 px glyph gets its box at (9, 9), or at (9, 10) when pressed, while the plate stays
// where it is. glyphShift moves the box sideways for a strip whose middle must stay free.
void stateFrame(QPainter& p, const QRectF& r, int frame, Plate plate, Glyph glyph, double glyphSize,
                const QColor& glyphNormal = textPrimary(), const QColor& checkedFill = QColor(),
                double glyphShift = 0)
{
    const double radius = 4.0;
    switch (plate) {
    case Plate::Raised:
        // The border of a checked or pressed plate is taken from its own fill, so a custom fill
        // such as the record button's red gets a matching edge.
        if (frame == Checked || frame == Pressed)
            flatRounded(p, r, plateColour(frame, checkedFill), radius,
                        darker(plateColour(frame, checkedFill), 0.12));
        else if (frame == Disabled)
            flatRounded(p, r, panel(), radius, panelEdge());
        else
            surface(p, r, plateColour(frame), radius,
                    frame == Hover ? darker(panelEdge(), 0.1) : panelEdge());
        break;
    case Plate::Round: {
        // Uses the shorter side, so the plate stays a circle in a frame that is not square. The
        // play button's 44 x 44 frame gives a 42 px disc at (1, 1).
        const double side = std::min(r.width(), r.height());
        const QRectF disc(r.center().x() - side / 2 + 1, r.center().y() - side / 2 + 1, side - 2,
                          side - 2);
        p.save();
        p.setPen(Qt::NoPen);
        QColor base = frame == Hover      ? accentHover()
                      : frame == Checked  ? accentPressed()
                      : frame == Pressed  ? darker(accentPressed(), 0.08)
                      : frame == Disabled ? panelEdge()
                                          : accent();
        QLinearGradient g(disc.topLeft(), disc.bottomLeft());
        g.setColorAt(0, lighter(base, 0.18));
        g.setColorAt(1, base);
        p.setBrush(g);
        p.drawEllipse(disc);
        if (frame == Checked || frame == Pressed) {
            // A ring marks the playing state without relying on colour.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(white(), 1.5));
            // Set in by 3 px, so the 42 px disc carries a ring path 36 px across.
            p.drawEllipse(disc.adjusted(3, 3, -3, -3));
        }
        p.restore();
        break;
    }
    case Plate::Flat:
        // Normal and Disabled have no branch, so a flat button shows just its glyph in those
        // states. checkedFill is not passed on here: a checked flat button takes the accent.
        if (frame == Hover)
            flatRounded(p, r, darker(panel(), 0.05), radius);
        else if (frame == Checked || frame == Pressed)
            flatRounded(p, r, plateColour(frame), radius);
        break;
    case Plate::Bare:
        break;
    }
    QColor colour = glyphColour(frame, plate, glyphNormal);
    // The round plate is accent coloured even when idle, so white replaces the result of
    // glyphColour. The disabled plate is pale instead, and gets the secondary text colour at 0.4
    // alpha.
    if (plate == Plate::Round)
        colour = frame == Disabled ? glyphColour(Disabled, plate, textSecondary()) : white();
    QRectF box(r.center().x() - glyphSize / 2 + glyphShift, r.center().y() - glyphSize / 2,
               glyphSize, glyphSize);
    if (frame == Pressed)
        box.translate(0, 1);
    drawGlyph(p, glyph, box, colour);
}

// Builds a button entry with one frame for each Frame value. checkedGlyph takes over in Checked
// and Pressed; Glyph::None keeps the same glyph throughout.
PictureSpec strip(int id, int w, int h, Plate plate, Glyph glyph, double glyphSize,
                  const QColor& glyphNormal = textPrimary(), const QColor& checkedFill = QColor(),
                  Glyph checkedGlyph = Glyph::None)
{
    PictureSpec s;
    s.id = id;
    s.frameWidth = w;
    s.height = h;
    s.frames = 5;
    // Copies the arguments into the closure, including the colours passed by reference, because it
    // runs after this function has returned.
    s.paint = [=](QPainter& p, const QRectF& r, int f) {
        const bool on = f == Checked || f == Pressed;
        stateFrame(p, r, f, plate, on && checkedGlyph != Glyph::None ? checkedGlyph : glyph,
                   glyphSize, glyphNormal, checkedFill);
    };
    return s;
}

// There is one frame, so the frame number carries no state and the closures passed in below leave
// it unnamed.
PictureSpec single(int id, int w, int h, Paint paint, bool shaped = false)
{
    PictureSpec s;
    s.id = id;
    s.frameWidth = w;
    s.height = h;
    s.frames = 1;
    s.shaped = shaped;
    s.paint = std::move(paint);
    return s;
}

// A square picture with the glyph 1 px in from each side: side 16 leaves a 14 px box, side 10 an 8
// px one.
PictureSpec icon(int id, int side, Glyph glyph, const QColor& colour)
{
    return single(id, side, side, [=](QPainter& p, const QRectF& r, int) {
        drawGlyph(p, glyph, r.adjusted(1, 1, -1, -1), colour);
    });
}

// Unlike strip, the frame count is free, and the closure treats its frame number as a step in time
// rather than as a button state.
PictureSpec animation(int id, int w, int h, int frames, Paint paint)
{
    PictureSpec s;
    s.id = id;
    s.frameWidth = w;
    s.height = h;
    s.frames = frames;
    s.animated = true;
    s.paint = std::move(paint);
    return s;
}

// ---- nine-part frames -------------------------------------------------------------------

// The ids of a frame's nine parts; -1 for a part the group does not have.
struct NineIds {
    // The order is row by row from the top left. The tables fill the struct by position, so
    // reordering these members would swap parts without a compile error.
    int topLeft, top, topRight, left, centre, right, bottomLeft, bottom, bottomRight;
};

// Cuts the nine parts out of a template drawn at size (cw + 8 + cw) x (ch + 8 + cbh): the
// corners are cw x ch (bottom corners cw x cbh), edges and centre 8 px long.
void nineParts(std::vector<PictureSpec>& out, const NineIds& ids, int cw, int ch, int cbh,
               const std::function<void(QPainter&, const QRectF&)>& paintWhole, bool shaped = true)
{
    constexpr int mid = 8;
    const int columns[3] = {cw, mid, cw};
    const int rows[3] = {ch, mid, cbh};
    const int grid[3][3] = {{ids.topLeft, ids.top, ids.topRight},
                            {ids.left, ids.centre, ids.right},
                            {ids.bottomLeft, ids.bottom, ids.bottomRight}};
    // Three 8 px margins make a 24 x 24 template; the dialog's 16, 48 and 48 make it 40 x 104.
    const QRectF whole(0, 0, cw + mid + cw, ch + mid + cbh);
    int y = 0;
    for (int row = 0; row < 3; ++row) {
        int x = 0;
        for (int col = 0; col < 3; ++col) {
            // A negative id produces no entry, yet x and y still advance below, so the remaining
            // parts keep their place in the template.
            if (grid[row][col] >= 0) {
                const QPointF offset(x, y);
                out.push_back(single(
                    grid[row][col], columns[col], rows[row],
                    [=](QPainter& p, const QRectF& r, int) {
                        // Moves the template so that this part's corner meets the frame's corner.
                        // For the right edge of a frame with 8 px margins the offset is (16, 8),
                        // so with r at (0, 0) the painter shifts by (-16, -8). The full template
                        // is then drawn, and the caller's clip has to cut off the rest.
                        p.translate(r.topLeft() - offset);
                        paintWhole(p, whole);
                    },
                    shaped));
            }
            x += columns[col];
        }
        y += rows[row];
    }
}

// ---- main panel -------------------------------------------------------------------------

constexpr int kPanelWidth = 780;
constexpr int kPanelHeight = 104;
// Relative to the panel's top left corner: x 12 to 482 and y 30 to 96, which leaves 8 px of the
// 104 px panel below it.
const QRectF kDisplay(12, 30, 470, 66);

void mainPanel(QPainter& p, const QRectF& r)
{
    surface(p, r, panel(), 6.0, panelEdge());
    // The deep display holding the lines, the time bar and the level meter.
    const QRectF d = kDisplay.translated(r.topLeft());
    p.save();
    QLinearGradient g(d.topLeft(), d.bottomLeft());
    g.setColorAt(0, lighter(deepPanel(), 0.06));
    g.setColorAt(1, deepPanel());
    p.setBrush(g);
    p.setPen(QPen(darker(deepPanel(), 0.3), 1.0));
    p.drawRoundedRect(d.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setPen(QPen(lighter(panel(), 0.5), 1.0));
    // The display ends at y 96, so this light line falls on the pixel row from 97 to 98, just
    // outside the dark outline.
    p.drawLine(QPointF(d.left() + 6, d.bottom() + 1.5), QPointF(d.right() - 6, d.bottom() + 1.5));
    p.restore();
    // Quiet separator between transport and window buttons.
    p.setPen(QPen(panelEdge(), 1.0));
    // The half puts the 1 px line on a single pixel column, 12 px right of the display's edge at
    // 482. Its top and bottom, 30 and 96, are those of kDisplay written out again, so moving the
    // display means changing them here too.
    p.drawLine(QPointF(r.left() + 494.5, r.top() + 30), QPointF(r.left() + 494.5, r.top() + 96));
}

// Uses the corner radius of the panel background and no edge colour, so the fill also covers the
// area of the background's outline.
void mainShape(QPainter& p, const QRectF& r)
{
    flatRounded(p, r, deepPanel(), 6.0);
}

// The word mark: an amber disc with a dot sending two waves, then the name.
void wordMark(QPainter& p, const QRectF& r, const QColor& text, const QColor& mark, int pixelSize)
{
    p.save();
    const double h = r.height();
    const double d = pixelSize;
    // The disc's diameter is the font's pixel size. At size 15 in a 22 px high frame it sits at
    // (1, 3.5), and the name starts at x 20.5.
    const QRectF disc(r.left() + 1, r.top() + (h - d) / 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    p.drawEllipse(disc);
    const QPointF source(disc.left() + d * 0.34, disc.center().y());
    p.setBrush(white());
    p.drawEllipse(source, d * 0.09, d * 0.09);
    // The stroke grows with the disc but does not fall below 1.2 px: size 15 gives about 1.36 and
    // size 24 about 2.18.
    p.setPen(QPen(white(), std::max(1.2, d / 11.0), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The outer arc reaches at most 0.34 + 0.42 = 0.76 of the diameter from the left, so both
    // waves stay inside the disc. Qt counts these angles in sixteenths of a degree; -45 with a
    // sweep of 90 is the quarter to the right of the dot.
    for (double radius : {d * 0.24, d * 0.42})
        p.drawArc(QRectF(source.x() - radius, source.y() - radius, 2 * radius, 2 * radius),
                  -45 * 16, 90 * 16);
    QFont f = SkinFonts::font(SkinFonts::Face::Bold, pixelSize);
    f.setLetterSpacing(QFont::PercentageSpacing, 96);
    p.setFont(f);
    p.setPen(text);
    p.drawText(QRectF(disc.right() + d * 0.3, r.top(), r.width(), h),
               Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("quillmere"));
    p.restore();
}

// ---- bars -------------------------------------------------------------------------------

void track(QPainter& p, const QRectF& r, const QColor& fill)
{
    // Half the height as radius gives a 6 px bar fully round 3 px ends.
    flatRounded(p, r, fill, r.height() / 2.0);
}

void fillBar(QPainter& p, const QRectF& r, const QColor& base)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, lighter(base, 0.2));
    g.setColorAt(1, base);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // Uses the same radius as track, so a filled bar laid over a track of the same size has the
    // same outline.
    p.drawRoundedRect(r, r.height() / 2.0, r.height() / 2.0);
    p.restore();
}

// ---- illustrations ----------------------------------------------------------------------

void tile(QPainter& p, const QRectF& r, Glyph glyph, const QColor& colour)
{
    flatRounded(p, r.adjusted(1, 1, -1, -1), paper(), 8, panelEdge());
    p.save();
    // The gradient and the ellipse share one radius, 0.4 of the width, so the colour has faded to
    // nothing at the ellipse's rim and no edge shows. A 60 px tile gives a radius of 24 px.
    QRadialGradient halo(r.center(), r.width() * 0.4);
    QColor soft = colour;
    soft.setAlphaF(0.18);
    halo.setColorAt(0, soft);
    // Changes the alpha and keeps the colour, so the fade does not drift towards another tint.
    soft.setAlphaF(0.0);
    halo.setColorAt(1, soft);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(r.center(), r.width() * 0.4, r.width() * 0.4);
    p.restore();
    // Taken from the shorter side to keep the glyph box square: 27 px in a 60 x 60 cover and 54 px
    // in a 120 x 140 picture.
    const double side = std::min(r.width(), r.height()) * 0.45;
    drawGlyph(p, glyph, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side),
              colour);
}

void spinnerFrame(QPainter& p, const QRectF& r, int frame, int frames)
{
    p.save();
    const QPointF c = r.center();
    const double radius = std::min(r.width(), r.height()) * 0.36;
    for (int i = 0; i < frames; ++i) {
        // Taking off a quarter turn puts dot 0 at the top; as y grows downwards, later dots follow
        // clockwise.
        const double a = 2 * M_PI * i / frames - M_PI / 2;
        QColor dot = accent();
        // The number of frames since dot i led the ring. frames is added first because % keeps the
        // sign of a negative number: frame 1 and dot 6 of 8 give (1 - 6 + 8) % 8 = 3.
        const int age = (frame - i + frames) % frames;
        // With 8 frames the alpha runs 1.0, 0.83, 0.66, 0.49, 0.32, and from age 5 on the floor of
        // 0.15 keeps the dots visible.
        dot.setAlphaF(std::max(0.15, 1.0 - age * (0.85 / frames) * 1.6));
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        const double d = std::min(r.width(), r.height()) * 0.16;
        p.drawEllipse(QPointF(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a)), d / 2,
                      d / 2);
    }
    p.restore();
}

void waveFrame(QPainter& p, const QRectF& r, int frame, int frames, const QColor& colour)
{
    p.save();
    p.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap));
    const int bars = 7;
    // Eight steps for seven bars leave one step free at either end.
    const double step = r.width() / (bars + 1);
    for (int i = 0; i < bars; ++i) {
        // One pass through the frames adds a full turn, so the loop closes without a jump. Each
        // bar runs 0.7 frames ahead of the one to its left.
        const double phase = 2 * M_PI * (frame + i * 0.7) / frames;
        // Dividing and multiplying by 2 cancel out, which leaves 0.2 + 0.3 * (1 + sine). The
        // height is thus 0.2 to 0.8 of r, or 9.6 to 38.4 px in the wizard's 48 px high area.
        const double h = r.height() * (0.2 + 0.3 * (1 + std::sin(phase)) / 2 * 2);
        // Rounding gives the bars the same sub-pixel position, so they come out equally sharp
        // whatever the step is.
        const double x = std::round(r.left() + step * (i + 1)) + 0.5;
        p.drawLine(QPointF(x, r.center().y() - h / 2), QPointF(x, r.center().y() + h / 2));
    }
    p.restore();
}

void checkBox(QPainter& p, const QRectF& r, int frame)
{
    // In a 16 x 16 frame the box is 14 x 14 at (1, 2) and touches the bottom edge.
    const QRectF box = r.adjusted(1, 2, -1, 0);
    // Pressed is drawn with the tick as well, 1 px lower and on the darker accent.
    if (frame == Checked || frame == Pressed) {
        flatRounded(p, box, frame == Pressed ? accentPressed() : accent(), 3,
                    darker(accent(), 0.15));
        QRectF g = box.adjusted(1, 1, -1, -1);
        if (frame == Pressed)
            g.translate(0, 1);
        drawGlyph(p, Glyph::Check, g, white());
    } else {
        // The unticked states differ in fill and edge: Hover is white with an accent edge,
        // Disabled keeps the paper fill with a paler edge than Normal.
        const QColor fill = frame == Hover ? white() : paper();
        flatRounded(p, box, fill, 3,
                    frame == Hover      ? accent()
                    : frame == Disabled ? panelEdge()
                                        : darker(panelEdge(), 0.15));
    }
}

void stars(QPainter& p, const QRectF& r, Glyph glyph, const QColor& colour)
{
    // A 70 px wide picture gives five 14 px cells, and the margin below leaves each star 12 px.
    const double w = r.width() / 5.0;
    for (int i = 0; i < 5; ++i)
        drawGlyph(p, glyph, QRectF(r.left() + i * w, r.top(), w, r.height()).adjusted(1, 1, -1, -1),
                  colour);
}

// The main panel: background, shape, buttons, time bar, volume, level meter.
void mainPanelPictures(std::vector<PictureSpec>& out)
{
    // Takes the entry by value: a temporary is moved through, while a named spec such as the logo
    // is copied and then the copy is moved in.
    const auto add = [&](PictureSpec s) { out.push_back(std::move(s)); };

    // Main panel: background and window shape.
    add(single(
        SkinPicture::MainBackground, kPanelWidth, kPanelHeight,
        [](QPainter& p, const QRectF& r, int) { mainPanel(p, r); }, true));
    // A shape has to keep the size of the picture it belongs to, so both entries use the panel
    // constants.
    add(single(
        SkinPicture::MainShape, kPanelWidth, kPanelHeight,
        [](QPainter& p, const QRectF& r, int) { mainShape(p, r); }, true));

    // Transport and panel buttons (element id = picture id).
    add(strip(SkinPicture::PlayButton, 44, 44, Plate::Round, Glyph::Play, 18));
    add(strip(SkinPicture::PauseButton, 32, 32, Plate::Raised, Glyph::Pause, 14));
    add(strip(SkinPicture::StopButton, 32, 32, Plate::Raised, Glyph::Stop, 13));
    // Red is passed twice: as the glyph colour on the pale idle plate, and as the checked fill, on
    // which the glyph turns white. The pressed fill is the same red made 12 % darker.
    add(strip(SkinPicture::RecordButton, 32, 32, Plate::Raised, Glyph::Record, 13, recording(),
              recording()));
    add(strip(SkinPicture::BackButton, 32, 32, Plate::Raised, Glyph::Back, 14));
    add(strip(SkinPicture::ForwardButton, 32, 32, Plate::Raised, Glyph::Forward, 14));
    // Mute shows the loudspeaker; checked (muted) it is crossed out.
    add(strip(SkinPicture::MuteButton, 24, 24, Plate::Flat, Glyph::Volume, 16, textSecondary(),
              QColor(), Glyph::Mute));
    add(strip(SkinPicture::HelpButton, 20, 20, Plate::Flat, Glyph::Help, 13, textSecondary()));
    add(strip(SkinPicture::MinimiseButton, 20, 20, Plate::Flat, Glyph::Minimise, 13,
              textSecondary()));
    add(strip(SkinPicture::CloseButton, 20, 20, Plate::Flat, Glyph::Close, 12, textSecondary()));
    add(strip(SkinPicture::ExtraScreenButton, 28, 24, Plate::Raised, Glyph::List, 14));
    add(strip(SkinPicture::OptionButton, 28, 24, Plate::Raised, Glyph::Dots, 14));
    {
        // Filled in by hand because its paint draws the word mark, while strip can draw just a
        // plate and a glyph.
        PictureSpec logo;
        logo.id = SkinPicture::LogoButton;
        logo.frameWidth = 112;
        logo.height = 22;
        logo.frames = 5;
        logo.paint = [](QPainter& p, const QRectF& r, int f) {
            // Checked and Pressed keep the normal text colour; the disc is what changes colour in
            // those states.
            const QColor text = f == Disabled ? textDisabled()
                                : f == Hover  ? darker(textPrimary(), 0.1)
                                              : textPrimary();
            const QColor mark = f == Hover                     ? accentHover()
                                : f >= Checked && f <= Pressed ? accentPressed()
                                : f == Disabled                ? panelEdge()
                                                               : accent();
            // Pressing moves the whole mark down 1 px, as stateFrame does with a glyph.
            wordMark(p, r.translated(0, f == Pressed ? 1 : 0), text, mark, 15);
        };
        add(logo);
    }

    // Time bar, volume, size grip.
    add(single(SkinPicture::TimebarTrack, 330, 6,
               [](QPainter& p, const QRectF& r, int) { track(p, r, lighter(deepPanel(), 0.18)); }));
    // Painted at the track's full 330 px; the picture itself holds no play position.
    add(single(SkinPicture::TimebarPlayed, 330, 6,
               [](QPainter& p, const QRectF& r, int) { fillBar(p, r, accent()); }));
    // Lightened half as much as the active track, 0.09 against 0.18, so it stands out less from
    // the dark display.
    add(single(SkinPicture::TimebarDisabled, 330, 6,
               [](QPainter& p, const QRectF& r, int) { track(p, r, lighter(deepPanel(), 0.09)); }));
    add(single(SkinPicture::VolumeTrack, 96, 4,
               [](QPainter& p, const QRectF& r, int) { track(p, r, panelEdge()); }));
    add(single(SkinPicture::VolumeFilled, 96, 4,
               [](QPainter& p, const QRectF& r, int) { fillBar(p, r, accent()); }));
    {
        PictureSpec knob;
        knob.id = SkinPicture::VolumeKnob;
        knob.frameWidth = 12;
        knob.height = 12;
        knob.frames = 5;
        knob.paint = [](QPainter& p, const QRectF& r, int f) {
            // Two insets follow each other: a 1 px margin here and half a pixel for the outline
            // below. The 12 px frame therefore holds a knob 10 px across.
            const QRectF disc = r.adjusted(1, 1, -1, -1);
            p.setPen(QPen(f == Disabled ? panelEdge() : darker(accent(), 0.1), 1.0));
            p.setBrush(f == Disabled ? panel() : f == Hover ? white() : paper());
            p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
            // The dot, 5 px across, goes over the finished knob, so these states differ from
            // Normal by a mark; the knob's own colours are the same.
            if (f == Checked || f == Pressed) {
                p.setPen(Qt::NoPen);
                p.setBrush(accent());
                p.drawEllipse(disc.center(), 2.5, 2.5);
            }
        };
        add(knob);
    }
    add(strip(SkinPicture::SizeGrip, 16, 16, Plate::Bare, Glyph::Grip, 14, textDisabled()));

    // Level meter: 18 slots and 18 bars, low bands wider.
    for (int i = 0; i < 18; ++i) {
        // The index changes the id and nothing else, so SkinPicture must give the 18 slots
        // consecutive values, and the 18 bars likewise. The fill takes 5 px of the 6 px frame,
        // which leaves one clear column as a gap and matches the 5 px width of a bar.
        add(single(SkinPicture::LevelSlotFirst + i, 6, 16, [](QPainter& p, const QRectF& r, int) {
            QColor slot = deepText();
            slot.setAlphaF(0.08);
            p.fillRect(QRectF(r.left(), r.top(), 5, r.height()), slot);
        }));
        add(single(SkinPicture::LevelBarFirst + i, 5, 16, [](QPainter& p, const QRectF& r, int) {
            // The gradient is tied to the picture's full 16 px height, light at the top and dark
            // at the foot.
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, accentHover());
            g.setColorAt(1, accentPressed());
            p.fillRect(r, g);
        }));
    }
}

// The options panel below the main panel and the window corners.
void windowPictures(std::vector<PictureSpec>& out)
{
    const auto add = [&](PictureSpec s) { out.push_back(std::move(s)); };

    // Options panel (slides below the main panel) and its mask pieces.
    const auto optionsPiece = [](QPainter& p, const QRectF& r, int part, bool mask) {
        // part 0 top, 1 middle, 2 bottom.
        const QColor fill = mask ? deepPanel() : paper();
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        if (part == 1) {
            p.drawRect(r);
        } else {
            QPainterPath path;
            // Draws the rounded shape 8 px longer on the side that joins the middle piece, so that
            // the corners there fall outside the frame. The 12 px top piece draws a 20 px shape
            // whose lower rounding starts at y 14.
            const QRectF body = part == 0 ? r.adjusted(0, 0, 0, 8) : r.adjusted(0, -8, 0, 0);
            path.addRoundedRect(body, 6, 6);
            p.drawPath(path);
        }
        // A mask needs the filled outline alone, so it gets no side lines.
        if (!mask) {
            p.setPen(QPen(panelEdge(), 1.0));
            p.drawLine(QPointF(r.left() + 0.5, r.top()), QPointF(r.left() + 0.5, r.bottom() + 1));
            p.drawLine(QPointF(r.right() + 0.5, r.top()), QPointF(r.right() + 0.5, r.bottom() + 1));
        }
        p.restore();
    };
    add(single(
        SkinPicture::OptionsTop, kPanelWidth, 12,
        [=](QPainter& p, const QRectF& r, int) { optionsPiece(p, r, 0, false); }, true));
    add(single(
        SkinPicture::OptionsMiddle, kPanelWidth, 4,
        [=](QPainter& p, const QRectF& r, int) { optionsPiece(p, r, 1, false); }, true));
    add(single(
        SkinPicture::OptionsBottom, kPanelWidth, 28,
        [=](QPainter& p, const QRectF& r, int) {
            // optionsPiece restores the painter, so the divider has to set its own pen. The mask
            // piece further down leaves the divider out, as a line inside the shape does not alter
            // its outline.
            optionsPiece(p, r, 2, false);
            p.setPen(QPen(panelEdge(), 1.0));
            p.drawLine(QPointF(r.left() + 12, r.top() + 4.5),
                       QPointF(r.right() - 12, r.top() + 4.5));
        },
        true));
    // The three mask pieces repeat the sizes of the painted ones, 12, 4 and 28 px high. A new
    // height has to be entered in both sets, or mask and picture no longer fit each other.
    add(single(
        SkinPicture::OptionsShapeTop, kPanelWidth, 12,
        [=](QPainter& p, const QRectF& r, int) { optionsPiece(p, r, 0, true); }, true));
    add(single(
        SkinPicture::OptionsShapeMiddle, kPanelWidth, 4,
        [=](QPainter& p, const QRectF& r, int) { optionsPiece(p, r, 1, true); }, true));
    add(single(
        SkinPicture::OptionsShapeBottom, kPanelWidth, 28,
        [=](QPainter& p, const QRectF& r, int) { optionsPiece(p, r, 2, true); }, true));
    add(strip(SkinPicture::PanelToggleButton, 40, 14, Plate::Raised, Glyph::ChevronDown, 10));
    add(animation(SkinPicture::OptionsAnimation, 20, 20, 4,
                  [](QPainter& p, const QRectF& r, int f) {
                      p.setPen(Qt::NoPen);
                      QColor c = accent();
                      // Frames 0 to 3 get alpha 0.35, 0.55, 0.75 and 0.95, with a radius of 4 to 7
                      // px. A fifth frame would ask for 1.15, above the limit of 1.0, so adding
                      // frames needs a smaller step.
                      c.setAlphaF(0.35 + 0.2 * f);
                      p.setBrush(c);
                      const double radius = 4.0 + f;
                      p.drawEllipse(r.center(), radius, radius);
                  }));
    // animation has no argument for this flag, so it is set on the entry just added. Nothing may
    // be added between the two statements, or the flag lands on another picture.
    out.back().shaped = true; // its widget mask comes from its alpha channel

    // Window corners (the shape of the main window's rounded corners).
    const auto corner = [](int id, bool right, bool bottom) {
        return single(
            id, 8, 8,
            [=](QPainter& p, const QRectF& r, int) {
                // A 12 px square with a 6 px radius is a full circle, larger than the 8 px piece.
                // The two flags choose the sides it is anchored to, so each piece shows the
                // rounding of its own window corner.
                QRectF circle(0, 0, 12, 12);
                circle.moveTo(right ? r.right() + 1 - 12 : r.left(),
                              bottom ? r.bottom() + 1 - 12 : r.top());
                QPainterPath path;
                path.addRoundedRect(circle.united(r), 6, 6);
                p.setPen(Qt::NoPen);
                p.setBrush(deepPanel());
                p.drawPath(path);
            },
            true);
    };
    add(corner(SkinPicture::CornerTopLeft, false, false));
    add(corner(SkinPicture::CornerBottomLeft, false, true));
    add(corner(SkinPicture::CornerTopRight, true, false));
    add(corner(SkinPicture::CornerBottomRight, true, true));
}

// The content screen and the web panel frames.
void screenFramePictures(std::vector<PictureSpec>& out)
{
    const auto add = [&](PictureSpec s) { out.push_back(std::move(s)); };

    // Screen background, screen frame and the bar under them.
    nineParts(
        out,
        {SkinPicture::ScreenTopLeft, SkinPicture::ScreenTop, SkinPicture::ScreenTopRight,
         SkinPicture::ScreenLeft, SkinPicture::ScreenMiddle, SkinPicture::ScreenRight,
         SkinPicture::ScreenBottomLeft, SkinPicture::ScreenBottom, SkinPicture::ScreenBottomRight},
        8, 8, 8, [](QPainter& p, const QRectF& r) { surface(p, r, panel(), 6, panelEdge()); });
    // Uses the same 8 px grid and 6 px radius as the screen background, but a flat paper fill in
    // place of the gradient.
    nineParts(out,
              {SkinPicture::ScreenFrameTopLeft, SkinPicture::ScreenFrameTop,
               SkinPicture::ScreenFrameTopRight, SkinPicture::ScreenFrameLeft,
               SkinPicture::ScreenFrameMiddle, SkinPicture::ScreenFrameRight,
               SkinPicture::ScreenFrameBottomLeft, SkinPicture::ScreenFrameBottom,
               SkinPicture::ScreenFrameBottomRight},
              8, 8, 8,
              [](QPainter& p, const QRectF& r) { flatRounded(p, r, paper(), 6, panelEdge()); });
    const auto bar = [](QPainter& p, const QRectF& r) {
        QPainterPath path;
        // Reaches 8 px above the bar so that its upper edge looks square. The overhang falls into
        // template rows for which no ids are given.
        path.addRoundedRect(r.adjusted(0, -8, 0, 0), 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(darker(panel(), 0.04));
        p.drawPath(path);
        p.setPen(QPen(panelEdge(), 1.0));
        p.drawLine(QPointF(r.left(), r.top() + 0.5), QPointF(r.right() + 1, r.top() + 0.5));
    };
    // Only the bottom row has ids. With ch at 0 the template is 24 x 26, and the row for these
    // three parts starts at y 8.
    nineParts(out,
              {-1, -1, -1, -1, -1, -1, SkinPicture::ScreenBarLeft, SkinPicture::ScreenBarMiddle,
               SkinPicture::ScreenBarRight},
              8, 0, 18, [=](QPainter& p, const QRectF& r) {
                  bar(p, QRectF(r.left(), r.bottom() - 17, r.width(), 18));
              });

    // Browser panel frame and its mask source: nine parts plus the left and right halves
    // of the tab that holds the open/close button.
    nineParts(
        out,
        {SkinPicture::WebFrameTopLeft, SkinPicture::WebFrameTop, SkinPicture::WebFrameTopRight,
         SkinPicture::WebFrameLeft, SkinPicture::WebFrameMiddle, SkinPicture::WebFrameRight,
         SkinPicture::WebFrameBottomLeft, SkinPicture::WebFrameBottom,
         SkinPicture::WebFrameBottomRight},
        8, 8, 8, [](QPainter& p, const QRectF& r) { surface(p, r, panel(), 6, panelEdge()); });
    // Repeats the frame's margins and radius in one solid colour. There is no edge colour, so the
    // fill is not inset and also covers the frame's outline.
    nineParts(out,
              {SkinPicture::WebMaskTopLeft, SkinPicture::WebMaskTop, SkinPicture::WebMaskTopRight,
               SkinPicture::WebMaskLeft, SkinPicture::WebMaskMiddle, SkinPicture::WebMaskRight,
               SkinPicture::WebMaskBottomLeft, SkinPicture::WebMaskBottom,
               SkinPicture::WebMaskBottomRight},
              8, 8, 8, [](QPainter& p, const QRectF& r) { flatRounded(p, r, deepPanel(), 6); });
    const auto tabHalf = [](int id, bool right, bool mask) {
        return single(
            id, 12, 16,
            [=](QPainter& p, const QRectF& r, int) {
                QPainterPath path;
                // Both halves draw the same 24 x 24 tab; the right one starts 12 px further left
                // so that the tab's second half falls into its 12 px frame. The frame is 16 px
                // high, which cuts off the lower corners, as their rounding starts at y 18.
                const QRectF body(right ? r.left() - 12 : r.left(), r.top(), 24, 24);
                path.addRoundedRect(body, 6, 6);
                p.setPen(mask ? Qt::NoPen : QPen(panelEdge(), 1.0));
                p.setBrush(mask ? deepPanel() : panel());
                p.drawPath(path);
            },
            true);
    };
    add(tabHalf(SkinPicture::WebFrameTabLeft, false, false));
    add(tabHalf(SkinPicture::WebFrameTabRight, true, false));
    add(tabHalf(SkinPicture::WebMaskTabLeft, false, true));
    add(tabHalf(SkinPicture::WebMaskTabRight, true, true));
}

// List rows, hover panels, filter and navigation marks, sequence panel, stars, chart marks.
void listPictures(std::vector<PictureSpec>& out)
{
    const auto add = [&](PictureSpec s) { out.push_back(std::move(s)); };

    // List rows: plain and hovered or focused.
    nineParts(out,
              {SkinPicture::RowTopLeft, SkinPicture::RowTop, SkinPicture::RowTopRight,
               SkinPicture::RowLeft, SkinPicture::RowMiddle, SkinPicture::RowRight,
               SkinPicture::RowBottomLeft, SkinPicture::RowBottom, SkinPicture::RowBottomRight},
              8, 8, 8,
              [](QPainter& p, const QRectF& r) { flatRounded(p, r, white(), 6, panelEdge()); });
    // Differs from the plain row in the outline colour alone; margins, radius and fill have to
    // stay equal if the row is not to jump on hover.
    nineParts(out,
              {SkinPicture::HoveredRowTopLeft, SkinPicture::HoveredRowTop,
               SkinPicture::HoveredRowTopRight, SkinPicture::HoveredRowLeft,
               SkinPicture::HoveredRowMiddle, SkinPicture::HoveredRowRight,
               SkinPicture::HoveredRowBottomLeft, SkinPicture::HoveredRowBottom,
               SkinPicture::HoveredRowBottomRight},
              8, 8, 8,
              [](QPainter& p, const QRectF& r) { flatRounded(p, r, white(), 6, accentHover()); });

    // Row hover handle and the shapes of open hover panels.
    {
        PictureSpec handle;
        handle.id = SkinPicture::RowHoverButton;
        handle.frameWidth = 14;
        handle.height = 66;
        handle.frames = 5;
        handle.shaped = true;
        handle.paint = [](QPainter& p, const QRectF& r, int f) {
            // The plate is 12 x 58 in the 14 x 66 frame. RowPanelShape below takes off the same 4
            // px at top and bottom, so plate and panel shape have equal height.
            const QRectF body = r.adjusted(1, 4, -1, -4);
            // The fill is chosen here rather than by plateColour, because hovering uses the row
            // hover colour. Normal and Disabled share the panel fill and differ in their edge.
            flatRounded(p, body,
                        f == Hover     ? rowHover()
                        : f == Checked ? accent()
                        : f == Pressed ? accentPressed()
                                       : panel(),
                        4, f == Disabled ? panelEdge() : darker(panelEdge(), 0.1));
            // Left of the middle column: an open panel stretches that column behind its
            // icons, so it must hold nothing but the plate.
            QRectF g(body.center().x() - 8, body.center().y() - 5, 10, 10);
            if (f == Pressed)
                g.translate(0, 1);
            drawGlyph(p, Glyph::ChevronLeft, g,
                      f == Checked || f == Pressed ? white()
                      : f == Disabled              ? textDisabled()
                                                   : textSecondary());
        };
        add(handle);
    }
    add(single(
        SkinPicture::RowPanelShape, 210, 66,
        [](QPainter& p, const QRectF& r, int) {
            flatRounded(p, r.adjusted(0, 4, 0, -4), deepPanel(), 6);
        },
        true));
    // Fills its whole 24 px height, unlike the row panel shape with its free rows.
    add(single(
        SkinPicture::OptionPanelShape, 210, 24,
        [](QPainter& p, const QRectF& r, int) { flatRounded(p, r, deepPanel(), 6); }, true));
    // Tool icons lie at y 3 in a related row's 20-pixel panel.
    add(single(SkinPicture::ToolHover, 22, 16,
               [](QPainter& p, const QRectF& r, int) { flatRounded(p, r, rowHover(), 4); }));
    add(single(SkinPicture::OptionHover, 86, 18,
               [](QPainter& p, const QRectF& r, int) { flatRounded(p, r, rowHover(), 4); }));

    // Filter arrows, detail arrows, navigation top entries, expand bars, headers.
    add(strip(SkinPicture::ListUpArrow, 113, 16, Plate::Flat, Glyph::ChevronUp, 12,
              textSecondary()));
    add(strip(SkinPicture::ListDownArrow, 113, 16, Plate::Flat, Glyph::ChevronDown, 12,
              textSecondary()));
    add(strip(SkinPicture::DetailUpArrow, 28, 16, Plate::Raised, Glyph::ChevronUp, 11));
    add(strip(SkinPicture::DetailDownArrow, 28, 16, Plate::Raised, Glyph::ChevronDown, 11));
    {
        PictureSpec navi;
        navi.id = SkinPicture::NavigationEntry;
        navi.frameWidth = 160;
        navi.height = 26;
        navi.frames = 5;
        navi.paint = [](QPainter& p, const QRectF& r, int f) {
            // Leaves 1 px free above and below, so entries placed directly under each other show a
            // 2 px gap.
            const QRectF body = r.adjusted(0, 1, 0, -1);
            // Normal and Disabled match neither branch, so nothing at all is painted for them.
            if (f == Hover)
                flatRounded(p, body, lighter(panel(), 0.5), 4, panelEdge());
            else if (f == Checked || f == Pressed)
                flatRounded(p, body, f == Pressed ? accentPressed() : accent(), 4);
            // Comes after the plate, which would otherwise cover the bar. The body is 24 px high
            // and loses 5 px at either end, so the bar is 3 x 14 px.
            if (f == Checked || f == Pressed) {
                // A bar at the left edge marks the selection without colour.
                p.fillRect(QRectF(body.left() + 3, body.top() + 5, 3, body.height() - 10), white());
            }
        };
        add(navi);
    }
    const auto capStrip = [](int id, int w, int h, int side) {
        // side: -1 left end, 0 middle, 1 right end of a pill.
        PictureSpec s;
        s.id = id;
        s.frameWidth = w;
        s.height = h;
        s.frames = 5;
        s.paint = [=](QPainter& p, const QRectF& r, int f) {
            const QColor fill = f == Hover     ? lighter(panel(), 0.3)
                                : f == Checked ? accent()
                                : f == Pressed ? accentPressed()
                                               : panel();
            // Stretches the shape 12 px past each side where another piece joins, so that no
            // rounding or outline appears there. The left end spans x 0 to 20 and its far corner
            // starts at 14, well outside the 8 px frame.
            QRectF body = r;
            if (side < 0)
                body.setRight(r.right() + 12);
            else if (side > 0)
                body.setLeft(r.left() - 12);
            else
                body.adjust(-12, 0, 12, 0);
            // Half the height caps the radius. The bars made here are 14 and 20 px high, so it
            // stays at 6; a bar lower than 12 px would get a smaller one.
            flatRounded(p, body, fill, std::min(6.0, h / 2.0),
                        f == Disabled ? panelEdge() : darker(panelEdge(), 0.08));
        };
        return s;
    };
    add(capStrip(SkinPicture::RelatedBarLeft, 8, 14, -1));
    add(capStrip(SkinPicture::RelatedBarMiddle, 8, 14, 0));
    add(capStrip(SkinPicture::RelatedBarRight, 8, 14, 1));
    add(capStrip(SkinPicture::SeqHeaderLeft, 8, 20, -1));
    add(capStrip(SkinPicture::SeqHeaderMiddle, 8, 20, 0));
    add(capStrip(SkinPicture::SeqHeaderRight, 8, 20, 1));
    add(strip(SkinPicture::RelatedBarArrow, 16, 16, Plate::Bare, Glyph::ChevronDown, 12,
              textSecondary()));
    {
        // The hover frame's column 7 is stretched behind the icons of the row's open panel: the
        // glyph keeps right of it.
        PictureSpec related =
            strip(SkinPicture::RelatedRow, 20, 20, Plate::Flat, Glyph::Play, 8, textSecondary());
        // Replaces the closure from strip in order to pass a shift of 3, for which strip has no
        // argument. The 8 px glyph box in the 20 px frame then spans x 9 to 17 instead of 6 to 14.
        related.paint = [](QPainter& p, const QRectF& r, int f) {
            stateFrame(p, r, f, Plate::Flat, Glyph::Play, 8, textSecondary(), QColor(), 3);
        };
        add(related);
    }
    {
        PictureSpec state;
        state.id = SkinPicture::DownloadState;
        state.frameWidth = 16;
        state.height = 16;
        state.frames = 5;
        state.paint = [](QPainter& p, const QRectF& r, int f) {
            // The frame number is a download state here, not a Frame value: 0 gives the download
            // glyph, 1 the check, and 2 to 4 the same grey cancel glyph.
            const Glyph g = f == 0 ? Glyph::Download : f == 1 ? Glyph::Check : Glyph::Cancel;
            const QColor c = f == 0 ? accent() : f == 1 ? success() : textDisabled();
            drawGlyph(p, g, r.adjusted(1, 1, -1, -1), c);
        };
        add(state);
    }

    // Sequence panel: normal and hover nine-part sets.
    nineParts(out,
              {SkinPicture::SeqTopLeft, SkinPicture::SeqTop, SkinPicture::SeqTopRight,
               SkinPicture::SeqLeft, SkinPicture::SeqMiddle, SkinPicture::SeqRight,
               SkinPicture::SeqBottomLeft, SkinPicture::SeqBottom, SkinPicture::SeqBottomRight},
              8, 8, 8,
              [](QPainter& p, const QRectF& r) { flatRounded(p, r, paper(), 6, panelEdge()); });
    // The -1 leaves out the centre, so this set has eight parts. The template is still filled with
    // paper, and each edge part carries some of that fill beside its border.
    nineParts(out,
              {SkinPicture::SeqHoverTopLeft, SkinPicture::SeqHoverTop,
               SkinPicture::SeqHoverTopRight, SkinPicture::SeqHoverLeft, -1,
               SkinPicture::SeqHoverRight, SkinPicture::SeqHoverBottomLeft,
               SkinPicture::SeqHoverBottom, SkinPicture::SeqHoverBottomRight},
              8, 8, 8,
              [](QPainter& p, const QRectF& r) { flatRounded(p, r, paper(), 6, accentHover()); });

    // Stars: full, empty and hovered, five per picture.
    add(single(SkinPicture::StarsFull, 70, 14,
               [](QPainter& p, const QRectF& r, int) { stars(p, r, Glyph::Star, accent()); }));
    // Empty and hovered stars use the same outline glyph and differ in colour.
    add(single(SkinPicture::StarsEmpty, 70, 14, [](QPainter& p, const QRectF& r, int) {
        stars(p, r, Glyph::StarOutline, darker(panelEdge(), 0.1));
    }));
    add(single(SkinPicture::StarsHover, 70, 14, [](QPainter& p, const QRectF& r, int) {
        stars(p, r, Glyph::StarOutline, accent());
    }));

    // Chart marks.
    add(single(SkinPicture::TopStationMark, 28, 16, [](QPainter& p, const QRectF& r, int) {
        // The plate gives up 1 px above and below while the text is centred in the whole of r; the
        // equal margins keep both on one middle line.
        flatRounded(p, r.adjusted(0, 1, 0, -1), accent(), 4);
        p.setPen(white());
        p.setFont(SkinFonts::font(SkinFonts::Face::Bold, 9));
        p.drawText(r, Qt::AlignCenter, QString::fromUtf8("TOP"));
    }));
    add(icon(SkinPicture::PlaceUpMark, 10, Glyph::ArrowUp, success()));
    add(icon(SkinPicture::PlaceDownMark, 10, Glyph::ArrowDown, recording()));
    add(icon(SkinPicture::PlaceSameMark, 10, Glyph::Equal, textSecondary()));
}

// Icons, status marks, placeholders and animations.
void iconPictures(std::vector<PictureSpec>& out)
{
    const auto add = [&](PictureSpec s) { out.push_back(std::move(s)); };

    // Option and tool icons.
    const QColor ink = textPrimary();
    add(icon(SkinPicture::DetailsIcon, 16, Glyph::Info, info()));
    add(icon(SkinPicture::FavoriteAddIcon, 16, Glyph::HeartPlus, recording()));
    add(icon(SkinPicture::FavoriteRemoveIcon, 16, Glyph::HeartMinus, textSecondary()));
    add(icon(SkinPicture::ProtectedIcon, 16, Glyph::Lock, ink));
    add(icon(SkinPicture::TimerIcon, 16, Glyph::Clock, ink));
    add(icon(SkinPicture::EditIcon, 16, Glyph::Pencil, ink));
    add(icon(SkinPicture::CategoryIcon, 16, Glyph::Tag, ink));
    add(icon(SkinPicture::RecommendIcon, 16, Glyph::Envelope, ink));
    add(icon(SkinPicture::HomepageIcon, 16, Glyph::Globe, info()));
    add(icon(SkinPicture::SubscribeIcon, 16, Glyph::Feed, accent()));
    add(icon(SkinPicture::SettingsIcon, 16, Glyph::Gear, ink));
    add(icon(SkinPicture::DeleteIcon, 16, Glyph::Trash, ink));
    // The glyph of the homepage icon in the disabled colour; the next entry does the same for the
    // recommend icon.
    add(icon(SkinPicture::NoHomepageIcon, 16, Glyph::Globe, textDisabled()));
    add(icon(SkinPicture::NoRecommendIcon, 16, Glyph::Envelope, textDisabled()));
    add(icon(SkinPicture::ListenIcon, 16, Glyph::Headphones, ink));
    add(icon(SkinPicture::RegularRecordingIcon, 16, Glyph::Repeat, ink));
    add(icon(SkinPicture::StopRecordingIcon, 16, Glyph::Stop, recording()));
    add(icon(SkinPicture::ShutdownIcon, 14, Glyph::Power, textSecondary()));
    add(icon(SkinPicture::TimeIcon, 16, Glyph::Pencil, ink));
    add(icon(SkinPicture::CutIcon, 16, Glyph::Calendar, ink));
    add(icon(SkinPicture::RecordingSettingsIcon, 16, Glyph::Gear, ink));
    add(icon(SkinPicture::RecordingTimerIcon, 16, Glyph::Clock, ink));
    add(icon(SkinPicture::RecordingRowMark, 14, Glyph::Record, recording()));
    add(icon(SkinPicture::PlannedRowMark, 14, Glyph::Clock, accent()));
    add(icon(SkinPicture::OverlapRowMark, 14, Glyph::Warning, recording()));
    add(icon(SkinPicture::ProgrammeRowMark, 14, Glyph::Calendar, info()));
    // Status row of detail pages: planned, overlapping, regular, recording now, subscribed.
    add(icon(SkinPicture::PlannedMark, 16, Glyph::Check, success()));
    add(icon(SkinPicture::OverlapMark, 16, Glyph::Warning, recording()));
    add(icon(SkinPicture::RegularMark, 16, Glyph::Repeat, info()));
    add(animation(SkinPicture::RecordingNowMark, 16, 16, 4,
                  [](QPainter& p, const QRectF& r, int f) {
                      QColor c = recording();
                      // Three frames at full strength and one at 0.55 give a short dip once per
                      // cycle.
                      c.setAlphaF(f == 3 ? 0.55 : 1.0);
                      drawGlyph(p, Glyph::Record, r.adjusted(1, 1, -1, -1), c);
                  }));
    add(animation(SkinPicture::SubscribedMark, 16, 16, 4, [](QPainter& p, const QRectF& r, int f) {
        QColor c = accent();
        // The alpha climbs 0.55, 0.70, 0.85, 1.0 and then drops back to the start. The last frame
        // is already at the limit, so more frames need a smaller step.
        c.setAlphaF(0.55 + 0.15 * f);
        drawGlyph(p, Glyph::Feed, r.adjusted(1, 1, -1, -1), c);
    }));
    add(icon(SkinPicture::DownloadIcon, 16, Glyph::Download, ink));
    add(icon(SkinPicture::CancelDownloadIcon, 16, Glyph::Cancel, ink));
    add(strip(SkinPicture::FolderButton, 20, 18, Plate::Flat, Glyph::Folder, 13, textSecondary()));
    // strip supplies the id, the size and the frame count here. Its plate and glyph are not
    // painted, because the next line swaps the closure; that line must follow directly, as
    // out.back() is the last entry added.
    add(strip(SkinPicture::CheckBox, 16, 16, Plate::Bare, Glyph::None, 0));
    out.back().paint = [](QPainter& p, const QRectF& r, int f) { checkBox(p, r, f); };

    // Placeholders and covers.
    add(single(SkinPicture::CoverFailed, 60, 60,
               [](QPainter& p, const QRectF& r, int) { tile(p, r, Glyph::Feed, textDisabled()); }));
    add(single(
        SkinPicture::NoGenreCover, 60, 60,
        [](QPainter& p, const QRectF& r, int) { tile(p, r, Glyph::Headphones, textDisabled()); },
        true));
    add(single(
        SkinPicture::CoverFrame, 60, 60,
        [](QPainter& p, const QRectF& r, int) {
            // The 1.5 px inset puts this line where tile has its edge: tile takes off 1 px,
            // flatRounded another half, and both use a radius of 8. The inside is left unpainted.
            p.setPen(QPen(panelEdge(), 1.0));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
        },
        true));

    // Busy and other animations.
    add(animation(SkinPicture::BusyAnimation, 24, 24, 8,
                  [](QPainter& p, const QRectF& r, int f) { spinnerFrame(p, r, f, 8); }));
    // The offsets over the four frames are 0, 1, 2 and 1 px, so the arrow moves out and back
    // without a jump.
    add(animation(SkinPicture::LinkArrow, 12, 12, 4, [](QPainter& p, const QRectF& r, int f) {
        drawGlyph(p, Glyph::ChevronRight, r.translated(f < 2 ? f : 4 - f, 0), accent());
    }));
    add(animation(SkinPicture::WizardAnimation, 96, 96, 6, [](QPainter& p, const QRectF& r, int f) {
        // Supplies the card and its halo with no glyph asked for; the wave then goes over them in
        // the inner 64 x 48 px. The 6 is both the frame count and the argument of waveFrame, and
        // the two must agree or the loop jumps.
        tile(p, r, Glyph::None, accent());
        waveFrame(p, r.adjusted(16, 24, -16, -24), f, 6, accent());
    }));
}

// Equaliser, dialog frame, message popups, help bubbles, first steps and wizard.
void dialogPictures(std::vector<PictureSpec>& out)
{
    const auto add = [&](PictureSpec s) { out.push_back(std::move(s)); };

    // Equaliser: background, band slider and preset buttons.
    add(single(SkinPicture::EqualiserBackground, 300, 130, [](QPainter& p, const QRectF& r, int) {
        flatRounded(p, r, deepPanel(), 6);
        QColor grid = deepText();
        grid.setAlphaF(0.12);
        p.setPen(QPen(grid, 1.0));
        for (int i = 1; i < 4; ++i) {
            // Rounding plus a half puts each 1 px line on one pixel row. At 130 px height the
            // quarters 32.5, 65 and 97.5 become 33.5, 65.5 and 98.5.
            const double y = std::round(r.top() + i * r.height() / 4) + 0.5;
            p.drawLine(QPointF(r.left() + 8, y), QPointF(r.right() - 8, y));
        }
    }));
    add(single(SkinPicture::EqualiserTrack, 14, 110, [](QPainter& p, const QRectF& r, int) {
        // Uses x 5 to 9 of the 14 px wide picture. The filled picture below takes the same
        // rectangle, so the two line up.
        track(p, QRectF(r.center().x() - 2, r.top(), 4, r.height()), lighter(deepPanel(), 0.2));
    }));
    add(single(SkinPicture::EqualiserFilled, 14, 110, [](QPainter& p, const QRectF& r, int) {
        fillBar(p, QRectF(r.center().x() - 2, r.top(), 4, r.height()), accent());
    }));
    // No glyph is asked for, so this strip and the next are made for their plates.
    add(strip(SkinPicture::EqualiserPresetButton, 80, 22, Plate::Raised, Glyph::None, 0));
    add(strip(SkinPicture::LinkButton, 220, 24, Plate::Flat, Glyph::None, 0));

    // Dialog frame: header and footer bands 48 px high, middle left open.
    const auto dialog = [](QPainter& p, const QRectF& r) {
        QPainterPath outline;
        outline.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.setPen(QPen(panelEdge(), 1.0));
        p.setBrush(paper());
        p.drawPath(outline);
        p.setPen(Qt::NoPen);
        // The gradient ends at 48 px, the height of the header band, so the panel colour is
        // reached at the dividing line.
        QLinearGradient header(r.topLeft(), QPointF(r.left(), r.top() + 48));
        header.setColorAt(0, lighter(panel(), 0.3));
        header.setColorAt(1, panel());
        p.setBrush(header);
        QPainterPath top;
        // Winding fill keeps the overlap of the two shapes filled, where the default odd-even rule
        // would leave a hole. The rectangle fills in the lower rounded corners, and simplified
        // then merges both into one outline.
        top.setFillRule(Qt::WindingFill);
        top.addRoundedRect(QRectF(r.left() + 1, r.top() + 1, r.width() - 2, 47), 5, 5);
        top.addRect(QRectF(r.left() + 1, r.top() + 40, r.width() - 2, 7));
        p.drawPath(top.simplified());
        p.setPen(QPen(panelEdge(), 1.0));
        p.drawLine(QPointF(r.left() + 1, r.top() + 47.5), QPointF(r.right() - 1, r.top() + 47.5));
        // Keeps 16 px from the sides, the width of the corner parts, so the line lies in the
        // bottom middle part alone. In the 104 px high template it covers the row from 56 to 57,
        // the first row of the footer.
        p.drawLine(QPointF(r.left() + 16, r.bottom() - 47.5),
                   QPointF(r.right() - 16, r.bottom() - 47.5));
    };
    // The 48 px bands are drawn into the template above and cut by the two 48s passed here; a new
    // band height has to be set in both places.
    nineParts(out,
              {SkinPicture::DialogTopLeft, SkinPicture::DialogTop, SkinPicture::DialogTopRight,
               SkinPicture::DialogLeft, -1, SkinPicture::DialogRight, SkinPicture::DialogBottomLeft,
               SkinPicture::DialogBottom, SkinPicture::DialogBottomRight},
              16, 48, 48, dialog);

    // Message popups: small and big backgrounds, and the big popup's parts.
    const auto popup = [](QPainter& p, const QRectF& r) {
        // The title sits low (its base line near y 64), the text right below it: a plain
        // card with an accent stripe along the top edge.
        flatRounded(p, r.adjusted(1, 1, -1, -1), paper(), 6, panelEdge());
        // Gets the same inset card as the plate before it. The clip in accentTopLine lies 1 px
        // further in, so the stripe starts under the card's outline and shows 3 px high.
        accentTopLine(p, r.adjusted(1, 1, -1, -1));
    };
    add(single(
        SkinPicture::PopupBackground, 300, 140,
        [=](QPainter& p, const QRectF& r, int) { popup(p, r); }, true));
    add(single(
        SkinPicture::PopupBigBackground, 300, 180,
        [=](QPainter& p, const QRectF& r, int) { popup(p, r); }, true));
    const auto popupPart = [=](int id, int h, int part) {
        return single(
            id, 300, h,
            [=](QPainter& p, const QRectF& r, int) {
                // Places a 140 px high card so that the wanted piece falls into the frame: part 0
                // takes the card's top and part 1 its bottom. Part 2 starts the card 60 px higher,
                // so its 8 px frame shows rows 60 to 67, with plain fill and the side outlines.
                const QRectF whole = part == 0 ? QRectF(r.left(), r.top(), r.width(), 140)
                                     : part == 1
                                         ? QRectF(r.left(), r.bottom() + 1 - 140, r.width(), 140)
                                         : QRectF(r.left(), r.top() - 60, r.width(), 140);
                popup(p, whole);
            },
            true);
    };
    add(popupPart(SkinPicture::PopupTallTop, 44, 0));
    add(popupPart(SkinPicture::PopupTallBottom, 20, 1));
    add(popupPart(SkinPicture::PopupTallMiddle, 8, 2));
    // These three have the heights and part numbers of the three above and come from the same 140
    // px card; the ids alone differ.
    add(popupPart(SkinPicture::PopupBigTallTop, 44, 0));
    add(popupPart(SkinPicture::PopupBigTallBottom, 20, 1));
    add(popupPart(SkinPicture::PopupBigTallMiddle, 8, 2));

    // Help bubbles: the wide set and the compact set.
    const auto bubble = [](const QColor& fill, const QColor& edge) {
        // Copies both colours into the returned closure. The arguments are temporaries that end
        // with the calling statement, while the pictures keep the closure.
        return [=](QPainter& p, const QRectF& r) { flatRounded(p, r, fill, 8, edge); };
    };
    nineParts(out,
              {SkinPicture::BubbleTopLeft, SkinPicture::BubbleTop, SkinPicture::BubbleTopRight,
               SkinPicture::BubbleLeft, SkinPicture::BubbleMiddle, SkinPicture::BubbleRight,
               SkinPicture::BubbleBottomLeft, SkinPicture::BubbleBottom,
               SkinPicture::BubbleBottomRight},
              10, 10, 10, bubble(white(), panelEdge()));
    // The 8 px radius fits into the 10 px corner parts, so the edge and centre parts contain no
    // rounding.
    nineParts(out,
              {SkinPicture::CompactBubbleTopLeft, SkinPicture::CompactBubbleTop,
               SkinPicture::CompactBubbleTopRight, SkinPicture::CompactBubbleLeft,
               SkinPicture::CompactBubbleMiddle, SkinPicture::CompactBubbleRight,
               SkinPicture::CompactBubbleBottomLeft, SkinPicture::CompactBubbleBottom,
               SkinPicture::CompactBubbleBottomRight},
              10, 10, 10, bubble(deepPanel(), darker(deepPanel(), 0.3)));

    // First-steps panel and wizard frame.
    nineParts(out,
              {SkinPicture::PanelTopLeft, SkinPicture::PanelTop, SkinPicture::PanelTopRight,
               SkinPicture::PanelLeft, SkinPicture::PanelMiddle, SkinPicture::PanelRight,
               SkinPicture::PanelBottomLeft, SkinPicture::PanelBottom,
               SkinPicture::PanelBottomRight},
              12, 12, 12, [](QPainter& p, const QRectF& r) {
                  flatRounded(p, r, paper(), 6, panelEdge());
                  // Has to come after the card, which would otherwise cover the stripe. The 12 px
                  // high top parts hold the whole stripe.
                  accentTopLine(p, r);
              });
    // At 120 x 140 tile gives a 118 x 138 card, a halo of 48 px radius and a 54 px glyph box. The
    // six first-steps pictures differ in glyph and colour.
    add(single(SkinPicture::FirstStepsFavorites, 120, 140, [](QPainter& p, const QRectF& r, int) {
        tile(p, r, Glyph::HeartPlus, recording());
    }));
    add(single(SkinPicture::FirstStepsRecordings, 120, 140,
               [](QPainter& p, const QRectF& r, int) { tile(p, r, Glyph::Record, recording()); }));
    add(single(SkinPicture::FirstStepsTimer, 120, 140,
               [](QPainter& p, const QRectF& r, int) { tile(p, r, Glyph::Clock, accent()); }));
    add(single(SkinPicture::FirstStepsPodcasts, 120, 140,
               [](QPainter& p, const QRectF& r, int) { tile(p, r, Glyph::Feed, accent()); }));
    add(single(SkinPicture::FirstStepsDownloads, 120, 140,
               [](QPainter& p, const QRectF& r, int) { tile(p, r, Glyph::Download, info()); }));
    add(single(SkinPicture::FirstStepsLists, 120, 140,
               [](QPainter& p, const QRectF& r, int) { tile(p, r, Glyph::List, info()); }));
}

// Detail pages.
void detailPictures(std::vector<PictureSpec>& out)
{
    const auto add = [&](PictureSpec s) { out.push_back(std::move(s)); };

    // Detail pages: the info bar and the divider.
    add(single(SkinPicture::InfoBarTop, 4, 4, [](QPainter& p, const QRectF& r, int) {
        QPainterPath path;
        // Twice the frame's height pushes the lower rounding out of sight: the shape is 4 x 8 with
        // a 2 px radius, so its lower corners start at y 6.
        path.addRoundedRect(r.adjusted(0, 0, 0, 4), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(accent());
        p.drawPath(path);
    }));
    add(single(SkinPicture::InfoBarBottom, 4, 4, [](QPainter& p, const QRectF& r, int) {
        QPainterPath path;
        // The mirror case: the shape starts 4 px above the frame, which leaves just its lower
        // rounding visible.
        path.addRoundedRect(r.adjusted(0, -4, 0, 0), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(accent());
        p.drawPath(path);
    }));
    // Has square ends, so it joins the straight sides of the two caps without a notch.
    add(single(SkinPicture::InfoBarMiddle, 4, 8,
               [](QPainter& p, const QRectF& r, int) { p.fillRect(r, accent()); }));
    add(single(SkinPicture::DetailEdgeLine, 1, 8,
               [](QPainter& p, const QRectF& r, int) { p.fillRect(r, panelEdge()); }));
}

// The splash screen.
void splashPictures(std::vector<PictureSpec>& out)
{
    const auto add = [&](PictureSpec s) { out.push_back(std::move(s)); };

    // Splash screen.
    add(single(
        SkinPicture::SplashFrame, 480, 220,
        [](QPainter& p, const QRectF& r, int) {
            flatRounded(p, r.adjusted(1, 1, -1, -1), paper(), 6, panelEdge());
            // The gradient is laid over the full 220 px height but used for the 60 px band alone,
            // so the band shows roughly its first quarter, from the pale accent partway towards
            // paper.
            QLinearGradient band(r.topLeft(), r.bottomLeft());
            band.setColorAt(0, lighter(accent(), 0.85));
            band.setColorAt(1, paper());
            p.setPen(Qt::NoPen);
            p.setBrush(band);
            QPainterPath top;
            top.addRoundedRect(QRectF(r.left() + 2, r.top() + 2, r.width() - 4, 60), 5, 5);
            p.drawPath(top);
        },
        true));
    // Size 24 in a 30 px high frame puts the disc at y 3 to 27 and the start of the name at about
    // x 32.
    add(single(SkinPicture::SplashLogo, 220, 30, [](QPainter& p, const QRectF& r, int) {
        wordMark(p, r, textPrimary(), accent(), 24);
    }));
    // A still picture: frame 1 of a six-frame wave is drawn, and the frame number of the closure
    // is ignored.
    add(single(SkinPicture::SplashWave, 220, 36,
               [](QPainter& p, const QRectF& r, int) { waveFrame(p, r, 1, 6, panelEdge()); }));
    add(single(SkinPicture::SplashProgressTrack, 200, 6,
               [](QPainter& p, const QRectF& r, int) { track(p, r, panelEdge()); }));
    // Painted at the full 200 px of its track; the picture itself holds no progress value.
    add(single(SkinPicture::SplashProgressFill, 200, 6,
               [](QPainter& p, const QRectF& r, int) { fillBar(p, r, accent()); }));
}

} // namespace

// Returns a new list on each call, in the order of the calls below. The tables append and change
// no entry but their own, so a new table can be added anywhere in this sequence without disturbing
// the others.
std::vector<PictureSpec> pictureCatalogue()
{
    std::vector<PictureSpec> out;
    mainPanelPictures(out);
    windowPictures(out);
    screenFramePictures(out);
    listPictures(out);
    iconPictures(out);
    dialogPictures(out);
    detailPictures(out);
    splashPictures(out);
    return out;
}

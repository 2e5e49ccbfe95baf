/*
 * Paints the skin's plates, bars, button states and small illustrations with QPainter, and builds
 * PictureSpec entries that carry such painting to a later time. The spec builders fill in id, size
 * and frame count; most also store a closure, which receives a painter, the frame's rectangle and
 * the frame number when it runs. Drawing is placed relative to that rectangle, so a frame may lie
 * anywhere on the target. Button strips go through stateFrame, which picks plate and glyph colour
 * by state and then calls drawGlyph.
 */
#include "picturedrawing.h"

#include "skinapi.h"
#include "skinfonts.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace SkinDraw
{

// The half pixel inset centres the 1 px outline on whole pixels: for r from 0 to 32 the path runs
// from 0.5 to 31.5 and the pen covers 0 to 32 without blurring. An invalid edge colour means an
// outline 12 % darker than base.
void surface(QPainter& p, const QRectF& r, const QColor& base, double radius, const QColor& edge)
{
    p.save();
    const QRectF body = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0.0, lighter(base, 0.35));
    fill.setColorAt(0.5, base);
    fill.setColorAt(1.0, darker(base, 0.03));
    p.setBrush(fill);
    p.setPen(QPen(edge.isValid() ? edge : darker(base, 0.12), 1.0));
    p.drawRoundedRect(body, radius, radius);
    // 1 px lighter line under the top edge.
    p.setPen(QPen(lighter(base, 0.6), 1.0));
    p.drawLine(QPointF(body.left() + radius, body.top() + 1.0),
               QPointF(body.right() - radius, body.top() + 1.0));
    p.restore();
}

// Only a valid edge insets the shape. Without one the fill reaches the full r, which a shape
// picture such as mainShape needs to cover its whole area.
void flatRounded(QPainter& p, const QRectF& r, const QColor& fill, double radius,
                 const QColor& edge)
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

void accentTopLine(QPainter& p, const QRectF& card)
{
    QPainterPath outline;
    outline.addRoundedRect(card.adjusted(1, 1, -1, -1), 5.5, 5.5);
    p.save();
    // Intersecting keeps a clip the painter already has; replacing it could let the line spill out
    // of a frame. The clip starts 1 px below the card's top, so 3 of the 4 px filled next remain.
    p.setClipPath(outline, Qt::IntersectClip);
    p.fillRect(QRectF(card.left(), card.top(), card.width(), 4), accent());
    p.restore();
}

// Normal and Disabled share the plain panel fill. A given checked colour also sets the pressed
// fill, 12 % darker, while the default accent has its own pressed shade.
QColor plateColour(int frame, const QColor& checked)
{
    const QColor on = checked.isValid() ? checked : accent();
    switch (frame) {
    case Hover:
        return lighter(panel(), 0.08);
    case Checked:
        return on;
    case Pressed:
        return checked.isValid() ? darker(on, 0.12) : accentPressed();
    default:
        return panel();
    }
}

// White is for glyphs on filled plates; a bare glyph has no plate behind it and shows its state by
// taking an accent colour. Disabled sets the alpha to 0.4, replacing whatever alpha the normal
// colour had.
QColor glyphColour(int frame, Plate plate, const QColor& normal)
{
    switch (frame) {
    case Checked:
    case Pressed:
        return plate == Plate::Bare ? accentPressed() : white();
    case Disabled: {
        QColor c = normal;
        c.setAlphaF(0.4);
        return c;
    }
    case Hover:
        return plate == Plate::Bare ? accent() : normal;
    default:
        return normal;
    }
}

// Draws the plate first and the glyph over it. glyphShift moves the glyph sideways, and Pressed
// moves it 1 px down while the plate stays put.
void stateFrame(QPainter& p, const QRectF& r, int frame, Plate plate, Glyph glyph, double glyphSize,
                const QColor& glyphNormal, const QColor& checkedFill, double glyphShift)
{
    const double radius = 4.0;
    switch (plate) {
    case Plate::Raised:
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
            p.drawEllipse(disc.adjusted(3, 3, -3, -3));
        }
        p.restore();
        break;
    }
    case Plate::Flat:
        if (frame == Hover)
            flatRounded(p, r, darker(panel(), 0.05), radius);
        else if (frame == Checked || frame == Pressed)
            flatRounded(p, r, plateColour(frame), radius);
        break;
    case Plate::Bare:
        break;
    }
    QColor colour = glyphColour(frame, plate, glyphNormal);
    // An idle round plate is accent coloured already, so white replaces the dark colour that
    // glyphColour would return for it.
    if (plate == Plate::Round)
        colour = frame == Disabled ? glyphColour(Disabled, plate, textSecondary()) : white();
    QRectF box(r.center().x() - glyphSize / 2 + glyphShift, r.center().y() - glyphSize / 2,
               glyphSize, glyphSize);
    if (frame == Pressed)
        box.translate(0, 1);
    drawGlyph(p, glyph, box, colour);
}

PictureSpec frames(int id, int w, int h, int count)
{
    PictureSpec s;
    s.id = id;
    s.frameWidth = w;
    s.height = h;
    s.frames = count;
    return s;
}

PictureSpec states(int id, int w, int h)
{
    return frames(id, w, h, 5);
}

PictureSpec strip(int id, int w, int h, Plate plate, Glyph glyph, double glyphSize,
                  const QColor& glyphNormal, const QColor& checkedFill, Glyph checkedGlyph)
{
    PictureSpec s = states(id, w, h);
    // Captures by value because the closure runs after strip has returned, when its colour
    // arguments, which may be default temporaries, are gone.
    s.paint = [=](QPainter& p, const QRectF& r, int f) {
        const bool on = f == Checked || f == Pressed;
        stateFrame(p, r, f, plate, on && checkedGlyph != Glyph::None ? checkedGlyph : glyph,
                   glyphSize, glyphNormal, checkedFill);
    };
    return s;
}

PictureSpec single(int id, int w, int h, Paint paint, bool shaped)
{
    PictureSpec s = frames(id, w, h, 1);
    s.shaped = shaped;
    s.paint = std::move(paint);
    return s;
}

PictureSpec icon(int id, int side, Glyph glyph, const QColor& colour)
{
    return single(id, side, side, [=](QPainter& p, const QRectF& r, int) {
        drawGlyph(p, glyph, r.adjusted(1, 1, -1, -1), colour);
    });
}

PictureSpec animation(int id, int w, int h, int frames, Paint paint)
{
    // The parameter frames hides the function of that name, so the call needs the namespace.
    PictureSpec s = SkinDraw::frames(id, w, h, frames);
    s.animated = true;
    s.paint = std::move(paint);
    return s;
}

// Walks a 3 x 3 grid and adds one single-frame picture for each part whose id is 0 or more. With
// cw, ch and cbh all 8 the template is 24 x 24.
void nineParts(std::vector<PictureSpec>& out, const NineIds& ids, int cw, int ch, int cbh,
               const std::function<void(QPainter&, const QRectF&)>& paintWhole, bool shaped)
{
    constexpr int mid = 8;
    const int columns[3] = {cw, mid, cw};
    const int rows[3] = {ch, mid, cbh};
    const int grid[3][3] = {{ids.topLeft, ids.top, ids.topRight},
                            {ids.left, ids.centre, ids.right},
                            {ids.bottomLeft, ids.bottom, ids.bottomRight}};
    const QRectF whole(0, 0, cw + mid + cw, ch + mid + cbh);
    int y = 0;
    for (int row = 0; row < 3; ++row) {
        int x = 0;
        for (int col = 0; col < 3; ++col) {
            if (grid[row][col] >= 0) {
                const QPointF offset(x, y);
                out.push_back(single(
                    grid[row][col], columns[col], rows[row],
                    [=](QPainter& p, const QRectF& r, int) {
                        // Shifts the template so that this part's corner lands on the frame's
                        // corner: a centre part with offset (8, 8) drawn into r at (0, 0) moves
                        // the template by (-8, -8). The whole template is painted for each part,
                        // so the painter must already be clipped to r, and the shift stays in
                        // force after the call.
                        p.translate(r.topLeft() - offset);
                        paintWhole(p, whole);
                    },
                    shaped));
            }
            // Advances for missing parts too, or later parts would be cut from the wrong place.
            x += columns[col];
        }
        y += rows[row];
    }
}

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
    p.drawLine(QPointF(d.left() + 6, d.bottom() + 1.5), QPointF(d.right() - 6, d.bottom() + 1.5));
    p.restore();
    // Quiet separator between transport and window buttons.
    p.setPen(QPen(panelEdge(), 1.0));
    p.drawLine(QPointF(r.left() + 494.5, r.top() + 30), QPointF(r.left() + 494.5, r.top() + 96));
}

void mainShape(QPainter& p, const QRectF& r)
{
    flatRounded(p, r, deepPanel(), 6.0);
}

void wordMark(QPainter& p, const QRectF& r, const QColor& text, const QColor& mark, int pixelSize)
{
    p.save();
    const double h = r.height();
    const double d = pixelSize;
    const QRectF disc(r.left() + 1, r.top() + (h - d) / 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    p.drawEllipse(disc);
    const QPointF source(disc.left() + d * 0.34, disc.center().y());
    p.setBrush(white());
    p.drawEllipse(source, d * 0.09, d * 0.09);
    p.setPen(QPen(white(), std::max(1.2, d / 11.0), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: each arc starts at -45 degrees and sweeps 90, so it
    // lies to the right of the dot.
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

void track(QPainter& p, const QRectF& r, const QColor& fill)
{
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
    p.drawRoundedRect(r, r.height() / 2.0, r.height() / 2.0);
    p.restore();
}

void tile(QPainter& p, const QRectF& r, Glyph glyph, const QColor& colour)
{
    flatRounded(p, r.adjusted(1, 1, -1, -1), paper(), 8, panelEdge());
    p.save();
    QRadialGradient halo(r.center(), r.width() * 0.4);
    QColor soft = colour;
    soft.setAlphaF(0.18);
    halo.setColorAt(0, soft);
    soft.setAlphaF(0.0);
    halo.setColorAt(1, soft);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(r.center(), r.width() * 0.4, r.width() * 0.4);
    p.restore();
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
        const double a = 2 * M_PI * i / frames - M_PI / 2;
        QColor dot = accent();
        // Counts how many frames ago dot i was the brightest; adding frames keeps the value from
        // going negative when i is greater than frame. With 8 frames the alpha drops by 0.17 per
        // step and stays at 0.15 from age 5 on.
        const int age = (frame - i + frames) % frames;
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
    const double step = r.width() / (bars + 1);
    for (int i = 0; i < bars; ++i) {
        const double phase = 2 * M_PI * (frame + i * 0.7) / frames;
        // The height swings between 0.2 and 0.8 of r. The phase gains a full turn over frames
        // steps, so the last frame leads back into the first; frames must not be 0.
        const double h = r.height() * (0.2 + 0.3 * (1 + std::sin(phase)) / 2 * 2);
        const double x = std::round(r.left() + step * (i + 1)) + 0.5;
        p.drawLine(QPointF(x, r.center().y() - h / 2), QPointF(x, r.center().y() + h / 2));
    }
    p.restore();
}

void checkBox(QPainter& p, const QRectF& r, int frame)
{
    // A 16 x 16 frame gives a 14 x 14 box at (1, 2), with no free row at the bottom.
    const QRectF box = r.adjusted(1, 2, -1, 0);
    if (frame == Checked || frame == Pressed) {
        flatRounded(p, box, frame == Pressed ? accentPressed() : accent(), 3,
                    darker(accent(), 0.15));
        QRectF g = box.adjusted(1, 1, -1, -1);
        if (frame == Pressed)
            g.translate(0, 1);
        drawGlyph(p, Glyph::Check, g, white());
    } else {
        const QColor fill = frame == Hover ? white() : paper();
        flatRounded(p, box, fill, 3,
                    frame == Hover      ? accent()
                    : frame == Disabled ? panelEdge()
                                        : darker(panelEdge(), 0.15));
    }
}

void stars(QPainter& p, const QRectF& r, Glyph glyph, const QColor& colour)
{
    // Five equal cells: a 70 x 14 picture gives 14 px each, and the 1 px margin leaves 12 px for
    // the star.
    const double w = r.width() / 5.0;
    for (int i = 0; i < 5; ++i)
        drawGlyph(p, glyph, QRectF(r.left() + i * w, r.top(), w, r.height()).adjusted(1, 1, -1, -1),
                  colour);
}

} // namespace SkinDraw

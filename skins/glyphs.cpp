/*
 * Draws small symbols as vector shapes in one colour, at whatever size the box has. drawGlyph()
 * sets up a Grid that maps design coordinates to the box, then builds the symbol from filled and
 * stroked parts. The path helpers supply outlines that several symbols share or that need more
 * than a few points. Painter changes stay within the call.
 */
#include "glyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace
{

// Glyphs are designed on a 16 x 16 grid and scaled into the box.
class Grid
{
public:
    // The shorter side sets the scale and the square is centred: a box of 48 x 32 gives scale 2
    // and an origin 8 to the right of its left edge. Grid point (8, 8) is thus the box's centre.
    explicit Grid(const QRectF& box)
    {
        const double side = qMin(box.width(), box.height());
        m_scale = side / 16.0;
        m_origin = QPointF(box.center().x() - side / 2.0, box.center().y() - side / 2.0);
    }
    QPointF pt(double x, double y) const { return m_origin + QPointF(x * m_scale, y * m_scale); }
    QRectF rect(double x, double y, double w, double h) const
    {
        return QRectF(pt(x, y), QSizeF(w * m_scale, h * m_scale));
    }
    double len(double v) const { return v * m_scale; }

private:
    double m_scale = 1.0;
    QPointF m_origin;
};

// Takes the corners in grid units and maps them itself, so callers must not pass points that went
// through pt().
QPainterPath polygon(const Grid& g, std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& q : points) {
        if (first)
            path.moveTo(g.pt(q.x(), q.y()));
        else
            path.lineTo(g.pt(q.x(), q.y()));
        first = false;
    }
    path.closeSubpath();
    return path;
}

QPainterPath starPath(const Grid& g)
{
    QPainterPath path;
    const double cx = 8.0, cy = 8.6, outer = 7.6, inner = 3.2;
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 == 0) ? outer : inner;
        const double a = -M_PI / 2.0 + i * M_PI / 5.0;
        const QPointF q = g.pt(cx + r * std::cos(a), cy + r * std::sin(a));
        if (i == 0)
            path.moveTo(q);
        else
            path.lineTo(q);
    }
    path.closeSubpath();
    return path;
}

// Starts and ends at the lower tip. The last two curves mirror the first two about x = 8, so a
// change on one side needs its counterpart: 3.5 on the left is 12.5 on the right.
QPainterPath heartPath(const Grid& g)
{
    QPainterPath path;
    path.moveTo(g.pt(8, 14));
    path.cubicTo(g.pt(1, 9), g.pt(0.5, 4.5), g.pt(3.5, 3));
    path.cubicTo(g.pt(5.5, 2), g.pt(7.2, 3), g.pt(8, 4.6));
    path.cubicTo(g.pt(8.8, 3), g.pt(10.5, 2), g.pt(12.5, 3));
    path.cubicTo(g.pt(15.5, 4.5), g.pt(15, 9), g.pt(8, 14));
    return path;
}

// Ends at x 8.5, which leaves the right part of the grid to the cross or the sound waves.
QPainterPath speakerPath(const Grid& g)
{
    return polygon(g, {{1.5, 6}, {4.5, 6}, {8.5, 2.5}, {8.5, 13.5}, {4.5, 10}, {1.5, 10}});
}

} // namespace

void drawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& colour)
{
    if (glyph == Glyph::None)
        return;
    const Grid g(box);
    // Paired with the restore() at the end, so a case must leave the switch by break, not by
    // return.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Lines are 1.6 grid units wide but at least 1: a box of 16 gives 1.6, while a box of 8 would
    // give 0.8 and is raised to 1.
    QPen pen(colour, qMax(1.0, g.len(1.6)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Takes the pen by reference, so a case that wants another width must change it before calling
    // stroke().
    const auto stroke = [&]() {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
    };
    // Without a pen the shape keeps its exact size. Cases that mix both kinds of parts switch
    // before each one, as the painter keeps the last setting.
    const auto fill = [&]() {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
    };

    switch (glyph) {
    // Already handled above; listed so that the switch names this value too.
    case Glyph::None:
        break;
    case Glyph::Play:
        fill();
        p.drawPath(polygon(g, {{4.5, 2.5}, {13.5, 8}, {4.5, 13.5}}));
        break;
    case Glyph::Pause:
        fill();
        // The bars span 3.5 to 6.7 and 9.3 to 12.5, so they lie symmetrically about x = 8.
        p.drawRoundedRect(g.rect(3.5, 2.5, 3.2, 11), g.len(0.8), g.len(0.8));
        p.drawRoundedRect(g.rect(9.3, 2.5, 3.2, 11), g.len(0.8), g.len(0.8));
        break;
    case Glyph::Stop:
        fill();
        p.drawRoundedRect(g.rect(3, 3, 10, 10), g.len(1.2), g.len(1.2));
        break;
    case Glyph::Record:
        fill();
        p.drawEllipse(g.rect(2.5, 2.5, 11, 11));
        break;
    case Glyph::Back:
        fill();
        p.drawRect(g.rect(2.5, 3, 2, 10));
        // Mirror image of Forward: each x here is 16 minus the one there.
        p.drawPath(polygon(g, {{13.5, 3}, {5.5, 8}, {13.5, 13}}));
        break;
    case Glyph::Forward:
        fill();
        p.drawRect(g.rect(11.5, 3, 2, 10));
        p.drawPath(polygon(g, {{2.5, 3}, {10.5, 8}, {2.5, 13}}));
        break;
    case Glyph::Mute:
        fill();
        p.drawPath(speakerPath(g));
        stroke();
        p.drawLine(g.pt(10.5, 5.5), g.pt(15, 10.5));
        p.drawLine(g.pt(15, 5.5), g.pt(10.5, 10.5));
        break;
    case Glyph::Volume:
        fill();
        p.drawPath(speakerPath(g));
        stroke();
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at -50 with a span of 100 gives a wave that opens evenly above and below the
        // horizontal.
        p.drawArc(g.rect(6.5, 4.5, 5, 7), -50 * 16, 100 * 16);
        p.drawArc(g.rect(6, 2, 9, 12), -50 * 16, 100 * 16);
        break;
    case Glyph::Help: {
        stroke();
        QPainterPath path;
        path.moveTo(g.pt(5, 5.5));
        path.cubicTo(g.pt(5, 2.5), g.pt(11, 2.5), g.pt(11, 5.5));
        // Continues from the end of the bow and turns into the stem at x 8, right above the dot.
        path.cubicTo(g.pt(11, 8), g.pt(8, 7.8), g.pt(8, 10.2));
        p.drawPath(path);
        fill();
        p.drawEllipse(g.rect(7, 12, 2, 2));
        break;
    }
    case Glyph::Minimise:
        stroke();
        p.drawLine(g.pt(3.5, 11.5), g.pt(12.5, 11.5));
        break;
    case Glyph::Close:
        stroke();
        p.drawLine(g.pt(4, 4), g.pt(12, 12));
        p.drawLine(g.pt(12, 4), g.pt(4, 12));
        break;
    case Glyph::ArrowUp:
        fill();
        p.drawPath(polygon(g, {{8, 3}, {14, 11}, {2, 11}}));
        break;
    case Glyph::ArrowDown:
        fill();
        p.drawPath(polygon(g, {{2, 5}, {14, 5}, {8, 13}}));
        break;
    case Glyph::ArrowLeft:
        fill();
        p.drawPath(polygon(g, {{3, 8}, {11, 2}, {11, 14}}));
        break;
    case Glyph::ArrowRight:
        fill();
        p.drawPath(polygon(g, {{5, 2}, {13, 8}, {5, 14}}));
        break;
    case Glyph::ChevronDown:
        stroke();
        p.drawPolyline(QPolygonF({g.pt(3.5, 6), g.pt(8, 10.5), g.pt(12.5, 6)}));
        break;
    case Glyph::ChevronUp:
        stroke();
        p.drawPolyline(QPolygonF({g.pt(3.5, 10), g.pt(8, 5.5), g.pt(12.5, 10)}));
        break;
    case Glyph::ChevronLeft:
        stroke();
        p.drawPolyline(QPolygonF({g.pt(10, 3.5), g.pt(5.5, 8), g.pt(10, 12.5)}));
        break;
    case Glyph::ChevronRight:
        stroke();
        p.drawPolyline(QPolygonF({g.pt(6, 3.5), g.pt(10.5, 8), g.pt(6, 12.5)}));
        break;
    case Glyph::Star:
        fill();
        p.drawPath(starPath(g));
        break;
    case Glyph::StarOutline:
        // Has to come before stroke(), which hands the pen to the painter as it is at that moment.
        pen.setWidthF(qMax(1.0, g.len(1.2)));
        stroke();
        p.drawPath(starPath(g));
        break;
    case Glyph::HeartPlus:
    case Glyph::HeartMinus:
        fill();
        p.drawPath(heartPath(g));
        // The sign is white whatever colour was passed, as it lies on the filled heart. Both
        // hearts get the horizontal bar; the vertical one turns it into a plus.
        p.setPen(QPen(Qt::white, qMax(1.0, g.len(1.6)), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(g.pt(5.5, 7.5), g.pt(10.5, 7.5));
        if (glyph == Glyph::HeartPlus)
            p.drawLine(g.pt(8, 5), g.pt(8, 10));
        break;
    case Glyph::Lock:
        fill();
        p.drawRoundedRect(g.rect(3, 7, 10, 7.5), g.len(1.2), g.len(1.2));
        stroke();
        // Upper half of an ellipse centred at (8, 6.5), so it ends at (5, 6.5) and (11, 6.5). The
        // two lines carry on from there into the body, which begins at y 7.
        p.drawArc(g.rect(5, 2, 6, 9), 0, 180 * 16);
        p.drawLine(g.pt(5, 6.5), g.pt(5, 7.5));
        p.drawLine(g.pt(11, 6.5), g.pt(11, 7.5));
        break;
    case Glyph::Clock:
        stroke();
        p.drawEllipse(g.rect(2, 2, 12, 12));
        // One line through the centre (8, 8) forms both hands, so they join without a gap.
        p.drawPolyline(QPolygonF({g.pt(8, 4.5), g.pt(8, 8), g.pt(10.5, 9.5)}));
        break;
    case Glyph::Tag:
        stroke();
        p.drawPath(polygon(g, {{2.5, 2.5}, {8.5, 2.5}, {14, 8}, {8, 14}, {2.5, 8.5}}));
        fill();
        p.drawEllipse(g.rect(4.5, 4.5, 2.4, 2.4));
        break;
    case Glyph::Envelope:
        stroke();
        p.drawRoundedRect(g.rect(2, 3.5, 12, 9), g.len(1), g.len(1));
        p.drawPolyline(QPolygonF({g.pt(2.5, 4.5), g.pt(8, 9), g.pt(13.5, 4.5)}));
        break;
    case Glyph::Globe:
        stroke();
        p.drawEllipse(g.rect(2, 2, 12, 12));
        // Same height as the outer circle but narrower, so the two touch at top and bottom like a
        // meridian.
        p.drawEllipse(g.rect(5.5, 2, 5, 12));
        p.drawLine(g.pt(2.5, 8), g.pt(13.5, 8));
        break;
    case Glyph::Feed:
        fill();
        p.drawEllipse(g.rect(2.5, 11, 2.6, 2.6));
        stroke();
        // The rectangles reach beyond the grid, but only their upper right quarter is drawn. The
        // first is centred at (3, 12.5) with radius 7 and the second at (2.5, 12.5) with 11.5, so
        // the arcs end at x 10 and 14.
        p.drawArc(g.rect(-4, 5.5, 14, 14), 0, 90 * 16);
        p.drawArc(g.rect(-9, 1, 23, 23), 0, 90 * 16);
        break;
    case Glyph::Gear: {
        fill();
        QPainterPath path;
        for (int i = 0; i < 8; ++i) {
            QPainterPath tooth;
            tooth.addRect(g.rect(6.8, 1.2, 2.4, 3));
            QTransform t;
            // Qt applies these steps to a point in reverse order: the gear's centre moves to the
            // origin, the tooth turns, then everything moves back. Without the shifts it would
            // turn about the painter's origin.
            t.translate(g.pt(8, 8).x(), g.pt(8, 8).y());
            t.rotate(i * 45.0);
            t.translate(-g.pt(8, 8).x(), -g.pt(8, 8).y());
            // Uniting merges the overlaps; simply added shapes would cancel out where they overlap
            // under the default odd-even fill.
            path = path.united(t.map(tooth));
        }
        QPainterPath ring;
        // The disc begins at y 3 and the top tooth spans 1.2 to 4.2, so they overlap and 1.8 units
        // stick out.
        ring.addEllipse(g.rect(3, 3, 10, 10));
        path = path.united(ring);
        QPainterPath hole;
        hole.addEllipse(g.rect(6, 6, 4, 4));
        // The hole is cut out of the path, so the background shows through it.
        p.drawPath(path.subtracted(hole));
        break;
    }
    case Glyph::Trash:
        stroke();
        p.drawLine(g.pt(2.5, 4), g.pt(13.5, 4));
        p.drawLine(g.pt(6.5, 2.2), g.pt(9.5, 2.2));
        // The can narrows from 8 units at the top to 6.4 at the bottom.
        p.drawPath(polygon(g, {{4, 4.5}, {12, 4.5}, {11.2, 14}, {4.8, 14}}));
        p.drawLine(g.pt(7, 7), g.pt(7, 11.5));
        p.drawLine(g.pt(9, 7), g.pt(9, 11.5));
        break;
    case Glyph::Info:
        stroke();
        p.drawEllipse(g.rect(2, 2, 12, 12));
        p.drawLine(g.pt(8, 7.5), g.pt(8, 11.5));
        fill();
        p.drawEllipse(g.rect(7.1, 4.2, 1.8, 1.8));
        break;
    case Glyph::Download:
        stroke();
        p.drawLine(g.pt(8, 2), g.pt(8, 10));
        p.drawPolyline(QPolygonF({g.pt(4.5, 6.5), g.pt(8, 10), g.pt(11.5, 6.5)}));
        p.drawPolyline(
            QPolygonF({g.pt(2.5, 11), g.pt(2.5, 13.5), g.pt(13.5, 13.5), g.pt(13.5, 11)}));
        break;
    case Glyph::Cancel:
        stroke();
        p.drawEllipse(g.rect(2, 2, 12, 12));
        p.drawLine(g.pt(5.8, 5.8), g.pt(10.2, 10.2));
        p.drawLine(g.pt(10.2, 5.8), g.pt(5.8, 10.2));
        break;
    case Glyph::Folder:
        fill();
        p.drawPath(polygon(g, {{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {14.5, 5}, {14.5, 13}, {1.5, 13}}));
        break;
    case Glyph::Check:
        pen.setWidthF(qMax(1.0, g.len(2.0)));
        stroke();
        p.drawPolyline(QPolygonF({g.pt(3.5, 8.5), g.pt(6.5, 11.5), g.pt(12.5, 4.5)}));
        break;
    case Glyph::Headphones:
        stroke();
        // The half circle ends at y 8, where the tops of the two ear pads begin.
        p.drawArc(g.rect(2.5, 2.5, 11, 11), 0, 180 * 16);
        fill();
        p.drawRoundedRect(g.rect(1.8, 8, 3.4, 6), g.len(1), g.len(1));
        p.drawRoundedRect(g.rect(10.8, 8, 3.4, 6), g.len(1), g.len(1));
        break;
    case Glyph::Power:
        stroke();
        p.drawArc(g.rect(2.5, 3, 11, 11), 120 * 16, -240 * 16);
        p.drawLine(g.pt(8, 1.8), g.pt(8, 7.5));
        break;
    case Glyph::Calendar:
        stroke();
        p.drawRoundedRect(g.rect(2.5, 3.5, 11, 10), g.len(1), g.len(1));
        p.drawLine(g.pt(2.5, 6.8), g.pt(13.5, 6.8));
        p.drawLine(g.pt(5.5, 2), g.pt(5.5, 4.5));
        p.drawLine(g.pt(10.5, 2), g.pt(10.5, 4.5));
        break;
    case Glyph::Warning:
        fill();
        p.drawPath(polygon(g, {{8, 1.5}, {15, 14}, {1, 14}}));
        p.setPen(QPen(Qt::white, qMax(1.0, g.len(1.6)), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(g.pt(8, 6), g.pt(8, 9.5));
        // With a round cap, a point becomes a dot as wide as the pen.
        p.drawPoint(g.pt(8, 12));
        break;
    case Glyph::Dots:
        fill();
        // The steps of 4.6 put the dot centres at 3.4, 8 and 12.6, evenly about the middle.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(g.rect(2.2 + i * 4.6, 6.8, 2.4, 2.4));
        break;
    case Glyph::List:
        stroke();
        for (int i = 0; i < 3; ++i)
            p.drawLine(g.pt(3, 4 + i * 4), g.pt(13, 4 + i * 4));
        break;
    case Glyph::Grip:
        pen.setWidthF(qMax(1.0, g.len(1.2)));
        stroke();
        // The three lines run parallel and get shorter towards the lower right corner.
        p.drawLine(g.pt(14, 5), g.pt(5, 14));
        p.drawLine(g.pt(14, 9), g.pt(9, 14));
        p.drawLine(g.pt(14, 13), g.pt(13, 14));
        break;
    case Glyph::Equal:
        stroke();
        p.drawLine(g.pt(3.5, 6), g.pt(12.5, 6));
        p.drawLine(g.pt(3.5, 10), g.pt(12.5, 10));
        break;
    case Glyph::Pencil:
        stroke();
        p.drawPath(polygon(g, {{3, 13}, {3.5, 10}, {11, 2.5}, {13.5, 5}, {6, 12.5}}));
        break;
    case Glyph::Repeat:
        stroke();
        // From 30 degrees anticlockwise over 300 leaves a gap of 60 degrees on the right. The
        // arrowhead sits at the arc's upper end, near (12.8, 5.2).
        p.drawArc(g.rect(2.5, 2.5, 11, 11), 30 * 16, 300 * 16);
        fill();
        p.drawPath(polygon(g, {{11, 1.5}, {14.5, 4.5}, {10, 6}}));
        break;
    }
    p.restore();
}

/*
 * Builds the specifications for the skin's panel, window and frame pictures and appends them to
 * the caller's vector. A specification ties a picture id and size to a paint lambda, so nothing is
 * drawn while the lists are being filled; a lambda needs a painter and a target rectangle, and for
 * stateful or animated pictures also a frame number. The three functions share no state apart from
 * the vector passed in and do not depend on one another's entries. The options panel and web tab
 * masks come from the same lambdas as their visible pictures, which keeps the two outlines equal.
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

// The main panel: background, shape, buttons, time bar, volume, level meter.
void mainPanelPictures(std::vector<PictureSpec>& out)
{
    // Takes the specification by value: temporaries are moved into the vector, while the named
    // ones further down (logo, knob) are copied once and then moved.
    const auto add = [&](PictureSpec s) { out.push_back(std::move(s)); };

    // Main panel: background and window shape.
    add(single(
        SkinPicture::MainBackground, kPanelWidth, kPanelHeight,
        [](QPainter& p, const QRectF& r, int) { mainPanel(p, r); }, true));
    add(single(
        SkinPicture::MainShape, kPanelWidth, kPanelHeight,
        [](QPainter& p, const QRectF& r, int) { mainShape(p, r); }, true));

    // Transport and panel buttons (element id = picture id).
    add(strip(SkinPicture::PlayButton, 44, 44, Plate::Round, Glyph::Play, 18));
    // The positions in kButtons (skinlayout.cpp) are worked out for these sizes. Play at y 32 with
    // height 44 and its neighbours at y 38 with height 32 share the centre line y 54, and the gaps
    // are 6 pixels: 506 + 32 + 6 = 544 for Play, 544 + 44 + 6 = 594 for Pause. Resizing a button
    // here means moving its neighbours there.
    add(strip(SkinPicture::PauseButton, 32, 32, Plate::Raised, Glyph::Pause, 14));
    add(strip(SkinPicture::StopButton, 32, 32, Plate::Raised, Glyph::Stop, 13));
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
    // 24 high at y 42 in kButtons, so its centre is also y 54, in line with the taller transport
    // buttons.
    add(strip(SkinPicture::ExtraScreenButton, 28, 24, Plate::Raised, Glyph::List, 14));
    add(strip(SkinPicture::OptionButton, 28, 24, Plate::Raised, Glyph::Dots, 14));
    {
        PictureSpec logo = states(SkinPicture::LogoButton, 112, 22);
        logo.paint = [](QPainter& p, const QRectF& r, int f) {
            const QColor text = f == Disabled ? textDisabled()
                                : f == Hover  ? darker(textPrimary(), 0.1)
                                              : textPrimary();
            // The order of the tests matters: Hover is picked out first, so it keeps its own
            // colour even if its value lies between the two limits. The range needs Checked to be
            // numbered no higher than Pressed, and any state between them takes the pressed accent
            // too.
            const QColor mark = f == Hover                     ? accentHover()
                                : f >= Checked && f <= Pressed ? accentPressed()
                                : f == Disabled                ? panelEdge()
                                                               : accent();
            // The word mark drops one pixel in the Pressed state alone; Checked shares the pressed
            // accent but stays in place.
            wordMark(p, r.translated(0, f == Pressed ? 1 : 0), text, mark, 15);
        };
        add(logo);
    }

    // Time bar, volume, size grip.
    add(single(SkinPicture::TimebarTrack, 330, 6,
               [](QPainter& p, const QRectF& r, int) { track(p, r, lighter(deepPanel(), 0.18)); }));
    // Has the same 330 by 6 size as the track, so it can cover it exactly. The width also equals
    // that of the first two display lines in kLines, which start at the same x 22 as the time bar.
    add(single(SkinPicture::TimebarPlayed, 330, 6,
               [](QPainter& p, const QRectF& r, int) { fillBar(p, r, accent()); }));
    add(single(SkinPicture::TimebarDisabled, 330, 6,
               [](QPainter& p, const QRectF& r, int) { track(p, r, lighter(deepPanel(), 0.09)); }));
    add(single(SkinPicture::VolumeTrack, 96, 4,
               [](QPainter& p, const QRectF& r, int) { track(p, r, panelEdge()); }));
    add(single(SkinPicture::VolumeFilled, 96, 4,
               [](QPainter& p, const QRectF& r, int) { fillBar(p, r, accent()); }));
    {
        PictureSpec knob = states(SkinPicture::VolumeKnob, 12, 12);
        knob.paint = [](QPainter& p, const QRectF& r, int f) {
            // Leaves a clear pixel around the knob. For a rectangle from 0 to 12 the disc runs
            // from 1 to 11 and the ellipse from 1.5 to 10.5; half of the one-pixel outline falls
            // outside that path, which brings the painted edge back to 1 and 11.
            const QRectF disc = r.adjusted(1, 1, -1, -1);
            p.setPen(QPen(f == Disabled ? panelEdge() : darker(accent(), 0.1), 1.0));
            p.setBrush(f == Disabled ? panel() : f == Hover ? white() : paper());
            p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
            if (f == Checked || f == Pressed) {
                // Without this the outline pen set above would also run round the dot and make it
                // larger than its 5 pixels.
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
        // The ids are computed, so the 18 slot ids must be consecutive in SkinPicture, from
        // LevelSlotFirst to LevelSlotFirst + 17; the bars need the same from LevelBarFirst. The
        // lambdas do not capture i, so every slot is painted alike.
        add(single(SkinPicture::LevelSlotFirst + i, 6, 16, [](QPainter& p, const QRectF& r, int) {
            QColor slot = deepText();
            slot.setAlphaF(0.08);
            // Fills 5 of the 6 columns, the width of a bar, and leaves the last one clear as the
            // gap to the next slot.
            p.fillRect(QRectF(r.left(), r.top(), 5, r.height()), slot);
        }));
        add(single(SkinPicture::LevelBarFirst + i, 5, 16, [](QPainter& p, const QRectF& r, int) {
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
            // Extends the shape 8 pixels past the edge that meets the middle piece, more than the
            // corner radius of 6, so the corners there fall outside r. With a top piece 12 high
            // the body runs from 0 to 20 and its lower corners start at 14; with a bottom piece
            // the upper corners end 2 pixels above r. The overhang has to be clipped by whoever
            // supplies the painter.
            const QRectF body = part == 0 ? r.adjusted(0, 0, 0, 8) : r.adjusted(0, -8, 0, 0);
            path.addRoundedRect(body, 6, 6);
            p.drawPath(path);
        }
        if (!mask) {
            p.setPen(QPen(panelEdge(), 1.0));
            p.drawLine(QPointF(r.left() + 0.5, r.top()), QPointF(r.left() + 0.5, r.bottom() + 1));
            p.drawLine(QPointF(r.right() + 0.5, r.top()), QPointF(r.right() + 0.5, r.bottom() + 1));
        }
        p.restore();
    };
    // The lambda captures optionsPiece by copy because the specification outlives this function; a
    // reference would dangle after the return.
    add(single(
        SkinPicture::OptionsTop, kPanelWidth, 12,
        [=](QPainter& p, const QRectF& r, int) { optionsPiece(p, r, 0, false); }, true));
    add(single(
        SkinPicture::OptionsMiddle, kPanelWidth, 4,
        [=](QPainter& p, const QRectF& r, int) { optionsPiece(p, r, 1, false); }, true));
    add(single(
        SkinPicture::OptionsBottom, kPanelWidth, 28,
        [=](QPainter& p, const QRectF& r, int) {
            optionsPiece(p, r, 2, false);
            // optionsPiece restores the painter before returning, so the edge pen has to be set
            // again for this separator. Its y of 4.5 puts the one-pixel line on the middle of a
            // pixel row.
            p.setPen(QPen(panelEdge(), 1.0));
            p.drawLine(QPointF(r.left() + 12, r.top() + 4.5),
                       QPointF(r.right() - 12, r.top() + 4.5));
        },
        true));
    // The three mask pieces repeat the heights 12, 4 and 28 of the visible ones; change a height
    // in both places or the mask no longer fits the panel.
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
                      // For frames 0 to 3 the opacity is 0.35, 0.55, 0.75 and 0.95 and the radius
                      // 4, 5, 6 and 7, so the largest dot is 14 wide in a 20 pixel picture. A
                      // fifth frame would reach 1.15, beyond the 0 to 1 range of setAlphaF.
                      c.setAlphaF(0.35 + 0.2 * f);
                      p.setBrush(c);
                      const double radius = 4.0 + f;
                      p.drawEllipse(r.center(), radius, radius);
                  }));
    // Must directly follow the add above, since back() is whichever picture was appended last.
    out.back().shaped = true; // its widget mask comes from its alpha channel

    // Window corners (the shape of the main window's rounded corners).
    const auto corner = [](int id, bool right, bool bottom) {
        return single(
            id, 8, 8,
            [=](QPainter& p, const QRectF& r, int) {
                // A 12 pixel square with corner radius 6 is a full circle. At the top left it
                // spans 0 to 12 with its centre at 6, so the 8 pixel picture holds the quarter
                // facing the window's corner and a little beyond the centre.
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
    // The flags are right, then bottom, so bottom left is false, true and top right is true,
    // false.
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
        // Uses the same overhang as the options pieces: 8 pixels upwards with radius 6 keeps the
        // top of the bar square and rounds its lower corners.
        path.addRoundedRect(r.adjusted(0, -8, 0, 0), 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(darker(panel(), 0.04));
        p.drawPath(path);
        // Drawn after the fill, which would otherwise cover the line.
        p.setPen(QPen(panelEdge(), 1.0));
        p.drawLine(QPointF(r.left(), r.top() + 0.5), QPointF(r.right() + 1, r.top() + 0.5));
    };
    // The ids run row by row from the top left. Just the bottom row has pictures here, so -1 fills
    // the other six places. The 18 is also the height of the rectangle handed to bar, so the two
    // change together.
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
    // Keeps the part sizes and the radius of 6 used for the web frame above, so that mask and
    // frame line up part by part.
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
                // Both halves paint the whole 24 pixel wide tab, the right one shifted left by 12,
                // so each 12 pixel picture shows its own side and the two meet without a corner
                // between them. The body is 24 high in a picture of 16, which puts the lower
                // corners, starting at 18, out of view.
                const QRectF body(right ? r.left() - 12 : r.left(), r.top(), 24, 24);
                path.addRoundedRect(body, 6, 6);
                // Qt::NoPen becomes a QPen here because the other branch is one. The mask goes
                // without an outline, as it needs just the filled area.
                p.setPen(mask ? Qt::NoPen : QPen(panelEdge(), 1.0));
                p.setBrush(mask ? deepPanel() : panel());
                p.drawPath(path);
            },
            true);
    };
    // The flags are right, then mask; the mask halves below reuse the frame's geometry.
    add(tabHalf(SkinPicture::WebFrameTabLeft, false, false));
    add(tabHalf(SkinPicture::WebFrameTabRight, true, false));
    add(tabHalf(SkinPicture::WebMaskTabLeft, false, true));
    add(tabHalf(SkinPicture::WebMaskTabRight, true, true));
}

} // namespace SkinDraw

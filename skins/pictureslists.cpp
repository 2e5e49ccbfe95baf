/*
 * Fills the caller's vector with picture specs, first for rows, panels, bars and chart marks, then
 * for icons, placeholders and animations. The paint lambdas draw later, one frame per call, guided
 * by the frame index. That index means a widget state in button-like pictures, a step in
 * animations and a data value in DownloadState. Some specs come from a helper and then get a paint
 * function of their own. Colours passed as helper arguments are fixed while the vector is filled,
 * whereas colours named inside a lambda are read at painting.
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
    // Only the edge colour differs from the plain row, so the outline does not move when a row is
    // hovered.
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
        PictureSpec handle = states(SkinPicture::RowHoverButton, 14, 66);
        handle.shaped = true;
        handle.paint = [](QPainter& p, const QRectF& r, int f) {
            // The plate leaves 4 px free above and below, using 58 of 66 px. RowPanelShape has the
            // same inset, so the handle and its open panel line up.
            const QRectF body = r.adjusted(1, 4, -1, -4);
            flatRounded(p, body,
                        f == Hover     ? rowHover()
                        : f == Checked ? accent()
                        : f == Pressed ? accentPressed()
                                       : panel(),
                        4, f == Disabled ? panelEdge() : darker(panelEdge(), 0.1));
            // Left of the middle column: an open panel stretches that column behind its
            // icons, so it must hold nothing but the plate.
            QRectF g(body.center().x() - 8, body.center().y() - 5, 10, 10);
            // With r.left() at 0, the glyph's box spans x -1 to 9, centred on 4, while the plate's
            // centre is at 7. Pressing moves the glyph down only, so its distance to the stretched
            // column stays the same.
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
        PictureSpec navi = states(SkinPicture::NavigationEntry, 160, 26);
        // Only Hover, Checked and Pressed draw anything; the other states leave the frame empty,
        // so what lies below shows through.
        navi.paint = [](QPainter& p, const QRectF& r, int f) {
            const QRectF body = r.adjusted(0, 1, 0, -1);
            if (f == Hover)
                flatRounded(p, body, lighter(panel(), 0.5), 4, panelEdge());
            else if (f == Checked || f == Pressed)
                flatRounded(p, body, f == Pressed ? accentPressed() : accent(), 4);
            if (f == Checked || f == Pressed) {
                // A bar at the left edge marks the selection without colour.
                p.fillRect(QRectF(body.left() + 3, body.top() + 5, 3, body.height() - 10), white());
            }
        };
        add(navi);
    }
    const auto capStrip = [](int id, int w, int h, int side) {
        // side: -1 left end, 0 middle, 1 right end of a pill.
        PictureSpec s = states(id, w, h);
        s.paint = [=](QPainter& p, const QRectF& r, int f) {
            const QColor fill = f == Hover     ? lighter(panel(), 0.3)
                                : f == Checked ? accent()
                                : f == Pressed ? accentPressed()
                                               : panel();
            // The pill is drawn 12 px longer than the frame on each side that joins a neighbour.
            // The 8 px left end runs from x 0 to 20, so its right edge and right corners fall
            // outside r; the middle runs from -12 to 20 and shows just its top and bottom edges.
            // The 12 must stay larger than the corner radius, which is 6 for both heights used
            // below, or the curves would show at the joints. Clipping to r cuts off the rest.
            QRectF body = r;
            if (side < 0)
                body.setRight(r.right() + 12);
            else if (side > 0)
                body.setLeft(r.left() - 12);
            else
                body.adjust(-12, 0, 12, 0);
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
        // Centred in 20 px, an 8 px glyph would cover x 6 to 14 and with it column 7. The paint
        // function from strip() is therefore replaced by a stateFrame() call that passes an extra
        // 3.
        related.paint = [](QPainter& p, const QRectF& r, int f) {
            stateFrame(p, r, f, Plate::Flat, Glyph::Play, 8, textSecondary(), QColor(), 3);
        };
        add(related);
    }
    {
        PictureSpec state = states(SkinPicture::DownloadState, 16, 16);
        state.paint = [](QPainter& p, const QRectF& r, int f) {
            // The frame index is a download state here, not a widget state. Frame 0 shows the
            // download glyph, 1 the check mark, and every later frame the same greyed cancel sign.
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
    // The middle slot holds -1, as in the dialog frame, so the hover set has border pieces but no
    // middle picture of its own.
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
    // Five stars in 70 px give each one a 14 px square. The three pictures have the same size, so
    // one can lie over another star for star.
    add(single(SkinPicture::StarsEmpty, 70, 14, [](QPainter& p, const QRectF& r, int) {
        stars(p, r, Glyph::StarOutline, darker(panelEdge(), 0.1));
    }));
    add(single(SkinPicture::StarsHover, 70, 14, [](QPainter& p, const QRectF& r, int) {
        stars(p, r, Glyph::StarOutline, accent());
    }));

    // Chart marks.
    add(single(SkinPicture::TopStationMark, 28, 16, [](QPainter& p, const QRectF& r, int) {
        flatRounded(p, r.adjusted(0, 1, 0, -1), accent(), 4);
        p.setPen(white());
        // The font is looked up when the mark is painted, not while the vector is filled.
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
    // This icon and the next repeat the glyphs of HomepageIcon and RecommendIcon in the disabled
    // colour. A new glyph has to be set in both places to keep a pair alike.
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
                      // Frames 0 to 2 are fully opaque and only frame 3 is dimmed, so the mark
                      // blinks once per cycle instead of pulsing evenly.
                      c.setAlphaF(f == 3 ? 0.55 : 1.0);
                      drawGlyph(p, Glyph::Record, r.adjusted(1, 1, -1, -1), c);
                  }));
    add(animation(SkinPicture::SubscribedMark, 16, 16, 4, [](QPainter& p, const QRectF& r, int f) {
        QColor c = accent();
        // Opacity climbs through 0.55, 0.70, 0.85 and 1.0, then drops back. A fifth frame would
        // ask for 1.15, while setAlphaF takes 0 to 1.
        c.setAlphaF(0.55 + 0.15 * f);
        drawGlyph(p, Glyph::Feed, r.adjusted(1, 1, -1, -1), c);
    }));
    add(icon(SkinPicture::DownloadIcon, 16, Glyph::Download, ink));
    add(icon(SkinPicture::CancelDownloadIcon, 16, Glyph::Cancel, ink));
    add(strip(SkinPicture::FolderButton, 20, 18, Plate::Flat, Glyph::Folder, 13, textSecondary()));
    add(strip(SkinPicture::CheckBox, 16, 16, Plate::Bare, Glyph::None, 0));
    // strip() supplies the id, size and frames, and its drawing is replaced here. out.back() is
    // the check box only because it was added just before, so nothing may be added in between.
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
            // The inset of 1.5 puts the 1 px pen on pixel centres, one pixel in from the border.
            // Without NoBrush, drawRoundedRect would fill the inside with the painter's current
            // brush and hide what lies under the frame.
            p.setPen(QPen(panelEdge(), 1.0));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
        },
        true));

    // Busy and other animations.
    add(animation(SkinPicture::BusyAnimation, 24, 24, 8,
                  [](QPainter& p, const QRectF& r, int f) { spinnerFrame(p, r, f, 8); }));
    add(animation(SkinPicture::LinkArrow, 12, 12, 4, [](QPainter& p, const QRectF& r, int f) {
        // Frames 0 to 3 shift the arrow by 0, 1, 2 and 1 px, so it slides out and back and the
        // loop restarts without a jump.
        drawGlyph(p, Glyph::ChevronRight, r.translated(f < 2 ? f : 4 - f, 0), accent());
    }));
    add(animation(SkinPicture::WizardAnimation, 96, 96, 6, [](QPainter& p, const QRectF& r, int f) {
        tile(p, r, Glyph::None, accent());
        // The wave goes on top of the empty tile, in an area of 64 by 48 px. The 6 repeats the
        // frame count given to animation(), as the 8 does for the busy spinner, so change both
        // together.
        waveFrame(p, r.adjusted(16, 24, -16, -24), f, 6, accent());
    }));
}

} // namespace SkinDraw

/*
 * Fills the caller's vector with picture specs for the equaliser, dialogs, popups, bubbles,
 * first-steps tiles, detail pages and splash screen. The three functions only append to that
 * vector and share no other state. A spec's paint lambda does its drawing later, when it is called
 * with a painter and the rectangle of a frame. Frames that stretch are described by one drawing of
 * the whole card, from which the single pieces are taken, so a change to that drawing reaches its
 * corners, edges and middle alike.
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

// Equaliser, dialog frame, message popups, help bubbles, first steps and wizard.
void dialogPictures(std::vector<PictureSpec>& out)
{
    const auto add = [&](PictureSpec s) { out.push_back(std::move(s)); };

    // Equaliser: background (as wide as the ten band sliders at their 17 px pitch), band slider
    // and preset buttons.
    add(single(SkinPicture::EqualiserBackground, 170, 130, [](QPainter& p, const QRectF& r, int) {
        flatRounded(p, r, deepPanel(), 6);
        QColor grid = deepText();
        grid.setAlphaF(0.12);
        p.setPen(QPen(grid, 1.0));
        for (int i = 1; i < 4; ++i) {
            // Rounding and adding 0.5 puts the 1 px pen on the centre of a pixel row, which keeps
            // the line sharp. With r.top() at 0 and a height of 130, the lines fall at 33.5, 65.5
            // and 98.5.
            const double y = std::round(r.top() + i * r.height() / 4) + 0.5;
            p.drawLine(QPointF(r.left() + 8, y), QPointF(r.right() - 8, y));
        }
    }));
    add(single(SkinPicture::EqualiserTrack, 14, 110, [](QPainter& p, const QRectF& r, int) {
        // In the 14 px wide picture the groove covers x 5 to 9. EqualiserFilled uses the same
        // rectangle, so the filled part lies exactly over it.
        track(p, QRectF(r.center().x() - 2, r.top(), 4, r.height()), lighter(deepPanel(), 0.2));
    }));
    add(single(SkinPicture::EqualiserFilled, 14, 110, [](QPainter& p, const QRectF& r, int) {
        fillBar(p, QRectF(r.center().x() - 2, r.top(), 4, r.height()), accent());
    }));
    add(strip(SkinPicture::EqualiserPresetButton, 80, 22, Plate::Raised, Glyph::None, 0));
    add(strip(SkinPicture::LinkButton, 220, 24, Plate::Flat, Glyph::None, 0));

    // Dialog frame: header and footer bands 48 px high, middle left open.
    const auto dialog = [](QPainter& p, const QRectF& r) {
        QPainterPath outline;
        // The half-pixel inset puts the 1 px edge on pixel centres. The header below starts 1 px
        // in and has radius 5 instead of 6, so it follows the corner without covering the edge.
        outline.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.setPen(QPen(panelEdge(), 1.0));
        p.setBrush(paper());
        p.drawPath(outline);
        p.setPen(Qt::NoPen);
        QLinearGradient header(r.topLeft(), QPointF(r.left(), r.top() + 48));
        header.setColorAt(0, lighter(panel(), 0.3));
        header.setColorAt(1, panel());
        p.setBrush(header);
        QPainterPath top;
        // The plain box squares off the lower corners of the rounded one. The two overlap from y
        // 40 to 47, where the default odd-even rule would leave a hole; winding fill counts the
        // overlap as inside.
        top.setFillRule(Qt::WindingFill);
        top.addRoundedRect(QRectF(r.left() + 1, r.top() + 1, r.width() - 2, 47), 5, 5);
        top.addRect(QRectF(r.left() + 1, r.top() + 40, r.width() - 2, 7));
        p.drawPath(top.simplified());
        p.setPen(QPen(panelEdge(), 1.0));
        // This line fills the last pixel row of the 48 px header, and the next one fills the first
        // row of the 48 px footer, so both stay out of the stretch between the bands.
        p.drawLine(QPointF(r.left() + 1, r.top() + 47.5), QPointF(r.right() - 1, r.top() + 47.5));
        p.drawLine(QPointF(r.left() + 16, r.bottom() - 47.5),
                   QPointF(r.right() - 16, r.bottom() - 47.5));
    };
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
        accentTopLine(p, r.adjusted(1, 1, -1, -1));
    };
    // popup is copied into the lambda because the spec lives on in out after this function
    // returns; a reference would dangle.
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
                // Each part is a window onto a card 140 px high. Part 0 shows its top, part 1 its
                // lower end, and part 2 starts 60 px down, so an 8 px frame shows y 60 to 68,
                // clear of the round corners and the accent stripe. The card reaches far beyond r,
                // so the painter must be clipped to the frame, or neighbouring pictures in the
                // atlas would be painted over.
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
    // The big popup's parts use the same heights and the same 140 px card as the small ones, so
    // they differ only in id.
    add(popupPart(SkinPicture::PopupBigTallTop, 44, 0));
    add(popupPart(SkinPicture::PopupBigTallBottom, 20, 1));
    add(popupPart(SkinPicture::PopupBigTallMiddle, 8, 2));

    // Help bubbles: the wide set and the compact set.
    const auto bubble = [](const QColor& fill, const QColor& edge) {
        // The capture copies both colours, although they arrive as references, so the temporaries
        // passed in below may end before painting.
        return [=](QPainter& p, const QRectF& r) { flatRounded(p, r, fill, 8, edge); };
    };
    nineParts(out,
              {SkinPicture::BubbleTopLeft, SkinPicture::BubbleTop, SkinPicture::BubbleTopRight,
               SkinPicture::BubbleLeft, SkinPicture::BubbleMiddle, SkinPicture::BubbleRight,
               SkinPicture::BubbleBottomLeft, SkinPicture::BubbleBottom,
               SkinPicture::BubbleBottomRight},
              10, 10, 10, bubble(white(), panelEdge()));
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
                  accentTopLine(p, r);
              });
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
        // The box is 8 px high in a 4 px frame, so its lower round corners fall outside and only
        // the upper end of the bar is rounded. InfoBarBottom does the reverse by starting 4 px
        // higher. Like the popup parts, both count on clipping to r.
        path.addRoundedRect(r.adjusted(0, 0, 0, 4), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(accent());
        p.drawPath(path);
    }));
    add(single(SkinPicture::InfoBarBottom, 4, 4, [](QPainter& p, const QRectF& r, int) {
        QPainterPath path;
        path.addRoundedRect(r.adjusted(0, -4, 0, 0), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(accent());
        p.drawPath(path);
    }));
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
            // The gradient spans the full 220 px of the frame, but the band drawn with it ends at
            // y 62. That is about 28% of the way from the tint to paper(), so the band is still
            // slightly tinted at its lower edge.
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
    add(single(SkinPicture::SplashLogo, 220, 30, [](QPainter& p, const QRectF& r, int) {
        wordMark(p, r, textPrimary(), accent(), 24);
    }));
    add(single(SkinPicture::SplashWave, 220, 36,
               [](QPainter& p, const QRectF& r, int) { waveFrame(p, r, 1, 6, panelEdge()); }));
    add(single(SkinPicture::SplashProgressTrack, 200, 6,
               [](QPainter& p, const QRectF& r, int) { track(p, r, panelEdge()); }));
    add(single(SkinPicture::SplashProgressFill, 200, 6,
               [](QPainter& p, const QRectF& r, int) { fillBar(p, r, accent()); }));
}

} // namespace SkinDraw

#pragma once

#include "glyphs.h"
#include "palette.h"
#include "pictures.h"

#include <QColor>
#include <QRectF>

#include <functional>
#include <vector>

class QPainter;

// The drawing pieces the skin's picture tables share: surfaces, button state strips, nine-part
// frames and small illustrations.
namespace SkinDraw
{

using namespace Palette;

using Paint = std::function<void(QPainter&, const QRectF&, int)>;

// The five frames of a widget state strip.
enum Frame { Normal = 0, Hover = 1, Checked = 2, Pressed = 3, Disabled = 4 };

// ---- surfaces ---------------------------------------------------------------------------

// A raised surface: soft vertical gradient, a lighter top edge and a darker bottom edge.
void surface(QPainter& p, const QRectF& r, const QColor& base, double radius,
             const QColor& edge = QColor());

void flatRounded(QPainter& p, const QRectF& r, const QColor& fill, double radius,
                 const QColor& edge = QColor());

// An accent line along the top of a card, inside its rounded outline (radius 6).
void accentTopLine(QPainter& p, const QRectF& card);

// ---- state strips -----------------------------------------------------------------------

enum class Plate {
    Raised, // a 4 px rounded button
    Round,  // the main play button
    Flat,   // only a glyph until hovered (window buttons, small tools)
    Bare,   // glyph only in every state
};

// Fill colour of a raised or round plate per frame; checked plates take the button's own
// checked colour (accent unless given).
QColor plateColour(int frame, const QColor& checked = QColor());

QColor glyphColour(int frame, Plate plate, const QColor& normal);

void stateFrame(QPainter& p, const QRectF& r, int frame, Plate plate, Glyph glyph, double glyphSize,
                const QColor& glyphNormal = textPrimary(), const QColor& checkedFill = QColor(),
                double glyphShift = 0);

// A picture of count frames of w x h, still to be given its paint.
PictureSpec frames(int id, int w, int h, int count);
// A strip of the five widget state frames (Frame), still to be given its paint.
PictureSpec states(int id, int w, int h);

PictureSpec strip(int id, int w, int h, Plate plate, Glyph glyph, double glyphSize,
                  const QColor& glyphNormal = textPrimary(), const QColor& checkedFill = QColor(),
                  Glyph checkedGlyph = Glyph::None);

PictureSpec single(int id, int w, int h, Paint paint, bool shaped = false);

PictureSpec icon(int id, int side, Glyph glyph, const QColor& colour);

PictureSpec animation(int id, int w, int h, int frames, Paint paint);

// ---- nine-part frames -------------------------------------------------------------------

// The ids of a frame's nine parts; -1 for a part the group does not have.
struct NineIds {
    int topLeft, top, topRight, left, centre, right, bottomLeft, bottom, bottomRight;
};

// Cuts the nine parts out of a template drawn at size (cw + 8 + cw) x (ch + 8 + cbh): the
// corners are cw x ch (bottom corners cw x cbh), edges and centre 8 px long.
void nineParts(std::vector<PictureSpec>& out, const NineIds& ids, int cw, int ch, int cbh,
               const std::function<void(QPainter&, const QRectF&)>& paintWhole, bool shaped = true);

// ---- main panel -------------------------------------------------------------------------

constexpr int kPanelWidth = 780;
constexpr int kPanelHeight = 104;
inline const QRectF kDisplay(12, 30, 470, 66);

void mainPanel(QPainter& p, const QRectF& r);

void mainShape(QPainter& p, const QRectF& r);

// The word mark: an amber disc with a dot sending two waves, then the name.
void wordMark(QPainter& p, const QRectF& r, const QColor& text, const QColor& mark, int pixelSize);

// ---- bars -------------------------------------------------------------------------------

void track(QPainter& p, const QRectF& r, const QColor& fill);

void fillBar(QPainter& p, const QRectF& r, const QColor& base);

// ---- illustrations ----------------------------------------------------------------------

void tile(QPainter& p, const QRectF& r, Glyph glyph, const QColor& colour);

void spinnerFrame(QPainter& p, const QRectF& r, int frame, int frames);

void waveFrame(QPainter& p, const QRectF& r, int frame, int frames, const QColor& colour);

void checkBox(QPainter& p, const QRectF& r, int frame);

void stars(QPainter& p, const QRectF& r, Glyph glyph, const QColor& colour);

// The picture tables, by screen area.
void mainPanelPictures(std::vector<PictureSpec>& out);
void windowPictures(std::vector<PictureSpec>& out);
void screenFramePictures(std::vector<PictureSpec>& out);
void listPictures(std::vector<PictureSpec>& out);
void iconPictures(std::vector<PictureSpec>& out);
void dialogPictures(std::vector<PictureSpec>& out);
void detailPictures(std::vector<PictureSpec>& out);
void splashPictures(std::vector<PictureSpec>& out);

} // namespace SkinDraw

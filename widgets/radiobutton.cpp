/*
 * Gives a radio button its font and text colour from the skin and its indicator from resource
 * pictures. Both state setters go through useSkinFont(), so each replaces the font chosen at
 * construction.
 */
#include "radiobutton.h"

#include "skinatlas.h"
#include "skinwidgethelpers.h"

namespace
{

const int PlainFont = 34;
const int HighlightedFont = 35;

} // namespace

RadioButton::RadioButton(QWidget* parent) : QRadioButton(parent) {}

RadioButton::RadioButton(int fontIndex, const QString& text, QWidget* parent)
    : QRadioButton(text, parent)
{
    const Font& font = useSkinFont(fontIndex);
    setPaletteColor(this, {QPalette::Text, QPalette::WindowText}, font.color());
    setStyleSheet(QStringLiteral(
        "QRadioButton::indicator { width: 11px; height: 11px; } "
        "QRadioButton::indicator::unchecked { image: url(:/radiobutton_unchecked); } "
        "QRadioButton::indicator::checked { image: url(:/radiobutton_checked);}"
        "QRadioButton::indicator::unchecked:!enabled { "
        "image: url(:/radiobutton_unchecked_disabled);}"));
    setCursor(Qt::PointingHandCursor);
}

const Font& RadioButton::useSkinFont(int fontIndex)
{
    Font* font = SkinAtlas::instance()->font(fontIndex);
    // State 0 is entered before the font is copied to the widget and before callers read its
    // colour.
    enterFontState(*font, 0);
    setFont(*font);
    return *font;
}

void RadioButton::setHighlighted(bool on)
{
    const Font& font = useSkinFont(on ? HighlightedFont : PlainFont);
    setPaletteColor(this, {QPalette::WindowText}, font.color());
}

// Shares the font and the WindowText colour with setHighlighted(), so the later call wins: graying
// a highlighted button also ends its highlight.
void RadioButton::setGrayed(bool on)
{
    const Font& font = useSkinFont(PlainFont);
    const FontDescription description = font.description();
    setPaletteColor(this, {QPalette::WindowText},
                    on ? description.colorDisabled : description.colorNormal);
}

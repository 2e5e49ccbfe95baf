#include "multitextedit.h"

#include "skinatlas.h"
#include "skinwidgethelpers.h"

MultiTextEdit::MultiTextEdit(int fontIndex, const QString& text, QWidget* parent)
    : QTextEdit(parent)
{
    // The shared entry itself: every user of this index sees it back in state 0.
    Font* font = SkinAtlas::instance()->font(fontIndex);
    enterFontState(*font, 0);
    setFont(*font);
    setAutoFillBackground(false);
    setPaletteColor(this, {QPalette::Text}, font->color());
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(resourceText(QStringLiteral(":/channel_scrollbar")) +
                  QStringLiteral("QTextEdit{ border: 1px solid gray; background: white }"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
}

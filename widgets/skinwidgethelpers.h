#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <initializer_list>

class Font;
class QWidget;

// Puts a skin font into a state and sets its weight again from its description.
void enterFontState(Font& font, int state);

// Sets the given palette roles of the widget to the colour in every colour group.
void setPaletteColor(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles,
                     const QColor& color);

// The text of a program resource; empty when it is missing.
QString resourceText(const QString& path);

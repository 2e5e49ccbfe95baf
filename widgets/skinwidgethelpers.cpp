/*
 * Small helpers for skin widgets: font state, palette colours and text read from a resource.
 */
#include "skinwidgethelpers.h"

#include "skinatlas.h"

#include <QFile>
#include <QWidget>

void enterFontState(Font& font, int state)
{
    font.setState(state);
    font.setWeight(QFont::Weight(font.description().weight));
}

void setPaletteColor(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles,
                     const QColor& color)
{
    // Works on a copy of the palette, so roles not listed keep their brushes.
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : roles)
        palette.setBrush(QPalette::All, role, QBrush(color));
    widget->setPalette(palette);
}

QString resourceText(const QString& path)
{
    QFile file(path);
    // Text mode turns CR LF line ends into a single LF.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

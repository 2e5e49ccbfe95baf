#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// One skin font entry as a skin plug-in delivers it. The sizes are pixel sizes per widget
// state; the weight uses Qt's 1..1000 scale (both the program and the skins are ours).
struct FontDescription {
    int fontId = -1;
    double sizeNormal = 0.0;
    double sizeHover = 0.0;
    double sizePressed = 0.0;
    QColor colorNormal;
    QColor colorHover;
    QColor colorPressed;
    QColor colorDisabled;
    int weight = QFont::Normal;
    bool underline = false;
    int letterSpacing = 100;
    int styleStrategy = QFont::PreferDefault;
    int capitalization = QFont::MixedCase;
    QString text;
};

/*
 * Gives the skin's colours as small inline functions, each returning a new opaque QColor, so
 * several source files can include the header without sharing a global object. The two mixing
 * functions at the end are only declared here; pictures.cpp defines them, so a program that calls
 * them has to link that file.
 */
#pragma once

#include <QColor>

// The default skin's one palette. Every picture and font colour is taken from here.
namespace Palette
{

inline QColor paper()
{
    return QColor(0xfd, 0xf9, 0xed);
}
inline QColor panel()
{
    return QColor(0xf4, 0xef, 0xe1);
}
inline QColor panelEdge()
{
    return QColor(0xe2, 0xda, 0xc6);
}
inline QColor deepPanel()
{
    return QColor(0x2b, 0x2a, 0x27);
}
inline QColor deepText()
{
    return QColor(0xf6, 0xf1, 0xe4);
}
inline QColor deepTextDim()
{
    return QColor(0xb9, 0xb1, 0x9e);
}

inline QColor accent()
{
    return QColor(0xe3, 0xa2, 0x1a);
}
inline QColor accentHover()
{
    return QColor(0xf0, 0xb6, 0x3d);
}
inline QColor accentPressed()
{
    return QColor(0xc9, 0x8b, 0x0c);
}

inline QColor recording()
{
    return QColor(0xd6, 0x45, 0x3d);
}
inline QColor success()
{
    return QColor(0x4c, 0x9a, 0x55);
}
inline QColor info()
{
    return QColor(0x3d, 0x7f, 0xb8);
}

inline QColor textPrimary()
{
    return QColor(0x2e, 0x2b, 0x26);
}
inline QColor textSecondary()
{
    return QColor(0x6b, 0x66, 0x5c);
}
inline QColor textDisabled()
{
    return QColor(0xb3, 0xad, 0x9f);
}

inline QColor white()
{
    return QColor(0xff, 0xff, 0xff);
}
inline QColor rowHover()
{
    return QColor(0xf6, 0xe0, 0x97);
}

// Lighter or darker by a fraction (0.08 = 8 %), keeping alpha.
QColor lighter(const QColor& c, double amount);
// The fraction is taken off each channel, so 0 returns the colour as it is and 1 gives black.
QColor darker(const QColor& c, double amount);

} // namespace Palette

#include "skinfonts.h"

#include "palette.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStringList>

Q_LOGGING_CATEGORY(lcSkin, "quillmere.skin")

namespace SkinFonts
{

namespace
{

QString locateFontFile(const QString& fileName)
{
    QStringList folders = {QString::fromUtf8("/usr/share/fonts/truetype/dejavu"),
                           QString::fromUtf8("/usr/share/fonts/TTF"),
                           QString::fromUtf8("/usr/share/fonts/dejavu")};
    for (const QString& base : QStandardPaths::standardLocations(QStandardPaths::FontsLocation))
        folders << base << base + QString::fromUtf8("/truetype/dejavu");
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(fileName);
        if (QFile::exists(path))
            return path;
    }
    return QString();
}

int registerFace(const QString& fileName)
{
    const QString path = locateFontFile(fileName);
    if (path.isEmpty()) {
        qCWarning(lcSkin, "quillmereSkin: font file %s not found", qPrintable(fileName));
        return -1;
    }
    return QFontDatabase::addApplicationFont(path);
}

// Sizes of the type scale, in pixels.
enum Size { XS = 10, S = 11, M = 12, L = 14, XL = 18 };

enum class Ink {
    Primary,   // text on light surfaces
    Secondary, // quieter text on light surfaces
    Link,      // clickable text: amber when hovered or pressed
    Deep,      // text on the deep display
    DeepDim,
    OnAccent, // text on an accent fill (checked entries)
    Accent,   // amber text, badges
    Warning,
    White,
};

struct Entry {
    Size size;
    bool bold;
    Ink ink;
    bool underlineOnHover = false;
    bool upperCase = false;
};

// Roles of the 60 entries. Entries the program does not name yet follow the body text.
const Entry kEntries[60] = {
    /* 0 navigation top entries  */ {M, true, Ink::OnAccent},
    /* 1 display: station        */ {L, true, Ink::Deep},
    /* 2 display: title          */ {M, false, Ink::Deep},
    /* 3 navigation entries      */ {S, false, Ink::OnAccent},
    /* 4 list toggles            */ {S, false, Ink::Link},
    /* 5 list headers            */ {M, true, Ink::Primary},
    /* 6 list counters           */ {XS, false, Ink::Secondary},
    /* 7 display: status lines   */ {XS, false, Ink::DeepDim},
    /* 8 display: spare          */ {XS, false, Ink::DeepDim},
    /* 9 spare                   */ {S, false, Ink::Primary},
    /* 10 settings labels        */ {S, false, Ink::Primary},
    /* 11 settings titles        */ {L, true, Ink::Primary},
    /* 12 spare                  */ {S, false, Ink::Primary},
    /* 13 spare                  */ {S, false, Ink::Primary},
    /* 14 spare                  */ {S, false, Ink::Primary},
    /* 15 link labels            */ {M, false, Ink::Link, true},
    /* 16 spare                  */ {S, false, Ink::Primary},
    /* 17 list/details toggles   */ {S, true, Ink::Link},
    /* 18 browse action links    */ {S, false, Ink::Link, true},
    /* 19 row genre and date     */ {XS, false, Ink::Secondary},
    /* 20 row title              */ {M, true, Ink::Primary},
    /* 21 spare                  */ {S, false, Ink::Primary},
    /* 22 related-row title      */ {S, false, Ink::Primary},
    /* 23 related-row details    */ {XS, false, Ink::Secondary},
    /* 24 chart place            */ {XL, true, Ink::Accent},
    /* 25 "new" badge            */ {XS, true, Ink::Accent, false, true},
    /* 26 chart difference       */ {XS, false, Ink::Secondary},
    /* 27 tooltips (grey box)     */ {S, false, Ink::White},
    /* 28 filter headers         */ {S, true, Ink::Link, true, true}, // chosen: amber, underlined
    /* 29 row hint               */ {XS, false, Ink::Secondary},
    /* 30 row extra              */ {XS, false, Ink::Secondary},
    /* 31 dialog titles          */ {L, true, Ink::Primary},
    /* 32 dialog labels          */ {S, false, Ink::Primary},
    /* 33 dialog answers         */ {M, true, Ink::Link, true},
    /* 34 fields, radio text     */ {S, false, Ink::Primary},
    /* 35 highlighted radio text */ {S, true, Ink::Primary},
    /* 36 popup titles           */ {M, true, Ink::Primary}, // sits just above the text
    /* 37 popup text             */ {S, false, Ink::Secondary},
    /* 38 help bubble            */ {S, false, Ink::Primary},
    /* 39 compact help bubble    */ {XS, false, Ink::Deep},
    /* 40 option icon captions   */ {XS, false, Ink::Link},
    /* 41 spare                  */ {S, false, Ink::Primary},
    /* 42 detail captions        */ {XS, true, Ink::Secondary, false, true},
    /* 43 detail values          */ {S, false, Ink::Primary},
    /* 44 spare                  */ {S, false, Ink::Primary},
    /* 45 first steps title      */ {XL, true, Ink::Primary},
    /* 46 first steps text       */ {M, false, Ink::Secondary},
    /* 47 wizard titles          */ {L, true, Ink::Primary},
    /* 48 status text            */ {S, false, Ink::Secondary},
    /* 49 detail title           */ {XL, true, Ink::Primary},
    /* 50 detail subtitle        */ {M, false, Ink::Secondary},
    /* 51 detail text            */ {S, false, Ink::Primary},
    /* 52 detail functions       */ {S, false, Ink::Link, true},
    /* 53 detail related         */ {S, false, Ink::Link},
    /* 54 detail info lines      */ {XS, false, Ink::Secondary},
    /* 55 rating caption         */ {XS, false, Ink::Secondary},
    /* 56 spare                  */ {S, false, Ink::Primary},
    /* 57 web panel caption      */ {S, true, Ink::Primary},
    /* 58 web panel text         */ {XS, false, Ink::Secondary},
    /* 59 warnings               */ {S, true, Ink::Warning},
};

struct Colours {
    QColor normal, hover, pressed, disabled;
};

Colours colours(Ink ink)
{
    using namespace Palette;
    switch (ink) {
    case Ink::Primary:
        return {textPrimary(), textPrimary(), textPrimary(), textDisabled()};
    case Ink::Secondary:
        return {textSecondary(), textPrimary(), textPrimary(), textDisabled()};
    case Ink::Link:
        return {textPrimary(), accentPressed(), accentPressed(), textDisabled()};
    case Ink::Deep:
        return {deepText(), deepText(), accentHover(), deepTextDim()};
    case Ink::DeepDim:
        return {deepTextDim(), deepText(), deepText(), darker(deepTextDim(), 0.3)};
    case Ink::OnAccent:
        return {textPrimary(), textPrimary(), white(), textDisabled()};
    case Ink::Accent:
        return {accent(), accentHover(), accentPressed(), textDisabled()};
    case Ink::Warning:
        return {recording(), recording(), darker(recording(), 0.1), textDisabled()};
    case Ink::White:
        return {white(), white(), white(), textDisabled()};
    }
    return {};
}

} // namespace

int fontId(Face face)
{
    static const int regular = registerFace(QString::fromUtf8("DejaVuSans.ttf"));
    static const int bold = registerFace(QString::fromUtf8("DejaVuSans-Bold.ttf"));
    return face == Face::Bold ? bold : regular;
}

QFont font(Face face, int pixelSize)
{
    const QStringList families = QFontDatabase::applicationFontFamilies(fontId(face));
    QFont f(families.isEmpty() ? QString::fromUtf8("DejaVu Sans") : families.first());
    f.setPixelSize(pixelSize);
    f.setWeight(face == Face::Bold ? QFont::Bold : QFont::Normal);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

FontDescription description(int index)
{
    FontDescription d;
    if (index < 0 || index >= 60)
        return d;
    const Entry& e = kEntries[index];
    const Colours c = colours(e.ink);
    d.fontId = fontId(e.bold ? Face::Bold : Face::Regular);
    d.sizeNormal = e.size;
    d.sizeHover = e.size;
    d.sizePressed = e.size;
    d.colorNormal = c.normal;
    d.colorHover = c.hover;
    d.colorPressed = c.pressed;
    d.colorDisabled = c.disabled;
    d.weight = e.bold ? QFont::DemiBold : QFont::Normal;
    d.underline = e.underlineOnHover;
    d.letterSpacing = e.upperCase ? 104 : 100;
    d.styleStrategy = QFont::PreferAntialias;
    d.capitalization = e.upperCase ? QFont::AllUppercase : QFont::MixedCase;
    return d;
}

} // namespace SkinFonts

#pragma once

// The contract between the program and a skin plug-in. Both sides are built by the same
// compiler against the same Qt, so the C-linkage entry points pass Qt types by value.

#include "fontdescription.h"

#include <QImage>
#include <QRect>
#include <QString>

// The version record of the program and of every skin.
// Defined alike in the skin contract and the database header, which one unit may both include.
#ifndef QL_VERSION_INFO_DEFINED
#define QL_VERSION_INFO_DEFINED
struct VersionInfo {
    QString version; // three dotted numbers, "a.b.c"
    QString moduleId;
    QString name;
};
#endif

// An extra top-level navigation entry a skin supplies. Owned by the skin; valid while the
// skin library stays loaded.
struct SkinNaviEntry {
    QString text;
    int position = 0; // child of the top entry after which the entry is inserted
    int group = 0;    // one of the skin-dependent list groups 2, 4, 9, 13, 18
    QString query;    // base list query of that group's skin-dependent filter model
};

// What a skin's SetupElements sees of the main panel. The operations are declared in the
// order a skin's table of virtual operations expects them.
class cSkinLayoutInterface
{
public:
    virtual void setSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) = 0;
    virtual int addButton(int id, int x, int y, int reserved, bool toggle) = 0;
    virtual int addDisplay(int lineId, int fontIndex, bool clickable, QRect rect,
                           int alignment) = 0;
    virtual void setValue(QString key, QString value) = 0;
    virtual int addSpectrum(int x, int y) = 0;
    virtual int addTimebar(int x, int y) = 0;
    virtual int addVolume(int x, int y) = 0;
    virtual int addNavigationButton(int id, int x, int y, bool toggle) = 0;

protected:
    ~cSkinLayoutInterface() = default;
};

// The skin's entry points, in the order of the program's entry table.
enum class SkinEntry {
    GetResourceRect = 0,
    SetupElements,
    GetResourceImage,
    GetAnimFrameCount,
    GetFontDescription,
    GetVersionInfo,
    OnSkinButton,
    GetSkinDependNavi,
    HasSkinDependProgrammRequest,
};
constexpr int SkinEntryCount = 9;

// Picture ids 0..338 and font indices 0..59 are shared by the program and every skin.
constexpr int SkinPictureCount = 339;
constexpr int SkinFontCount = 60;

using GetResourceRectFn = QRect (*)(int pictureId);
using SetupElementsFn = void (*)(cSkinLayoutInterface* view);
using GetResourceImageFn = QImage* (*)();
using GetAnimFrameCountFn = int (*)(int pictureId);
using GetFontDescriptionFn = FontDescription (*)(int fontIndex);
using GetVersionInfoFn = VersionInfo (*)();
using OnSkinButtonFn = void (*)(int elementId);
using GetSkinDependNaviFn = SkinNaviEntry* (*)(int topId);
using HasSkinDependProgrammRequestFn = bool (*)();

#ifdef QL_BUILDING_SKIN
// A skin library defines and exports these (the optional ones may be left out).
extern "C" {
Q_DECL_EXPORT QRect getResourceRect(int pictureId);
Q_DECL_EXPORT void SetupElements(cSkinLayoutInterface* view);
Q_DECL_EXPORT QImage* getResourceImage();
Q_DECL_EXPORT int getAnimFrameCount(int pictureId);
Q_DECL_EXPORT FontDescription getFontDescription(int fontIndex);
Q_DECL_EXPORT VersionInfo getVersionInfo();
Q_DECL_EXPORT void onSkinButton(int elementId);
Q_DECL_EXPORT SkinNaviEntry* getSkinDependNavi(int topId);
Q_DECL_EXPORT bool hasSkinDependProgrammRequest();
}
#endif

// The default skin plug-in. Test variants are built from this source with compile
// definitions: QL_SKIN_VERSION (version text), QL_SKIN_MINIMAL (only the atlas image and the
// version), QL_SKIN_NO_VERSION (no version entry point), QL_SKIN_NULL_IMAGE (no atlas image),
// QL_SKIN_WITH_NAVI (one navigation entry) and QL_SKIN_COLOUR_CODED (solid frame colours).

#include "skinapi.h"

#include "atlasimage.h"
#include "skinfonts.h"
#include "skinlayout.h"

#ifndef QL_SKIN_VERSION
#define QL_SKIN_VERSION "1.0.0"
#endif

QImage* getResourceImage()
{
#ifdef QL_SKIN_NULL_IMAGE
    return nullptr;
#else
    return AtlasImage::instance().image();
#endif
}

#ifndef QL_SKIN_NO_VERSION
VersionInfo getVersionInfo()
{
    return VersionInfo{QString::fromUtf8(QL_SKIN_VERSION), QString::fromUtf8("2"),
                       QString::fromUtf8("quillmere-Skin")};
}
#endif

#ifndef QL_SKIN_MINIMAL
QRect getResourceRect(int pictureId)
{
    return AtlasImage::instance().rect(pictureId);
}

void SetupElements(cSkinLayoutInterface* view)
{
    setupMainPanel(view);
}

int getAnimFrameCount(int pictureId)
{
    return AtlasImage::instance().frameCount(pictureId);
}

FontDescription getFontDescription(int fontIndex)
{
    return SkinFonts::description(fontIndex);
}

void onSkinButton(int) {}

SkinNaviEntry* getSkinDependNavi(int topId)
{
#ifdef QL_SKIN_WITH_NAVI
    // One extra station list after the second child of the stations top entry.
    static SkinNaviEntry stations{
        QString::fromUtf8("Skin stations"), 2, 2,
        QString::fromUtf8(
            "select rdb_channels.id from rdb_channels where rdb_channels.id in (1,2)")};
    return topId == 0 ? &stations : nullptr;
#else
    Q_UNUSED(topId);
    return nullptr;
#endif
}

bool hasSkinDependProgrammRequest()
{
    return false;
}
#endif

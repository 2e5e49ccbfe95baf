#pragma once

#include "skinapi.h"

#include <QString>

#include <memory>

class QLibrary;

// The entry-point table of one loaded skin. An entry point the skin lacks is null. A table
// resolved from a library shares ownership of it; the atlas keeps a copy.
struct SkinEntryPoints {
    GetResourceRectFn getResourceRect = nullptr;
    SetupElementsFn SetupElements = nullptr;
    GetResourceImageFn getResourceImage = nullptr;
    GetAnimFrameCountFn getAnimFrameCount = nullptr;
    GetFontDescriptionFn getFontDescription = nullptr;
    GetVersionInfoFn getVersionInfo = nullptr;
    OnSkinButtonFn onSkinButton = nullptr;
    GetSkinDependNaviFn getSkinDependNavi = nullptr;
    HasSkinDependProgrammRequestFn hasSkinDependProgrammRequest = nullptr;

    std::shared_ptr<QLibrary> library;

    // Exported symbol name of an entry point.
    static const char* exportName(SkinEntry entry);

    // Loads the library at fileName (the platform suffix may be left out). Null when it
    // cannot be loaded; *error then holds the loader's message. The code stays mapped until
    // the process ends, even after the last owner released it, because the atlas image,
    // navigation entries and texts the skin handed out live in its memory. (Probe a file
    // that may be replaced on disk with a plain QLibrary instead: a library kept mapped is
    // found again by its path.)
    static std::shared_ptr<QLibrary> openLibrary(const QString& fileName, QString* error = nullptr);

    // Resolves all nine entry points of a loaded library.
    static SkinEntryPoints resolve(const std::shared_ptr<QLibrary>& library);
};

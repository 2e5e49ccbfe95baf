/*
 * Loads a skin library and looks up its exported functions by name, giving back a table of typed
 * function pointers. openLibrary() comes first and hands over a shared owner; resolve() takes that
 * owner, stores it in the table and fills the pointers through resolveInto(), which gets the
 * symbol names from exportName().
 */
#include "skinentrypoints.h"

#include <QLibrary>

namespace
{

// Indexed by the numeric value of SkinEntry, so the order here must follow the enumerators.
const char* const kExportNames[SkinEntryCount] = {
    "getResourceRect",   "SetupElements",      "getResourceImage",
    "getAnimFrameCount", "getFontDescription", "getVersionInfo",
    "onSkinButton",      "getSkinDependNavi",  "hasSkinDependProgrammRequest",
};

template <typename Fn> void resolveInto(Fn& target, QLibrary& library, SkinEntry which)
{
    // A missing symbol resolves to null. The cast is unchecked: the type of target must match the
    // function the skin exports.
    target = reinterpret_cast<Fn>(library.resolve(SkinEntryPoints::exportName(which)));
}

} // namespace

const char* SkinEntryPoints::exportName(SkinEntry entry)
{
    const int index = static_cast<int>(entry);
    return index >= 0 && index < SkinEntryCount ? kExportNames[index] : "";
}

std::shared_ptr<QLibrary> SkinEntryPoints::openLibrary(const QString& fileName, QString* error)
{
    auto* library = new QLibrary(fileName);
    // A skin hands out memory of its own (the atlas image, navigation entries, text):
    // once loaded it stays mapped until the process ends.
    library->setLoadHints(QLibrary::PreventUnloadHint);
    // The load hint counts only when it is set before this call.
    if (!library->load()) {
        if (error)
            *error = library->errorString();
        delete library;
        return nullptr;
    }
    return std::shared_ptr<QLibrary>(library, [](QLibrary* lib) {
        lib->unload();
        delete lib;
    });
}

SkinEntryPoints SkinEntryPoints::resolve(const std::shared_ptr<QLibrary>& library)
{
    SkinEntryPoints table;
    // Without a loaded library the caller gets a table of null pointers that owns nothing.
    if (!library || !library->isLoaded())
        return table;
    table.library = library;
    QLibrary& lib = *library;
    resolveInto(table.getResourceRect, lib, SkinEntry::GetResourceRect);
    resolveInto(table.SetupElements, lib, SkinEntry::SetupElements);
    resolveInto(table.getResourceImage, lib, SkinEntry::GetResourceImage);
    resolveInto(table.getAnimFrameCount, lib, SkinEntry::GetAnimFrameCount);
    resolveInto(table.getFontDescription, lib, SkinEntry::GetFontDescription);
    resolveInto(table.getVersionInfo, lib, SkinEntry::GetVersionInfo);
    resolveInto(table.onSkinButton, lib, SkinEntry::OnSkinButton);
    resolveInto(table.getSkinDependNavi, lib, SkinEntry::GetSkinDependNavi);
    resolveInto(table.hasSkinDependProgrammRequest, lib, SkinEntry::HasSkinDependProgrammRequest);
    return table;
}

// The library's exports: the Unix entry points a browser looks up, the plug-in's table of
// instance calls, and the wrappers over the browser's table.

#include "npbrowser.h"
#include "npplugin.h"

#include <cstddef>
#include <new>

namespace
{
// The format is type:extension:description, so files ending in .bic map to this type.
const char kMimeDescription[] = "application/basic-plugin:bic:quillmereDetectNP";
const char kName[] = "quillmere Detector";
const char kDescription[] = "quillmereDetectNP";

// Browsers older than this hand over too short a table.
constexpr uint16_t kMinBrowserTableSize = 224;
// With 8-byte pointers the table is 8 bytes of header and padding plus 21 pointers, ending at byte
// 176. One size check in NP_Initialize therefore covers every field it copies.
static_assert(offsetof(NPNetscapeFuncs, forceredraw) + sizeof(NPN_ForceRedrawProcPtr) <=
                  kMinBrowserTableSize,
              "every kept browser entry lies inside the smallest accepted table");

// The kept copy of the browser's table (size, version and the calls forwarded to).
NPNetscapeFuncs g_browser = {};

// The low byte of the version, so 0x001B gives 27. Before NP_Initialize it gives 0, which makes
// every version-gated call below refuse.
int browserMinorVersion()
{
    return g_browser.version & 0xff;
}

// The instance must not be null; callers check that first. The result is null once the object has
// been destroyed or its window setup has failed, so callers check that as well. NPP_New stores an
// nsPluginInstance pointer and this reads it back as the base type, which requires the base to sit
// at the start of the object.
nsPluginInstanceBase* objectOf(NPP instance)
{
    return static_cast<nsPluginInstanceBase*>(instance->pdata);
}

// Creates the object that later instance calls reach through pdata. The MIME type, mode, page
// arguments and saved data are ignored.
NPError NPP_New(NPMIMEType, NPP instance, uint16_t, int16_t, char**, char**, NPSavedData*)
{
    if (!instance)
        return NPERR_INVALID_INSTANCE_ERROR;
    // The nothrow form turns a failed allocation into an error code, since the browser calls
    // through a C interface.
    auto* object = new (std::nothrow) nsPluginInstance(instance);
    if (!object)
        return NPERR_OUT_OF_MEMORY_ERROR;
    instance->pdata = object;
    return NPERR_NO_ERROR;
}

// Succeeds even when no object is left, as after a failed window setup. No saved data is handed
// back.
NPError NPP_Destroy(NPP instance, NPSavedData**)
{
    if (!instance)
        return NPERR_INVALID_INSTANCE_ERROR;
    if (nsPluginInstanceBase* object = objectOf(instance)) {
        // The window is released while the object is still whole. This runs even if initWindow was
        // never called, so releaseWindow has to cope with that.
        object->releaseWindow();
        delete object;
        // Clearing pdata makes a late call on this instance take the no-object path instead of
        // reaching freed memory.
        instance->pdata = nullptr;
    }
    return NPERR_NO_ERROR;
}

// The browser may call this repeatedly, for instance after a resize. A null window is answered
// with an error and leaves the object as it was.
NPError NPP_SetWindow(NPP instance, NPWindow* window)
{
    if (!instance)
        return NPERR_INVALID_INSTANCE_ERROR;
    nsPluginInstanceBase* object = window ? objectOf(instance) : nullptr;
    if (!object)
        return NPERR_GENERIC_ERROR;
    // Setup runs only for the first window that carries a real id. Later calls, and calls whose id
    // is still null, go straight to SetWindow.
    if (!object->isWindowSet() && window->window) {
        if (!object->initWindow(window)) {
            // The browser keeps the instance record: it must not point at the deleted object.
            delete object;
            instance->pdata = nullptr;
            return NPERR_MODULE_LOAD_FAILED_ERROR;
        }
    }
    return object->SetWindow(window);
}

// The stream calls all follow one pattern: a null instance and a missing object get different
// error codes, and everything else is left to the object.
NPError NPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable,
                      uint16_t* stype)
{
    if (!instance)
        return NPERR_INVALID_INSTANCE_ERROR;
    nsPluginInstanceBase* object = objectOf(instance);
    return object ? object->NewStream(type, stream, seekable, stype) : NPERR_GENERIC_ERROR;
}

NPError NPP_DestroyStream(NPP instance, NPStream* stream, NPReason reason)
{
    if (!instance)
        return NPERR_INVALID_INSTANCE_ERROR;
    nsPluginInstanceBase* object = objectOf(instance);
    return object ? object->DestroyStream(stream, reason) : NPERR_GENERIC_ERROR;
}

void NPP_StreamAsFile(NPP instance, NPStream* stream, const char* fname)
{
    if (instance && objectOf(instance))
        objectOf(instance)->StreamAsFile(stream, fname);
}

// The browser asks this before each NPP_Write to learn how many bytes it may send.
int32_t NPP_WriteReady(NPP instance, NPStream* stream)
{
    // With no object the answer is a very large size (268435455 bytes), and NPP_Write then claims
    // to have taken everything. Together they let the browser drain the stream rather than wait on
    // it.
    if (!instance || !objectOf(instance))
        return 0x0FFFFFFF;
    return objectOf(instance)->WriteReady(stream);
}

int32_t NPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer)
{
    // Returning len reports the whole block as consumed; a negative value would signal an error
    // and end the stream.
    if (!instance || !objectOf(instance))
        return len;
    return objectOf(instance)->Write(stream, offset, len, buffer);
}

void NPP_Print(NPP instance, NPPrint* printInfo)
{
    if (instance && objectOf(instance))
        objectOf(instance)->Print(printInfo);
}

int16_t NPP_HandleEvent(NPP instance, void* event)
{
    // 0 tells the browser that the event was not handled.
    if (!instance || !objectOf(instance))
        return 0;
    return objectOf(instance)->HandleEvent(event);
}

void NPP_URLNotify(NPP instance, const char* url, NPReason reason, void* notifyData)
{
    if (instance && objectOf(instance))
        objectOf(instance)->URLNotify(url, reason, notifyData);
}

// Answers for one live instance, unlike NP_GetValue below, which describes the library and needs
// no instance.
NPError NPP_GetValue(NPP instance, NPPVariable variable, void* value)
{
    if (!instance)
        return NPERR_INVALID_INSTANCE_ERROR;
    nsPluginInstanceBase* object = objectOf(instance);
    return object ? object->GetValue(variable, value) : NPERR_GENERIC_ERROR;
}

NPError NPP_SetValue(NPP instance, NPNVariable variable, void* value)
{
    if (!instance)
        return NPERR_INVALID_INSTANCE_ERROR;
    nsPluginInstanceBase* object = objectOf(instance);
    return object ? object->SetValue(variable, value) : NPERR_GENERIC_ERROR;
}

// The library-wide start and end: nothing to set up.
NPError NS_PluginInitialize()
{
    return NPERR_NO_ERROR;
}

void NS_PluginShutdown() {}
} // namespace

// Fills the caller's table in place. The size field must be set by the browser beforehand; with
// 8-byte pointers at least 120 bytes are required. A refused table is left unchanged.
NP_EXPORT NPError NP_GetEntryPoints(NPPluginFuncs* pluginFuncs)
{
    if (!pluginFuncs)
        return NPERR_INVALID_FUNCTABLE_ERROR;
    // The entries below are written into the browser's table: it must hold them all.
    if (pluginFuncs->size < offsetof(NPPluginFuncs, setvalue) + sizeof(NPP_SetValueProcPtr))
        return NPERR_INVALID_FUNCTABLE_ERROR;
    // Major 0 and minor 27 pack into 0x001B.
    pluginFuncs->version = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
    pluginFuncs->newp = NPP_New;
    pluginFuncs->destroy = NPP_Destroy;
    pluginFuncs->setwindow = NPP_SetWindow;
    pluginFuncs->newstream = NPP_NewStream;
    pluginFuncs->destroystream = NPP_DestroyStream;
    pluginFuncs->asfile = NPP_StreamAsFile;
    pluginFuncs->writeready = NPP_WriteReady;
    pluginFuncs->write = NPP_Write;
    pluginFuncs->print = NPP_Print;
    pluginFuncs->event = NPP_HandleEvent;
    pluginFuncs->urlnotify = NPP_URLNotify;
    // javaClass, which lies between urlnotify and getvalue, is not written and keeps whatever the
    // browser put there.
    pluginFuncs->getvalue = NPP_GetValue;
    pluginFuncs->setvalue = NPP_SetValue;
    return NPERR_NO_ERROR;
}

// Unix browsers hand over both tables in one call; a null plug-in table keeps the older
// order in which the browser asked NP_GetEntryPoints before.
NP_EXPORT NPError NP_Initialize(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs)
{
    // All checks come before any change to the kept table, so a refused call leaves the earlier
    // state in place.
    if (!browserFuncs)
        return NPERR_INVALID_FUNCTABLE_ERROR;
    // Only a newer major version is refused: 0x0100 gives 1 > 0 and fails, while any minor version
    // under major 0 passes. Calls that need a certain minor version check it themselves.
    if ((browserFuncs->version >> 8) > NP_VERSION_MAJOR)
        return NPERR_INCOMPATIBLE_VERSION_ERROR;
    if (browserFuncs->size < kMinBrowserTableSize)
        return NPERR_INVALID_FUNCTABLE_ERROR;
    // The plug-in's table is filled before the browser's is copied, so a failure here also leaves
    // g_browser untouched.
    if (pluginFuncs) {
        const NPError filled = NP_GetEntryPoints(pluginFuncs);
        if (filled != NPERR_NO_ERROR)
            return filled;
    }
    // Copied field by field because the browser's table may be longer than this struct. Clearing
    // it first leaves the two Java entries, which are not copied, null. A new entry in the struct
    // needs its own line here, or its wrapper will always see null.
    g_browser = {};
    g_browser.size = browserFuncs->size;
    g_browser.version = browserFuncs->version;
    g_browser.geturl = browserFuncs->geturl;
    g_browser.posturl = browserFuncs->posturl;
    g_browser.requestread = browserFuncs->requestread;
    g_browser.newstream = browserFuncs->newstream;
    g_browser.write = browserFuncs->write;
    g_browser.destroystream = browserFuncs->destroystream;
    g_browser.status = browserFuncs->status;
    g_browser.uagent = browserFuncs->uagent;
    g_browser.memalloc = browserFuncs->memalloc;
    g_browser.memfree = browserFuncs->memfree;
    g_browser.memflush = browserFuncs->memflush;
    g_browser.reloadplugins = browserFuncs->reloadplugins;
    g_browser.geturlnotify = browserFuncs->geturlnotify;
    g_browser.posturlnotify = browserFuncs->posturlnotify;
    g_browser.getvalue = browserFuncs->getvalue;
    g_browser.setvalue = browserFuncs->setvalue;
    g_browser.invalidaterect = browserFuncs->invalidaterect;
    g_browser.invalidateregion = browserFuncs->invalidateregion;
    g_browser.forceredraw = browserFuncs->forceredraw;
    return NS_PluginInitialize();
}

// The kept browser table is not cleared; a later NP_Initialize replaces it.
NP_EXPORT NPError NP_Shutdown()
{
    NS_PluginShutdown();
    return NPERR_NO_ERROR;
}

// Reads only a constant, so the browser can ask before NP_Initialize, for example while scanning
// for plug-ins. The string is static and must not be freed.
NP_EXPORT const char* NP_GetMIMEDescription()
{
    return kMimeDescription;
}

// The first parameter is unused. For both variables handled here, value points to a const char*
// that receives a static string the caller must not free.
NP_EXPORT NPError NP_GetValue(void*, NPPVariable variable, void* value)
{
    if (!value)
        return NPERR_INVALID_PARAM;
    switch (variable) {
    case NPPVpluginNameString:
        *static_cast<const char**>(value) = kName;
        return NPERR_NO_ERROR;
    case NPPVpluginDescriptionString:
        *static_cast<const char**>(value) = kDescription;
        return NPERR_NO_ERROR;
    }
    // Reached for variables the switch doesn't handle; value is then left unwritten.
    return NPERR_INVALID_PARAM;
}

// ---- calls into the browser ----------------------------------------------------------------
// A call the browser's table left empty fails like an unsupported one instead of jumping to
// null.

void NPN_Version(int* pluginMajor, int* pluginMinor, int* browserMajor, int* browserMinor)
{
    *pluginMajor = NP_VERSION_MAJOR;
    *pluginMinor = NP_VERSION_MINOR;
    *browserMajor = g_browser.version >> 8;
    *browserMinor = browserMinorVersion();
}

// A null target asks for the data to come back to the plug-in as a stream; otherwise it names the
// browser window or frame to load into.
NPError NPN_GetURL(NPP instance, const char* url, const char* target)
{
    return g_browser.geturl ? g_browser.geturl(instance, url, target) : NPERR_GENERIC_ERROR;
}

NPError NPN_PostURL(NPP instance, const char* url, const char* target, uint32_t len,
                    const char* buf, NPBool file)
{
    return g_browser.posturl ? g_browser.posturl(instance, url, target, len, buf, file)
                             : NPERR_GENERIC_ERROR;
}

// notifyData comes back unchanged in NPP_URLNotify, so it must stay valid until then.
NPError NPN_GetURLNotify(NPP instance, const char* url, const char* target, void* notifyData)
{
    // Notification arrived with minor version 9, so a browser reporting 0x0008 is refused before
    // the pointer is looked at.
    if (browserMinorVersion() < NPVERS_HAS_NOTIFICATION)
        return NPERR_INCOMPATIBLE_VERSION_ERROR;
    return g_browser.geturlnotify ? g_browser.geturlnotify(instance, url, target, notifyData)
                                  : NPERR_GENERIC_ERROR;
}

NPError NPN_PostURLNotify(NPP instance, const char* url, const char* target, uint32_t len,
                          const char* buf, NPBool file, void* notifyData)
{
    if (browserMinorVersion() < NPVERS_HAS_NOTIFICATION)
        return NPERR_INCOMPATIBLE_VERSION_ERROR;
    return g_browser.posturlnotify
               ? g_browser.posturlnotify(instance, url, target, len, buf, file, notifyData)
               : NPERR_GENERIC_ERROR;
}

NPError NPN_RequestRead(NPStream* stream, NPByteRange* rangeList)
{
    return g_browser.requestread ? g_browser.requestread(stream, rangeList) : NPERR_GENERIC_ERROR;
}

NPError NPN_NewStream(NPP instance, NPMIMEType type, const char* target, NPStream** stream)
{
    // Streams from plug-in to browser need minor version 8. NPN_Write and NPN_DestroyStream apply
    // the same limit, so an older browser is refused at each step.
    if (browserMinorVersion() < NPVERS_HAS_STREAMOUTPUT)
        return NPERR_INCOMPATIBLE_VERSION_ERROR;
    return g_browser.newstream ? g_browser.newstream(instance, type, target, stream)
                               : NPERR_GENERIC_ERROR;
}

int32_t NPN_Write(NPP instance, NPStream* stream, int32_t len, void* buffer)
{
    // This call returns a byte count, so both refusals become -1 rather than an NPError code.
    if (browserMinorVersion() < NPVERS_HAS_STREAMOUTPUT || !g_browser.write)
        return -1;
    return g_browser.write(instance, stream, len, buffer);
}

NPError NPN_DestroyStream(NPP instance, NPStream* stream, NPReason reason)
{
    if (browserMinorVersion() < NPVERS_HAS_STREAMOUTPUT)
        return NPERR_INCOMPATIBLE_VERSION_ERROR;
    return g_browser.destroystream ? g_browser.destroystream(instance, stream, reason)
                                   : NPERR_GENERIC_ERROR;
}

void NPN_Status(NPP instance, const char* message)
{
    if (g_browser.status)
        g_browser.status(instance, message);
}

const char* NPN_UserAgent(NPP instance)
{
    // Callers must be ready for null, which is also the answer before NP_Initialize.
    return g_browser.uagent ? g_browser.uagent(instance) : nullptr;
}

// Memory that passes between plug-in and browser must come from here and go back through
// NPN_MemFree, because the browser's allocator need not be the C library's.
void* NPN_MemAlloc(uint32_t size)
{
    return g_browser.memalloc ? g_browser.memalloc(size) : nullptr;
}

void NPN_MemFree(void* ptr)
{
    // Without the browser's entry the block is left alone; handing it to free() could mix two
    // allocators.
    if (g_browser.memfree)
        g_browser.memfree(ptr);
}

uint32_t NPN_MemFlush(uint32_t size)
{
    // 0 means that no memory was released.
    return g_browser.memflush ? g_browser.memflush(size) : 0;
}

void NPN_ReloadPlugins(NPBool reloadPages)
{
    if (g_browser.reloadplugins)
        g_browser.reloadplugins(reloadPages);
}

NPError NPN_GetValue(NPP instance, NPNVariable variable, void* value)
{
    // On failure value may be unwritten, so callers must check the result before reading it.
    return g_browser.getvalue ? g_browser.getvalue(instance, variable, value) : NPERR_GENERIC_ERROR;
}

NPError NPN_SetValue(NPP instance, NPPVariable variable, void* value)
{
    return g_browser.setvalue ? g_browser.setvalue(instance, variable, value) : NPERR_GENERIC_ERROR;
}

// Only marks an area for repainting; NPN_ForceRedraw asks for pending repaints to happen at once.
void NPN_InvalidateRect(NPP instance, NPRect* rect)
{
    if (g_browser.invalidaterect)
        g_browser.invalidaterect(instance, rect);
}

void NPN_InvalidateRegion(NPP instance, NPRegion region)
{
    if (g_browser.invalidateregion)
        g_browser.invalidateregion(instance, region);
}

void NPN_ForceRedraw(NPP instance)
{
    if (g_browser.forceredraw)
        g_browser.forceredraw(instance);
}

#pragma once

// The Netscape plug-in interface as a Unix browser calls it: the tables of entry points that
// browser and plug-in hand each other, and the few types they pass. Only what this plug-in
// needs is declared; field order and sizes follow the interface's published ABI.

#include <cstdint>

extern "C" {

using NPError = int16_t;
using NPReason = int16_t;
using NPBool = unsigned char;
using NPMIMEType = char*;

constexpr NPError NPERR_NO_ERROR = 0;
constexpr NPError NPERR_GENERIC_ERROR = 1;
constexpr NPError NPERR_INVALID_INSTANCE_ERROR = 2;
constexpr NPError NPERR_INVALID_FUNCTABLE_ERROR = 3;
constexpr NPError NPERR_MODULE_LOAD_FAILED_ERROR = 4;
constexpr NPError NPERR_OUT_OF_MEMORY_ERROR = 5;
constexpr NPError NPERR_INCOMPATIBLE_VERSION_ERROR = 8;
constexpr NPError NPERR_INVALID_PARAM = 9;

// Table versions: major in the high byte, minor in the low byte.
constexpr int NP_VERSION_MAJOR = 0;
constexpr int NP_VERSION_MINOR = 27;
constexpr int NPVERS_HAS_STREAMOUTPUT = 8;
constexpr int NPVERS_HAS_NOTIFICATION = 9;

// Values asked of the plug-in (NP_GetValue, NPP_GetValue) and of the browser.
enum NPPVariable { NPPVpluginNameString = 1, NPPVpluginDescriptionString = 2 };
enum NPNVariable { NPNVxDisplay = 1 };

// The browser's per-instance record: pdata belongs to the plug-in.
struct NPP_t {
    void* pdata;
    void* ndata;
};
using NPP = NPP_t*;

struct NPRect {
    uint16_t top;
    uint16_t left;
    uint16_t bottom;
    uint16_t right;
};
using NPRegion = void*;

enum NPWindowType { NPWindowTypeWindow = 1, NPWindowTypeDrawable = 2 };

// On X11 `window` carries the X window id of the plug-in's area.
struct NPWindow {
    void* window;
    int32_t x;
    int32_t y;
    uint32_t width;
    uint32_t height;
    NPRect clipRect;
    void* ws_info;
    NPWindowType type;
};

struct NPStream;
struct NPByteRange;
struct NPSavedData;
struct NPPrint;

using NPP_NewProcPtr = NPError (*)(NPMIMEType, NPP, uint16_t, int16_t, char**, char**,
                                   NPSavedData*);
using NPP_DestroyProcPtr = NPError (*)(NPP, NPSavedData**);
using NPP_SetWindowProcPtr = NPError (*)(NPP, NPWindow*);
using NPP_NewStreamProcPtr = NPError (*)(NPP, NPMIMEType, NPStream*, NPBool, uint16_t*);
using NPP_DestroyStreamProcPtr = NPError (*)(NPP, NPStream*, NPReason);
using NPP_StreamAsFileProcPtr = void (*)(NPP, NPStream*, const char*);
using NPP_WriteReadyProcPtr = int32_t (*)(NPP, NPStream*);
using NPP_WriteProcPtr = int32_t (*)(NPP, NPStream*, int32_t, int32_t, void*);
using NPP_PrintProcPtr = void (*)(NPP, NPPrint*);
using NPP_HandleEventProcPtr = int16_t (*)(NPP, void*);
using NPP_URLNotifyProcPtr = void (*)(NPP, const char*, NPReason, void*);
using NPP_GetValueProcPtr = NPError (*)(NPP, NPPVariable, void*);
using NPP_SetValueProcPtr = NPError (*)(NPP, NPNVariable, void*);

// The plug-in's table, filled by NP_GetEntryPoints / NP_Initialize.
struct NPPluginFuncs {
    uint16_t size;
    uint16_t version;
    NPP_NewProcPtr newp;
    NPP_DestroyProcPtr destroy;
    NPP_SetWindowProcPtr setwindow;
    NPP_NewStreamProcPtr newstream;
    NPP_DestroyStreamProcPtr destroystream;
    NPP_StreamAsFileProcPtr asfile;
    NPP_WriteReadyProcPtr writeready;
    NPP_WriteProcPtr write;
    NPP_PrintProcPtr print;
    NPP_HandleEventProcPtr event;
    NPP_URLNotifyProcPtr urlnotify;
    void* javaClass;
    NPP_GetValueProcPtr getvalue;
    NPP_SetValueProcPtr setvalue;
};

using NPN_GetURLProcPtr = NPError (*)(NPP, const char*, const char*);
using NPN_PostURLProcPtr = NPError (*)(NPP, const char*, const char*, uint32_t, const char*,
                                       NPBool);
using NPN_RequestReadProcPtr = NPError (*)(NPStream*, NPByteRange*);
using NPN_NewStreamProcPtr = NPError (*)(NPP, NPMIMEType, const char*, NPStream**);
using NPN_WriteProcPtr = int32_t (*)(NPP, NPStream*, int32_t, void*);
using NPN_DestroyStreamProcPtr = NPError (*)(NPP, NPStream*, NPReason);
using NPN_StatusProcPtr = void (*)(NPP, const char*);
using NPN_UserAgentProcPtr = const char* (*)(NPP);
using NPN_MemAllocProcPtr = void* (*)(uint32_t);
using NPN_MemFreeProcPtr = void (*)(void*);
using NPN_MemFlushProcPtr = uint32_t (*)(uint32_t);
using NPN_ReloadPluginsProcPtr = void (*)(NPBool);
using NPN_GetURLNotifyProcPtr = NPError (*)(NPP, const char*, const char*, void*);
using NPN_PostURLNotifyProcPtr = NPError (*)(NPP, const char*, const char*, uint32_t, const char*,
                                             NPBool, void*);
using NPN_GetValueProcPtr = NPError (*)(NPP, NPNVariable, void*);
using NPN_SetValueProcPtr = NPError (*)(NPP, NPPVariable, void*);
using NPN_InvalidateRectProcPtr = void (*)(NPP, NPRect*);
using NPN_InvalidateRegionProcPtr = void (*)(NPP, NPRegion);
using NPN_ForceRedrawProcPtr = void (*)(NPP);

// The start of the browser's table, up to the last entry this plug-in keeps; browsers hand
// over a longer table whose size field tells its full length.
struct NPNetscapeFuncs {
    uint16_t size;
    uint16_t version;
    NPN_GetURLProcPtr geturl;
    NPN_PostURLProcPtr posturl;
    NPN_RequestReadProcPtr requestread;
    NPN_NewStreamProcPtr newstream;
    NPN_WriteProcPtr write;
    NPN_DestroyStreamProcPtr destroystream;
    NPN_StatusProcPtr status;
    NPN_UserAgentProcPtr uagent;
    NPN_MemAllocProcPtr memalloc;
    NPN_MemFreeProcPtr memfree;
    NPN_MemFlushProcPtr memflush;
    NPN_ReloadPluginsProcPtr reloadplugins;
    void* getJavaEnv;
    void* getJavaPeer;
    NPN_GetURLNotifyProcPtr geturlnotify;
    NPN_PostURLNotifyProcPtr posturlnotify;
    NPN_GetValueProcPtr getvalue;
    NPN_SetValueProcPtr setvalue;
    NPN_InvalidateRectProcPtr invalidaterect;
    NPN_InvalidateRegionProcPtr invalidateregion;
    NPN_ForceRedrawProcPtr forceredraw;
};

} // extern "C"

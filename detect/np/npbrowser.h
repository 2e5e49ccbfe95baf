/*
 * Lets plug-in code call the browser through plain functions instead of raw table pointers, and
 * defines the export macro that the library's own entry points share. The functions read one kept
 * copy of the browser's table, which NP_Initialize fills; before that, requests report failure or
 * do nothing. The notification and stream-output calls also check the browser's minor version
 * first.
 */
#pragma once

// Calls into the browser through the table it handed to NP_Initialize. They are exported
// like the entry points, as the interface's plug-in side traditionally does.

#include "npapi.h"

// C linkage keeps the names unmangled so they can be looked up, and default visibility keeps them
// exported in a build that hides symbols. The NPN_ definitions don't repeat the macro; they
// inherit both from these declarations.
#define NP_EXPORT extern "C" __attribute__((visibility("default")))

NP_EXPORT void NPN_Version(int* pluginMajor, int* pluginMinor, int* browserMajor,
                           int* browserMinor);
NP_EXPORT NPError NPN_GetURL(NPP instance, const char* url, const char* target);
NP_EXPORT NPError NPN_PostURL(NPP instance, const char* url, const char* target, uint32_t len,
                              const char* buf, NPBool file);
NP_EXPORT NPError NPN_GetURLNotify(NPP instance, const char* url, const char* target,
                                   void* notifyData);
NP_EXPORT NPError NPN_PostURLNotify(NPP instance, const char* url, const char* target, uint32_t len,
                                    const char* buf, NPBool file, void* notifyData);
NP_EXPORT NPError NPN_RequestRead(NPStream* stream, NPByteRange* rangeList);
NP_EXPORT NPError NPN_NewStream(NPP instance, NPMIMEType type, const char* target,
                                NPStream** stream);
NP_EXPORT int32_t NPN_Write(NPP instance, NPStream* stream, int32_t len, void* buffer);
NP_EXPORT NPError NPN_DestroyStream(NPP instance, NPStream* stream, NPReason reason);
NP_EXPORT void NPN_Status(NPP instance, const char* message);
NP_EXPORT const char* NPN_UserAgent(NPP instance);
NP_EXPORT void* NPN_MemAlloc(uint32_t size);
NP_EXPORT void NPN_MemFree(void* ptr);
NP_EXPORT uint32_t NPN_MemFlush(uint32_t size);
NP_EXPORT void NPN_ReloadPlugins(NPBool reloadPages);
NP_EXPORT NPError NPN_GetValue(NPP instance, NPNVariable variable, void* value);
NP_EXPORT NPError NPN_SetValue(NPP instance, NPPVariable variable, void* value);
NP_EXPORT void NPN_InvalidateRect(NPP instance, NPRect* rect);
NP_EXPORT void NPN_InvalidateRegion(NPP instance, NPRegion region);
NP_EXPORT void NPN_ForceRedraw(NPP instance);

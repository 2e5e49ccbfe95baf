// The library's entry and its class-object exports.

#include "axmodule.h"
#include "axcontrol.h"
#include "axids.h"

#include <objbase.h>

// Constant-initialised with a null handle and zero counts; DllMain supplies the handle on process
// attach, and modulePath() depends on it.
CquillmereDetectAXApp theApp;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        theApp.InitInstance(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        theApp.ExitInstance();
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    // The out pointer is cleared before the class check, so a refused class leaves null behind.
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_quillmereDetectAX))
        return CLASS_E_CLASSNOTAVAILABLE;
    return CquillmereDetectAXCtrlFactory::instance()->QueryInterface(iid, object);
}

STDAPI DllCanUnloadNow()
{
    // S_FALSE keeps the library loaded while an object or a server lock is counted.
    return theApp.canUnload() ? S_OK : S_FALSE;
}

/*
 * Implements a COM automation object whose one method, isInstalledQL, answers true, and the class
 * factory that creates it. A caller has the factory make a control through CreateInstance, asks
 * GetIDsOfNames for the method's id and passes that to Invoke. A control counts its references and
 * deletes itself at zero, while the factory is one static object without a count of its own. Both
 * report to theApp: controls on construction and destruction, the factory through AddRef, Release
 * and LockServer.
 */
#include "axcontrol.h"

#include "axids.h"
#include "axmodule.h"

#include <new>

CquillmereDetectAXCtrl::CquillmereDetectAXCtrl()
{
    theApp.objectCreated();
}

CquillmereDetectAXCtrl::~CquillmereDetectAXCtrl()
{
    theApp.objectDestroyed();
}

HRESULT CquillmereDetectAXCtrl::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // All three ids get the same IDispatch pointer, so callers reach the method through Invoke.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, DIID__DquillmereDetectAX)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CquillmereDetectAXCtrl::AddRef()
{
    return InterlockedIncrement(&m_references);
}

ULONG CquillmereDetectAXCtrl::Release()
{
    // The new count is kept in a local because m_references is gone after the delete.
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0)
        delete this;
    return left;
}

HRESULT CquillmereDetectAXCtrl::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT CquillmereDetectAXCtrl::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    if (index != 0)
        return DISP_E_BADINDEX;
    // Depends on the type library being registered; otherwise the load's error is returned and
    // info stays null.
    ITypeLib* library = nullptr;
    HRESULT hr =
        LoadRegTypeLib(LIBID_quillmereDetectAXLib, kTypeLibMajor, kTypeLibMinor, lcid, &library);
    if (FAILED(hr))
        return hr;
    hr = library->GetTypeInfoOfGuid(DIID__DquillmereDetectAX, info);
    library->Release();
    return hr;
}

HRESULT CquillmereDetectAXCtrl::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                              DISPID* ids)
{
    if (!IsEqualIID(iid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    // The method has no named parameters: only the first name can be known.
    HRESULT hr = S_OK;
    // The loop goes on after a miss so that each id is set: "isInstalledQL" plus one more name
    // gives the method's id, DISPID_UNKNOWN and DISP_E_UNKNOWNNAME. Case is ignored.
    for (UINT i = 0; i < count; ++i) {
        const bool known = i == 0 && names[0] && lstrcmpiW(names[0], L"isInstalledQL") == 0;
        ids[i] = known ? kDispIdIsInstalled : DISPID_UNKNOWN;
        if (!known)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT CquillmereDetectAXCtrl::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                       VARIANT* result, EXCEPINFO*, UINT*)
{
    if (!IsEqualIID(iid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (id != kDispIdIsInstalled)
        return DISP_E_MEMBERNOTFOUND;
    // A pure property read is refused, but one combined with DISPATCH_METHOD passes.
    if (!(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    if (params && (params->cArgs != 0 || params->cNamedArgs != 0))
        return DISP_E_BADPARAMCOUNT;
    const VARIANT_BOOL answer = isInstalledQL();
    // A caller that does not want the answer may pass a null result.
    if (result) {
        VariantInit(result);
        result->vt = VT_BOOL;
        result->boolVal = answer;
    }
    return S_OK;
}

VARIANT_BOOL CquillmereDetectAXCtrl::isInstalledQL()
{
    return VARIANT_TRUE;
}

CquillmereDetectAXCtrlFactory* CquillmereDetectAXCtrlFactory::instance()
{
    static CquillmereDetectAXCtrlFactory factory;
    return &factory;
}

HRESULT CquillmereDetectAXCtrlFactory::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The factory lives as long as the library; references only keep the library loaded.
ULONG CquillmereDetectAXCtrlFactory::AddRef()
{
    theApp.lock(true);
    // A constant, not a real count.
    return 2;
}

ULONG CquillmereDetectAXCtrlFactory::Release()
{
    theApp.lock(false);
    return 1;
}

HRESULT CquillmereDetectAXCtrlFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* control = new (std::nothrow) CquillmereDetectAXCtrl;
    if (!control)
        return E_OUTOFMEMORY;
    const HRESULT hr = control->QueryInterface(iid, object);
    // On success the caller's reference from QueryInterface keeps the control alive; on failure
    // this call frees it.
    control->Release();
    return hr;
}

HRESULT CquillmereDetectAXCtrlFactory::LockServer(BOOL lock)
{
    theApp.lock(lock != FALSE);
    return S_OK;
}

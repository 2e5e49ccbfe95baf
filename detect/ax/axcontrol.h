#pragma once

// The detection control and its class factory. The control is invisible, keeps no state and
// answers one automation call, `isInstalledQL`, with true.

#include <oaidl.h>
#include <unknwn.h>

class CquillmereDetectAXCtrl : public IDispatch
{
public:
    CquillmereDetectAXCtrl();
    virtual ~CquillmereDetectAXCtrl();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch over the dispatch interface _DquillmereDetectAX
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argError) override;

    VARIANT_BOOL isInstalledQL();

private:
    volatile LONG m_references = 1;
};

class CquillmereDetectAXCtrlFactory : public IClassFactory
{
public:
    // The library's one factory, alive while the library is loaded.
    static CquillmereDetectAXCtrlFactory* instance();

    // Enters (true) or removes (false) the control class in the registry.
    bool UpdateRegistry(bool doRegister);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;
};

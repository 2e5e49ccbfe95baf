// Self-registration of the control: its type library, its class and ProgID entries and its
// two component categories (safe for initialising, safe for scripting).

#include "axcontrol.h"
#include "axids.h"
#include "axmodule.h"

#include <comcat.h>
#include <olectl.h>
#include <string>

namespace
{
// The categories manager, {0002E005-0000-0000-C000-000000000046}, and its ICatRegister,
// {0002E012-0000-0000-C000-000000000046}.
const CLSID kCategoriesManager = {
    0x0002E005, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kCatRegister = {
    0x0002E012, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// 1033 is 0x0409, the same locale as kTypeLibLocale.
const LCID kCategoryLocale = 1033;
const wchar_t kSafeForInitializing[] = L"Controls safely initializable from persistent data!";
const wchar_t kSafeForScripting[] = L"Controls safely  scriptable!";

// Returns an empty string on failure. GetModuleFileNameW gives 0 on error and the buffer size,
// 260, when it had to cut the path, so only lengths from 1 to 259 pass and a cut path never
// reaches the registry.
std::wstring modulePath()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(theApp.instance(), path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

// Creates HKEY_CLASSES_ROOT\key and, with a value, sets the value name (the default value for
// null) to it.
bool setKey(const std::wstring& key, const wchar_t* name = nullptr,
            const std::wstring* value = nullptr)
{
    HKEY handle = nullptr;
    // Creates missing parent keys too, and opens an existing key without clearing it, so
    // registering again simply overwrites the values.
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    LONG result = ERROR_SUCCESS;
    // The size is in bytes and includes the closing null: "1.0" has 3 characters, so (3 + 1) * 2 =
    // 8 bytes are written.
    if (value)
        result =
            RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                           static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

bool setValue(const std::wstring& key, const wchar_t* name, const std::wstring& value)
{
    return setKey(key, name, &value);
}

// Removes HKEY_CLASSES_ROOT\key with everything under it; a key that is not there is fine.
bool removeTree(const std::wstring& key)
{
    // Treating a missing key as success lets unregistration run twice, or after a registration
    // that stopped halfway.
    const LONG result = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

// On success the caller owns the interface and must release it. COM has to be initialised on the
// calling thread, otherwise CoCreateInstance fails and registration stops with that error.
HRESULT openCategories(ICatRegister** categories)
{
    return CoCreateInstance(kCategoriesManager, nullptr, CLSCTX_INPROC_SERVER, kCatRegister,
                            reinterpret_cast<void**>(categories));
}

HRESULT CreateComponentCategory(const CATID& catid, const wchar_t* description)
{
    ICatRegister* categories = nullptr;
    HRESULT hr = openCategories(&categories);
    if (FAILED(hr))
        return hr;
    CATEGORYINFO info = {};
    info.catid = catid;
    info.lcid = kCategoryLocale;
    // Counted in characters, not bytes, because lstrcpynW takes a character limit. It copies at
    // most capacity - 1 of them and always adds the null, so a longer description is cut rather
    // than overrunning the field.
    const size_t capacity = sizeof info.szDescription / sizeof info.szDescription[0];
    lstrcpynW(info.szDescription, description, static_cast<int>(capacity));
    // The result is held in hr so that the interface is released whether or not the call
    // succeeded.
    hr = categories->RegisterCategories(1, &info);
    categories->Release();
    return hr;
}

// Enters (or removes) clsid as implementing the category.
HRESULT updateCLSIDInCategory(const CLSID& clsid, const CATID& catid, bool enter)
{
    ICatRegister* categories = nullptr;
    HRESULT hr = openCategories(&categories);
    if (FAILED(hr))
        return hr;
    // The category calls take a count and an array, hence an array of one.
    CATID ids[1] = {catid};
    hr = enter ? categories->RegisterClassImplCategories(clsid, 1, ids)
               : categories->UnRegisterClassImplCategories(clsid, 1, ids);
    categories->Release();
    return hr;
}

HRESULT RegisterCLSIDInCategory(const CLSID& clsid, const CATID& catid)
{
    return updateCLSIDInCategory(clsid, catid, true);
}

HRESULT UnRegisterCLSIDInCategory(const CLSID& clsid, const CATID& catid)
{
    return updateCLSIDInCategory(clsid, catid, false);
}
} // namespace

// Both directions work on the same two trees, CLSID\{class id} and the ProgID, which refer to each
// other. Returns false at the first step that fails; entries written before it stay.
bool CquillmereDetectAXCtrlFactory::UpdateRegistry(bool doRegister)
{
    const std::wstring clsidKey = std::wstring(L"CLSID\\") + kClsIdText;
    // Removing whole trees needs no list of subkeys, so a value added below needs no matching
    // delete. If the class tree can't be removed, the ProgID is left alone.
    if (!doRegister)
        return removeTree(clsidKey) && removeTree(kProgId);

    const std::wstring path = modulePath();
    wchar_t userTypeName[128] = {};
    // Both strings are fetched before the first write, so a missing path or type name leaves the
    // registry untouched.
    if (path.empty() || LoadStringW(theApp.instance(), kUserTypeNameId, userTypeName, 128) <= 0)
        return false;
    // The registry holds the flags as decimal text: 0x20591 becomes "132497".
    const std::wstring misc = std::to_wstring(kMiscStatus);
    const std::wstring version =
        std::to_wstring(kTypeLibMajor) + L"." + std::to_wstring(kTypeLibMinor);
    // Control is a marker key whose presence alone counts, so it gets no value. MiscStatus is "0"
    // by default, and its subkey 1 overrides that for the content aspect, the normal on-screen
    // view.
    return setValue(clsidKey, nullptr, userTypeName) &&
           setValue(clsidKey + L"\\InprocServer32", nullptr, path) &&
           setValue(clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment") &&
           setValue(clsidKey + L"\\ProgID", nullptr, kProgId) && setKey(clsidKey + L"\\Control") &&
           setValue(clsidKey + L"\\MiscStatus", nullptr, L"0") &&
           setValue(clsidKey + L"\\MiscStatus\\1", nullptr, misc) &&
           setValue(clsidKey + L"\\TypeLib", nullptr, kLibIdText) &&
           setValue(clsidKey + L"\\Version", nullptr, version) &&
           setValue(kProgId, nullptr, userTypeName) &&
           setValue(std::wstring(kProgId) + L"\\CLSID", nullptr, kClsIdText);
}

// Runs from the type library to the class to the categories and returns at the first failure
// without undoing earlier steps. Every step can be repeated over existing entries.
STDAPI DllRegisterServer()
{
    ITypeLib* library = nullptr;
    const std::wstring path = modulePath();
    if (path.empty() || FAILED(LoadTypeLibEx(path.c_str(), REGKIND_REGISTER, &library)))
        return SELFREG_E_TYPELIB;
    // Loading with REGKIND_REGISTER has already written the entries; the library object itself is
    // not needed.
    library->Release();

    if (!CquillmereDetectAXCtrlFactory::instance()->UpdateRegistry(true))
        return SELFREG_E_CLASS;

    // Each category is created before the class is linked to it, since the category may not exist
    // yet on this machine.
    HRESULT hr = CreateComponentCategory(CATID_SafeForInitializing, kSafeForInitializing);
    if (FAILED(hr))
        return hr;
    hr = RegisterCLSIDInCategory(CLSID_quillmereDetectAX, CATID_SafeForInitializing);
    if (FAILED(hr))
        return hr;
    hr = CreateComponentCategory(CATID_SafeForScripting, kSafeForScripting);
    if (FAILED(hr))
        return hr;
    hr = RegisterCLSIDInCategory(CLSID_quillmereDetectAX, CATID_SafeForScripting);
    if (FAILED(hr))
        return hr;
    return S_OK;
}

STDAPI DllUnregisterServer()
{
    // The type library is entered under its own locale; under locale 0 it is not found.
    if (FAILED(UnRegisterTypeLib(LIBID_quillmereDetectAXLib, kTypeLibMajor, kTypeLibMinor,
                                 kTypeLibLocale, SYS_WIN64)))
        return SELFREG_E_TYPELIB;

    // Deleting the class tree also takes the category links stored beneath it, which is why the
    // results of the two calls that follow are not checked.
    if (!CquillmereDetectAXCtrlFactory::instance()->UpdateRegistry(false))
        return SELFREG_E_CLASS;

    // The categories themselves stay; the links may never have been written.
    UnRegisterCLSIDInCategory(CLSID_quillmereDetectAX, CATID_SafeForInitializing);
    UnRegisterCLSIDInCategory(CLSID_quillmereDetectAX, CATID_SafeForScripting);
    return S_OK;
}

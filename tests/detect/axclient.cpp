// A small COM client for the control's test, cross-built like the control and run under Wine.
// Each command prints one line per result:
//   query KEY[|VALUE]...   a value under HKEY_CLASSES_ROOT (KEY alone: its default value);
//                          "<missing>" without the key, "<none>" without the value
//   delete KEY             removes the key with its subkeys and prints the registry result
//   register OCX / unregister OCX   calls the library's export and prints its HRESULT
//   call                   creates the control by ProgID and by CLSID and calls isInstalledQL
//   typeinfo               the registered type information of the dispatch interface
//   version OCX            the German strings of the library's version resource

#include <windows.h>

#include <cstdio>
#include <string>

#include <oaidl.h>
#include <objbase.h>

namespace
{
const wchar_t kProgId[] = L"QUILLMEREDETECTA.quillmereDetectACtrl.1";
const CLSID kClsId = {0x6532D9EE, 0x7269, 0x4199, {0xAB, 0xF6, 0xA7, 0x8F, 0x33, 0x03, 0x65, 0xAD}};
const GUID kLibId = {0x806C216E, 0xDDFB, 0x4D49, {0x90, 0xC4, 0x08, 0x64, 0xD0, 0x4E, 0x3D, 0x94}};
const IID kDispatchId = {
    0xFDBE6CA3, 0xD62F, 0x450B, {0xBB, 0x43, 0x35, 0xE3, 0xB6, 0x83, 0x49, 0x7C}};

std::string utf8(const std::wstring& text)
{
    // Passing -1 as the length makes the count include the terminating null, so "abc" gives a size
    // of 4.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // The string is sized without the null. A failed conversion (size 0) and an empty text (size
    // 1) both end here as an empty string, and the second call is skipped for them.
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring wide(const char* text)
{
    // The same two-step conversion in the other direction. The bytes are read as UTF-8, so the
    // arguments that main passes on are expected in that encoding.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(size > 0 ? size - 1 : 0, L'\0');
    if (size > 1)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], size);
    return out;
}

void query(const std::wstring& keyAndName)
{
    // Without a bar, find gives npos and substr takes the whole text as the key. "A\B|Name" splits
    // into the key "A\B" and the name "Name"; a bar with nothing after it reads the default value,
    // just as no bar does.
    const size_t bar = keyAndName.find(L'|');
    const std::wstring key = keyAndName.substr(0, bar);
    const std::wstring name = bar == std::wstring::npos ? L"" : keyAndName.substr(bar + 1);
    HKEY handle = nullptr;
    // A key that exists but can't be opened for reading prints the same as an absent one.
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        std::printf("<missing>\n");
        return;
    }
    wchar_t value[1024] = {};
    DWORD size = sizeof value;
    const LONG result = RegGetValueW(handle, nullptr, name.empty() ? nullptr : name.c_str(),
                                     RRF_RT_REG_SZ, nullptr, value, &size);
    RegCloseKey(handle);
    std::printf("%s\n", result == ERROR_SUCCESS ? utf8(value).c_str() : "<none>");
}

void callExport(const char* library, const char* name)
{
    // The module stays loaded until the process ends. A library that doesn't load and an export
    // that isn't found both print 0xffffffff in place of an HRESULT.
    HMODULE module = LoadLibraryW(wide(library).c_str());
    auto* entry = module ? reinterpret_cast<HRESULT(WINAPI*)()>(
                               reinterpret_cast<void*>(GetProcAddress(module, name)))
                         : nullptr;
    std::printf("0x%08lx\n", entry ? static_cast<unsigned long>(entry()) : 0xffffffffUL);
}

// "<how> <create result> <lookup result> <dispid> <invoke result> <vt> <value>"
void callControl(const char* how, const CLSID& clsid)
{
    IDispatch* control = nullptr;
    HRESULT created = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                       reinterpret_cast<void**>(&control));
    // These starting values are what gets printed when creation fails: -1 for the DISPID and
    // 0x80004005 for both results, so the line keeps its seven fields.
    DISPID id = DISPID_UNKNOWN;
    HRESULT looked = E_FAIL, invoked = E_FAIL;
    VARIANT result;
    VariantInit(&result);
    if (SUCCEEDED(created)) {
        // GetIDsOfNames takes pointers to non-const characters, hence a local array and not a
        // literal.
        wchar_t name[] = L"isInstalledQL";
        LPOLESTR names[] = {name};
        looked = control->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        // Invoke runs even when the lookup failed, so the line shows the control's own answer to
        // both calls.
        invoked = control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none,
                                  &result, nullptr, nullptr);
        control->Release();
    }
    // VT_BOOL is 11 and VARIANT_TRUE is -1, so a working control called through its CLSID prints
    // "clsid 0x00000000 0x00000000 1 0x00000000 11 -1".
    std::printf("%s 0x%08lx 0x%08lx %ld 0x%08lx %d %d\n", how, static_cast<unsigned long>(created),
                static_cast<unsigned long>(looked), static_cast<long>(id),
                static_cast<unsigned long>(invoked), result.vt, result.boolVal);
}

void call()
{
    CLSID byProgId = {};
    const HRESULT found = CLSIDFromProgID(kProgId, &byProgId);
    // An unknown ProgID prints a short line with the lookup error alone. The attempt by CLSID
    // follows in either case, so the output has two lines.
    if (FAILED(found))
        std::printf("progid 0x%08lx\n", static_cast<unsigned long>(found));
    else
        callControl("progid", byProgId);
    callControl("clsid", kClsId);
}

// "<name> <doc string> <method name> <dispid> <invoke kind> <result vt> <params> <help>"
void typeInfo()
{
    ITypeLib* library = nullptr;
    ITypeInfo* info = nullptr;
    // Version 1.0 under locale 409 is the entry whose path tst_detectcontrol.cpp checks in the
    // registry as "1.0\409\win64".
    HRESULT hr = LoadRegTypeLib(kLibId, 1, 0, 0x0409, &library);
    if (SUCCEEDED(hr)) {
        hr = library->GetTypeInfoOfGuid(kDispatchId, &info);
        // The type information holds its own reference on what it needs, so the library can be
        // released here whether or not the lookup worked.
        library->Release();
    }
    FUNCDESC* function = nullptr;
    if (SUCCEEDED(hr))
        hr = info->GetFuncDesc(0, &function);
    // Each step runs only when the one before succeeded, so hr still holds the first failure and
    // that is the value printed.
    if (FAILED(hr)) {
        std::printf("0x%08lx\n", static_cast<unsigned long>(hr));
        return;
    }
    BSTR name = nullptr, help = nullptr, method = nullptr, methodHelp = nullptr;
    // MEMBERID_NIL asks for the texts of the interface itself; the method's memid in the next call
    // asks for those of the method.
    info->GetDocumentation(MEMBERID_NIL, &name, &help, nullptr, nullptr);
    info->GetDocumentation(function->memid, &method, &methodHelp, nullptr, nullptr);
    std::printf("%s|%s|%s|%ld|%d|%d|%d|%s\n", utf8(name).c_str(), utf8(help).c_str(),
                utf8(method).c_str(), static_cast<long>(function->memid), function->invkind,
                function->elemdescFunc.tdesc.vt, function->cParams, utf8(methodHelp).c_str());
    // GetDocumentation hands its strings over to the caller. SysFreeString accepts null, so a text
    // that was not supplied needs no check here.
    SysFreeString(name);
    SysFreeString(help);
    SysFreeString(method);
    SysFreeString(methodHelp);
    // The description belongs to the type information that issued it and must go back before that
    // is released.
    info->ReleaseFuncDesc(function);
    info->Release();
}
void version(const char* library)
{
    const std::wstring path = wide(library);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::string data(size, '\0');
    // A size of 0 means the file has no version information or can't be read. Then one "<missing>"
    // stands for the whole list, not one line per name.
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, &data[0])) {
        std::printf("<missing>\n");
        return;
    }
    for (const wchar_t* name : {L"FileDescription", L"ProductName", L"FileVersion",
                                L"ProductVersion", L"InternalName", L"OriginalFilename"}) {
        // The block is named by language 0407 (German) and code page 04b0 (1200, Unicode). Strings
        // stored under another language print as "<missing>", and the order of the names is the
        // order of the output lines.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040704b0\\") + name;
        wchar_t* value = nullptr;
        UINT length = 0;
        // The value points into data, so it is not freed and data has to outlive the loop.
        const bool found =
            VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length);
        std::printf("%s\n", found && value ? utf8(value).c_str() : "<missing>");
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 reports wrong usage only. A failed registry or COM call still ends with 0 and
    // shows in the printed line, so a caller has to read the output.
    if (argc < 2)
        return 2;
    const std::string command = argv[1];
    // This puts the thread in a single-threaded apartment, where a control registered with the
    // "Apartment" model can be created directly, without a proxy.
    OleInitialize(nullptr);
    // Any number of keys is accepted, each giving one line in the order of the arguments. Commands
    // that need a library or key fall through to the usage exit when the argument count differs.
    if (command == "query") {
        for (int i = 2; i < argc; ++i)
            query(wide(argv[i]));
    } else if (command == "delete" && argc == 3) {
        std::printf("%ld\n", RegDeleteTreeW(HKEY_CLASSES_ROOT, wide(argv[2]).c_str()));
    } else if (command == "register" && argc == 3) {
        callExport(argv[2], "DllRegisterServer");
    } else if (command == "unregister" && argc == 3) {
        callExport(argv[2], "DllUnregisterServer");
    } else if (command == "call") {
        call();
    } else if (command == "typeinfo") {
        typeInfo();
    } else if (command == "version" && argc == 3) {
        version(argv[2]);
    } else {
        OleUninitialize();
        return 2;
    }
    // The results are pushed out before COM is shut down, so they reach the reader even if
    // unloading the control ends the process abnormally.
    std::fflush(stdout);
    OleUninitialize();
    return 0;
}

#pragma once

// The control's identifiers, as its type library (quillmeredetectax.idl) and registry entries
// carry them.

#include <windows.h>

// {806C216E-DDFB-4D49-90C4-0864D04E3D94}
const GUID LIBID_quillmereDetectAXLib = {
    0x806C216E, 0xDDFB, 0x4D49, {0x90, 0xC4, 0x08, 0x64, 0xD0, 0x4E, 0x3D, 0x94}};
// {FDBE6CA3-D62F-450B-BB43-35E3B683497C}
const IID DIID__DquillmereDetectAX = {
    0xFDBE6CA3, 0xD62F, 0x450B, {0xBB, 0x43, 0x35, 0xE3, 0xB6, 0x83, 0x49, 0x7C}};
// {6532D9EE-7269-4199-ABF6-A78F330365AD}
const CLSID CLSID_quillmereDetectAX = {
    0x6532D9EE, 0x7269, 0x4199, {0xAB, 0xF6, 0xA7, 0x8F, 0x33, 0x03, 0x65, 0xAD}};

// Safe for initialising from persistent data, and safe for scripting.
// {7DD95802-9882-11CF-9FA9-00AA006C42C4}
const GUID CATID_SafeForInitializing = {
    0x7DD95802, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};
// {7DD95801-9882-11CF-9FA9-00AA006C42C4}
const GUID CATID_SafeForScripting = {
    0x7DD95801, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};

const wchar_t kProgId[] = L"QUILLMEREDETECTA.quillmereDetectACtrl.1";
const wchar_t kLibIdText[] = L"{806C216E-DDFB-4D49-90C4-0864D04E3D94}";
const wchar_t kClsIdText[] = L"{6532D9EE-7269-4199-ABF6-A78F330365AD}";

const WORD kTypeLibMajor = 1;
const WORD kTypeLibMinor = 0;
const LCID kTypeLibLocale = 0x0409;
const DISPID kDispIdIsInstalled = 1;
// OLEMISC: set client site first, invisible at run time, activate when visible, inside-out,
// can't link inside, recompose on resize.
const DWORD kMiscStatus = 0x20591;
// String resource with the user type name.
const UINT kUserTypeNameId = 1;

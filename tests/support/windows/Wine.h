#pragma once
// Whether the tests run under Wine rather than on Windows itself. Under Wine,
// scripts/wine-session sets up what some tests lean on (LPT1 and COM1 led to files
// and a pseudo-terminal), so there a missing piece is a broken set-up, not a system
// without the device.

#include <windows.h>

inline bool UnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

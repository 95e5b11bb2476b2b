#include "playback/ThreadName.h"

#include <windows.h>

#include <string>

bool NameThisThread(const char* name)
{
    // Looked up at run time: Windows before 10 (1607) has no SetThreadDescription, and
    // MinGW-w64's headers do not declare it.
    using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr)
        return false;
    const auto setDescription = reinterpret_cast<SetThreadDescriptionFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetThreadDescription")));
    if (setDescription == nullptr)
        return false;
    // The names we give are plain ASCII, so widening each character is the whole conversion.
    const std::string narrow(name);
    const std::wstring wide(narrow.begin(), narrow.end());
    return SUCCEEDED(setDescription(GetCurrentThread(), wide.c_str()));
}

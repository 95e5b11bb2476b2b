#pragma once
// The dialogs and forms a window test answers are modal: the test finds them among the
// windows of its own thread, by their window class.

#include <windows.h>

#include <string>

// The first visible window of this thread whose class is `type` ("#32770" for the
// system's dialogs), or null.
inline HWND VisibleThreadWindow(const wchar_t* type)
{
    struct Search {
        const wchar_t* type;
        HWND found = nullptr;
    } search{type};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM context) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(context);
            wchar_t windowType[64] = L"";
            GetClassNameW(window, windowType, 64);
            if (std::wstring(windowType) == wanted->type && IsWindowVisible(window)) {
                wanted->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

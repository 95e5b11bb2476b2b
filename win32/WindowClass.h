#pragma once
// Our own window classes: the program's instance, the arrow cursor, and what each class
// sets of its own. Registered once a run, from a function-local static at its first use.

#include <windows.h>

inline bool RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background = nullptr, UINT style = 0)
{
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.style = style;
    type.lpfnWndProc = procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = background;
    type.lpszClassName = name;
    return RegisterClassExW(&type) != 0;
}

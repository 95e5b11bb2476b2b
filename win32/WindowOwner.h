#pragma once
// The object behind one of our windows: given as CreateWindowExW's last argument, kept in
// the window's user data from WM_NCCREATE on, and found there by its procedure. Null
// before WM_NCCREATE and once the object has let go of the window.

#include <windows.h>

template <typename Owner>
Owner* WindowOwner(HWND window, UINT message, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

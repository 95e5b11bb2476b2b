// A bare Win32 window that pays what any real window with controls pays: the common
// controls of its manifest (version 6, themed), a font made for it, a label and a
// button. ravelon.exe's start-up is measured against it too, so that what is left is
// what the program itself does before its window waits for input.
#include <windows.h>

#include <commctrl.h>

namespace {

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSW type{};
    type.lpfnWndProc = Proc;
    type.hInstance = instance;
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpszClassName = L"LabelButtonWindow";
    RegisterClassW(&type);
    HWND window = CreateWindowW(L"LabelButtonWindow", L"Label and button", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 345, 337,
                                nullptr, nullptr, instance, nullptr);
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    HWND label = CreateWindowW(L"STATIC", L"Interval: 100 ms", WS_CHILD | WS_VISIBLE, 8, 8, 120, 16, window, nullptr, instance, nullptr);
    HWND button = CreateWindowW(L"BUTTON", L"ON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 8, 32, 75, 25, window, nullptr,
                                instance, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ShowWindow(window, show);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DeleteObject(font);
    return 0;
}

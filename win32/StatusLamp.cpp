/*
 * A small child window that shows a round lamp, green when on and red when off. The state lives in
 * the window's own user data, so there is no object to own or free, and the window handle is all a
 * caller keeps. SetOn writes the state and asks for a repaint; Paint and the accessibility answer
 * both read it through IsOn, so they agree.
 */
#include "win32/StatusLamp.h"

#include "win32/AccessibleControl.h"
#include "win32/WideText.h"
#include "win32/WindowClass.h"
#include "window/WindowTexts.h"

#include <oleacc.h>

#include <algorithm>

namespace {

constexpr wchar_t kClassName[] = L"RavelonLamp";
constexpr COLORREF kOn = RGB(0, 255, 0);
constexpr COLORREF kOff = RGB(255, 0, 0);

void Paint(HWND lamp, HDC target)
{
    RECT client;
    GetClientRect(lamp, &client);
    const int width = client.right;
    const int height = client.bottom;
    // Drawn in memory and copied in one go, so a change of colour shows no bare background.
    HDC dc = CreateCompatibleDC(target);
    HBITMAP picture = CreateCompatibleBitmap(target, width, height);
    HGDIOBJ oldPicture = SelectObject(dc, picture);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const COLORREF color = StatusLamp::IsOn(lamp) ? kOn : kOff;
    HBRUSH brush = CreateSolidBrush(color);
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // A circle as wide as the lamp, centred in its cell where the symbol font's dot would sit.
    const int diameter = std::min(width, height);
    const int left = (width - diameter) / 2;
    // In a lamp of 12 x 17 the diameter is 12, left is 0 and top is 5 / 2 + 1 = 3, so the circle
    // ends at 15.
    const int top = (height - diameter) / 2 + 1;
    Ellipse(dc, left, top, left + diameter, top + diameter);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldPicture);
    DeleteObject(picture);
    DeleteDC(dc);
}

LRESULT CALLBACK LampProc(HWND lamp, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(lamp, &paint);
        Paint(lamp, dc);
        EndPaint(lamp, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(lamp, reinterpret_cast<HDC>(wParam));
        return 0;
    // Paint fills the whole client area, so the system need not erase it first.
    case WM_ERASEBKGND:
        return 1;
    case WM_GETOBJECT:
        // An indicator named by its window text, checked while its channel is on.
        return AccessibleControl::Answer(lamp, wParam, lParam, [lamp] {
            // Room for 31 characters and the null; GetWindowTextW cuts a longer name.
            wchar_t name[32] = L"";
            GetWindowTextW(lamp, name, 32);
            const bool on = StatusLamp::IsOn(lamp);
            return AccessibleFacts{name, L"", ROLE_SYSTEM_INDICATOR, on ? STATE_SYSTEM_CHECKED : 0, Widen(LampValue(on)), L""};
        });
    default:
        return DefWindowProcW(lamp, message, wParam, lParam);
    }
}

} // namespace

HWND StatusLamp::Create(HWND parent, int id, const std::wstring& name)
{
    static const bool registered = RegisterWindowClass(kClassName, LampProc);
    (void)registered;
    // A new window's user data is 0, so the lamp starts off.
    return CreateWindowExW(0, kClassName, name.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 12, 17, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

void StatusLamp::SetOn(HWND lamp, bool on)
{
    // Setting the same state again costs no repaint, so SetOn can be called freely.
    if (IsOn(lamp) == on)
        return;
    SetWindowLongPtrW(lamp, GWLP_USERDATA, on ? 1 : 0);
    InvalidateRect(lamp, nullptr, FALSE);
}

bool StatusLamp::IsOn(HWND lamp)
{
    // This class uses the user data as a plain flag, so no pointer may be stored there.
    return GetWindowLongPtrW(lamp, GWLP_USERDATA) != 0;
}

/*
 * Makes an owner-drawn button behave as a flat speed button. Attach allocates one Look per button
 * and stores its pointer twice: as a window property, where SetGlyph, SetDown and Draw find it,
 * and as the subclass data that FlatProc receives. Mouse messages and the setters change the Look
 * and invalidate the button, and Draw paints from it later. FlatProc deletes the Look on
 * WM_NCDESTROY; without one, the setters and Draw do nothing.
 */
#include "win32/FlatButton.h"

#include "win32/AccessibleControl.h"
#include "win32/WideText.h"
#include "window/WindowTexts.h"

#include <commctrl.h>
#include <oleacc.h>

#include <string>

namespace {

constexpr UINT_PTR kSubclassId = 1;
// Where a button keeps its look, for the calls that are given only the button.
constexpr wchar_t kLookProperty[] = L"RavelonFlatButtonLook";

struct Look {
    std::wstring name;
    bool showsCaption = false;
    HICON glyph = nullptr;
    int glyphSize = 0;
    bool hot = false;
    // Set through SetDown, and separate from a press in progress, which Windows reports to Draw as
    // ODS_SELECTED.
    bool down = false;
};

Look* LookOf(HWND button)
{
    return static_cast<Look*>(GetPropW(button, kLookProperty));
}

void SetHot(HWND button, Look& look, bool hot)
{
    // Without a change there is no repaint.
    if (look.hot == hot)
        return;
    look.hot = hot;
    InvalidateRect(button, nullptr, FALSE);
}

std::wstring CaptionOf(HWND button)
{
    // The reported length may exceed the real one, so it only sizes the buffer, with one more for
    // the null; the text is then cut to the count actually copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(button)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(button, text.data(), static_cast<int>(text.size()))));
    return text;
}

LRESULT CALLBACK FlatProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* look = reinterpret_cast<Look*>(data);
    switch (message) {
    case WM_MOUSEMOVE:
        if (!look->hot) {
            // WM_MOUSELEAVE comes only on request, and a request is used up by one message, so it
            // is made anew each time the mouse enters.
            TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, button, 0};
            TrackMouseEvent(&leave);
            SetHot(button, *look, true);
        }
        break;
    case WM_MOUSELEAVE:
        SetHot(button, *look, false);
        break;
    case WM_LBUTTONDBLCLK:
        // An owner-drawn button reports a double click instead of its second click;
        // quick presses of + and - must each count.
        return DefSubclassProc(button, WM_LBUTTONDOWN, wParam, lParam);
    case WM_GETOBJECT: {
        // A push button that tells it is held down: an owner-drawn button could not. Its
        // action is posted as a click, so a reader's call returns before any dialog opens.
        AccessibleParts press;
        // No count is set, so the button has no parts: only CHILDID_SELF gets this far and the id
        // can be ignored.
        press.doDefault = [button](long) { PostMessageW(button, BM_CLICK, 0, 0); };
        return AccessibleControl::Answer(
            button, wParam, lParam,
            [look] {
                return AccessibleFacts{look->name, L"", ROLE_SYSTEM_PUSHBUTTON, look->down ? STATE_SYSTEM_PRESSED : 0, L"",
                                       Widen(kPressActionName)};
            },
            press);
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(button, FlatProc, kSubclassId);
        // The property goes along with the Look, so that LookOf cannot return a deleted one.
        RemovePropW(button, kLookProperty);
        delete look;
        break;
    default:
        break;
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

} // namespace

namespace FlatButton {

void Attach(HWND button, std::wstring name, bool showsCaption)
{
    auto* look = new Look;
    look->name = std::move(name);
    look->showsCaption = showsCaption;
    SetPropW(button, kLookProperty, look);
    SetWindowSubclass(button, FlatProc, kSubclassId, reinterpret_cast<DWORD_PTR>(look));
}

void SetGlyph(HWND button, HICON glyph, int size)
{
    if (Look* look = LookOf(button)) {
        look->glyph = glyph;
        look->glyphSize = size;
        InvalidateRect(button, nullptr, FALSE);
    }
}

void SetDown(HWND button, bool down)
{
    // Only a real change repaints and notifies, so setting the same state again is silent.
    if (Look* look = LookOf(button); look && look->down != down) {
        look->down = down;
        InvalidateRect(button, nullptr, FALSE);
        // Start / Stop held down is playing: readers hear the change.
        NotifyWinEvent(EVENT_OBJECT_STATECHANGE, button, OBJID_CLIENT, CHILDID_SELF);
    }
}

void Draw(const DRAWITEMSTRUCT& item)
{
    const Look* look = LookOf(item.hwndItem);
    if (!look)
        return;
    HDC dc = item.hDC;
    RECT bounds = item.rcItem;
    FillRect(dc, &bounds, GetSysColorBrush(COLOR_BTNFACE));
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    // A press in progress and the held-down state look the same. Either one wins over the raised
    // edge, which a disabled button does not get.
    const bool pressed = (item.itemState & ODS_SELECTED) != 0 || look->down;
    if (pressed)
        DrawEdge(dc, &bounds, BDR_SUNKENOUTER, BF_RECT);
    else if (look->hot && !disabled)
        DrawEdge(dc, &bounds, BDR_RAISEDINNER, BF_RECT);

    const std::wstring caption = look->showsCaption ? CaptionOf(item.hwndItem) : std::wstring();
    // Selected before the caption is measured, as its size depends on the font, and swapped back
    // at the end because the device context is not this function's own.
    const HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
    // While access keys are hidden, the "&" still marks one but draws no underline. Measuring and
    // drawing use the same flag.
    const UINT prefix = (item.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0;
    RECT textBox{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and only fits the box to the text. As the box starts at 0,0, its
    // right and bottom are the caption's width and height.
    if (!caption.empty())
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textBox, DT_CALCRECT | DT_SINGLELINE | prefix);
    const int glyphSize = look->glyph ? look->glyphSize : 0;
    const int gap = glyphSize > 0 && !caption.empty() ? glyphSize / 4 : 0;
    // Picture, gap and caption are centred as one block. A 16-pixel picture and a 40-pixel caption
    // have a gap of 4 and a width of 60; in a button from 0 to 100 the block starts at 20, or at
    // 21 when pressed.
    const int width = glyphSize + gap + textBox.right;
    // A pressed button's face moves down and right by a pixel, as if pushed in.
    const int shift = pressed ? 1 : 0;
    const int left = bounds.left + (bounds.right - bounds.left - width) / 2 + shift;
    const int middle = (bounds.top + bounds.bottom) / 2 + shift;
    if (look->glyph) {
        const UINT state = DST_ICON | (disabled ? DSS_DISABLED : DSS_NORMAL);
        DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(look->glyph), 0, left, middle - glyphSize / 2, glyphSize, glyphSize,
                   state);
    }
    if (!caption.empty()) {
        // The bottom is the top plus the full height, so an odd height loses no row to the
        // halving: 15 pixels around a middle of 20 run from 13 to 28.
        RECT text{left + glyphSize + gap, middle - textBox.bottom / 2, left + width, middle - textBox.bottom / 2 + textBox.bottom};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE | prefix);
    }
    SelectObject(dc, oldFont);
}

} // namespace FlatButton

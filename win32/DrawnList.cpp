/*
 * Paints the items of an owner-drawn combo box and answers screen readers for it. DrawItem works
 * from the DRAWITEMSTRUCT and reads the item's text back from the list. TellScreenReaders
 * subclasses the list and gives it a heap-allocated Words, which ListProc uses for WM_GETOBJECT
 * and deletes when the window is destroyed.
 */
#include "win32/DrawnList.h"

#include "win32/AccessibleControl.h"
#include "win32/WideText.h"
#include "window/MiddleCut.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <string>

namespace {

constexpr UINT_PTR kSubclassId = 1;

struct Words {
    std::wstring name;
    std::wstring description;
};

std::wstring ItemText(HWND list, WPARAM index)
{
    const auto length = SendMessageW(list, CB_GETLBTEXTLEN, index, 0);
    // A failed length query gives CB_ERR (-1), which becomes 0. The extra character is room for
    // the null that CB_GETLBTEXT writes and the resize below drops: five letters need a buffer of
    // six.
    std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
    SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
    return text;
}

std::wstring ChosenText(HWND list)
{
    // Negative when nothing is chosen; the value is then empty.
    const auto chosen = SendMessageW(list, CB_GETCURSEL, 0, 0);
    return chosen < 0 ? std::wstring() : ItemText(list, static_cast<WPARAM>(chosen));
}

LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* words = reinterpret_cast<Words*>(data);
    switch (message) {
    case WM_GETOBJECT:
        // The lambda outlives this call and looks up the chosen text each time it runs, so the
        // value follows the selection.
        return AccessibleControl::Answer(list, wParam, lParam, [list, words] {
            return AccessibleFacts{words->name, words->description, ROLE_SYSTEM_COMBOBOX, 0, ChosenText(list), L""};
        });
    case WM_NCDESTROY:
        // The window's last message: the subclass comes off before its data is deleted, and the
        // message still goes on to the default handling.
        RemoveWindowSubclass(list, ListProc, kSubclassId);
        delete words;
        break;
    default:
        break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

} // namespace

namespace DrawnList {

void TellScreenReaders(HWND list, std::wstring name, std::wstring description)
{
    SetWindowSubclass(list, ListProc, kSubclassId, reinterpret_cast<DWORD_PTR>(new Words{std::move(name), std::move(description)}));
}

void DrawItem(const DRAWITEMSTRUCT& item)
{
    HDC dc = item.hDC;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    RECT area = item.rcItem;
    // A disabled item gets no highlight even when selected, so its grey text stays on the plain
    // window colour.
    FillRect(dc, &area, GetSysColorBrush(selected && !disabled ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // An empty list still draws its selection field, with no item to show.
    if (item.itemID != static_cast<UINT>(-1)) {
        std::wstring text = ItemText(item.hwndItem, item.itemID);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT textArea = area;
        textArea.left += 2;
        // The closed list cuts a long name in the middle; the list's hint shows it whole.
        if (item.itemState & ODS_COMBOBOXEDIT) {
            const LONG room = textArea.right - textArea.left;
            // The cut works on narrow strings, so each candidate is widened again and measured in
            // the device context's font, the one it will be drawn with.
            text = Widen(CutInTheMiddle(Narrow(text), [dc, room](const std::string& candidate) {
                const std::wstring wide = Widen(candidate);
                SIZE size{};
                GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
                return size.cx <= room;
            }));
        }
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textArea, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT))
        DrawFocusRect(dc, &area);
}

} // namespace DrawnList

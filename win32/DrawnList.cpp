#include "win32/DrawnList.h"

#include "win32/WideText.h"
#include "window/MiddleCut.h"

#include <algorithm>
#include <string>

namespace DrawnList {

void DrawItem(const DRAWITEMSTRUCT& item)
{
    HDC dc = item.hDC;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    RECT area = item.rcItem;
    FillRect(dc, &area, GetSysColorBrush(selected && !disabled ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // An empty list still draws its selection field, with no item to show.
    if (item.itemID != static_cast<UINT>(-1)) {
        const auto length = SendMessageW(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
        std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
        SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT textArea = area;
        textArea.left += 2;
        // The closed list cuts a long name in the middle; the list's hint shows it whole.
        if (item.itemState & ODS_COMBOBOXEDIT) {
            const LONG room = textArea.right - textArea.left;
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

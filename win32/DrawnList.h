#pragma once
// A drop-down list whose items the window draws. Only such a list takes the item
// height it is given everywhere: a plain one keeps its font's height on some systems.

#include <windows.h>

#include <string>

namespace DrawnList {

// The style bits that make a drop-down list drawn by its window, its texts kept in it.
constexpr DWORD kStyle = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;

// One item, or the selection field, as the list's WM_DRAWITEM asks.
void DrawItem(const DRAWITEMSTRUCT& item);
// Has the list answer screen readers as a combo box called `name`, whose value is the item
// chosen: the system's own answer for a drawn list may have none (Wine's has not).
void TellScreenReaders(HWND list, std::wstring name, std::wstring description);

} // namespace DrawnList

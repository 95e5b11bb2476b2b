#pragma once
// A drop-down list whose items the window draws. Only such a list takes the item
// height it is given everywhere: a plain one keeps its font's height on some systems.

#include <windows.h>

namespace DrawnList {

// The style bits that make a drop-down list drawn by its window, its texts kept in it.
constexpr DWORD kStyle = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;

// One item, or the selection field, as the list's WM_DRAWITEM asks.
void DrawItem(const DRAWITEMSTRUCT& item);

} // namespace DrawnList

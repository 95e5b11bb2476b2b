#pragma once
// The loudness strip beside the step grid, painted with GDI: one bar a row, as long as
// the song is loud while that row's step is heard, each row level with the grid's row.
// What each row shows comes from the window model (LoudnessStrip); this only draws it.
// The window repaints it as the grid scrolls (StringGrid::onScrolled).

#include "win32/StringGrid.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

class LoudnessStripView {
public:
    // The levels of `rows` step rows from `firstRow` on.
    using Levels = std::function<std::vector<std::uint8_t>(int firstRow, int rows)>;
    static constexpr COLORREF kBarColor = RGB(0x20, 0x50, 0xa0);

    // Made hidden, as a child of `parent`; the window places and shows it.
    LoudnessStripView(const StringGrid& grid, Levels levels, HWND parent, int id);
    ~LoudnessStripView();
    LoudnessStripView(const LoudnessStripView&) = delete;
    LoudnessStripView& operator=(const LoudnessStripView&) = delete;

    HWND Handle() const { return hwnd_; }
    // Where the grid's row `row` lies in this strip, top to bottom; empty when not in view.
    RECT RowBounds(int row) const;
    void Invalidate() { InvalidateRect(hwnd_, nullptr, FALSE); }
    // Paints the strip as it shows now, on any device context (WM_PAINT, WM_PRINTCLIENT).
    void Paint(HDC dc);

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    const StringGrid& grid_;
    Levels levels_;
    HWND hwnd_ = nullptr;
};

/*
 * Paints one horizontal bar for each row the grid has in view, in a child window beside it. Proc
 * passes paint messages to Paint, which asks the `levels_` callback for the rows from the grid's
 * top row on and places each bar by RowBounds. Positions are taken from the grid at every paint
 * and none are kept, so the strip must be invalidated when the grid moves. The grid is held by
 * reference and must outlive the strip.
 */
#include "win32/LoudnessStripView.h"

#include "win32/WideText.h"
#include "win32/WindowClass.h"
#include "win32/WindowOwner.h"
#include "window/LoudnessStrip.h"
#include "window/WindowTexts.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr wchar_t kClassName[] = L"RavelonLoudnessStrip";
// The bar's margin above and below inside its row, so neighbouring rows read apart.
constexpr int kBarMargin = 2;

} // namespace

LoudnessStripView::LoudnessStripView(const StringGrid& grid, Levels levels, HWND parent, int id)
    : grid_(grid)
    , levels_(std::move(levels))
{
    static const bool registered = RegisterWindowClass(kClassName, Proc);
    (void)registered;
    // Made without a size; `this` travels as the creation parameter for Proc to find.
    hwnd_ = CreateWindowExW(0, kClassName, Widen(kLoudnessStripName).c_str(), WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), this);
    if (!hwnd_)
        throw std::runtime_error("The loudness strip could not be made.");
}

LoudnessStripView::~LoudnessStripView()
{
    // Cleared first, because DestroyWindow still sends messages to Proc while this object is going
    // away.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
}

RECT LoudnessStripView::RowBounds(int row) const
{
    RECT bounds = grid_.RowBounds(row);
    if (IsRectEmpty(&bounds))
        return RECT{};
    // From the grid's client area to this strip's: the rows line up across.
    MapWindowPoints(grid_.Handle(), hwnd_, reinterpret_cast<POINT*>(&bounds), 2);
    RECT client;
    GetClientRect(hwnd_, &client);
    // Only top and bottom come from the grid; the width is the strip's own.
    bounds.left = client.left;
    bounds.right = client.right;
    RECT shown;
    // A row partly in view is cut at the edge: 90 to 110 in a strip 100 high gives 90 to 100.
    if (!IntersectRect(&shown, &bounds, &client))
        return RECT{};
    return shown;
}

void LoudnessStripView::Paint(HDC target)
{
    RECT client;
    GetClientRect(hwnd_, &client);
    // Painted off screen and copied in one go, so scrolling shows no half-drawn strip.
    HDC dc = CreateCompatibleDC(target);
    // At least 1 x 1, as the strip has no size until it is placed.
    HBITMAP picture = CreateCompatibleBitmap(target, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
    HGDIOBJ oldPicture = SelectObject(dc, picture);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    const int first = grid_.TopRow();
    const std::vector<std::uint8_t> levels = levels_(first, grid_.StepRowsInView());
    HBRUSH bar = CreateSolidBrush(kBarColor);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const RECT row = RowBounds(first + static_cast<int>(i));
        if (IsRectEmpty(&row))
            continue;
        // One pixel is left free at each side for the frame drawn below. In a strip 40 wide the
        // bar may fill 1 to 39, so BarLength gets 38 as the full length.
        RECT inside{row.left + 1, row.top + kBarMargin, row.right - 1, row.bottom - kBarMargin};
        inside.right = inside.left + LoudnessStrip::BarLength(levels[i], inside.right - inside.left);
        // A silent row, or one cut too low for its margins, gets no bar.
        if (inside.right > inside.left && inside.bottom > inside.top)
            FillRect(dc, &inside, bar);
    }
    DeleteObject(bar);
    FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldPicture);
    DeleteObject(picture);
    DeleteDC(dc);
}

LRESULT CALLBACK LoudnessStripView::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = WindowOwner<LoudnessStripView>(hwnd, message, lParam);
    if (self) {
        switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            self->Paint(dc);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_PRINTCLIENT:
            self->Paint(reinterpret_cast<HDC>(wParam));
            return 0;
        // Claims the background as erased: Paint covers the whole client area, and erasing first
        // would flicker.
        case WM_ERASEBKGND:
            return 1;
        default:
            break;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

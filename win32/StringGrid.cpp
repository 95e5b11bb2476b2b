#include "win32/StringGrid.h"

#include "win32/AccessibleControl.h"
#include "win32/WideText.h"
#include "win32/WindowClass.h"
#include "window/CellLook.h"
#include "window/WindowTexts.h"

#include <oleacc.h>

#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

constexpr wchar_t kClassName[] = L"RavelonGrid";

// The class carries DefWindowProcW, so the messages sent while a window is being created never
// reach a grid; the constructor puts Proc in place afterwards. The static makes later grids skip
// the registration.
void RegisterOnce()
{
    // Double clicks come as their own message, which counts as a press but leaves the selection.
    static const bool registered = RegisterWindowClass(kClassName, DefWindowProcW, nullptr, CS_DBLCLKS);
    (void)registered;
}

// An opaque text call without text fills the rectangle in the background colour, so no brush has
// to be made and deleted for each cell. It leaves that colour set in the device context.
void Fill(HDC dc, int left, int top, int width, int height, COLORREF color)
{
    SetBkColor(dc, color);
    const RECT rect{left, top, left + width, top + height};
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

} // namespace

StringGrid::StringGrid(const StepTable& table, HWND parent, int id)
    : table_(table)
{
    RegisterOnce();
    hwnd_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_CLIPSIBLINGS, 0, 0, 10, 10,
                            parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    // The pointer is stored before the procedure is replaced, so Proc finds its grid from the
    // first message it receives.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StringGrid::Proc));
    // Makes the first font and scroll range; the owner calls SetDpi again once it knows the
    // screen.
    SetDpi(96);
}

// The window may already be gone, destroyed along with its parent. If it is still there, the
// default procedure goes back first, so the messages sent by DestroyWindow do not run OnMessage on
// an object that is being taken apart.
StringGrid::~StringGrid()
{
    if (IsWindow(hwnd_)) {
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
        DestroyWindow(hwnd_);
    }
    if (font_)
        DeleteObject(font_);
}

// MulDiv rounds to the nearest pixel: at 144 dpi a cell of 10 x 11 becomes 15 x 17 and a line of 1
// becomes 2. A new row height changes how many rows fit, so the scroll range is worked out again
// before the repaint.
void StringGrid::SetDpi(int dpi)
{
    columnWidth_ = MulDiv(GridCursor::kColumnWidth, dpi, 96);
    rowHeight_ = MulDiv(GridCursor::kRowHeight, dpi, 96);
    lineWidth_ = std::max(1, MulDiv(GridCursor::kLineWidth, dpi, 96));
    if (font_)
        DeleteObject(font_);
    // A negative height asks for the height of the characters themselves, without the font's
    // internal leading: -8 at 96 dpi, -12 at 144.
    font_ = CreateFontW(-MulDiv(8, dpi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, Widen(kGridFont).c_str());
    UpdateScrollRange();
    Invalidate();
}

// The order matters: the cursor is told the new size, then topRow_ is brought into range, and only
// then are readers told, because PartOf needs both to be valid for the new table.
void StringGrid::TableChanged()
{
    cursor_.TableChanged(table_.ColCount(), table_.RowCount());
    UpdateScrollRange();
    CellsChanged();
}

void StringGrid::CellsChanged()
{
    Invalidate();
    // Edits are made at the cursor, so the cell there is the one a reader hears of; playing
    // changes no cell, so nothing here is sent at the step rate.
    if (GetFocus() == hwnd_) {
        const long part = PartOf(cursor_.Focus());
        // A cursor in a header or scrolled out of view has no part, so there is no cell to report.
        // For one in view both events are sent, since on or off appears in the cell's state and in
        // its value.
        if (part != CHILDID_SELF) {
            NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd_, OBJID_CLIENT, part);
            NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd_, OBJID_CLIENT, part);
        }
    }
}

std::pair<int, int> StringGrid::MouseToCell(int x, int y) const
{
    constexpr std::pair<int, int> kNoCell{-1, -1};
    RECT client;
    GetClientRect(hwnd_, &client);
    // While a drag holds the mouse, points outside the window arrive too, some of them negative.
    if (x < 0 || y < 0 || x >= client.right || y >= client.bottom)
        return kNoCell;
    const GridCursor::GridPoint point = GridCursor::HitTest(x, y, columnWidth_ + lineWidth_, rowHeight_ + lineWidth_);
    if (point.column >= table_.ColCount() || point.line < 0)
        return kNoCell;
    // Kept in 64 bits until it is known to be inside the table; only then does it fit an int for
    // certain.
    const std::int64_t row = GridCursor::RowOfLine(point.line, topRow_);
    if (row >= table_.RowCount())
        return kNoCell;
    return {point.column, static_cast<int>(row)};
}

// Takes any row and brings it into range, so callers may pass values below 1 or past the end.
// Nothing is repainted or reported when the top row stays the same. topRow_ changes before the
// events and onScrolled, whose receivers ask for the new view.
void StringGrid::ScrollTo(int topRow)
{
    const int top = std::clamp(topRow, 1, GridCursor::LastTopRow(table_.RowCount(), FullStepRows()));
    if (top == topRow_)
        return;
    const int moved = top - topRow_;
    topRow_ = top;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = topRow_;
    SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
    // The header row stays; the step rows move as pixels, and only the rows that come into
    // view are painted: following the player a frame's steps at a time repaints that many
    // rows, not the grid. Where a paint is still due, the whole grid is painted instead,
    // so nothing waiting for it moves away from its place.
    const int pitch = rowHeight_ + lineWidth_;
    RECT client;
    GetClientRect(hwnd_, &client);
    const RECT stepRows{0, pitch, client.right, client.bottom};
    // From row 5 to row 8 at 96 dpi the picture moves up 3 * 12 = 36 pixels, and the 36 uncovered
    // at the bottom are marked for painting. A jump of a full view or more leaves no row worth
    // moving.
    if (std::abs(moved) < FullStepRows() && !GetUpdateRect(hwnd_, nullptr, FALSE))
        ScrollWindowEx(hwnd_, 0, -moved * pitch, &stepRows, &stepRows, nullptr, nullptr, SW_INVALIDATE);
    else
        Invalidate();
    RowsMoved();
    if (onScrolled)
        onScrolled();
}

// The parts are the cells in view, so after a scroll every id names another cell: readers
// are told to look again. While playing the grid scrolls with every frame, more than a
// reader can follow, so this is said at most once a gap, and once more at the end of it.
void StringGrid::RowsMoved()
{
    // Told at 1000 ms, a scroll at 1100 sets the timer for the remaining 150 ms; further scrolls
    // before it fires add nothing.
    const auto gap = static_cast<ULONGLONG>(kEventGap.count());
    const ULONGLONG sinceTold = GetTickCount64() - rowsToldAt_;
    if (sinceTold >= gap) {
        TellRowsMoved();
        return;
    }
    // If the timer cannot be set the flag stays false, so the next scroll tries again.
    if (!rowsTimerSet_)
        rowsTimerSet_ = SetTimer(hwnd_, kRowsTimer, static_cast<UINT>(gap - sinceTold), nullptr) != 0;
}

// The focus event follows the reorder because the cursor's cell has a new id after a scroll, or
// none if it left the view.
void StringGrid::TellRowsMoved()
{
    rowsToldAt_ = GetTickCount64();
    NotifyWinEvent(EVENT_OBJECT_REORDER, hwnd_, OBJID_CLIENT, CHILDID_SELF);
    TellFocus();
}

// Rows outside the view are skipped, as are 0 and negative numbers, so callers can pass a row
// without first checking that it is shown.
void StringGrid::UpdateRows(std::initializer_list<int> rows)
{
    RECT client;
    GetClientRect(hwnd_, &client);
    const int pitch = rowHeight_ + lineWidth_;
    for (const int row : rows) {
        if (row <= 0 || row < topRow_)
            continue;
        // In 64 bits, since a row far below the view times the pitch can exceed an int; after the
        // test against the client height the product fits one.
        const std::int64_t line = std::int64_t{row} - topRow_ + 1;
        if (line * pitch >= client.bottom)
            continue;
        const RECT rect{0, static_cast<int>(line) * pitch, client.right, static_cast<int>(line + 1) * pitch};
        InvalidateRect(hwnd_, &rect, FALSE);
    }
}

// UpdateWindow has the paint message handled before it returns, instead of when the message queue
// runs empty.
void StringGrid::RepaintNow()
{
    Invalidate();
    UpdateWindow(hwnd_);
}

void StringGrid::Invalidate()
{
    InvalidateRect(hwnd_, nullptr, FALSE);
}

int StringGrid::ClientHeight() const
{
    RECT client;
    GetClientRect(hwnd_, &client);
    return client.bottom;
}

int StringGrid::FullStepRows() const
{
    return GridCursor::FullStepRows(ClientHeight(), rowHeight_ + lineWidth_);
}

void StringGrid::UpdateScrollRange()
{
    const int visible = FullStepRows();
    const int last = GridCursor::LastTopRow(table_.RowCount(), visible);
    topRow_ = std::clamp(topRow_, 1, last);
    // A page of the visible rows, so the thumb ends at the last top row; a table that
    // fits whole hides the bar.
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 1;
    // The thumb stops at nMax - nPage + 1. With last 90 and 10 visible rows nMax is 99, so the
    // farthest position is 99 - 10 + 1 = 90.
    info.nMax = last + visible - 1;
    info.nPage = static_cast<UINT>(visible);
    info.nPos = topRow_;
    SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
}

// Repaints everything, as the selection can grow or shrink over many rows. It neither scrolls nor
// tells readers: callers do that afterwards, scrolling first, because part ids depend on topRow_.
void StringGrid::MoveCursor(GridCell to, bool extend)
{
    cursor_.MoveTo(to, extend);
    Invalidate();
}

int StringGrid::StepLinesInView() const
{
    return GridCursor::StepRowsInView(ClientHeight(), rowHeight_ + lineWidth_, table_.RowCount(), topRow_);
}

long StringGrid::PartOf(GridCell cell) const
{
    const int line = cell.row - topRow_ + 1;
    if (cell.column < 1 || cell.column > StepTable::kChannelCount || line < 1 || line > StepLinesInView())
        return CHILDID_SELF;
    return static_cast<long>(line - 1) * StepTable::kChannelCount + cell.column;
}

// The cell without the lines to its right and below. It does not test whether the row is in view;
// PaintCells does so before calling it.
RECT StringGrid::CellBounds(GridCell cell) const
{
    const int left = cell.column * (columnWidth_ + lineWidth_);
    const int top = (cell.row - topRow_ + 1) * (rowHeight_ + lineWidth_);
    return RECT{left, top, left + columnWidth_, top + rowHeight_};
}

RECT StringGrid::RowBounds(int row) const
{
    const int pitch = rowHeight_ + lineWidth_;
    const std::int64_t line = row == 0 ? 0 : std::int64_t{row} - topRow_ + 1;
    if (row < 0 || row >= table_.RowCount() || (row > 0 && line < 1) || line * pitch >= ClientHeight())
        return RECT{};
    RECT client;
    GetClientRect(hwnd_, &client);
    const int top = static_cast<int>(line) * pitch;
    return RECT{0, top, client.right, top + rowHeight_};
}

// The reverse of PartOf, for ids from 1 up: with 8 channels and topRow_ 5, part 11 has index 10,
// which gives column 10 % 8 + 1 = 3 and row 5 + 10 / 8 = 6.
GridCell StringGrid::CellOfPart(long part) const
{
    const long index = part - 1;
    return {static_cast<int>(index % StepTable::kChannelCount) + 1, topRow_ + static_cast<int>(index / StepTable::kChannelCount)};
}

// Only the rows in view are parts: a sequence of a billion steps would have more cells
// than a part id can count, and a reader asks about what is shown.
AccessibleParts StringGrid::CellParts()
{
    // These functions read the table, the cursor and topRow_ at the time they are called, so the
    // same id names another cell after a scroll. They hold a pointer to the grid and must not be
    // called once it is gone.
    AccessibleParts parts;
    parts.count = [this] { return static_cast<long>(StepLinesInView()) * StepTable::kChannelCount; };
    parts.facts = [this](long part) {
        const GridCell cell = CellOfPart(part);
        const bool on = table_.ChannelLit(cell.column, cell.row);
        long state = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE | (on ? STATE_SYSTEM_CHECKED : 0);
        if (cursor_.Selection().Contains(cell.column, cell.row))
            state |= STATE_SYSTEM_SELECTED;
        if (GetFocus() == hwnd_ && cell == cursor_.Focus())
            state |= STATE_SYSTEM_FOCUSED;
        return AccessibleFacts{Widen(GridCellName(cell.column, cell.row)), L"", ROLE_SYSTEM_CELL, state, Widen(GridCellValue(on)),
                               Widen(kToggleActionName)};
    };
    parts.doDefault = [this](long part) {
        const GridCell cell = CellOfPart(part);
        // CHILDID_SELF stands for the grid and has no cell to toggle.
        if (part != CHILDID_SELF && onToggle)
            onToggle(cell.column, cell.row);
    };
    parts.bounds = [this](long part) { return CellBounds(CellOfPart(part)); };
    parts.hit = [this](POINT point) {
        const auto [column, row] = MouseToCell(point.x, point.y);
        return PartOf({column, row});
    };
    parts.focused = [this] { return PartOf(cursor_.Focus()); };
    return parts;
}

// Readers follow the keyboard by this event; a cursor scrolled out of view is the grid's own focus.
void StringGrid::TellFocus()
{
    if (GetFocus() == hwnd_)
        NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd_, OBJID_CLIENT, PartOf(cursor_.Focus()));
}

// The focus is taken first, since TellFocus stays silent without it. The owner hears of the press
// last, when the cursor and selection are already at the new cell, and hears of presses on headers
// and outside the cells as well.
void StringGrid::Press(EditButton button, LPARAM where, bool doubleClick, bool shift)
{
    const auto [column, row] = MouseToCell(GET_X_LPARAM(where), GET_Y_LPARAM(where));
    if (button == EditButton::Left) {
        SetFocus(hwnd_);
        if (!doubleClick && column >= 1 && row >= 1) {
            // No scrolling here: the second press of a double click must land on the same cell.
            MoveCursor({column, row}, shift);
            TellFocus();
            dragging_ = true;
            // With the mouse captured, a drag goes on when the pointer leaves the window.
            SetCapture(hwnd_);
        }
    }
    if (onPress)
        onPress(button, column, row);
}

// Cursor keys end the switch with a gridKey and go on to move the cursor; Space and the other keys
// return from inside it.
void StringGrid::Key(WPARAM key, LPARAM flags)
{
    GridKey gridKey;
    switch (key) {
    case VK_LEFT: gridKey = GridKey::Left; break;
    case VK_RIGHT: gridKey = GridKey::Right; break;
    case VK_UP: gridKey = GridKey::Up; break;
    case VK_DOWN: gridKey = GridKey::Down; break;
    case VK_PRIOR: gridKey = GridKey::PageUp; break;
    case VK_NEXT: gridKey = GridKey::PageDown; break;
    case VK_HOME: gridKey = GridKey::Home; break;
    case VK_END: gridKey = GridKey::End; break;
    case VK_SPACE:
        // The cell at the cursor alone, as a check box takes Space; not with a modifier.
        if (onToggle && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0)
            onToggle(cursor_.Focus().column, cursor_.Focus().row);
        return;
    default:
        // Bit 30: the key was already down, so this comes from holding it.
        if (onKey)
            onKey(key, (flags & (LPARAM{1} << 30)) != 0);
        return;
    }
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const GridCell target = cursor_.KeyTarget(gridKey, control, FullStepRows());
    MoveCursor(target, shift);
    // Scrolls after the cursor has moved and before readers are told, so the target row is in view
    // and has its part id by then.
    ScrollTo(GridCursor::TopRowShowing(target.row, topRow_, FullStepRows()));
    TellFocus();
}

// The new top row may fall outside the range here, such as 0 after a line up from row 1 or
// RowCount for the bottom; ScrollTo limits it.
void StringGrid::Scroll(int request)
{
    const int page = FullStepRows();
    int top = topRow_;
    switch (request) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_TOP: top = 1; break;
    case SB_BOTTOM: top = table_.RowCount(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The 32-bit position: the message's own is 16 bits, too few for a long sequence.
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(hwnd_, SB_VERT, &info);
        top = info.nTrackPos;
        break;
    }
    default: return;
    }
    ScrollTo(top);
}

LRESULT CALLBACK StringGrid::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* grid = reinterpret_cast<StringGrid*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!grid)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return grid->OnMessage(message, wParam, lParam);
}

LRESULT StringGrid::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd_, &paint);
        Paint(dc, paint.rcPaint);
        EndPaint(hwnd_, &paint);
        return 0;
    }
    // Someone else's device context, with no update area to go by, so the whole client area is
    // painted.
    case WM_PRINTCLIENT: {
        RECT client;
        GetClientRect(hwnd_, &client);
        Paint(reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    case WM_ERASEBKGND:
        // Says the background is done: Paint covers the whole stale area itself, and erasing first
        // would flicker.
        return 1;
    case WM_SIZE:
        UpdateScrollRange();
        Invalidate();
        return 0;
    case WM_VSCROLL:
        Scroll(LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL: {
        // Fine wheels send parts of a notch, 120 units, so the remainder is kept: three turns of
        // 50 make 150, one notch with 30 left over. Division rounds toward zero, so turning back
        // keeps its negative remainder in the same way. Positive is away from the user, hence the
        // minus, at three rows a notch.
        wheelRest_ += GET_WHEEL_DELTA_WPARAM(wParam);
        const int notches = wheelRest_ / WHEEL_DELTA;
        wheelRest_ -= notches * WHEEL_DELTA;
        ScrollTo(topRow_ - 3 * notches);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Press(EditButton::Left, lParam, message == WM_LBUTTONDBLCLK, (wParam & MK_SHIFT) != 0);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        Press(EditButton::Right, lParam, message == WM_RBUTTONDBLCLK, false);
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        Press(EditButton::Middle, lParam, message == WM_MBUTTONDBLCLK, false);
        return 0;
    case WM_MOUSEMOVE: {
        const int x = GET_X_LPARAM(lParam);
        const int y = GET_Y_LPARAM(lParam);
        if (dragging_ && (wParam & MK_LBUTTON)) {
            // The raw hit test and not MouseToCell, which would give (-1, -1) outside the cells;
            // DragTarget turns the point into a cell to extend the selection to.
            const GridCursor::GridPoint point = GridCursor::HitTest(x, y, columnWidth_ + lineWidth_, rowHeight_ + lineWidth_);
            const GridCell target = cursor_.DragTarget(point, topRow_, FullStepRows());
            // The mouse sends many moves within one cell; only a change of cell repaints and
            // scrolls.
            if (target != cursor_.Focus()) {
                MoveCursor(target, true);
                ScrollTo(GridCursor::TopRowShowing(target.row, topRow_, FullStepRows()));
                TellFocus();
            }
        }
        if (onMove) {
            const auto [column, row] = MouseToCell(x, y);
            onMove(column, row);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        dragging_ = false;
        ReleaseCapture();
        return 0;
    // Another window can take the capture without a button release reaching the grid, and the drag
    // must end then too.
    case WM_CAPTURECHANGED:
        dragging_ = false;
        return 0;
    case WM_KEYDOWN:
        Key(wParam, lParam);
        return 0;
    case WM_TIMER:
        if (wParam != kRowsTimer)
            return DefWindowProcW(hwnd_, message, wParam, lParam);
        // A window timer repeats until it is killed. The flag is cleared with it, so a later
        // scroll can set a new one.
        KillTimer(hwnd_, kRowsTimer);
        rowsTimerSet_ = false;
        TellRowsMoved();
        return 0;
    case WM_GETDLGCODE:
        // The arrows and page keys move the cursor, and letters typed here are no button's
        // mnemonic (Alt with them still is); Tab and Escape stay the window's.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_GETOBJECT:
        return AccessibleControl::Answer(
            hwnd_, wParam, lParam,
            [] {
                const ControlText& words = TextOf(Control::Grid);
                return AccessibleFacts{Widen(std::string(words.name)), Widen(std::string(words.description)), ROLE_SYSTEM_TABLE, 0, L"", L""};
            },
            CellParts());
    // The cursor's cell looks different with and without the keyboard, so gaining and losing the
    // focus both repaint.
    case WM_SETFOCUS:
        Invalidate();
        TellFocus();
        return 0;
    case WM_KILLFOCUS:
        Invalidate();
        return 0;
    default:
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

void StringGrid::Paint(HDC target, const RECT& area)
{
    RECT client;
    GetClientRect(hwnd_, &client);
    const int width = client.right;
    const int height = client.bottom;
    if (width <= 0 || height <= 0)
        return;
    // Off screen first and copied in one go: the grid never shows half painted.
    // Only the rows the area touches are painted, on a picture of the area's size.
    const int pitch = rowHeight_ + lineWidth_;
    // Rounds up the view to the start of a row, as rows are painted whole: with a pitch of 12, an
    // area from y 30 starts at 24.
    const int top = std::clamp(static_cast<int>(area.top) / pitch * pitch, 0, height);
    const int bottom = std::clamp(static_cast<int>(area.bottom), top, height);
    if (bottom <= top)
        return;
    HDC dc = CreateCompatibleDC(target);
    // Made to match the target: a bitmap matching the fresh memory context would be monochrome.
    HBITMAP picture = CreateCompatibleBitmap(target, width, bottom - top);
    HGDIOBJ oldPicture = SelectObject(dc, picture);
    HGDIOBJ oldFont = SelectObject(dc, font_);
    // Shifts the origin so that PaintCells can work in client coordinates: client y of top lands
    // on the picture's first line.
    SetViewportOrgEx(dc, 0, -top, nullptr);
    PaintCells(dc, width, top, bottom);
    BitBlt(target, area.left, top, area.right - area.left, bottom - top, dc, area.left, top, SRCCOPY);
    // The old objects go back first, because a bitmap still selected into a device context cannot
    // be deleted.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPicture);
    DeleteObject(picture);
    DeleteDC(dc);
}

void StringGrid::PaintCells(HDC dc, int width, int fromY, int toY)
{
    // Gives the space right of and below the table its colour; the loops cover only existing
    // cells.
    Fill(dc, 0, fromY, width, toY - fromY, GetSysColor(COLOR_WINDOW));
    const int columnPitch = columnWidth_ + lineWidth_;
    const int rowPitch = rowHeight_ + lineWidth_;
    const CellRect selection = cursor_.Selection();
    const GridCell focus = cursor_.Focus();
    const bool focused = GetFocus() == hwnd_;
    const auto linesInTable = std::int64_t{table_.RowCount()} - topRow_;
    const int firstLine = fromY / rowPitch;
    // toY itself is outside the area, so the last line is the one holding toY - 1. Below the table
    // this comes out smaller than firstLine and no row is painted.
    const int lastLine = static_cast<int>(std::min<std::int64_t>((toY - 1) / rowPitch, linesInTable));
    const COLORREF lineColor = GetSysColor(COLOR_BTNSHADOW);
    // Text leaves the pixels between its strokes alone, so the red bar painted before it shows
    // through.
    SetBkMode(dc, TRANSPARENT);
    for (int line = firstLine; line <= lastLine; ++line) {
        const int row = static_cast<int>(GridCursor::RowOfLine(line, topRow_));
        const int top = line * rowPitch;
        for (int column = 0; column < table_.ColCount(); ++column) {
            const int left = column * columnPitch;
            const bool cursorWithFocus = focused && column == focus.column && row == focus.row;
            COLORREF background = GetSysColor(COLOR_WINDOW);
            COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
            switch (ToneOfCell(column, row, selection.Contains(column, row), cursorWithFocus)) {
            case CellTone::Header:
                background = GetSysColor(COLOR_BTNFACE);
                text = GetSysColor(COLOR_BTNTEXT);
                break;
            case CellTone::Selected:
                background = GetSysColor(COLOR_HIGHLIGHT);
                text = GetSysColor(COLOR_HIGHLIGHTTEXT);
                break;
            case CellTone::Plain:
                break;
            }
            const CellLook look = LookOfCell(column, row, table_.Cells(column, row), struck && struck(column, row));
            // Swapped after the tone is chosen, so a reversed cell also reverses the header or
            // selection colours.
            if (look.reversed)
                std::swap(background, text);
            Fill(dc, left, top, columnWidth_, rowHeight_, background);
            if (look.struck)
                Fill(dc, left, top + MulDiv(kStruckBarTop, rowHeight_, GridCursor::kRowHeight), columnWidth_,
                     std::max(kStruckBarHeight, MulDiv(kStruckBarHeight, rowHeight_, GridCursor::kRowHeight)), RGB(255, 0, 0));
            const std::wstring cell = Widen(look.text);
            if (cell.empty())
                continue;
            SIZE extent{};
            GetTextExtentPoint32W(dc, cell.c_str(), static_cast<int>(cell.size()), &extent);
            // The text starts one pixel in, so a column of 10 has room for 9. Text marked
            // wholeOrNothing is left out when wider; other text is cut off at the cell's edge.
            if (look.wholeOrNothing && extent.cx > columnWidth_ - 1)
                continue;
            SetTextColor(dc, text);
            const RECT clip{left, top, left + columnWidth_, top + rowHeight_};
            ExtTextOutW(dc, left + 1, top + 1, ETO_CLIPPED, &clip, cell.c_str(), static_cast<UINT>(cell.size()), nullptr);
        }
        Fill(dc, 0, top + rowHeight_, table_.ColCount() * columnPitch, lineWidth_, lineColor);
    }
    const int linesTop = firstLine * rowPitch;
    const int bottom = (lastLine + 1) * rowPitch;
    // Drawn once over all painted rows, not cell by cell; the height test skips them when no row
    // was painted.
    for (int column = 0; column < table_.ColCount() && bottom > linesTop; ++column)
        Fill(dc, column * columnPitch + columnWidth_, linesTop, lineWidth_, bottom - linesTop, lineColor);
    if (focused && focus.row >= topRow_ && focus.row - topRow_ + 1 >= firstLine && focus.row - topRow_ + 1 <= lastLine) {
        const RECT rect = CellBounds(focus);
        // The dotted frame takes its colours from the device context, where the last cell and line
        // have left theirs, so both are set afresh. It comes last, on top of the finished cells.
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &rect);
    }
}

/*
 * Shows how far a long piece of work has come, driven entirely by the work's own reports. Each
 * report calls Advanced through the callback in `progress_`; it makes the box, moves the bar and
 * handles waiting messages, all on the thread that does the work. Proc notes a cancel in
 * `cancelled_`, and the next value Advanced returns carries it back to the work. The destructor
 * gives the owner its input back and removes the box.
 */
#include "win32/ProgressBox.h"

#include "win32/WideText.h"
#include "win32/WindowClass.h"
#include "win32/WindowOwner.h"
#include "window/WindowTexts.h"

#include <commctrl.h>

#include <string>

namespace {

constexpr wchar_t kClassName[] = L"RavelonProgressBox";
// Updating the box repaints it and handles the window's messages; once a frame is enough
// to look smooth and to answer Cancel, and costs a long load almost nothing.
constexpr std::chrono::milliseconds kUpdateEvery{16};
constexpr int kWidth = 300;
constexpr int kHeight = 104;

} // namespace

ProgressBox::ProgressBox(HWND owner, FileWork work, HFONT font, int dpi, ProgressPace pace)
    : owner_(owner)
    , work_(work)
    , font_(font)
    , dpi_(dpi)
    , pace_(std::move(pace))
{
    progress_.chunkBytes = pace_.chunkBytes;
    // The callback holds `this`, so `progress_` must not be used once the box is gone.
    progress_.advanced = [this](std::int64_t done, std::int64_t total) { return Advanced(done, total); };
}

ProgressBox::~ProgressBox()
{
    // The window takes input again before the box goes, so the system hands it the activation.
    if (ownerDisabled_)
        EnableWindow(owner_, TRUE);
    if (box_) {
        // Cleared before DestroyWindow, which still sends messages to Proc.
        SetWindowLongPtrW(box_, GWLP_USERDATA, 0);
        DestroyWindow(box_);
    }
}

void ProgressBox::Create()
{
    static const bool registered = RegisterWindowClass(kClassName, Proc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    (void)registered;
    // No WS_VISIBLE: the box is made hidden, and Advanced shows it later.
    constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_BORDER | WS_CLIPCHILDREN;
    RECT outer{0, 0, Scale(kWidth), Scale(kHeight)};
    AdjustWindowRectEx(&outer, kStyle, FALSE, WS_EX_DLGMODALFRAME);
    // Centred over the window.
    RECT over;
    GetWindowRect(owner_, &over);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    // An owner from 100 to 900 and a box 320 wide give (100 + 900 - 320) / 2 = 340.
    const int left = (over.left + over.right - width) / 2;
    const int top = (over.top + over.bottom - height) / 2;
    box_ = CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, Widen(kApplicationTitle).c_str(), kStyle, left, top, width, height, owner_,
                           nullptr, GetModuleHandleW(nullptr), this);
    // `box_` stays null, so the work goes on without a box and a later report tries again.
    if (!box_)
        return;
    const auto add = [&](const wchar_t* type, const std::wstring& text, DWORD style, int id, RECT at) {
        HWND control = CreateWindowExW(0, type, text.c_str(), WS_CHILD | WS_VISIBLE | style, Scale(at.left), Scale(at.top),
                                       Scale(at.right - at.left), Scale(at.bottom - at.top), box_,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        return control;
    };
    add(WC_STATICW, Widen(std::string(ProgressText(work_))), SS_LEFT, kLabel, {12, 12, kWidth - 12, 28});
    add(PROGRESS_CLASSW, L"", 0, kBar, {12, 34, kWidth - 12, 52});
    if (OffersCancel(work_))
        add(WC_BUTTONW, Widen(kCancelCaption), WS_TABSTOP | BS_DEFPUSHBUTTON, kCancel, {kWidth - 87, 66, kWidth - 12, 89});
}

bool ProgressBox::Advanced(std::int64_t done, std::int64_t total)
{
    const Clock::time_point now = Clock::now();
    if (!box_) {
        // With the usual 500 ms the box is made, hidden, at the first report after 250 ms and
        // shown at the first one after 500 ms. A `showAfter` of zero does both at once.
        if (now - start_ < pace_.showAfter / 2)
            return true;
        Create();
        if (!box_)
            return true;
    } else if (now - lastUpdate_ < kUpdateEvery) {
        return !cancelled_;
    }
    lastUpdate_ = now;
    const BarProgress position = ProgressInBar(done, total);
    HWND bar = GetDlgItem(box_, kBar);
    // The range goes before the position, because the bar clips a position to the range it has.
    SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(position.total));
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position.done), 0);
    if (!IsWindowVisible(box_) && now - start_ >= pace_.showAfter) {
        // Input is taken from the owner only now; `ownerDisabled_` tells the destructor to give it
        // back.
        EnableWindow(owner_, FALSE);
        ownerDisabled_ = true;
        ShowWindow(box_, SW_SHOW);
        // Null for work that offers no Cancel, as Create then makes no button.
        if (HWND cancel = GetDlgItem(box_, kCancel))
            SetFocus(cancel);
        if (pace_.shown)
            pace_.shown(box_);
    }
    // While the box is hidden, messages stay in the queue, so nothing can cancel short work.
    if (IsWindowVisible(box_) && !HandleMessages())
        cancelled_ = true;
    return !cancelled_;
}

bool ProgressBox::HandleMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // PM_REMOVE has taken the quit message out of the queue, so it is posted again. Returning
        // at once matters: another turn of this loop would only fetch it again.
        if (message.message == WM_QUIT) {
            // For the message loop, once the work is over.
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        // Tab, Enter and Escape as in a dialog: Escape presses Cancel.
        if (IsDialogMessageW(box_, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

LRESULT CALLBACK ProgressBox::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = WindowOwner<ProgressBox>(hwnd, message, lParam);
    if (self) {
        switch (message) {
        case WM_COMMAND:
            // Escape sends IDCANCEL even when the box has no such button, hence the second test.
            if (LOWORD(wParam) == kCancel && OffersCancel(self->work_))
                self->cancelled_ = true;
            return 0;
        case WM_CLOSE:
            // The box's close button, or Alt+F4: Cancel where there is one; a save runs on.
            if (OffersCancel(self->work_))
                self->cancelled_ = true;
            // DefWindowProcW would destroy the box here and leave `box_` pointing at a dead
            // window.
            return 0;
        default:
            break;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The loudness strip beside the Windows window's grid, and the progress box that reading
// a song shows: the window made hidden, driven with messages, checked by its sizes, by
// where its rows lie and by the pixels the strip paints (WM_PRINTCLIENT).
#include "patterns/PatternFile.h"
#include "support/ToneSong.h"
#include "win32/Unit1.h"
#include "window/LoudnessStrip.h"
#include "window/WindowTexts.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Holds a hidden main window with a 100 ms interval and a short synthetic song, so that which rows
// carry a bar is known in advance.
class StripWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // COM is initialised before the window is made and released in TearDown after it is gone,
        // so the window lives wholly within it.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // The device list is empty, so the tests do not depend on the ports of the machine they
        // run on.
        window = std::make_unique<TLightF>(SystemPortOpener(E131Source{}), MakeSystemStepTimer, [] { return std::vector<DevicePort>{}; });
        // At 100 ms a step, rows 1 to 10 hear the tone and rows 11 to 30 the silence after it.
        window->UseSongOpener([](const std::string&) { return ToneSong::Open({{1000, 0.5}, {2000, 0.0}}); });
        SendMessageW(window->Control(TLightF::kSpeedTrackBar), TBM_SETPOS, TRUE, 100);
        // TBM_SETPOS moves the slider without telling its parent, so the scroll message a user's
        // drag would end with is sent by hand; the window takes the interval from that.
        SendMessageW(window->Handle(), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(window->Control(TLightF::kSpeedTrackBar)));
        Pump();
        // The row numbers below rest on this: 1000 ms of tone at 100 ms a step is 10 rows, and
        // 2000 ms of silence is 20 more.
        ASSERT_EQ(window->Timer().Interval(), 100);
    }

    void TearDown() override
    {
        window.reset();
        // Dispatches what the window's destruction left in the queue, so it does not reach the
        // next test.
        Pump();
        CoUninitialize();
    }

    // Handles what is queued now and returns as soon as the queue is empty; it does not wait for
    // messages still to come.
    static void Pump()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    int ClientWidth() const
    {
        RECT client;
        GetClientRect(window->Handle(), &client);
        return client.right;
    }

    // A rectangle of `from`'s client area in the window's.
    RECT InWindow(HWND from, RECT rect) const
    {
        // A RECT is laid out as two points, so a count of 2 converts both corners in one call.
        MapWindowPoints(from, window->Handle(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    // Whether the strip paints its bar colour a little inside row `row`, at its middle.
    bool BarShows(int row) const
    {
        const RECT bounds = window->Strip().RowBounds(row);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        RECT client;
        GetClientRect(window->Strip().Handle(), &client);
        // Made to match the screen, not the memory context: a new memory context holds a
        // monochrome bitmap, and one made to match it would have no colours to compare.
        HBITMAP picture = CreateCompatibleBitmap(screen, client.right, client.bottom);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, picture);
        SendMessageW(window->Strip().Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        // Bounds are in the strip's client area, like the picture: a row from 24 to 36 is read at
        // y 30, 3 pixels in from the left.
        const bool bar = GetPixel(dc, 3, (bounds.top + bounds.bottom) / 2) == LoudnessStripView::kBarColor;
        // A bitmap cannot be deleted properly while it is selected, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(picture);
        DeleteDC(dc);
        return bar;
    }

    std::unique_ptr<TLightF> window;
};

TEST_F(StripWindow, TheWindowWidensForTheStripOnlyWhileASongIsAttached)
{
    const int narrow = ClientWidth();
    HWND strip = window->Strip().Handle();
    EXPECT_FALSE(IsWindowVisible(strip));

    window->AttachSong(Player::Song{"tone.wav", 0ms}, false);
    Pump();
    // The growth is in layout units and is scaled as the window is: with a client area twice
    // kClientWidth, the strip adds twice kWindowGrowth.
    EXPECT_EQ(ClientWidth(), narrow + MulDiv(LoudnessStrip::kWindowGrowth, narrow, TLightF::kClientWidth));
    // The style bit is read because IsWindowVisible also asks about the parent, and this window
    // stays hidden.
    EXPECT_TRUE(GetWindowLongPtrW(strip, GWL_STYLE) & WS_VISIBLE);
    RECT stripRect;
    GetWindowRect(strip, &stripRect);
    RECT gridRect;
    GetWindowRect(window->Grid().Handle(), &gridRect);
    RECT removeRect;
    GetWindowRect(window->Control(TLightF::kRemBut), &removeRect);
    RECT boxRect;
    GetWindowRect(window->Control(TLightF::kActionBox), &boxRect);
    EXPECT_GT(stripRect.left, removeRect.right) << "right of the side buttons";
    EXPECT_LT(stripRect.right, boxRect.right) << "inside the steps' frame";
    EXPECT_EQ(stripRect.top, gridRect.top) << "from the grid's top";
    EXPECT_EQ(stripRect.bottom, gridRect.bottom) << "to its bottom";

    window->AttachSong(std::nullopt, false);
    Pump();
    EXPECT_EQ(ClientWidth(), narrow) << "exactly as without a song";
    EXPECT_FALSE(GetWindowLongPtrW(strip, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(StripWindow, TheStripsRowsLineUpWithTheGridsRowsAfterAScroll)
{
    window->AttachSong(Player::Song{"tone.wav", 0ms}, false);
    Pump();
    // Two lines down from the first step puts row 3 at the top.
    for (int i = 0; i < 2; ++i)
        SendMessageW(window->Grid().Handle(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    Pump();
    ASSERT_EQ(window->Grid().TopRow(), 3);
    const int last = window->Grid().TopRow() + window->Grid().StepRowsInView() - 1;
    ASSERT_GT(last, 11) << "both the tone's rows and the silence's are in view";
    RECT gridClient;
    GetClientRect(window->Grid().Handle(), &gridClient);
    for (int row = 3; row <= last; ++row) {
        const RECT inGrid = window->Grid().RowBounds(row);
        if (inGrid.bottom > gridClient.bottom)
            break;  // a bottom row shown in part
        // The grid and the strip each count from their own corner, so both rows are brought into
        // the window's coordinates before they are compared.
        const RECT gridRow = InWindow(window->Grid().Handle(), inGrid);
        const RECT stripRow = InWindow(window->Strip().Handle(), window->Strip().RowBounds(row));
        EXPECT_EQ(stripRow.top, gridRow.top) << "row " << row;
        EXPECT_EQ(stripRow.bottom, gridRow.bottom) << "row " << row;
        // Row 10 covers 900 to 1000 ms, the last of the tone, and shows a bar; row 11 starts at
        // 1000 ms, in the silence, and shows none.
        EXPECT_EQ(BarShows(row), row <= 10) << "row " << row;
    }
    // Row 2 now lies above the view, and a row out of view has empty bounds.
    const RECT scrolledOut = window->Strip().RowBounds(2);
    EXPECT_TRUE(IsRectEmpty(&scrolledOut));
}

TEST_F(StripWindow, ALongSongShowsAProgressBoxWhoseCancelLeavesTheStripSilent)
{
    window->UseSongOpener([](const std::string&) { return SlowToneSong::Open(5ms); });
    // The flags start opposite to what is expected, so the test fails if the box never shows.
    struct Seen {
        std::wstring label;
        bool cancel = false;
        bool windowEnabled = true;
    } seen;
    // No delay before the box, so that its showing does not hang on how fast the machine reads.
    window->progressPace.showAfter = 0ms;
    // Called while AttachSong is still at work, which is when the main window's disabled state can
    // be seen.
    window->progressPace.shown = [&](HWND box) {
        wchar_t label[128] = L"";
        GetWindowTextW(GetDlgItem(box, ProgressBox::kLabel), label, 128);
        seen.label = label;
        HWND cancel = GetDlgItem(box, ProgressBox::kCancel);
        seen.cancel = cancel != nullptr;
        seen.windowEnabled = IsWindowEnabled(window->Handle()) != FALSE;
        // Posted, so this callback returns before the box acts on its Cancel.
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(ProgressBox::kCancel, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    };
    window->AttachSong(Player::Song{"long.flac", 0ms}, false);
    Pump();
    EXPECT_EQ(seen.label, L"Reading the song...");
    EXPECT_TRUE(seen.cancel);
    EXPECT_FALSE(seen.windowEnabled) << "the window takes no input while the box shows";
    EXPECT_TRUE(IsWindowEnabled(window->Handle()));
    EXPECT_TRUE(GetWindowLongPtrW(window->Strip().Handle(), GWL_STYLE) & WS_VISIBLE) << "the song stays attached";
    // Cancelling drops the reading but not the song: the strip stays, without bars in the rows
    // where the fixture's own song has them.
    for (int row = 1; row <= 10; ++row)
        EXPECT_FALSE(BarShows(row)) << "row " << row;
}

TEST_F(StripWindow, ALongLoadShowsItsProgressBoxWithCancelToo)
{
    StepTable steps;
    // Row 0 is the header, so this is 2000 steps.
    steps.SetRowCount(2001);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "ravelon-progress-box.r";
    // The file functions are given UTF-8, so the name is copied byte by byte from u8string;
    // string() would use the system's code page.
    const std::u8string name = file.u8string();
    const std::string utf8(name.begin(), name.end());
    ASSERT_TRUE(SavePatternFile(steps, utf8, FileProgress{}).saved);
    std::vector<std::wstring> labels;
    std::vector<bool> cancels;
    window->progressPace.showAfter = 0ms;
    window->progressPace.chunkBytes = 1;
    // Cancel is noted but not pressed, so the load runs to its end and all 2001 rows arrive. One
    // entry in each list also shows that the box came up once.
    window->progressPace.shown = [&](HWND box) {
        wchar_t label[128] = L"";
        GetWindowTextW(GetDlgItem(box, ProgressBox::kLabel), label, 128);
        labels.emplace_back(label);
        cancels.push_back(GetDlgItem(box, ProgressBox::kCancel) != nullptr);
    };
    window->LoadFile(utf8);
    Pump();
    EXPECT_EQ(window->Steps().RowCount(), 2001);
    EXPECT_EQ(labels, std::vector<std::wstring>{L"Loading steps..."});
    EXPECT_EQ(cancels, std::vector<bool>{true});
    EXPECT_TRUE(IsWindowEnabled(window->Handle()));
    std::filesystem::remove(file);
}

} // namespace

// The Windows window itself, driven as a user would but with messages: made hidden
// (under Wine's null graphics driver there is no screen at all), pressed at the
// layout's places, its dialogs answered from a timer, and checked by its control
// texts and states, by the pixels it paints (WM_PRINTCLIENT) and by the bytes that
// reach LPT1, which scripts/wine-session leads to a file named in RAVELON_LPT1_CAPTURE.
#include "core/Examples.h"
#include "core/StepTable.h"
#include "win32/Unit1.h"
#include "win32/WideText.h"
#include "window/WindowTexts.h"

#include "support/windows/ThreadWindows.h"
#include "support/windows/Wine.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// What the next dialog gets: a typed file name and OK, or a button.
struct Answer {
    std::wstring fileName;
    int button = IDOK;
};

// Dialogs are modal: the timer runs in their own message loop and answers them there.
std::deque<Answer> answers;
std::vector<std::wstring> dialogTexts;
// The file types the last file dialog offered.
std::vector<std::wstring> fileTypes;
// The name each file dialog proposed before it was answered.
std::vector<std::wstring> proposedNames;
// What the next model's form gets done to it, given the form's window.
std::deque<std::function<void(HWND form)>> formAnswers;

BOOL CALLBACK CollectText(HWND child, LPARAM text)
{
    wchar_t type[16] = L"";
    GetClassNameW(child, type, 16);
    if (std::wstring(type) == L"Static") {
        wchar_t line[512] = L"";
        GetWindowTextW(child, line, 512);
        *reinterpret_cast<std::wstring*>(text) += line;
    }
    return TRUE;
}

void CALLBACK AnswerDialogs(HWND, UINT, UINT_PTR, DWORD)
{
    HWND form = VisibleThreadWindow(L"RavelonForm");
    if (form) {
        if (formAnswers.empty()) {
            PostMessageW(form, WM_CLOSE, 0, 0);
            return;
        }
        const auto answer = formAnswers.front();
        formAnswers.pop_front();
        answer(form);
        return;
    }
    HWND dialog = VisibleThreadWindow(L"#32770");
    if (!dialog)
        return;
    // A dialog nobody expected is cancelled, so the test fails on what it shows instead of hanging.
    const Answer answer = answers.empty() ? Answer{L"", IDCANCEL} : answers.front();
    if (!answers.empty())
        answers.pop_front();
    if (!answer.fileName.empty()) {
        // The name box of the file dialogs, a combo box or an edit by Windows' version.
        for (const int id : {0x47c, 0x480}) {
            if (HWND box = GetDlgItem(dialog, id)) {
                wchar_t proposed[512] = L"";
                GetWindowTextW(box, proposed, 512);
                proposedNames.emplace_back(proposed);
                SetWindowTextW(box, answer.fileName.c_str());
            }
        }
        dialogTexts.push_back(L"file dialog");
        fileTypes.clear();
        HWND types = GetDlgItem(dialog, 0x470);
        const int count = static_cast<int>(SendMessageW(types, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t type[256] = L"";
            SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(type));
            fileTypes.emplace_back(type);
        }
    } else {
        std::wstring text;
        EnumChildWindows(dialog, CollectText, reinterpret_cast<LPARAM>(&text));
        dialogTexts.push_back(text);
    }
    PostMessageW(dialog, WM_COMMAND, answer.button, 0);
}

// Public: the ways of closing are a table of calls on it.
class WindowSelfTest : public ::testing::Test {
public:
    void SetUp() override
    {
        answers.clear();
        dialogTexts.clear();
        fileTypes.clear();
        proposedNames.clear();
        formAnswers.clear();
        // As the program does: screen readers are answered with COM objects.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        timer_ = SetTimer(nullptr, 0, 10, AnswerDialogs);
        window_ = std::make_unique<TLightF>(SystemPortOpener(E131Source{}), MakeSystemStepTimer, [] { return std::vector<DevicePort>{}; });
        window_->beep = [this] { ++beeps_; };
        Pump();
    }

    void TearDown() override
    {
        window_.reset();
        KillTimer(nullptr, timer_);
        Pump();
        CoUninitialize();
    }

    TLightF& Window() { return *window_; }
    HWND Control(int id) { return window_->Control(id); }

    void Pump()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                continue;
            if (window_ && window_->PreTranslate(message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    // Runs the window until the condition holds; the limit only stops a hang.
    template <typename Condition>
    bool PumpUntil(Condition holds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!holds()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    void Click(int id)
    {
        SendMessageW(Control(id), BM_CLICK, 0, 0);
        Pump();
    }

    // A key as the keyboard sends it to the control that has the focus.
    void Key(int id, WPARAM key, bool control = false)
    {
        SetFocus(Control(id));
        BYTE keys[256]{};
        if (control)
            keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        PostMessageW(Control(id), WM_KEYDOWN, key, 1);
        PostMessageW(Control(id), WM_KEYUP, key, 0xC0000001);
        Pump();
        BYTE none[256]{};
        SetKeyboardState(none);
    }

    // A press on a grid cell, where the layout puts it; line 0 is the header row.
    void PressCell(UINT down, int column, int line, WPARAM keys = 0)
    {
        const LPARAM where = MAKELPARAM(column * 11 + 5, line * 12 + 5);
        SendMessageW(Control(TLightF::kGrid), down, keys, where);
        SendMessageW(Control(TLightF::kGrid), down == WM_LBUTTONDOWN ? WM_LBUTTONUP : down + 1, 0, where);
        Pump();
    }

    // What the port list offers, in order.
    std::vector<std::wstring> PortEntries()
    {
        std::vector<std::wstring> entries;
        HWND box = Control(TLightF::kLPTBox);
        const int count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[256] = L"";
            SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.emplace_back(text);
        }
        return entries;
    }

    // A pick in the port list as the user makes it: the box changes, then tells its window.
    void PickPort(int index)
    {
        SendMessageW(Control(TLightF::kLPTBox), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(Window().Handle(), WM_COMMAND, MAKEWPARAM(TLightF::kLPTBox, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(Control(TLightF::kLPTBox)));
        Pump();
    }

    std::wstring Text(int id)
    {
        wchar_t text[256] = L"";
        GetWindowTextW(Control(id), text, 256);
        return text;
    }

    // What the control paints now, as WM_PRINTCLIENT draws it.
    std::vector<COLORREF> Picture(int id, int& width)
    {
        RECT client;
        GetClientRect(Control(id), &client);
        width = client.right;
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP picture = CreateCompatibleBitmap(screen, client.right, client.bottom);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, picture);
        SendMessageW(Control(id), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x)
                pixels.push_back(GetPixel(dc, x, y));
        }
        SelectObject(dc, old);
        DeleteObject(picture);
        DeleteDC(dc);
        return pixels;
    }

    // How many pixels of a grid cell in view have the colour.
    int CellPixels(int column, int line, COLORREF color)
    {
        int width = 0;
        const std::vector<COLORREF> pixels = Picture(TLightF::kGrid, width);
        int count = 0;
        for (int y = line * 12; y < line * 12 + 11; ++y) {
            for (int x = column * 11; x < column * 11 + 10; ++x)
                count += pixels[static_cast<std::size_t>(y * width + x)] == color;
        }
        return count;
    }

    // How many pixels of the control's picture the test picks.
    template <typename Pick>
    int CountPixels(int id, Pick pick)
    {
        int width = 0;
        const std::vector<COLORREF> pixels = Picture(id, width);
        return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), pick));
    }

    // The pixels around the control's edge, as it paints itself.
    std::vector<COLORREF> EdgePixels(int id)
    {
        int width = 0;
        const std::vector<COLORREF> pixels = Picture(id, width);
        const int height = static_cast<int>(pixels.size()) / width;
        std::vector<COLORREF> edge;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                    edge.push_back(pixels[static_cast<std::size_t>(y * width + x)]);
            }
        }
        return edge;
    }

    // How much ink the control's font leaves for `text`: bold leaves more.
    int Ink(int id, const std::wstring& text)
    {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP canvas = CreateCompatibleBitmap(screen, 200, 40);
        ReleaseDC(nullptr, screen);
        HGDIOBJ oldBitmap = SelectObject(dc, canvas);
        HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Control(id), WM_GETFONT, 0, 0)));
        RECT all{0, 0, 200, 40};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        TextOutW(dc, 2, 2, text.c_str(), static_cast<int>(text.size()));
        int ink = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 200; ++x)
                ink += GetPixel(dc, x, y) != RGB(255, 255, 255);
        }
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        DeleteObject(canvas);
        DeleteDC(dc);
        return ink;
    }

    COLORREF LampColor(int channel)
    {
        int width = 0;
        const std::vector<COLORREF> pixels = Picture(TLightF::kLamp0 + channel, width);
        return pixels[static_cast<std::size_t>(9 * width + 6)];
    }

    std::unique_ptr<TLightF> window_;
    UINT_PTR timer_ = 0;
    int beeps_ = 0;
};

Bytes Captured(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path TemporaryFolder()
{
    wchar_t folder[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, folder);
    const std::filesystem::path path = std::filesystem::path(folder) / ("ravelon-window-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(path);
    return path;
}

} // namespace

TEST_F(WindowSelfTest, StartsWithTheLayoutsTextsAndTakesMouseEdits)
{
    wchar_t caption[256] = L"";
    GetWindowTextW(Window().Handle(), caption, 256);
    EXPECT_EQ(std::wstring(caption).rfind(L"Ravelon v", 0), 0u);
    EXPECT_EQ(Text(TLightF::kLPTBox), L"LPT1");
    EXPECT_EQ(Text(TLightF::kONOFFBut), L"ON");
    EXPECT_EQ(Text(TLightF::kTimeLabel), L"100");
    EXPECT_EQ(Text(TLightF::kExRadioGr), L"\u0415xamples");
    EXPECT_EQ(Window().Hint(TLightF::kSpeedTrackBar), L"Interval in miliseconds");
    EXPECT_EQ(Window().Hint(TLightF::kLPTBox), L"Select parallel port");
    EXPECT_EQ(Window().Hint(TLightF::kAddBut), L"Increment");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SendMessageW(Control(TLightF::kExample0 + i), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(Window().Steps().Cells(8, 0), "8");
    EXPECT_EQ(Window().Steps().Cells(0, 24), "24");
    EXPECT_EQ(SendMessageW(Control(TLightF::kSpeedTrackBar), TBM_GETRANGEMAX, 0, 0), 1000);

    // Left marks a cell, right the whole step, middle the channel in every step.
    PressCell(WM_LBUTTONDOWN, 2, 1);
    PressCell(WM_RBUTTONDOWN, 3, 3);
    PressCell(WM_MBUTTONDOWN, 5, 2);
    EXPECT_EQ(Window().Steps().Cells(2, 1), "X");
    EXPECT_EQ(Window().Steps().StepToByte(3) | 0x10, 0xFF);
    EXPECT_EQ(Window().Steps().Cells(5, 24), "X");
    EXPECT_EQ(Window().Steps().Cells(3, 1), "");
    // The mark is painted: text-coloured pixels in its cell, none in the empty one beside it.
    EXPECT_GT(CellPixels(2, 1, GetSysColor(COLOR_WINDOWTEXT)), 0);
    EXPECT_EQ(CellPixels(3, 1, GetSysColor(COLOR_WINDOWTEXT)), 0);

    // The grid's hint follows the pointer, in the one tool the grid has.
    const LRESULT tools = SendMessageW(Window().Tooltip(), TTM_GETTOOLCOUNT, 0, 0);
    SendMessageW(Control(TLightF::kGrid), WM_MOUSEMOVE, 0, MAKELPARAM(3 * 11 + 5, 7 * 12 + 5));
    EXPECT_EQ(Window().Hint(TLightF::kGrid), L"Col: 3,  Row: 7\n24 time lines");
    SendMessageW(Control(TLightF::kGrid), WM_MOUSEMOVE, 0, MAKELPARAM(4 * 11 + 5, 7 * 12 + 5));
    EXPECT_EQ(SendMessageW(Window().Tooltip(), TTM_GETTOOLCOUNT, 0, 0), tools);
    // A shift press extends the selection, and Fill marks it.
    PressCell(WM_LBUTTONDOWN, 6, 10);
    PressCell(WM_LBUTTONDOWN, 7, 11, MK_SHIFT);
    EXPECT_EQ(Window().Grid().Selection(), (CellRect{6, 10, 7, 11}));
    Click(TLightF::kFillBut2);
    EXPECT_EQ(Window().Steps().Cells(7, 11), "X");
    EXPECT_EQ(Window().Steps().Cells(6, 10), "X");
}

namespace {

struct HeardEvent {
    DWORD event;
    LONG child;
    bool operator==(const HeardEvent&) const = default;
};
std::vector<HeardEvent> heardEvents;

void CALLBACK HearEvent(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG child, DWORD, DWORD)
{
    if (object == OBJID_CLIENT)
        heardEvents.push_back({event, child});
}

VARIANT Part(long id)
{
    VARIANT part;
    part.vt = VT_I4;
    part.lVal = id;
    return part;
}

std::wstring Said(IAccessible* accessible, long id, HRESULT (STDMETHODCALLTYPE IAccessible::*ask)(VARIANT, BSTR*))
{
    BSTR text = nullptr;
    (accessible->*ask)(Part(id), &text);
    std::wstring said(text ? text : L"");
    SysFreeString(text);
    return said;
}

// What a screen reader finds for a control; released by the caller.
IAccessible* AccessibleOf(HWND control)
{
    IAccessible* accessible = nullptr;
    if (AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible), reinterpret_cast<void**>(&accessible)) != S_OK)
        return nullptr;
    return accessible;
}

long StateOf(IAccessible* accessible, long id)
{
    VARIANT state;
    VariantInit(&state);
    accessible->get_accState(Part(id), &state);
    return state.vt == VT_I4 ? state.lVal : 0;
}

} // namespace

// A screen reader learns the cells in view, each by its step and channel, whether it is lit,
// and which has the cursor; it hears the cursor move and a cell change.
TEST_F(WindowSelfTest, TheGridTellsScreenReadersTheCellsInViewAndTheCursor)
{
    IAccessible* grid = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(Control(TLightF::kGrid), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&grid)),
              S_OK);
    long count = 0;
    grid->get_accChildCount(&count);
    ASSERT_GT(count, 0);
    ASSERT_EQ(count % 8, 0);
    const long lines = count / 8;
    EXPECT_EQ(Said(grid, 1, &IAccessible::get_accName), L"Step 1, channel 1");
    EXPECT_EQ(Said(grid, count, &IAccessible::get_accName), L"Step " + std::to_wstring(lines) + L", channel 8");
    VARIANT role;
    VariantInit(&role);
    grid->get_accRole(Part(count), &role);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_CELL);
    // Step 2, channel 3 is part 11: lines of eight, from the top row in view.
    EXPECT_EQ(Said(grid, 11, &IAccessible::get_accValue), L"off");

    heardEvents.clear();
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_VALUECHANGE, nullptr, HearEvent, GetCurrentProcessId(),
                                               GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
    PressCell(WM_LBUTTONDOWN, 3, 2);
    Pump();
    EXPECT_EQ(Said(grid, 11, &IAccessible::get_accValue), L"on");
    EXPECT_NE(StateOf(grid, 11) & STATE_SYSTEM_CHECKED, 0);
    EXPECT_EQ(StateOf(grid, 12) & STATE_SYSTEM_CHECKED, 0);
    Key(TLightF::kGrid, VK_RIGHT);
    Pump();
    VARIANT focus;
    VariantInit(&focus);
    grid->get_accFocus(&focus);
    ASSERT_EQ(focus.vt, VT_I4);
    EXPECT_EQ(focus.lVal, 12);
    EXPECT_NE(StateOf(grid, 12) & STATE_SYSTEM_FOCUSED, 0);
    const auto heard = [](const HeardEvent& event) {
        return std::find(heardEvents.begin(), heardEvents.end(), event) != heardEvents.end();
    };
    for (const HeardEvent& event : {HeardEvent{EVENT_OBJECT_FOCUS, 11}, {EVENT_OBJECT_VALUECHANGE, 11}, {EVENT_OBJECT_FOCUS, 12}})
        EXPECT_TRUE(heard(event)) << event.event << " " << event.child;

    // Scrolled, the parts are the rows now in view, and readers are told to look again.
    EXPECT_FALSE(heard({EVENT_OBJECT_REORDER, CHILDID_SELF}));
    Key(TLightF::kGrid, VK_END, true);
    EXPECT_TRUE(PumpUntil([&] { return heard({EVENT_OBJECT_REORDER, CHILDID_SELF}); }));
    UnhookWinEvent(hook);
    const int top = Window().Grid().TopRow();
    ASSERT_GT(top, 1);
    EXPECT_EQ(Said(grid, 1, &IAccessible::get_accName), L"Step " + std::to_wstring(top) + L", channel 1");
    grid->Release();
}

namespace {

// The windows that sent each event of the kinds the hook listens to, in order.
std::vector<std::pair<DWORD, HWND>> heardFrom;

void CALLBACK HearEventFrom(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG, DWORD, DWORD)
{
    if (object == OBJID_CLIENT)
        heardFrom.emplace_back(event, hwnd);
}

} // namespace

// What a screen reader does through MSAA works as the mouse and keys do: a cell's default
// action ("toggle", as Space) turns it on or off, a button's presses it, Start / Stop is
// heard held down and "playing" and "stopped" are said as alerts; the port list's value is
// the port chosen; Tab reaches the buttons, and a click on one leaves the keyboard where it was.
TEST_F(WindowSelfTest, ScreenReadersToggleCellsPressButtonsAndHearPlaying)
{
    IAccessible* grid = AccessibleOf(Control(TLightF::kGrid));
    ASSERT_NE(grid, nullptr);
    // Step 2, channel 3 is part 11.
    EXPECT_EQ(Said(grid, 11, &IAccessible::get_accDefaultAction), L"toggle");
    EXPECT_EQ(grid->accDoDefaultAction(Part(11)), S_OK);
    EXPECT_EQ(Window().Steps().Cells(3, 2), "X");
    EXPECT_EQ(Said(grid, 11, &IAccessible::get_accValue), L"on");
    EXPECT_EQ(grid->accDoDefaultAction(Part(11)), S_OK);
    EXPECT_EQ(Window().Steps().Cells(3, 2), "");
    grid->Release();
    // Space turns the cell at the cursor alone.
    PressCell(WM_LBUTTONDOWN, 5, 4);
    ASSERT_EQ(Window().Steps().Cells(5, 4), "X");
    Key(TLightF::kGrid, VK_SPACE);
    EXPECT_EQ(Window().Steps().Cells(5, 4), "");
    Key(TLightF::kGrid, VK_SPACE);
    EXPECT_EQ(Window().Steps().Cells(5, 4), "X");
    EXPECT_EQ(Window().Steps().Cells(4, 4), "");

    const int rows = Window().Steps().RowCount();
    IAccessible* add = AccessibleOf(Control(TLightF::kAddBut));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(Said(add, CHILDID_SELF, &IAccessible::get_accDefaultAction), L"Press");
    EXPECT_EQ(add->accDoDefaultAction(Part(CHILDID_SELF)), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return Window().Steps().RowCount() == rows + 1; }));
    add->Release();

    IAccessible* ports = AccessibleOf(Control(TLightF::kLPTBox));
    ASSERT_NE(ports, nullptr);
    EXPECT_EQ(Said(ports, CHILDID_SELF, &IAccessible::get_accValue), L"LPT1");
    ports->Release();

    heardFrom.clear();
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_OBJECT_STATECHANGE, nullptr, HearEventFrom, GetCurrentProcessId(),
                                               GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
    IAccessible* onOff = AccessibleOf(Control(TLightF::kONOFFBut));
    ASSERT_NE(onOff, nullptr);
    EXPECT_EQ(onOff->accDoDefaultAction(Part(CHILDID_SELF)), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return Window().Timer().IsRunning(); }));
    EXPECT_NE(StateOf(onOff, CHILDID_SELF) & STATE_SYSTEM_PRESSED, 0);
    EXPECT_EQ(onOff->accDoDefaultAction(Part(CHILDID_SELF)), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return !Window().Timer().IsRunning(); }));
    onOff->Release();
    Pump();
    UnhookWinEvent(hook);
    const auto heard = [](DWORD event, HWND from) {
        return std::find(heardFrom.begin(), heardFrom.end(), std::pair{event, from}) != heardFrom.end();
    };
    EXPECT_TRUE(heard(EVENT_OBJECT_STATECHANGE, Control(TLightF::kONOFFBut))) << "Start / Stop's state is told";
    std::vector<std::wstring> alerts;
    for (const auto& [event, from] : heardFrom) {
        if (event != EVENT_SYSTEM_ALERT)
            continue;
        IAccessible* alert = AccessibleOf(from);
        ASSERT_NE(alert, nullptr);
        alerts.push_back(Said(alert, CHILDID_SELF, &IAccessible::get_accName));
        alert->Release();
    }
    // The alert object holds the last text said; each was said as it came.
    ASSERT_GE(alerts.size(), 2u);
    EXPECT_EQ(alerts.back(), L"stopped");

    // Tab from the grid reaches the first button; a click on a button leaves the keyboard on the grid.
    // Tab passes over what does not show, so the window shows.
    Window().Show(SW_SHOWNORMAL);
    Pump();
    SetFocus(Control(TLightF::kGrid));
    PostMessageW(Control(TLightF::kGrid), WM_KEYDOWN, VK_TAB, 1);
    PostMessageW(Control(TLightF::kGrid), WM_KEYUP, VK_TAB, 0xC0000001);
    Pump();
    EXPECT_EQ(GetFocus(), Control(TLightF::kLoadBut));
    SetFocus(Control(TLightF::kGrid));
    const LPARAM middle = MAKELPARAM(5, 5);
    SendMessageW(Control(TLightF::kFillBut), WM_LBUTTONDOWN, MK_LBUTTON, middle);
    SendMessageW(Control(TLightF::kFillBut), WM_LBUTTONUP, 0, middle);
    Pump();
    EXPECT_EQ(GetFocus(), Control(TLightF::kGrid));
}

TEST_F(WindowSelfTest, AnEditPlaysToTheParallelPortWithTheControlsLocked)
{
    const char* capture = std::getenv("RAVELON_LPT1_CAPTURE");
    if (capture == nullptr || *capture == '\0') {
        if (UnderWine())
            FAIL() << "RAVELON_LPT1_CAPTURE is not set: run the tests through scripts/wine-session";
        GTEST_SKIP() << "LPT1 leads to no capture on this system";
    }
    // Three steps: channel 1, channel 8, and all of them.
    for (int i = 0; i < 21; ++i)
        Click(TLightF::kRemBut);
    PressCell(WM_LBUTTONDOWN, 1, 1);
    PressCell(WM_LBUTTONDOWN, 8, 2);
    PressCell(WM_RBUTTONDOWN, 4, 3);
    ASSERT_EQ(Window().Steps().RowCount(), 4);
    // The interval at its least, with the keyboard on the track bar.
    Key(TLightF::kSpeedTrackBar, VK_HOME);
    EXPECT_EQ(Text(TLightF::kTimeLabel), L"1");

    const std::size_t before = Captured(capture).size();
    Click(TLightF::kONOFFBut);
    EXPECT_EQ(Text(TLightF::kONOFFBut), L"OFF");
    for (const int locked : {TLightF::kLPTBox, TLightF::kLoadBut, TLightF::kAddBut, TLightF::kRemBut, TLightF::kExample0, TLightF::kMusicBut})
        EXPECT_FALSE(IsWindowEnabled(Control(locked))) << locked;
    for (const int open : {TLightF::kSaveBut, TLightF::kFillBut, TLightF::kFillBut2, TLightF::kGrid, TLightF::kSpeedTrackBar})
        EXPECT_TRUE(IsWindowEnabled(Control(open))) << open;
    // Locked means locked: the shortcut of a locked button does nothing either.
    Key(TLightF::kGrid, VK_OEM_PLUS, true);
    EXPECT_EQ(Window().Steps().RowCount(), 4);

    // The window catches up: one of the three steps carries the red bar, and the lamps show a step.
    EXPECT_TRUE(PumpUntil([&] {
        for (int line = 1; line <= 3; ++line) {
            if (CellPixels(2, line, RGB(255, 0, 0)) > 0)
                return true;
        }
        return false;
    }));
    EXPECT_TRUE(PumpUntil([&] { return Captured(capture).size() >= before + 12; }));
    Click(TLightF::kONOFFBut);
    EXPECT_EQ(Text(TLightF::kONOFFBut), L"ON");
    EXPECT_TRUE(IsWindowEnabled(Control(TLightF::kLoadBut)));
    EXPECT_EQ(CellPixels(2, 1, RGB(255, 0, 0)) + CellPixels(2, 2, RGB(255, 0, 0)) + CellPixels(2, 3, RGB(255, 0, 0)), 0);

    const Bytes bytes = Captured(capture);
    const Bytes cycle{0x01, 0x80, 0xFF};
    // Played in order from step 1, round and round.
    ASSERT_GE(bytes.size(), before + 12);
    for (std::size_t i = before; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], cycle[(i - before) % 3]) << "byte " << i - before;
    // The lamps keep the byte played last, and tell screen readers the same.
    const std::uint8_t last = bytes.back();
    for (int channel = 0; channel < 8; ++channel) {
        const bool on = ((last >> channel) & 1u) != 0;
        EXPECT_EQ(LampColor(channel), on ? RGB(0, 255, 0) : RGB(255, 0, 0)) << channel;
        IAccessible* lamp = AccessibleOf(Control(TLightF::kLamp0 + channel));
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(Said(lamp, CHILDID_SELF, &IAccessible::get_accName), L"Channel " + std::to_wstring(channel + 1));
        EXPECT_EQ((StateOf(lamp, CHILDID_SELF) & STATE_SYSTEM_CHECKED) != 0, on) << channel;
        lamp->Release();
    }
}

TEST_F(WindowSelfTest, ThePictureButtonsAreNamedForScreenReadersAndShowNoText)
{
    const std::pair<int, ::Control> buttons[] = {
        {TLightF::kLoadBut, ::Control::Open},   {TLightF::kSaveBut, ::Control::Save},   {TLightF::kFillBut, ::Control::Invert},
        {TLightF::kFillBut2, ::Control::Fill},  {TLightF::kAddBut, ::Control::AddStep}, {TLightF::kRemBut, ::Control::RemoveStep},
        {TLightF::kMusicBut, ::Control::Music},
    };
    for (const auto& [id, control] : buttons) {
        IAccessible* button = AccessibleOf(Control(id));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(Said(button, CHILDID_SELF, &IAccessible::get_accName), Widen(std::string(TextOf(control).name)));
        button->Release();
        // The picture alone shows: no text-coloured pixel outside the 16 x 16 middle.
        int width = 0;
        const std::vector<COLORREF> pixels = Picture(id, width);
        const int height = static_cast<int>(pixels.size()) / width;
        int text = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool inPicture = std::abs(2 * x + 1 - width) <= 16 && std::abs(2 * y + 1 - height) <= 16;
                text += !inPicture && pixels[static_cast<std::size_t>(y * width + x)] == GetSysColor(COLOR_BTNTEXT);
            }
        }
        EXPECT_EQ(text, 0) << id;
    }
}

TEST_F(WindowSelfTest, OnOffShowsAGreenTriangleWhileStoppedAndARedOneWhilePlaying)
{
    const auto green = [](COLORREF c) { return GetGValue(c) >= 128 && GetRValue(c) < 64 && GetBValue(c) < 64; };
    const auto red = [](COLORREF c) { return GetRValue(c) >= 128 && GetGValue(c) < 64 && GetBValue(c) < 64; };
    EXPECT_GT(CountPixels(TLightF::kONOFFBut, green), 20);
    EXPECT_EQ(CountPixels(TLightF::kONOFFBut, red), 0);
    Click(TLightF::kONOFFBut);
    ASSERT_TRUE(Window().Timer().IsRunning());
    EXPECT_GT(CountPixels(TLightF::kONOFFBut, red), 20);
    EXPECT_EQ(CountPixels(TLightF::kONOFFBut, green), 0);
    // Screen readers hear it held down while it plays, by the name the other face gives it.
    IAccessible* onOff = AccessibleOf(Control(TLightF::kONOFFBut));
    ASSERT_NE(onOff, nullptr);
    EXPECT_NE(StateOf(onOff, CHILDID_SELF) & STATE_SYSTEM_PRESSED, 0);
    EXPECT_EQ(Said(onOff, CHILDID_SELF, &IAccessible::get_accName), L"Start / Stop");
    onOff->Release();
    Click(TLightF::kONOFFBut);
    EXPECT_GT(CountPixels(TLightF::kONOFFBut, green), 20);
    onOff = AccessibleOf(Control(TLightF::kONOFFBut));
    ASSERT_NE(onOff, nullptr);
    EXPECT_EQ(StateOf(onOff, CHILDID_SELF) & STATE_SYSTEM_PRESSED, 0);
    onOff->Release();
    IAccessible* about = AccessibleOf(Control(TLightF::kAbbBut));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(Said(about, CHILDID_SELF, &IAccessible::get_accName), L"About");
    about->Release();
}

TEST_F(WindowSelfTest, CaptionsAreBoldAndTheSpeedButtonsFlatUntilTheMouseIsOver)
{
    // Against the examples' normal weight, in the same words.
    const int normal = Ink(TLightF::kExample0, L"ON 100 About");
    for (const int id : {TLightF::kONOFFBut, TLightF::kTimeLabel, TLightF::kAbbBut, TLightF::kExitBut})
        EXPECT_GT(Ink(id, L"ON 100 About"), normal * 6 / 5) << id;

    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const auto isFace = [face](COLORREF c) { return c == face; };
    for (const int id : {TLightF::kLoadBut, TLightF::kSaveBut, TLightF::kFillBut, TLightF::kFillBut2, TLightF::kAddBut,
                         TLightF::kRemBut, TLightF::kMusicBut, TLightF::kAbbBut, TLightF::kExitBut, TLightF::kONOFFBut}) {
        const std::vector<COLORREF> edge = EdgePixels(id);
        EXPECT_TRUE(std::all_of(edge.begin(), edge.end(), isFace)) << "flat at rest: " << id;
    }
    // Under the mouse the edge shows, and goes when the mouse leaves.
    SendMessageW(Control(TLightF::kAddBut), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    std::vector<COLORREF> edge = EdgePixels(TLightF::kAddBut);
    EXPECT_FALSE(std::all_of(edge.begin(), edge.end(), isFace));
    SendMessageW(Control(TLightF::kAddBut), WM_MOUSELEAVE, 0, 0);
    edge = EdgePixels(TLightF::kAddBut);
    EXPECT_TRUE(std::all_of(edge.begin(), edge.end(), isFace));

    // The frame around ON is raised: light above and left, shadow below and right.
    int width = 0;
    const std::vector<COLORREF> frame = Picture(TLightF::kBevel1, width);
    EXPECT_EQ(frame.front(), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(frame.back(), GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(WindowSelfTest, ThePortListStandsAtTheLayoutsHeight)
{
    RECT box;
    GetWindowRect(Control(TLightF::kLPTBox), &box);
    EXPECT_EQ(box.bottom - box.top, 21);
    EXPECT_EQ(SendMessageW(Control(TLightF::kLPTBox), CB_GETITEMHEIGHT, 0, 0), 13);
    RECT client;
    GetClientRect(Window().Handle(), &client);
    EXPECT_EQ(client.right, TLightF::kClientWidth);
    EXPECT_EQ(client.bottom, TLightF::kClientHeight);
}

TEST_F(WindowSelfTest, TheTitleBarIsActiveFromTheStartWithTheKeyboardOnTheGrid)
{
    // What the window was last told about its title bar.
    static bool titleActive = false;
    static WNDPROC original = nullptr;
    titleActive = false;
    original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        Window().Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == WM_NCACTIVATE)
                titleActive = wParam != FALSE;
            return CallWindowProcW(original, hwnd, message, wParam, lParam);
        })));
    Window().Show(SW_SHOWNORMAL);
    Pump();
    EXPECT_TRUE(titleActive);
    EXPECT_EQ(GetActiveWindow(), Window().Handle());
    EXPECT_EQ(GetFocus(), Control(TLightF::kGrid));
    SetWindowLongPtrW(Window().Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
}

TEST_F(WindowSelfTest, EveryWayOfClosingAsksWhilePlayingAndClosesOnYes)
{
    struct Way {
        const char* name;
        std::function<void(WindowSelfTest&)> close;
    };
    const Way ways[] = {
        {"Exit", [](WindowSelfTest& test) { test.Click(TLightF::kExitBut); }},
        {"Escape in the grid", [](WindowSelfTest& test) { test.Key(TLightF::kGrid, VK_ESCAPE); }},
        {"Escape on the track bar", [](WindowSelfTest& test) { test.Key(TLightF::kSpeedTrackBar, VK_ESCAPE); }},
        {"Ctrl+Q", [](WindowSelfTest& test) { test.Key(TLightF::kGrid, 'Q', true); }},
        {"the close box", [](WindowSelfTest& test) {
             PostMessageW(test.Window().Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
             test.Pump();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Stopped, it closes without asking.
        window_ = std::make_unique<TLightF>(SystemPortOpener(E131Source{}), MakeSystemStepTimer, [] { return std::vector<DevicePort>{}; });
        way.close(*this);
        EXPECT_TRUE(PumpUntil([&] { return Window().Closed(); }));
        EXPECT_TRUE(dialogTexts.empty());

        // Playing, it asks; No keeps playing, Yes closes.
        window_ = std::make_unique<TLightF>(SystemPortOpener(E131Source{}), MakeSystemStepTimer, [] { return std::vector<DevicePort>{}; });
        Click(TLightF::kONOFFBut);
        answers.push_back({L"", IDNO});
        way.close(*this);
        EXPECT_TRUE(PumpUntil([] { return answers.empty(); }));
        Pump();
        EXPECT_FALSE(Window().Closed());
        EXPECT_TRUE(Window().Timer().IsRunning());
        answers.push_back({L"", IDYES});
        way.close(*this);
        EXPECT_TRUE(PumpUntil([&] { return Window().Closed(); }));
        EXPECT_FALSE(Window().Timer().IsRunning());
        ASSERT_EQ(dialogTexts.size(), 2u);
        EXPECT_EQ(dialogTexts[0], L"Quit now?");
        dialogTexts.clear();
    }
    // Escape where the examples have the keyboard does nothing.
    window_ = std::make_unique<TLightF>(SystemPortOpener(E131Source{}), MakeSystemStepTimer, [] { return std::vector<DevicePort>{}; });
    Key(TLightF::kExample0, VK_ESCAPE);
    EXPECT_FALSE(Window().Closed());
}

TEST_F(WindowSelfTest, SavesAndLoadsThroughTheDialogsAndByDrop)
{
    const std::filesystem::path folder = TemporaryFolder();
    const std::filesystem::path typed = folder / "song";
    std::filesystem::remove(folder / "song.r");
    PressCell(WM_RBUTTONDOWN, 1, 2);
    // Save adds the extension to a typed name.
    answers.push_back({typed.wstring(), IDOK});
    Click(TLightF::kSaveBut);
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(std::filesystem::exists(folder / "song.r"));
    EXPECT_EQ(fileTypes, (std::vector<std::wstring>{L"Ravelon files (*.r)", L"All files"}));

    PressCell(WM_RBUTTONDOWN, 1, 2);
    PressCell(WM_LBUTTONDOWN, 1, 5);
    // The edits since the save are asked about once the file is chosen.
    answers.push_back({(folder / "song.r").wstring(), IDOK});
    answers.push_back({L"", IDYES});
    Key(TLightF::kGrid, 'O', true);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(Window().Steps().StepToByte(2), 0xFF);
    // Open offers both kinds of file, each alone, then all; Save only patterns.
    EXPECT_EQ(fileTypes, (std::vector<std::wstring>{L"Ravelon files (*.r, *.rshow)", L"Patterns (*.r)", L"Shows (*.rshow)", L"All files"}));
    EXPECT_EQ(Window().Steps().Cells(1, 5), "");
    // Save proposes the name of the file loaded.
    proposedNames.clear();
    answers.push_back({L"not saved", IDCANCEL});
    Click(TLightF::kSaveBut);
    EXPECT_TRUE(answers.empty());
    EXPECT_NE(std::find(proposedNames.begin(), proposedNames.end(), L"song.r"), proposedNames.end());

    // A file that does not load says why, in a warning.
    dialogTexts.clear();
    answers.push_back({(folder / "missing.r").wstring(), IDOK});
    answers.push_back({L"", IDOK});
    Click(TLightF::kLoadBut);
    EXPECT_TRUE(answers.empty());
    ASSERT_EQ(dialogTexts.size(), 2u);
    EXPECT_NE(dialogTexts[1].find(L"missing.r"), std::wstring::npos) << std::filesystem::path(dialogTexts[1]).string();

    // A file dropped on the window loads as Open would.
    PressCell(WM_RBUTTONDOWN, 1, 2);
    const std::wstring name = (folder / "song.r").wstring();
    const std::size_t size = sizeof(DROPFILES) + (name.size() + 2) * sizeof(wchar_t);
    HGLOBAL drop = GlobalAlloc(GHND, size);
    auto* files = static_cast<DROPFILES*>(GlobalLock(drop));
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::copy(name.begin(), name.end(), reinterpret_cast<wchar_t*>(files + 1));
    GlobalUnlock(drop);
    dialogTexts.clear();
    answers.push_back({L"", IDYES});
    SendMessageW(Window().Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(dialogTexts, std::vector<std::wstring>{L"Discard unsaved changes?"});
    EXPECT_EQ(Window().Steps().StepToByte(2), 0xFF);
    std::filesystem::remove_all(folder);
}

TEST_F(WindowSelfTest, ExamplesAddAndRemoveAndTheBeep)
{
    Click(TLightF::kExample0 + 2);
    StepTable line;
    ApplyExample(line, kExamples[2]);
    EXPECT_EQ(Window().Steps().RowCount(), line.RowCount());
    for (int row = 1; row < line.RowCount(); ++row)
        EXPECT_EQ(Window().Steps().StepToByte(row), line.StepToByte(row)) << row;
    // Choosing the chosen example again changes nothing.
    PressCell(WM_RBUTTONDOWN, 1, 1);
    const std::uint8_t edited = Window().Steps().StepToByte(1);
    Click(TLightF::kExample0 + 2);
    EXPECT_EQ(Window().Steps().StepToByte(1), edited);
    // A file loaded: no example is checked, and the one before can be taken again.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "ravelon-example-after-load.r";
    std::ofstream(file, std::ios::binary) << "\x01\x02";
    answers.push_back({L"", IDYES});
    const std::u8string name = file.u8string();
    Window().LoadFile(std::string(name.begin(), name.end()));
    std::filesystem::remove(file);
    EXPECT_EQ(dialogTexts, std::vector<std::wstring>{L"Discard unsaved changes?"});
    dialogTexts.clear();
    EXPECT_EQ(Window().Steps().RowCount(), 3);
    EXPECT_EQ(SendMessageW(Control(TLightF::kExample0 + 2), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    Click(TLightF::kExample0 + 2);
    EXPECT_EQ(Window().Steps().RowCount(), line.RowCount());
    EXPECT_EQ(SendMessageW(Control(TLightF::kExample0 + 2), BM_GETCHECK, 0, 0), BST_CHECKED);

    const int rows = Window().Steps().RowCount();
    Click(TLightF::kAddBut);
    EXPECT_EQ(Window().Steps().RowCount(), rows + 1);
    SendMessageW(Control(TLightF::kGrid), WM_MOUSEMOVE, 0, MAKELPARAM(16, 17));
    EXPECT_NE(Window().Hint(TLightF::kGrid).find(std::to_wstring(rows) + L" time lines"), std::wstring::npos);
    Key(TLightF::kGrid, VK_OEM_MINUS, true);
    EXPECT_EQ(Window().Steps().RowCount(), rows);
    while (Window().Steps().RowCount() > 2)
        Click(TLightF::kRemBut);
    EXPECT_EQ(beeps_, 0);
    Click(TLightF::kRemBut);
    EXPECT_EQ(beeps_, 1);
    EXPECT_EQ(Window().Steps().RowCount(), 2);

    // A letter typed in the grid is no button's mnemonic; Alt with it is.
    Key(TLightF::kGrid, 'A');
    EXPECT_TRUE(dialogTexts.empty());
    // About shows its four lines.
    answers.push_back({L"", IDOK});
    Click(TLightF::kAbbBut);
    ASSERT_EQ(dialogTexts.size(), 1u);
    EXPECT_NE(dialogTexts[0].find(L"Bye!"), std::wstring::npos);
}

TEST_F(WindowSelfTest, AddsANetworkOutputThroughItsFormAndChoosesIt)
{
    const std::vector<std::wstring> before = PortEntries();
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(before[3], L"Add network output\u2026");
    PickPort(1);
    ASSERT_EQ(Text(TLightF::kLPTBox), L"LPT2");

    bool asked = false;
    formAnswers.push_back([&asked](HWND form) {
        asked = true;
        SetWindowTextW(GetDlgItem(form, 100 + 1), L"192.0.2.7");
        SetWindowTextW(GetDlgItem(form, 100 + 2), L"3");
        SendMessageW(form, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    PickPort(3);

    EXPECT_TRUE(asked);
    EXPECT_EQ(PortEntries(), (std::vector<std::wstring>{L"LPT1", L"LPT2", L"LPT3", L"E1.31 192.0.2.7 u3", L"Add network output\u2026",
                                                        L"Remove network output\u2026"}));
    EXPECT_EQ(Text(TLightF::kLPTBox), L"E1.31 192.0.2.7 u3");
    // The model was told of the new choice.
    EXPECT_EQ(Window().Hint(TLightF::kLPTBox), L"Select network output (E1.31 or Art-Net to a light controller)\nE1.31 192.0.2.7 u3");

    // Devices found again leave the output chosen.
    Window().RefreshPorts();
    EXPECT_EQ(Text(TLightF::kLPTBox), L"E1.31 192.0.2.7 u3");
}

TEST_F(WindowSelfTest, TheSessionsEndWritesTheUnsavedStepsAndTheSystemIsToldWhyWhileTheyAreUnsaved)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ravelon-session-end";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::u8string utf8 = folder.u8string();
    Window().KeepRecoveryCopiesIn(std::string(utf8.begin(), utf8.end()));
    EXPECT_EQ(Window().ShutdownBlockReason(), L"");

    PressCell(WM_LBUTTONDOWN, 2, 1);
    EXPECT_EQ(Window().ShutdownBlockReason(), L"Unsaved steps (a copy is kept for the next start)");
    EXPECT_EQ(SendMessageW(Window().Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE) << "nothing is lost: the session may end";
    std::string steps;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::wstring name = entry.path().filename().wstring();
        if (name.rfind(L"unsaved-", 0) == 0 && name.size() > 2 && name.substr(name.size() - 2) == L".r") {
            std::ifstream in(entry.path(), std::ios::binary);
            steps.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    ASSERT_EQ(steps.size(), 24u) << "written at the question, with no wait for the timer";
    EXPECT_EQ(steps[0], 0x02);
    SendMessageW(Window().Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_FALSE(Window().Closed()) << "a session that goes on keeps the window";

    // An example is a fresh start: nothing unsaved, nothing to tell.
    answers.push_back({L"", IDYES});
    Click(TLightF::kExample0);
    EXPECT_EQ(Window().ShutdownBlockReason(), L"");
    Window().Recovery().Settle();
    bool copyLeft = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        copyLeft = copyLeft || entry.path().filename().wstring().rfind(L"unsaved-", 0) == 0;
    EXPECT_FALSE(copyLeft);
    std::filesystem::remove_all(folder);
}

// The Music button stands below -, its key opens the model's form, and what the form takes
// attaches the song; T in the grid taps the tempo, and the slider and label follow.
TEST_F(WindowSelfTest, TheMusicButtonAttachesTheSongAndTTapsTheTempo)
{
    const auto placeOf = [this](int id) {
        RECT rect{};
        GetWindowRect(Control(id), &rect);
        MapWindowPoints(nullptr, Window().Handle(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    const RECT minus = placeOf(TLightF::kRemBut);
    const RECT music = placeOf(TLightF::kMusicBut);
    EXPECT_EQ(music.left, minus.left);
    EXPECT_EQ(music.right - music.left, minus.right - minus.left);
    // 232 against 192 in the box, at the screen's scale: 40 of the buttons' 25.
    EXPECT_EQ(music.top - minus.top, MulDiv(40, minus.bottom - minus.top, 25));
    EXPECT_EQ(Window().Hint(TLightF::kMusicBut), L"Music");

    const std::filesystem::path song = std::filesystem::temp_directory_path() / L"ravelon-music-self-test.wav";
    std::ofstream(song, std::ios::binary) << "RIFF";
    bool asked = false;
    formAnswers.push_back([&asked, &song](HWND form) {
        asked = true;
        SetWindowTextW(GetDlgItem(form, 100), song.wstring().c_str());
        SetWindowTextW(GetDlgItem(form, 101), L"-40");
        SendMessageW(form, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Key(TLightF::kGrid, 'M', true);
    Pump();
    EXPECT_TRUE(asked) << "Ctrl+M opens the form";
    ASSERT_TRUE(Window().Timer().AttachedSong().has_value());
    EXPECT_EQ(Window().Timer().AttachedSong()->offset, std::chrono::milliseconds(-40));
    EXPECT_TRUE(Window().HasUnsavedChanges());
    std::filesystem::remove(song);

    // An interval set elsewhere moves the slider, as the command line's does.
    CommandLine command;
    command.interval = 40;
    Window().UseCommandLine(command);
    EXPECT_EQ(SendMessageW(Control(TLightF::kSpeedTrackBar), TBM_GETPOS, 0, 0), 40);

    TapTempo::Clock::time_point now{};
    Window().UseTapClock([&now] { return now; });
    for (const int gap : {300, 320, 340}) {
        now += std::chrono::milliseconds(gap);
        Key(TLightF::kGrid, 'T');
        Pump();
    }
    EXPECT_EQ(Window().Timer().Interval(), 330);
    EXPECT_EQ(Text(TLightF::kTimeLabel), L"330");
    EXPECT_EQ(SendMessageW(Control(TLightF::kSpeedTrackBar), TBM_GETPOS, 0, 0), 330);
    // With Ctrl it is no tap.
    now += std::chrono::milliseconds(100);
    Key(TLightF::kGrid, 'T', true);
    Pump();
    now += std::chrono::milliseconds(100);
    Key(TLightF::kGrid, 'T');
    Pump();
    EXPECT_EQ(Window().Timer().Interval(), 287) << "(320 + 340 + 200) / 3, rounded";
}

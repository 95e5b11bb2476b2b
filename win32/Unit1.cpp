#include "win32/Unit1.h"

#include "core/Examples.h"
#include "patterns/PatternFileName.h"
#include "playback/DevicePorts.h"
#include "playback/windows/ComOnThisThread.h"
#include "win32/DialogFilters.h"
#include "win32/DrawnList.h"
#include "win32/FlatButton.h"
#include "win32/FormDialog.h"
#include "win32/Glyphs.h"
#include "win32/StatusLamp.h"
#include "win32/Terminal.h"
#include "win32/WideText.h"
#include "win32/WindowOwner.h"
#include "window/ExamplesFolder.h"
#include "window/LoudnessStrip.h"
#include "window/WindowTexts.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <string_view>

namespace {

constexpr wchar_t kClassName[] = L"RavelonMainWindow";

enum Anchor { kTopOnly, kBottom, kTopAndBottom };

// Newer calls, found at run time so the program still starts on Windows 7.
UINT WindowDpi(HWND hwnd)
{
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    static const auto call = reinterpret_cast<GetDpiForWindowCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (call && hwnd)
        return call(hwnd);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

RECT OuterRect(int width, int height, DWORD style, UINT dpi)
{
    RECT rect{0, 0, width, height};
    using AdjustCall = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto call = reinterpret_cast<AdjustCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    if (call)
        call(&rect, style, FALSE, 0, dpi);
    else
        AdjustWindowRectEx(&rect, style, FALSE, 0);
    return rect;
}

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME;

struct SpeedButton {
    int id;
    Control control;  // its words are the text table's
    Glyph glyph;
    RECT base;
    int anchor;
};

// Left, top, right, bottom in the client area at 96 dpi: the layout's places, each
// inside its group box.
constexpr SpeedButton kSpeedButtons[] = {
    {TLightF::kLoadBut, Control::Open, Glyph::OpenFolder, {296, 24, 321, 49}, kTopOnly},
    {TLightF::kSaveBut, Control::Save, Glyph::FloppyDisk, {296, 56, 321, 81}, kTopOnly},
    {TLightF::kFillBut, Control::Invert, Glyph::Invert, {296, 88, 321, 113}, kTopOnly},
    {TLightF::kFillBut2, Control::Fill, Glyph::Fill, {296, 120, 321, 145}, kTopOnly},
    {TLightF::kAddBut, Control::AddStep, Glyph::Plus, {296, 168, 321, 193}, kTopOnly},
    {TLightF::kRemBut, Control::RemoveStep, Glyph::Minus, {296, 200, 321, 225}, kTopOnly},
    {TLightF::kMusicBut, Control::Music, Glyph::Note, {296, 240, 321, 265}, kTopOnly},
    {TLightF::kAbbBut, Control::About, Glyph::Info, {8, 272, 73, 304}, kBottom},
    {TLightF::kExitBut, Control::Exit, Glyph::Cross, {80, 272, 145, 304}, kBottom},
};

std::wstring Wide(std::string_view text)
{
    return Widen(std::string(text));
}

// The keys a shortcut names, as Windows has them: "+" is also Shift with "=" and the
// keypad's, "-" also the keypad's.
std::vector<ACCEL> KeysOf(const Shortcut& shortcut, int id)
{
    const auto command = static_cast<WORD>(id);
    const BYTE modifiers = static_cast<BYTE>(FVIRTKEY | (shortcut.ctrl ? FCONTROL : 0) | (shortcut.alt ? FALT : 0));
    switch (shortcut.key) {
    case Key::None: return {};
    case Key::O: return {{modifiers, 'O', command}};
    case Key::S: return {{modifiers, 'S', command}};
    case Key::Q: return {{modifiers, 'Q', command}};
    case Key::I: return {{modifiers, 'I', command}};
    case Key::F: return {{modifiers, 'F', command}};
    case Key::A: return {{modifiers, 'A', command}};
    case Key::E: return {{modifiers, 'E', command}};
    case Key::M: return {{modifiers, 'M', command}};
    case Key::T: return {{modifiers, 'T', command}};
    case Key::F5: return {{modifiers, VK_F5, command}};
    case Key::Plus: return {{static_cast<BYTE>(modifiers | FSHIFT), VK_OEM_PLUS, command}, {modifiers, VK_ADD, command}};
    case Key::Equal: return {{modifiers, VK_OEM_PLUS, command}};
    case Key::Minus: return {{modifiers, VK_OEM_MINUS, command}, {modifiers, VK_SUBTRACT, command}};
    }
    return {};
}

// The window's controls by their ids.
constexpr std::pair<int, Control> kControlIds[] = {
    {TLightF::kLPTBox, Control::PortList},     {TLightF::kLoadBut, Control::Open},
    {TLightF::kSaveBut, Control::Save},        {TLightF::kFillBut, Control::Invert},
    {TLightF::kFillBut2, Control::Fill},       {TLightF::kAddBut, Control::AddStep},
    {TLightF::kRemBut, Control::RemoveStep},   {TLightF::kExRadioGr, Control::Examples},
    {TLightF::kONOFFBut, Control::OnOff},      {TLightF::kSpeedTrackBar, Control::Interval},
    {TLightF::kGrid, Control::Grid},           {TLightF::kAbbBut, Control::About},
    {TLightF::kExitBut, Control::Exit},        {TLightF::kMusicBut, Control::Music},
};

bool IsSpeedButton(int id)
{
    for (const SpeedButton& button : kSpeedButtons) {
        if (button.id == id)
            return true;
    }
    return id == TLightF::kONOFFBut;
}

} // namespace

TLightF::TLightF(PortOpener openPort, Player::TimerFactory makeTimer, DeviceFinder findDevices)
    : model_(std::make_unique<WindowModel>(static_cast<WindowView&>(*this), std::move(openPort), std::move(makeTimer)))
    , findDevices_(findDevices ? findDevices : &FindDevicePorts)
{
    static const bool registered = [] {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        type.lpfnWndProc = &TLightF::Proc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        type.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        type.lpszClassName = kClassName;
        return RegisterClassExW(&type) != 0;
    }();
    (void)registered;
    const RECT outer = OuterRect(kClientWidth, kClientHeight, kWindowStyle, 96);
    hwnd_ = CreateWindowExW(WS_EX_ACCEPTFILES, kClassName, Widen(WindowCaption()).c_str(), kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd_)
        throw std::runtime_error("The window could not be made.");
    BuildControls();
    BuildTooltips();
    BuildShortcuts();
    SetDpi(static_cast<int>(WindowDpi(hwnd_)));
    // The client area at the layout's size for this screen.
    const RECT scaled = OuterRect(Scale(kClientWidth), Scale(kClientHeight), kWindowStyle, static_cast<UINT>(dpi_));
    SetWindowPos(hwnd_, nullptr, 0, 0, scaled.right - scaled.left, scaled.bottom - scaled.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // FormCreate: the headers and step numbers written, LPT1 chosen.
    model_->Create();
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);
    }
    const std::size_t slash = program.find_last_of(L"\\/");
    program.resize(slash == std::wstring::npos ? 0 : slash);
    model_->OfferExamplesFrom(ExamplesFolderBeside(Narrow(program)));
}

TLightF::~TLightF()
{
    // From here on the output thread reads no step and posts nothing to this window.
    model_->StopForClose();
    grid_.reset();
    if (IsWindow(hwnd_)) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    if (shortcuts_)
        DestroyAcceleratorTable(shortcuts_);
    for (HICON icon : icons_)
        DestroyIcon(icon);
    if (onOffGlyph_)
        DestroyIcon(onOffGlyph_);
    if (font_)
        DeleteObject(font_);
    if (bold_)
        DeleteObject(bold_);
}

HWND TLightF::Add(const wchar_t* type, const wchar_t* text, DWORD style, int id, RECT base, int anchor, DWORD exStyle)
{
    HWND control = CreateWindowExW(exStyle, type, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, base.left, base.top,
                                   base.right - base.left, base.bottom - base.top, hwnd_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    placed_.push_back({control, base, anchor});
    return control;
}

void TLightF::BuildControls()
{
    // Made in keyboard order, which is also the order they lie on top of each other: the
    // grid and the buttons beside it, then the window's left side from the top (ON/OFF,
    // the interval, the port, the examples, About and Exit); the group boxes last, under
    // the rest. The flat buttons are Tab stops, so every command has a way in from the
    // keyboard, as on the other face; once pressed, a button gives the keyboard back to the
    // grid (Command).
    const auto addSpeedButton = [this](const SpeedButton& button) {
        // A button that shows only its picture keeps its name as its text, which screen
        // readers read and the button does not paint.
        const ControlText& words = TextOf(button.control);
        const bool pictureOnly = words.caption.empty();
        HWND control = Add(WC_BUTTONW, Wide(pictureOnly ? words.name : words.caption).c_str(), WS_TABSTOP | WS_GROUP | BS_OWNERDRAW, button.id,
                           button.base, button.anchor);
        FlatButton::Attach(control, Wide(words.name), !pictureOnly);
    };
    grid_ = std::make_unique<StringGrid>(model_->Steps(), hwnd_, kGrid);
    placed_.push_back({grid_->Handle(), {160, 24, 281, 297}, kTopAndBottom});
    grid_->onPress = [this](EditButton button, int column, int row) { model_->EditWithMouse(button, column, row); };
    grid_->onMove = [this](int column, int row) {
        const std::wstring hint = Widen(model_->GridHint(column, row));
        if (hint != gridHint_) {
            gridHint_ = hint;
            SetHint(grid_->Handle(), gridHint_);
        }
    };
    grid_->struck = [this](int column, int row) { return model_->StruckThrough(column, row); };
    grid_->onToggle = [this](int column, int row) { model_->ToggleWithKey(column, row); };
    // T taps the tempo; a key held down is one tap.
    grid_->onKey = [this](WPARAM key, bool repeated) {
        const ACCEL tap = KeysOf(kTapTempoKey, 0).front();
        const bool modified = GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
        if (key == tap.key && !modified && !repeated)
            model_->TapInterval();
    };
    // Right of the side buttons, from the grid's top to its bottom; shown, and the window
    // widened for it, only while a song is attached (ShowLoudnessStrip).
    strip_ = std::make_unique<LoudnessStripView>(
        *grid_, [this](int firstRow, int rows) { return model_->StripLevels(firstRow, rows); }, hwnd_, kStrip);
    placed_.push_back({strip_->Handle(), {321 + LoudnessStrip::kGap, 24, 321 + LoudnessStrip::kGap + LoudnessStrip::kWidth, 297}, kTopAndBottom});
    grid_->onScrolled = [this] { strip_->Invalidate(); };
    for (const SpeedButton& button : kSpeedButtons) {
        if (button.anchor == kTopOnly)
            addSpeedButton(button);
    }
    HWND onOff = Add(WC_BUTTONW, Wide(TextOf(Control::OnOff).caption).c_str(), WS_TABSTOP | WS_GROUP | BS_OWNERDRAW, kONOFFBut,
                     {24, 32, 129, 54}, kTopOnly);
    FlatButton::Attach(onOff, Wide(TextOf(Control::OnOff).name), true);

    HWND trackBar = Add(TRACKBAR_CLASSW, L"", WS_TABSTOP | WS_GROUP | TBS_HORZ | TBS_NOTICKS, kSpeedTrackBar, {16, 112, 134, 137}, kTopOnly);
    SendMessageW(trackBar, TBM_SETRANGEMIN, FALSE, Player::kMinInterval);
    SendMessageW(trackBar, TBM_SETRANGEMAX, FALSE, Player::kMaxInterval);
    SendMessageW(trackBar, TBM_SETLINESIZE, 0, 1);
    SendMessageW(trackBar, TBM_SETPAGESIZE, 0, 2);
    SendMessageW(trackBar, TBM_SETPOS, TRUE, model_->Timer().Interval());

    // The list drops down below its 21 pixels.
    HWND ports = Add(WC_COMBOBOXW, L"", WS_TABSTOP | WS_GROUP | WS_VSCROLL | DrawnList::kStyle, kLPTBox, {24, 64, 129, 64 + 160}, kTopOnly);
    DrawnList::TellScreenReaders(ports, Wide(TextOf(Control::PortList).name), Widen(Description(Control::PortList)));

    for (std::size_t i = 0; i < kExamples.size(); ++i) {
        const std::string_view name = ExampleName(kExamples[i]);
        const bool leftColumn = i < kExamplesPerColumn;
        const int left = leftColumn ? 16 : 88;
        const int top = 175 + static_cast<int>(i % kExamplesPerColumn) * 15;
        const DWORD style = BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
        Add(WC_BUTTONW, Widen(name).c_str(), style, kExample0 + static_cast<int>(i), {left, top, left + (leftColumn ? 70 : 52), top + 15}, kTopOnly);
    }

    for (const SpeedButton& button : kSpeedButtons) {
        if (button.anchor != kTopOnly)
            addSpeedButton(button);
    }
    Add(WC_STATICW, L"100", SS_CENTER, kTimeLabel, {24, 96, 129, 109}, kTopOnly);
    for (int i = 0; i < 8; ++i) {
        // Named as the grid's channel columns are.
        lamps_[static_cast<std::size_t>(i)] = StatusLamp::Create(hwnd_, kLamp0 + i, Widen(LampName(i + 1)));
        placed_.push_back({lamps_[static_cast<std::size_t>(i)], {16 + 16 * i, 236, 28 + 16 * i, 253}, kBottom});
    }
    Add(WC_STATICW, L"", SS_OWNERDRAW, kBevel1, {23, 31, 130, 55}, kTopOnly);
    Add(WC_BUTTONW, Widen(kControlFrameCaption).c_str(), BS_GROUPBOX, kCtrlGroup, {8, 8, 145, 153}, kTopOnly);
    Add(WC_BUTTONW, Wide(TextOf(Control::Examples).caption).c_str(), BS_GROUPBOX, kExRadioGr, {8, 160, 145, 209}, kTopAndBottom);
    Add(WC_BUTTONW, Widen(kStatusFrameCaption).c_str(), BS_GROUPBOX, kStatusBox, {8, 216, 145, 265}, kBottom);
    Add(WC_BUTTONW, Widen(kStepsFrameCaption).c_str(), BS_GROUPBOX, kActionBox, {152, 8, 329, 305}, kTopAndBottom);
}

void TLightF::BuildTooltips()
{
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Hints show as soon as the pointer rests, and the grid's two lines stay two lines.
    SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_INITIAL, 1);
    SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 400);
    for (const SpeedButton& button : kSpeedButtons)
        SetHint(Control(button.id), Wide(TextOf(button.control).hint));
    for (const ::Control control : {::Control::OnOff, ::Control::Interval, ::Control::PortList}) {
        for (const auto& [id, which] : kControlIds) {
            if (which == control)
                SetHint(Control(id), Wide(TextOf(control).hint));
        }
    }
    SetHint(grid_->Handle(), Widen(model_->GridHint(-1, -1)));
}

void TLightF::SetHint(HWND control, const std::wstring& hint)
{
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    // One tool a control: added the first time, its text replaced after that.
    TOOLINFOW existing{};
    existing.cbSize = sizeof existing;
    existing.hwnd = hwnd_;
    existing.uId = tool.uId;
    const bool known = SendMessageW(tooltip_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&existing)) != 0;
    tool.lpszText = const_cast<wchar_t*>(hint.c_str());
    SendMessageW(tooltip_, known ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::wstring TLightF::Hint(int id) const
{
    wchar_t text[512] = L"";
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(Control(id));
    tool.lpszText = text;
    SendMessageW(tooltip_, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
    return text;
}

void TLightF::BuildShortcuts()
{
    // Each goes as a click on its button would; the model presses only an enabled button.
    std::vector<ACCEL> keys;
    for (const ControlText& text : ControlTexts()) {
        for (const auto& [id, which] : kControlIds) {
            if (which != text.control)
                continue;
            for (const Shortcut& shortcut : text.keys) {
                const std::vector<ACCEL> accelerators = KeysOf(shortcut, id);
                keys.insert(keys.end(), accelerators.begin(), accelerators.end());
            }
        }
    }
    shortcuts_ = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

bool TLightF::PreTranslate(MSG& message)
{
    if (!hwnd_ || closed_)
        return false;
    if (TranslateAcceleratorW(hwnd_, shortcuts_, &message))
        return true;
    return IsDialogMessageW(hwnd_, &message) != 0;
}

void TLightF::SetDpi(int dpi)
{
    dpi_ = dpi;
    for (HFONT* font : {&font_, &bold_}) {
        if (*font)
            DeleteObject(*font);
    }
    font_ = MakeFont(FW_NORMAL, Widen(kWindowFont).c_str());
    // The bitmap face is not drawn bold at its small sizes on every system; its
    // outline successor always is, and looks the same.
    bold_ = MakeFont(FW_BOLD, L"Microsoft Sans Serif");
    for (const Placed& placed : placed_) {
        const int id = GetDlgCtrlID(placed.control);
        const bool bold = id == kONOFFBut || id == kTimeLabel || id == kAbbBut || id == kExitBut;
        SendMessageW(placed.control, WM_SETFONT, reinterpret_cast<WPARAM>(bold ? bold_ : font_), FALSE);
    }
    if (portProblem_)
        SendMessageW(portProblem_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    for (HICON icon : icons_)
        DestroyIcon(icon);
    icons_.clear();
    const int glyphSize = Scale(16);
    for (const SpeedButton& button : kSpeedButtons) {
        icons_.push_back(MakeGlyph(button.glyph, glyphSize));
        FlatButton::SetGlyph(Control(button.id), icons_.back(), glyphSize);
    }
    ShowOnOffGlyph(model_->Controls().Playing());
    SizePortList();
    grid_->SetDpi(dpi);
    Layout();
}

HFONT TLightF::MakeFont(int weight, const wchar_t* face) const
{
    return CreateFontW(-Scale(11), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}

void TLightF::SizePortList()
{
    HWND box = Control(kLPTBox);
    SendMessageW(box, CB_SETITEMHEIGHT, 0, Scale(13));
    // The selection field's height is set apart from the items', and the box's edge
    // comes on top of it, by an amount each system decides: measure it and make up
    // the difference to the box's height. The height asked for and the one reported
    // may differ by a constant too, so a second pass lands where the first aimed.
    auto field = static_cast<int>(SendMessageW(box, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (int pass = 0; pass < 2; ++pass) {
        RECT now;
        GetWindowRect(box, &now);
        field += Scale(21) - (now.bottom - now.top);
        SendMessageW(box, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}

void TLightF::ShowOnOffGlyph(bool playing)
{
    // Green while stopped, red while playing.
    HICON old = onOffGlyph_;
    onOffGlyph_ = MakeGlyph(playing ? Glyph::StopTriangle : Glyph::PlayTriangle, Scale(16));
    FlatButton::SetGlyph(Control(kONOFFBut), onOffGlyph_, Scale(16));
    if (old)
        DestroyIcon(old);
}

void TLightF::Layout()
{
    RECT client;
    GetClientRect(hwnd_, &client);
    // The window only grows taller: what is anchored to the bottom moves, what is
    // anchored top and bottom stretches.
    const int growth = std::max(0, static_cast<int>(client.bottom) - Scale(kClientHeight + messageLine_.Height()));
    HDWP moves = BeginDeferWindowPos(static_cast<int>(placed_.size()));
    for (const Placed& placed : placed_) {
        RECT rect{Scale(placed.base.left), Scale(placed.base.top), Scale(placed.base.right), Scale(placed.base.bottom)};
        if (placed.anchor == kBottom)
            OffsetRect(&rect, 0, growth);
        else if (placed.anchor == kTopAndBottom)
            rect.bottom += growth;
        moves = DeferWindowPos(moves, placed.control, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (portProblem_ && messageLine_.Shown())
        moves = DeferWindowPos(moves, portProblem_, nullptr, Scale(MessageLine::kLeft), Scale(kClientHeight) + growth,
                               Scale(MessageLine::kTextWidth), Scale(messageLine_.BoxHeight()), SWP_NOZORDER | SWP_NOACTIVATE);
    EndDeferWindowPos(moves);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void TLightF::Show(int how)
{
    // Centred on the screen the first time it shows.
    RECT window;
    GetWindowRect(hwnd_, &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    SetWindowPos(hwnd_, nullptr, area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(hwnd_, how);
    // The keyboard goes to the grid only now: a window given the focus while hidden is
    // active without its title bar showing it.
    SetFocus(grid_->Handle());
    UpdateWindow(hwnd_);
    // The devices are looked for once the window shows.
    RefreshPorts();
}

void TLightF::RefreshPorts()
{
    model_->PortsFound(findDevices_());
}

void TLightF::ShowPortList(const std::vector<PortListEntry>& entries, int chosen)
{
    HWND box = Control(kLPTBox);
    // The model shows the list again after every pick, from inside the box's own notification.
    if (entries != shownPorts_) {
        shownPorts_ = entries;
        SendMessageW(box, CB_RESETCONTENT, 0, 0);
        for (const PortListEntry& entry : entries)
            SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(entry.name).c_str()));
    }
    const bool moved = SendMessageW(box, CB_GETCURSEL, 0, 0) != chosen;
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    if (moved)
        NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, box, OBJID_CLIENT, CHILDID_SELF);
}

void TLightF::ShowExample(int index)
{
    for (int i = 0; i < static_cast<int>(kExamples.size()); ++i)
        SendMessageW(Control(kExample0 + i), BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TLightF::ClickButton(int id)
{
    for (const auto& [control, which] : kControlIds) {
        if (control == id)
            model_->Press(which);
    }
}

void TLightF::Command(int id, int code, HWND from)
{
    // Shortcuts come without a control; Escape comes as the dialog's Cancel.
    if (id == IDCANCEL) {
        HWND focus = GetFocus();
        if (GetParent(focus) != hwnd_)
            return;
        // The example buttons are the examples' control.
        int focusId = GetDlgCtrlID(focus);
        if (focusId >= kExample0 && focusId < kExample0 + static_cast<int>(kExamples.size()))
            focusId = kExRadioGr;
        for (const auto& [controlId, which] : kControlIds) {
            if (controlId == focusId && EscapeCloses(which))
                model_->RequestClose();
        }
        return;
    }
    if (id >= kExample0 && id < kExample0 + static_cast<int>(kExamples.size())) {
        if (code == BN_CLICKED && SendMessageW(from, BM_GETCHECK, 0, 0) == BST_CHECKED)
            model_->ChooseExample(id - kExample0);
        return;
    }
    if (id == kLPTBox) {
        if (code == CBN_DROPDOWN) {
            model_->PortListOpens();
            RefreshPorts();
        } else if (code == CBN_SELCHANGE) {
            model_->PortPicked(static_cast<int>(SendMessageW(from, CB_GETCURSEL, 0, 0)));
        }
        return;
    }
    if (IsSpeedButton(id) && (code == BN_CLICKED || from == nullptr)) {
        // Speed buttons never keep the keyboard: it goes back to the grid, after a click and
        // after Space on a button reached with Tab alike.
        if (from && GetFocus() == from)
            SetFocus(grid_->Handle());
        ClickButton(id);
    }
}

void TLightF::Drop(HDROP drop)
{
    // One file, and only while Open could be pressed.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::wstring name;
    if (count == 1) {
        name.resize(DragQueryFileW(drop, 0, nullptr, 0) + 1);
        name.resize(DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size())));
    }
    DragFinish(drop);
    if (!name.empty() && model_->AcceptsDrop())
        model_->Load(Narrow(name));
}

LRESULT CALLBACK TLightF::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* window = WindowOwner<TLightF>(hwnd, message, lParam);
    if (!window)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCCREATE)
        window->hwnd_ = hwnd;
    return window->OnMessage(message, wParam, lParam);
}

LRESULT TLightF::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_HSCROLL:
        if (reinterpret_cast<HWND>(lParam) == Control(kSpeedTrackBar))
            model_->ChangeInterval(static_cast<int>(SendMessageW(Control(kSpeedTrackBar), TBM_GETPOS, 0, 0)));
        return 0;
    case kCatchUpMessage:
        catchUpPosted_.store(false);
        model_->CatchUp();
        return 0;
    case kAskToCloseMessage:
        model_->AskToCloseFromEventLoop();
        return 0;
    case WM_TIMER:
        if (wParam != kRecoveryTimer)
            return DefWindowProcW(hwnd_, message, wParam, lParam);
        KillTimer(hwnd_, kRecoveryTimer);
        model_->KeepRecoveryCopy();
        return 0;
    case WM_QUERYENDSESSION:
        // The session ends: the unsaved steps are written now, so nothing holds it up;
        // while they were unsaved the system had their name to show (ShowUnsaved).
        model_->SessionEnding(false);
        return TRUE;
    case WM_ENDSESSION:
        // Edits since the question are kept too. The process may end once this returns;
        // the copy stays for the next start.
        if (wParam && model_->Recovery().Pending())
            model_->SessionEnding(false);
        return 0;
    case WM_CLOSE:
        switch (model_->CloseRequested()) {
        case CloseConfirmation::Verdict::Close:
            DestroyWindow(hwnd_);
            break;
        case CloseConfirmation::Verdict::Refuse:
            break;
        case CloseConfirmation::Verdict::RefuseAndAskLater:
            PostMessageW(hwnd_, kAskToCloseMessage, 0, 0);
            break;
        }
        return 0;
    case WM_DESTROY:
        // Nothing is written to the port on the way out.
        model_->StopForClose();
        closed_ = true;
        PostQuitMessage(0);
        return 0;
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item.CtlType == ODT_BUTTON) {
            FlatButton::Draw(item);
        } else if (item.CtlType == ODT_COMBOBOX) {
            DrawnList::DrawItem(item);
        } else if (item.CtlID == kBevel1) {
            // A raised frame around ON.
            RECT frame = item.rcItem;
            FillRect(item.hDC, &frame, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(item.hDC, &frame, BDR_RAISEDINNER, BF_RECT);
        }
        return TRUE;
    }
    case WM_MEASUREITEM: {
        // The port list's items; SizePortList sets them again for each screen.
        auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        item.itemHeight = static_cast<UINT>(Scale(13));
        return TRUE;
    }
    case WM_DROPFILES:
        Drop(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_SIZE:
        Layout();
        return 0;
    case WM_GETMINMAXINFO: {
        // The width stays; the height only grows.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        const RECT outer = OuterRect(Scale(ClientWidth()), Scale(kClientHeight + messageLine_.Height()), kWindowStyle, static_cast<UINT>(dpi_));
        limits->ptMinTrackSize = {outer.right - outer.left, outer.bottom - outer.top};
        limits->ptMaxTrackSize.x = outer.right - outer.left;
        return 0;
    }
    case WM_DPICHANGED: {
        SetDpi(HIWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SETCURSOR: {
        // The buttons, the list and the interval show the hand.
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(wParam));
        if (IsSpeedButton(id) || id == kLPTBox || id == kSpeedTrackBar) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
    default:
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

void TLightF::ShowControls(const ControlStates& states)
{
    for (const auto& [id, which] : kControlIds) {
        const bool enabled = states.Enabled(which);
        EnableWindow(Control(id), enabled);
        if (id == kExRadioGr) {
            for (int i = 0; i < static_cast<int>(kExamples.size()); ++i)
                EnableWindow(Control(kExample0 + i), enabled);
        }
    }
    HWND onOff = Control(kONOFFBut);
    FlatButton::SetDown(onOff, states.Playing());
    SetWindowTextW(onOff, Widen(states.OnOffCaption()).c_str());
    ShowOnOffGlyph(states.Playing());
}

void TLightF::ShowLamps(std::uint8_t stepByte)
{
    for (std::size_t c = 0; c < lamps_.size(); ++c)
        StatusLamp::SetOn(lamps_[c], ((stepByte >> c) & 1u) != 0);
}

void TLightF::ShowInterval(int milliseconds)
{
    SetWindowTextW(Control(kTimeLabel), std::to_wstring(milliseconds).c_str());
    // The slider follows an interval set elsewhere (the taps, the command line); a position
    // set by message tells no one, so the model hears nothing back.
    HWND slider = Control(kSpeedTrackBar);
    if (SendMessageW(slider, TBM_GETPOS, 0, 0) != milliseconds)
        SendMessageW(slider, TBM_SETPOS, TRUE, milliseconds);
}

void TLightF::ShowPortProblem(const std::string& text)
{
    if (!portProblem_) {
        portProblem_ = CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, hwnd_,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPortProblem)), GetModuleHandleW(nullptr), nullptr);
        SendMessageW(portProblem_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    }
    MessageLine::Change change{};
    std::wstring shown;
    if (text.empty()) {
        change = messageLine_.Hide();
    } else {
        const auto heightOf = [this](const std::string& cut) { return TextHeightAt96Dpi(Widen(cut)); };
        change = messageLine_.Show(heightOf(text), TextHeightAt96Dpi(std::wstring(MessageLine::kMostLines - 1, L'\n')));
        shown = Widen(CutToFit(text, [&](const std::string& cut) { return messageLine_.Fits(heightOf(cut)); }));
    }
    SetWindowTextW(portProblem_, shown.c_str());
    ShowWindow(portProblem_, text.empty() ? SW_HIDE : SW_SHOWNA);
    if (change.heightAfter != change.heightBefore) {
        RECT client;
        GetClientRect(hwnd_, &client);
        const int height = static_cast<int>(client.bottom) - Scale(change.heightBefore) + Scale(change.heightAfter);
        const RECT outer = OuterRect(static_cast<int>(client.right), height, kWindowStyle, static_cast<UINT>(dpi_));
        SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Layout();
    }
}

void TLightF::Announce(const std::string& text)
{
    // The message line's reason is its own alert: a reader finds the line where it shows.
    const std::wstring said = Widen(text);
    wchar_t shown[1024] = L"";
    if (portProblem_ && IsWindowVisible(portProblem_) && GetWindowTextW(portProblem_, shown, 1024) > 0 && said == shown) {
        NotifyWinEvent(EVENT_SYSTEM_ALERT, portProblem_, OBJID_CLIENT, CHILDID_SELF);
        return;
    }
    if (!notice_) {
        notice_ = CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, hwnd_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kNotice)), GetModuleHandleW(nullptr), nullptr);
    }
    SetWindowTextW(notice_, said.c_str());
    NotifyWinEvent(EVENT_SYSTEM_ALERT, notice_, OBJID_CLIENT, CHILDID_SELF);
}

int TLightF::TextHeightAt96Dpi(const std::wstring& text) const
{
    // Wrapped as the static control wraps it, in the window's font at this screen's size.
    HDC dc = GetDC(hwnd_);
    const HGDIOBJ old = SelectObject(dc, font_);
    RECT box{0, 0, Scale(MessageLine::kTextWidth), 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    return MulDiv(box.bottom - box.top, 96, dpi_) + 1;
}

void TLightF::ShowPortHint(const std::string& hint)
{
    SetHint(Control(kLPTBox), Widen(hint));
}

CellRect TLightF::GridSelection() const
{
    return grid_->Selection();
}

int TLightF::GridTopRow() const
{
    return grid_->TopRow();
}

void TLightF::ScrollGridTo(int topRow)
{
    grid_->ScrollTo(topRow);
}

void TLightF::StepsChanged()
{
    grid_->TableChanged();
    strip_->Invalidate();
}

int TLightF::ClientWidth() const
{
    return kClientWidth + (stripShown_ ? LoudnessStrip::kWindowGrowth : 0);
}

void TLightF::ShowLoudnessStrip(bool shown)
{
    strip_->Invalidate();
    if (shown == stripShown_)
        return;
    stripShown_ = shown;
    for (Placed& placed : placed_) {
        if (placed.control == Control(kActionBox))
            placed.base.right = 329 + (shown ? LoudnessStrip::kWindowGrowth : 0);
    }
    // The height stays as the user left it; the width is the layout's, with or without the strip.
    RECT window;
    GetWindowRect(hwnd_, &window);
    RECT client;
    GetClientRect(hwnd_, &client);
    const int frameWidth = (window.right - window.left) - client.right;
    SetWindowPos(hwnd_, nullptr, 0, 0, Scale(ClientWidth()) + frameWidth, window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(strip_->Handle(), shown ? SW_SHOWNA : SW_HIDE);
    Layout();
}

void TLightF::RepaintGrid()
{
    grid_->CellsChanged();
}

void TLightF::RepaintRows(std::initializer_list<int> rows)
{
    grid_->UpdateRows(rows);
}

void TLightF::RepaintGridNow()
{
    grid_->RepaintNow();
}

namespace {

// Each label followed by its patterns, the list ending in an empty label; Windows' names
// match either case. Save's: the pattern files first and chosen, then all files.
std::wstring SaveDialogFilters()
{
    using namespace std::string_literals;
    return Widen(std::string(kPatternFilesLabel)) + L"\0*.r\0"s + Widen(std::string(kAllFilesLabel)) + L"\0*.*\0\0"s;
}

std::string ChooseFile(HWND owner, const std::string& folder, bool save, const std::string& proposed = {})
{
    std::wstring name(32768, L'\0');
    const std::wstring proposedName = Widen(proposed);
    if (proposedName.size() < name.size())
        std::copy(proposedName.begin(), proposedName.end(), name.begin());
    const std::wstring start = Widen(folder);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    const std::wstring filters = save ? SaveDialogFilters() : DialogFilterText(OpenDialogFilters());
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    // Any name goes through: one that cannot be opened is simply not loaded, and Save
    // replaces a file without asking (it never loses the old one when writing fails).
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    // The dialog shows the shell's folders, which are COM objects.
    EnterComOnThisThread();
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen)
        return {};
    return Narrow(name.c_str());
}

} // namespace

std::string TLightF::ChooseFileToOpen(const std::string& folder)
{
    return ChooseFile(hwnd_, folder, false);
}

std::string TLightF::ChooseFileToSave(const std::string& folder, const std::string& name)
{
    return ChooseFile(hwnd_, folder, true, name);
}

std::optional<Form::Values> TLightF::AskForm(const Form& form)
{
    return AskFormDialog(hwnd_, font_, dpi_, form);
}

bool TLightF::Confirm(const std::string& question)
{
    return MessageBoxW(hwnd_, Widen(question).c_str(), Widen(kConfirmCaption).c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void TLightF::Inform(const std::string& text)
{
    MessageBoxW(hwnd_, Widen(text).c_str(), Widen(kApplicationTitle).c_str(), MB_OK);
}

void TLightF::Warn(const std::string& text)
{
    MessageBoxW(hwnd_, Widen(text).c_str(), Widen(kApplicationTitle).c_str(), MB_OK | MB_ICONWARNING);
}

std::unique_ptr<WorkProgress> TLightF::ShowProgress(FileWork work)
{
    return std::make_unique<ProgressBox>(hwnd_, work, font_, dpi_, progressPace);
}

void TLightF::Beep()
{
    beep();
}

void TLightF::TellTerminal(const std::string& line)
{
    Terminal::Error(line + "\n");
}

std::string TLightF::DisplayText(const std::string& systemText) const
{
    // The system's side gives UTF-8 on Windows.
    return systemText;
}

void TLightF::Close()
{
    SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void TLightF::WakeForRecoveryIn(std::chrono::milliseconds delay)
{
    // At least a tick: a zero elapse is taken as the timer's shortest anyway.
    SetTimer(hwnd_, kRecoveryTimer, static_cast<UINT>(std::clamp<std::chrono::milliseconds::rep>(delay.count(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM)), nullptr);
}

void TLightF::ShowUnsaved(bool unsaved, const std::string& pattern)
{
    if (unsaved) {
        blockReason_ = Widen(UnsavedStepsReason(pattern));
        ShutdownBlockReasonCreate(hwnd_, blockReason_.c_str());
    } else {
        blockReason_.clear();
        ShutdownBlockReasonDestroy(hwnd_);
    }
}

void TLightF::WakeFromOutputThread()
{
    if (!catchUpPosted_.exchange(true))
        PostMessageW(hwnd_, kCatchUpMessage, 0, 0);
}

#pragma once
// The main window in plain Win32 and the common controls: playback controls,
// examples, status lamps, About and Exit, and the step grid with its command
// buttons. It builds the controls at the layout's 96-dpi places scaled for the
// monitor, hands each event to the window model (which decides), and draws what
// the model tells it as its WindowView.

#include "playback/Player.h"
#include "playback/SystemPortWriter.h"
#include "win32/LoudnessStripView.h"
#include "win32/ProgressBox.h"
#include "win32/StringGrid.h"
#include "window/MessageLine.h"
#include "window/WindowModel.h"
#include "window/WindowView.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TLightF final : private WindowView {
public:
    // The messages and ids tests drive the window with.
    static constexpr UINT kCatchUpMessage = WM_APP + 1;
    static constexpr UINT kAskToCloseMessage = WM_APP + 2;
    // The window's own timer that wakes the recovery copy.
    static constexpr UINT_PTR kRecoveryTimer = 27;
    enum Id : int {
        kGrid = 100,
        kSpeedTrackBar,
        kLPTBox,
        kExample0,  // and the three after it
        kLoadBut = kExample0 + 4,
        kSaveBut,
        kFillBut,
        kFillBut2,
        kAddBut,
        kRemBut,
        kONOFFBut,
        kAbbBut,
        kExitBut,
        kTimeLabel,
        kLamp0,  // and the seven after it
        kBevel1 = kLamp0 + 8,
        kCtrlGroup,
        kExRadioGr,
        kStatusBox,
        kActionBox,
        kPortProblem,
        kNotice,
        kMusicBut,
        kStrip,
    };
    static constexpr int kClientWidth = 337;
    static constexpr int kClientHeight = 313;

    using PortOpener = WindowModel::PortOpener;
    using DeviceFinder = std::vector<DevicePort> (*)();

    // Makes the window, hidden; Show() shows it centred on its screen. The port opener
    // carries the installation's network identity (see LoadStartingSettings).
    explicit TLightF(PortOpener openPort, Player::TimerFactory makeTimer = MakeSystemStepTimer, DeviceFinder findDevices = nullptr);
    ~TLightF() override;
    TLightF(const TLightF&) = delete;
    TLightF& operator=(const TLightF&) = delete;

    // The system's beep; tests listen for it here.
    std::function<void()> beep = [] { MessageBeep(MB_OK); };
    // How long loads, saves and readings of a song go before their progress box shows;
    // tests show it at once and act on it.
    ProgressPace progressPace;

    HWND Handle() const { return hwnd_; }
    HWND Control(int id) const { return GetDlgItem(hwnd_, id); }
    const StringGrid& Grid() const { return *grid_; }
    // The song's loudness beside the grid, shown while a song is attached.
    const LoudnessStripView& Strip() const { return *strip_; }
    const StepTable& Steps() const { return model_->Steps(); }
    const Player& Timer() const { return model_->Timer(); }
    // What the port list offers and which port is chosen.
    const PortListModel& Ports() const { return model_->Ports(); }
    // The example the steps come from, -1 for none.
    int ChosenExample() const { return model_->ChosenExample(); }
    // The tooltip each control shows now, and the tooltip control that shows them.
    std::wstring Hint(int id) const;
    HWND Tooltip() const { return tooltip_; }
    // Whether the window has closed.
    bool Closed() const { return closed_; }

    void Show(int how);
    void LoadFile(const std::string& name) { model_->Load(name); }
    // The recovery copy of unsaved steps: kept in `folder` (made by `makeFolder` before the
    // first copy), and what processes now gone left there offered, one by one.
    void KeepRecoveryCopiesIn(const std::string& folder, std::function<int()> makeFolder = {})
    {
        model_->KeepRecoveryCopiesIn(folder, std::move(makeFolder));
    }
    void OfferLeftBehindSteps() { model_->OfferLeftBehindSteps(); }
    const RecoveryCopy& Recovery() const { return model_->Recovery(); }
    bool HasUnsavedChanges() const { return model_->HasUnsavedChanges(); }
    // What the system was told of this window's unsaved steps before the session ends; "" for nothing.
    const std::wstring& ShutdownBlockReason() const { return blockReason_; }
    // The network outputs remembered from the last run, and where they are kept.
    // `problem`: why the outputs will not be remembered, "" when they will.
    void UseNetworkSettings(NetworkSettings settings, WindowModel::SettingsSaver save, const std::string& problem = "")
    {
        model_->UseNetworkSettings(std::move(settings), std::move(save), problem);
    }
    // Chooses a network output for this run only (--output): listed, not remembered.
    void PlayToNetworkOutput(const NetworkAddress& output) { model_->PlayToNetworkOutput(output); }
    // The interval and the song given on the command line.
    void UseCommandLine(const CommandLine& command) { model_->UseCommandLine(command); }
    // The clock the grid's tap key is timed by; tests give their own.
    void UseTapClock(TapTempo::Now now) { model_->UseTapClock(std::move(now)); }
    // The song that plays with the steps, or none (see WindowModel::AttachSong), and how
    // it is opened for the loudness strip; tests give songs of their own.
    void AttachSong(std::optional<Player::Song> song, bool byUser) { model_->AttachSong(std::move(song), byUser); }
    void UseSongOpener(SongOpener open) { model_->UseSongOpener(std::move(open)); }
    // Looks for the devices again.
    void RefreshPorts();
    // Message handling the message loop does for the window: shortcuts and dialog keys.
    bool PreTranslate(MSG& message);

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void BuildControls();
    void BuildTooltips();
    void BuildShortcuts();
    void Layout();
    void SetDpi(int dpi);
    HFONT MakeFont(int weight, const wchar_t* face) const;
    // The port list's closed height and its items' height, at this screen's scale.
    void SizePortList();
    void ShowOnOffGlyph(bool playing);
    void Command(int id, int code, HWND from);
    void ClickButton(int id);
    void Drop(HDROP drop);
    int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }
    // The client area's width at 96 dpi: wider by the loudness strip while it shows.
    int ClientWidth() const;
    HWND Add(const wchar_t* type, const wchar_t* text, DWORD style, int id, RECT base, int anchor, DWORD exStyle = 0);
    void SetHint(HWND control, const std::wstring& hint);
    // How high `text` stands wrapped across the message line, in the layout's pixels.
    int TextHeightAt96Dpi(const std::wstring& text) const;

    // What the model asks of this window.
    void ShowControls(const ControlStates& states) override;
    void ShowLamps(std::uint8_t stepByte) override;
    void ShowInterval(int milliseconds) override;
    void ShowPortHint(const std::string& hint) override;
    void ShowPortList(const std::vector<PortListEntry>& entries, int chosen) override;
    void ShowExample(int index) override;
    void ShowPortProblem(const std::string& text) override;
    void Announce(const std::string& text) override;
    CellRect GridSelection() const override;
    int GridTopRow() const override;
    void ScrollGridTo(int topRow) override;
    void StepsChanged() override;
    void RepaintGrid() override;
    void RepaintRows(std::initializer_list<int> rows) override;
    void RepaintGridNow() override;
    std::string ChooseFileToOpen(const std::string& folder) override;
    std::string ChooseFileToSave(const std::string& folder, const std::string& name) override;
    bool Confirm(const std::string& question) override;
    std::optional<Form::Values> AskForm(const Form& form) override;
    void Inform(const std::string& text) override;
    void Warn(const std::string& text) override;
    std::unique_ptr<WorkProgress> ShowProgress(FileWork work) override;
    void WakeForRecoveryIn(std::chrono::milliseconds delay) override;
    void ShowUnsaved(bool unsaved, const std::string& pattern) override;
    void Beep() override;
    void TellTerminal(const std::string& line) override;
    std::string DisplayText(const std::string& systemText) const override;
    void Close() override;
    void WakeFromOutputThread() override;
    void ShowLoudnessStrip(bool shown) override;

    struct Placed {
        HWND control;
        RECT base;  // at 96 dpi, in the window's client area
        int anchor;
    };

    HWND hwnd_ = nullptr;
    // Before the grid, which shows its steps.
    std::unique_ptr<WindowModel> model_;
    std::unique_ptr<StringGrid> grid_;
    std::unique_ptr<LoudnessStripView> strip_;
    bool stripShown_ = false;
    DeviceFinder findDevices_;
    // The port list's entries as the box shows them, so an unchanged list is not made again.
    std::vector<PortListEntry> shownPorts_;
    std::vector<Placed> placed_;
    std::array<HWND, 8> lamps_{};
    HWND tooltip_ = nullptr;
    HACCEL shortcuts_ = nullptr;
    HFONT font_ = nullptr;
    HFONT bold_ = nullptr;
    std::vector<HICON> icons_;
    HICON onOffGlyph_ = nullptr;
    int dpi_ = 96;
    // Why the lights stay dark, under About and Exit while the port fails; the window grows
    // by its height (at 96 dpi) for as long as it shows, and gives it back after.
    HWND portProblem_ = nullptr;
    // What screen readers are told that no control of the window shows as it is said
    // ("playing", "stopped"): text of no size, which an alert has them read.
    HWND notice_ = nullptr;
    MessageLine messageLine_;
    bool closed_ = false;
    std::wstring blockReason_;
    std::wstring gridHint_;
    // Set by the output thread when it posts a catch-up, cleared here when it runs, so a
    // busy window gets one message, not a queue of them. Only this flag crosses threads;
    // hwnd_ is set before playback can start and never changes while it plays.
    std::atomic<bool> catchUpPosted_{false};
};

#pragma once
// The main window in Qt: playback controls, examples, status lamps, About and
// Exit, and the step grid with its command buttons. It builds the controls,
// hands each event to the window model (which decides), and draws what the
// model tells it as its WindowView.

#include "core/StepTable.h"
#include "playback/Player.h"
#include "playback/PortWriter.h"
#include "playback/SystemPortWriter.h"
#include "ui/FileDialog.h"
#include "ui/FileWorkProgress.h"
#include "ui/FormDialog.h"
#include "ui/MessageBoxes.h"
#include "window/MessageLine.h"
#include "window/WindowModel.h"
#include "window/WindowView.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QButtonGroup;
class QDragEnterEvent;
class QDropEvent;
class QMimeData;
class QFrame;
class QGroupBox;
class QLabel;
class QPainter;
class QSlider;
class QTimer;
class QToolButton;
class LoudnessStripView;
class PortBox;
class ScreenReaderNotice;
class StatusLamp;
class StringGrid;
class ThreadWaker;
struct CellColors;

class TLightF : public QWidget, private WindowView {
    Q_OBJECT

    // First, so that the steps it holds outlive the grid that shows them.
    std::unique_ptr<WindowModel> model_;

public:
    static constexpr int kClientWidth = 337;
    static constexpr int kClientHeight = 313;

    // Makes the writer for the chosen port when playback starts.
    using PortOpener = WindowModel::PortOpener;

    explicit TLightF(PortOpener openPort = SystemPortOpener(E131Source{}), Player::TimerFactory makeTimer = MakeSystemStepTimer,
                     QWidget* parent = nullptr);
    ~TLightF() override;

    // The controls, as the window is known by them.
    QGroupBox* ActionBox = nullptr;
    QGroupBox* StatusBox = nullptr;
    QToolButton* LoadBut = nullptr;
    QToolButton* SaveBut = nullptr;
    // Inverts the selected cells.
    QToolButton* FillBut = nullptr;
    // Fills (marks) the selected cells.
    QToolButton* FillBut2 = nullptr;
    QGroupBox* CtrlGroup = nullptr;
    QToolButton* ONOFFBut = nullptr;
    StatusLamp* D0 = nullptr;
    StatusLamp* D1 = nullptr;
    StatusLamp* D3 = nullptr;
    StatusLamp* D2 = nullptr;
    StatusLamp* D5 = nullptr;
    StatusLamp* D4 = nullptr;
    StatusLamp* D7 = nullptr;
    StatusLamp* D6 = nullptr;
    QSlider* SpeedTrackBar = nullptr;
    QGroupBox* ExRadioGr = nullptr;
    QToolButton* ExitBut = nullptr;
    QToolButton* AbbBut = nullptr;
    // Not a clock: the player, which the model owns and an output thread drives.
    const Player* Timer = nullptr;
    PortBox* LPTBox = nullptr;
    QLabel* TimeLabel = nullptr;
    // Why the lights stay dark, shown only while the port fails.
    QLabel* PortProblem() const { return portProblem_; }
    FileDialog OpenDialog;
    FileDialog SaveDialog;
    QList<QPixmap> ImageList;
    StringGrid* Grid = nullptr;
    QFrame* Bevel1 = nullptr;
    QToolButton* AddBut = nullptr;
    QToolButton* RemBut = nullptr;
    // The song that plays with the steps, and where they start in it.
    QToolButton* MusicBut = nullptr;
    // The song's loudness beside the grid, shown while a song is attached.
    LoudnessStripView* Strip() const { return strip_; }

    // Message boxes and the beep; tests answer them.
    MessageBoxes Boxes;
    // How loads and saves go chunk by chunk; tests slow them down to see their progress.
    FileWorkPace FilePace;
    // The model's forms (the network output's dialog); tests fill them in.
    std::function<std::optional<Form::Values>(QWidget* parent, const Form& form)> FormDialogs = FormDialog::Ask;

    // The network outputs remembered from the last run, and where they are kept.
    // `problem`: why the outputs will not be remembered, "" when they will.
    void UseNetworkSettings(NetworkSettings settings, WindowModel::SettingsSaver save, const std::string& problem = "");
    // Chooses a network output for this run only (--output): listed, not remembered.
    void PlayToNetworkOutput(const NetworkAddress& output);
    // The interval and the song given on the command line.
    void UseCommandLine(const CommandLine& command) { model_->UseCommandLine(command); }
    // The clock the grid's tap key is timed by; tests give their own.
    void UseTapClock(TapTempo::Now now) { model_->UseTapClock(std::move(now)); }
    // The song that plays with the steps, or none (see WindowModel::AttachSong), and how
    // it is opened for the loudness strip; tests give songs of their own.
    void AttachSong(std::optional<Player::Song> song, bool byUser) { model_->AttachSong(std::move(song), byUser); }
    void UseSongOpener(SongOpener open) { model_->UseSongOpener(std::move(open)); }

    // Handlers.
    void ONOFFButClick(bool down);
    void SpeedTrackBarChange(int position);
    void FormCreate();
    void LoadButClick();
    void SaveButClick();
    void GridMouseDown(Qt::MouseButton button, int column, int row);
    void FillButClick();
    void FillBut2Click();
    void TimerTimer();
    void GridDrawCell(QPainter& painter, int column, int row, const QRect& rect, const CellColors& colors);
    void ExitButClick();
    void AbbButClick();
    void AddButClick();
    void RemButClick();
    void MusicButClick();
    void FormCloseQuery(bool& canClose);
    void GridMouseMove(int column, int row);
    void ExRadioGrClick(int index);
    void SpeedTrackBarKeyDown(int key);

    // Operations the handlers share.
    std::uint8_t StepToByte(int row) const { return Steps().StepToByte(row); }
    void ByteToStep(int value, int row) { model_->WriteStepByte(value, row); }
    void RenumberSteps() { model_->NumberSteps(); }
    void ToggleCell(int column, int row);
    // Loads a pattern file as Load does once a name is chosen, with the same refusals and
    // messages. The name is the file system's bytes, whatever their encoding.
    void LoadFile(const std::string& systemName);
    // The recovery copy of unsaved steps: kept in `folder`, and what processes now gone
    // left there offered, one by one.
    void KeepRecoveryCopiesIn(const std::string& folder, std::function<int()> makeFolder = {});
    void OfferLeftBehindSteps();
    // The session ends or the process was told to end: the copy is written now. With
    // `mayAsk` the user is told of unsaved changes and may keep the session; returns
    // whether it may end.
    bool SessionEnding(bool mayAsk);
    bool HasUnsavedChanges() const { return model_->HasUnsavedChanges(); }
    const RecoveryCopy& Recovery() const { return model_->Recovery(); }
    // The lamps show the step byte just played.
    void RefreshStatus(std::uint8_t value);

    // The row the next tick plays; 1 while stopped.
    int CurrentStep() const { return Timer->CurrentStep(); }
    const StepTable& Steps() const { return model_->Steps(); }
    // What the port list offers and which port is chosen.
    const PortListModel& Ports() const { return model_->Ports(); }
    // The example the steps come from, -1 for none.
    int ChosenExample() const { return model_->ChosenExample(); }
    // Lamps in channel order, D0 first.
    const std::array<StatusLamp*, 8>& Lamps() const { return lamps_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildControls();
    void BuildControlGroup();
    void BuildExamples();
    void BuildStatus();
    void BuildActions();
    // Keyboard shortcuts for the buttons, and the names screen readers give the controls.
    void BuildShortcuts();
    void NameForScreenReaders();
    // Puts the anchored controls where the window's height, less the port's message, has them.
    void PlaceControls();
    // The pattern file a drag brings, or "" when it brings anything else or Load is locked.
    std::string DroppedFile(const QMimeData* dropped) const;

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
    void Inform(const std::string& text) override;
    void Warn(const std::string& text) override;
    std::unique_ptr<WorkProgress> ShowProgress(FileWork work) override;
    std::optional<Form::Values> AskForm(const Form& form) override;
    void Beep() override;
    void TellTerminal(const std::string& line) override;
    std::string DisplayText(const std::string& systemText) const override;
    void Close() override;
    void WakeFromOutputThread() override;
    void WakeForRecoveryIn(std::chrono::milliseconds delay) override;
    void ShowLoudnessStrip(bool shown) override;

    // How the output thread tells the window there is a new step to show.
    ThreadWaker* waker_ = nullptr;
    QTimer* recoveryTimer_ = nullptr;
    QButtonGroup* examples_ = nullptr;
    std::array<StatusLamp*, 8> lamps_{};
    bool centred_ = false;
    // Why the lights stay dark, below About and Exit while the port fails, and the room it takes.
    QLabel* portProblem_ = nullptr;
    MessageLine messageLine_;
    // What screen readers are told wherever the focus is.
    ScreenReaderNotice* notice_ = nullptr;
    LoudnessStripView* strip_ = nullptr;
};

// The one main window of the program.
extern TLightF* LightF;

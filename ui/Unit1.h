#pragma once
// The main window: playback controls, examples, status lamps, About and Exit,
// and the step grid with its command buttons. Each handler reads its controls,
// calls one operation of the sequence, pattern-file or playback code, and
// updates the view.

#include "core/StepTable.h"
#include "playback/Player.h"
#include "playback/PortWriter.h"
#include "playback/SystemPortWriter.h"
#include "ui/FileDialog.h"
#include "ui/FileWorkProgress.h"
#include "ui/MessageBoxes.h"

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
class QToolButton;
class PortBox;
class StatusLamp;
class StringGrid;
class ThreadWaker;
struct CellColors;

class TLightF : public QWidget {
    Q_OBJECT

    // First, so that it outlives the player and the grid that show it.
    StepTable steps_;

public:
    static constexpr int kClientWidth = 337;
    static constexpr int kClientHeight = 313;

    // Makes the writer for the chosen port when playback starts.
    using PortOpener = std::function<std::shared_ptr<PortWriter>(const PortAddress& port)>;

    explicit TLightF(PortOpener openPort = MakeSystemPortWriter, Player::TimerFactory makeTimer = MakeSystemStepTimer,
                     QWidget* parent = nullptr);
    ~TLightF() override;

    // The controls, as the window is known by them.
    QGroupBox* ActionBox = nullptr;
    QGroupBox* StatusBox = nullptr;
    QToolButton* LoadBut = nullptr;
    QToolButton* SaveBut = nullptr;
    QToolButton* FillBut = nullptr;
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
    std::unique_ptr<Player> Timer;
    PortBox* LPTBox = nullptr;
    QLabel* TimeLabel = nullptr;
    FileDialog OpenDialog;
    FileDialog SaveDialog;
    QList<QPixmap> ImageList;
    StringGrid* Grid = nullptr;
    QFrame* Bevel1 = nullptr;
    QToolButton* AddBut = nullptr;
    QToolButton* RemBut = nullptr;

    // Message boxes and the beep; tests answer them.
    MessageBoxes Boxes;
    // How loads and saves go chunk by chunk; tests slow them down to see their progress.
    FileWorkPace FilePace;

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
    void FormCloseQuery(bool& canClose);
    void GridMouseMove(int column, int row);
    void ExRadioGrClick(int index);
    void SpeedTrackBarKeyDown(int key);

    // Operations the handlers share.
    std::uint8_t StepToByte(int row) const { return steps_.StepToByte(row); }
    void ByteToStep(int value, int row) { steps_.ByteToStep(value, row); }
    void RenumberSteps() { steps_.RenumberSteps(); }
    void ToggleCell(int column, int row);
    // Loads a pattern file as Load does once a name is chosen, with the same refusals and messages.
    void LoadFile(const QString& name);
    // The lamps show the step byte just played.
    void RefreshStatus(std::uint8_t value);

    // The row the next tick plays; 1 while stopped.
    int CurrentStep() const { return Timer->CurrentStep(); }
    const StepTable& Steps() const { return steps_; }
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
    // The pattern file a drag brings, or "" when it brings anything else or Load is locked.
    QString DroppedFile(const QMimeData* dropped) const;
    void SetPlayingControlsEnabled(bool enabled);
    // Closes the window, first asking "Quit now?" while playing.
    void RequestClose();
    // Tells of a port that starts failing once on standard error, and keeps the port
    // list's hint saying why for as long as it fails.
    void ReportPort(PortState latest);
    // The port list's hint while its port works.
    static QString PortHint();

    PortOpener openPort_;
    // How the output thread tells the window there is a new step to show.
    ThreadWaker* waker_ = nullptr;
    QButtonGroup* examples_ = nullptr;
    std::array<StatusLamp*, 8> lamps_{};
    // The step that carries the red bar: the one played last, as far as the window has caught up.
    int struckStep_ = 0;
    // The port of the current run and its device, for the failure messages. The writer
    // itself is the output thread's: a device held open is closed when the thread ends.
    std::string portName_;
    std::string portDevice_;
    // Port failures of this run already told of; the reason shown while it fails.
    std::uint32_t reportedFailures_ = 0;
    QString portReason_;
    bool centred_ = false;
    // "Quit now?" is up or about to be, or its answer was Yes.
    bool askingToQuit_ = false;
    bool quitConfirmed_ = false;
    // Where the Open and Save dialogs start: the folder last loaded from or saved to in this run.
    QString lastFolder_;
};

// The one main window of the program.
extern TLightF* LightF;

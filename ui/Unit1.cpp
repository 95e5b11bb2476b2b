#include "ui/Unit1.h"

#include "core/Editing.h"
#include "core/Examples.h"
#include "patterns/PatternFile.h"
#include "patterns/PatternFileName.h"
#include "playback/GridFollowing.h"
#include "playback/PortFailures.h"
#include "ui/Credits.h"
#include "ui/Glyphs.h"
#include "ui/ImmediateToolTipStyle.h"
#include "ui/PortBox.h"
#include "ui/StatusLamp.h"
#include "ui/StringGrid.h"
#include "ui/SystemText.h"
#include "ui/ThreadWaker.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QAccessible>
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>

#include <cstdio>

TLightF* LightF = nullptr;

namespace {

// What the pattern file code takes as a file name: on Windows UTF-8, which it widens for the
// system; elsewhere the bytes the file system knows the name by.
std::string FileSystemName(const QString& name)
{
#ifdef _WIN32
    return name.toStdString();
#else
    return QFile::encodeName(name).toStdString();
#endif
}


QToolButton* MakeSpeedButton(QWidget* parent, const QRect& bounds, const QString& text, const QString& hint, const QPixmap& glyph)
{
    auto* button = new QToolButton(parent);
    button->setGeometry(bounds);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(hint);
    button->setIcon(QIcon(glyph));
    button->setIconSize(QSize(Glyphs::kSize, Glyphs::kSize));
    if (!text.isEmpty()) {
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
    }
    return button;
}

// The small radio circles the window was drawn for; the style's own are too tall for two
// lines inside the Examples frame. A proxy of the application's style, not a style sheet,
// which would cost start-up a style-sheet engine for four circles.
class SmallRadioStyle final : public QProxyStyle {
public:
    static SmallRadioStyle& Instance()
    {
        static auto* style = new SmallRadioStyle;
        return *style;
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight)
            return 11;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Keeps a control's anchoring to the bottom edge while the window grows taller.
enum class Anchor { TopOnly, Bottom, TopAndBottom };

void Anchored(QWidget* control, Anchor anchor)
{
    control->setProperty("ravelonAnchor", static_cast<int>(anchor));
    control->setProperty("ravelonBaseGeometry", control->geometry());
}

} // namespace

TLightF::TLightF(PortOpener openPort, Player::TimerFactory makeTimer, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , openPort_(std::move(openPort))
{
    // Hints show at once. The pause lives in the application's style, which goes in
    // before the first control exists so that no control is polished twice.
    ImmediateToolTipStyle::Install();
    Timer = std::make_unique<Player>(std::move(makeTimer));
    waker_ = new ThreadWaker(this);
    connect(waker_, &ThreadWaker::Woken, this, &TLightF::TimerTimer);
    ImageList = Glyphs::ImageList();
    const QString filters = QString::fromStdString(PatternDialogFilters());
    OpenDialog = FileDialog::StandardOpen(filters);
    SaveDialog = FileDialog::StandardSave(filters);
    Boxes = MessageBoxes::Standard();

    setWindowTitle(QString::fromUtf8(kCaptionPrefix) + QString::fromUtf8(kAuthorName) + "  (" + QString::fromUtf8(kAuthorContact) + ")");
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    resize(kClientWidth, kClientHeight);
    setMinimumSize(kClientWidth, kClientHeight);
    setMaximumWidth(kClientWidth);

    BuildControls();
    BuildShortcuts();
    NameForScreenReaders();
    // A pattern file dropped on the window loads as Load would.
    setAcceptDrops(true);
    FormCreate();
}

TLightF::~TLightF()
{
    // From here on the output thread reads no step and posts nothing to this window;
    // a thread held up in the device finishes alone with its share of the port.
    Timer->Stop();
    // The grid shows the steps: it goes while they are still here, not with the other children later.
    delete ActionBox;
    if (LightF == this)
        LightF = nullptr;
}

void TLightF::BuildControls()
{
    BuildActions();
    BuildStatus();
    BuildControlGroup();
    BuildExamples();

    AbbBut = MakeSpeedButton(this, {8, 272, 65, 32}, tr("&About"), tr("About"), Glyphs::Info());
    ExitBut = MakeSpeedButton(this, {80, 272, 65, 32}, tr("&Exit"), tr("Quit"), Glyphs::Cross());
    Anchored(AbbBut, Anchor::Bottom);
    Anchored(ExitBut, Anchor::Bottom);
    connect(AbbBut, &QToolButton::clicked, this, &TLightF::AbbButClick);
    connect(ExitBut, &QToolButton::clicked, this, &TLightF::ExitButClick);

    // Keyboard order: the grid, then the interval, the port and the examples.
    QWidget::setTabOrder(Grid, SpeedTrackBar);
    QWidget::setTabOrder(SpeedTrackBar, LPTBox);
    // Chained one after another: each setTabOrder puts its second widget right after
    // the first, so tying every radio to LPTBox would leave them in reverse.
    QWidget* previous = LPTBox;
    for (auto* radio : examples_->buttons()) {
        QWidget::setTabOrder(previous, radio);
        previous = radio;
    }
    Grid->setFocus();
}

void TLightF::BuildShortcuts()
{
    struct Shortcut {
        QToolButton* button;
        QList<QKeySequence> keys;
    };
    const Shortcut shortcuts[] = {
        {LoadBut, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {SaveBut, {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {ExitBut, {QKeySequence(Qt::CTRL | Qt::Key_Q)}},
        {ONOFFBut, {QKeySequence(Qt::Key_F5)}},
        {FillBut, {QKeySequence(Qt::CTRL | Qt::Key_I)}},
        {FillBut2, {QKeySequence(Qt::CTRL | Qt::Key_F)}},
        // Where "+" needs Shift, Ctrl+= is the same key.
        {AddBut, {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}},
        {RemBut, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}},
    };
    for (const Shortcut& shortcut : shortcuts) {
        auto* action = new QAction(shortcut.button->toolTip(), this);
        action->setShortcuts(shortcut.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        // As a click on the button would, so a key does nothing that the button, locked
        // while playing, would not; Exit asks as it always does.
        QToolButton* const button = shortcut.button;
        connect(action, &QAction::triggered, button, [button] {
            if (button->isEnabled())
                button->click();
        });
        button->setAccessibleDescription(
            QStringLiteral("%1 (%2)").arg(button->toolTip(), shortcut.keys.first().toString(QKeySequence::NativeText)));
    }
}

void TLightF::NameForScreenReaders()
{
    // The buttons that show only a picture say what they do; the others have their text.
    const std::pair<QWidget*, QString> names[] = {
        {LoadBut, tr("Open")},
        {SaveBut, tr("Save")},
        {FillBut, tr("Invert")},
        {FillBut2, tr("Fill")},
        {AddBut, tr("Add a step")},
        {RemBut, tr("Remove the last step")},
        {ONOFFBut, tr("Start / Stop")},
        {AbbBut, tr("About")},
        {ExitBut, tr("Exit")},
        {SpeedTrackBar, tr("Interval in milliseconds")},
        {Grid, tr("Steps")},
    };
    for (const auto& [control, name] : names)
        control->setAccessibleName(name);
    Grid->setAccessibleDescription(tr("Each row is a step, played top to bottom; columns 1 to 8 are the channels"));
    AbbBut->setAccessibleDescription(tr("About (Alt+A)"));
    // A list is named by its current item ("LPT1"); what it is for is its description.
    LPTBox->setAccessibleDescription(tr("Parallel port the steps are played to"));
    for (std::size_t c = 0; c < lamps_.size(); ++c)
        lamps_[c]->setAccessibleName(tr("Channel %1").arg(c + 1));
}

void TLightF::BuildControlGroup()
{
    CtrlGroup = new QGroupBox(tr("Control"), this);
    CtrlGroup->setGeometry(8, 8, 137, 145);
    Anchored(CtrlGroup, Anchor::TopOnly);

    Bevel1 = new QFrame(CtrlGroup);
    Bevel1->setGeometry(15, 23, 107, 24);
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);

    ONOFFBut = MakeSpeedButton(CtrlGroup, {16, 24, 105, 22}, tr("ON"), tr("Start / Stop"), ImageList[3]);
    ONOFFBut->setCheckable(true);
    connect(ONOFFBut, &QToolButton::clicked, this, &TLightF::ONOFFButClick);

    LPTBox = new PortBox(CtrlGroup);
    LPTBox->setGeometry(16, 56, 105, 21);
    LPTBox->setEditable(false);
    LPTBox->setToolTip(PortHint());
    LPTBox->setCursor(Qt::PointingHandCursor);
    LPTBox->installEventFilter(this);  // Escape closes the window; see eventFilter

    TimeLabel = new QLabel(QStringLiteral("100"), CtrlGroup);
    TimeLabel->setGeometry(16, 88, 105, 13);
    TimeLabel->setAlignment(Qt::AlignCenter);
    QFont bold = TimeLabel->font();
    bold.setBold(true);
    TimeLabel->setFont(bold);

    SpeedTrackBar = new QSlider(Qt::Horizontal, CtrlGroup);
    SpeedTrackBar->setGeometry(8, 104, 118, 25);
    SpeedTrackBar->setRange(Player::kMinInterval, Player::kMaxInterval);
    SpeedTrackBar->setValue(Timer->Interval());
    SpeedTrackBar->setSingleStep(1);
    SpeedTrackBar->setPageStep(2);
    SpeedTrackBar->setTickPosition(QSlider::NoTicks);
    SpeedTrackBar->setToolTip(tr("Interval in miliseconds"));
    SpeedTrackBar->setCursor(Qt::PointingHandCursor);
    SpeedTrackBar->installEventFilter(this);
    connect(SpeedTrackBar, &QSlider::valueChanged, this, &TLightF::SpeedTrackBarChange);
}

void TLightF::BuildExamples()
{
    // The caption's first letter is the Cyrillic capital IE, as the window always had it.
    ExRadioGr = new QGroupBox(QString::fromUtf8("\u0415xamples"), this);
    ExRadioGr->setGeometry(8, 160, 137, 49);
    Anchored(ExRadioGr, Anchor::TopAndBottom);
    examples_ = new QButtonGroup(ExRadioGr);
    examples_->setExclusive(true);
    // Two columns filled top to bottom: "Dot" and "Dot-back" on the left, "Line" and "All" on the right.
    constexpr std::size_t kPerColumn = 2;
    std::vector<QRadioButton*> radios;
    for (std::size_t i = 0; i < kExamples.size(); ++i) {
        const std::string_view name = ExampleName(kExamples[i]);
        radios.push_back(new QRadioButton(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), ExRadioGr));
        examples_->addButton(radios.back(), static_cast<int>(i));
    }
    // Two lines fit inside the frame, below its title, with small circles. The right column
    // starts clear of the widest name on the left.
    for (QRadioButton* radio : radios)
        radio->setStyle(&SmallRadioStyle::Instance());
    const QRect inside = ExRadioGr->contentsRect();
    const int lineHeight = std::min(15, inside.height() / static_cast<int>(kPerColumn));
    int leftWidth = 0;
    for (std::size_t i = 0; i < kPerColumn; ++i)
        leftWidth = std::max(leftWidth, radios[i]->sizeHint().width());
    const int rightColumn = std::max(80, 8 + leftWidth + 4);
    for (std::size_t i = 0; i < radios.size(); ++i) {
        const bool left = i < kPerColumn;
        const int line = static_cast<int>(i % kPerColumn);
        const int x = left ? 8 : rightColumn;
        radios[i]->setGeometry(x, inside.top() + line * lineHeight, left ? rightColumn - x : inside.right() - x, lineHeight);
    }
    // Only a change of the chosen item applies an example; choosing it again does nothing.
    connect(examples_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            ExRadioGrClick(id);
    });
}

void TLightF::BuildStatus()
{
    StatusBox = new QGroupBox(tr("Status"), this);
    StatusBox->setGeometry(8, 216, 137, 49);
    Anchored(StatusBox, Anchor::Bottom);
    // Created in the order the window has always declared them; placed in channel order.
    StatusLamp** const declared[] = {&D0, &D1, &D3, &D2, &D5, &D4, &D7, &D6};
    for (StatusLamp** lamp : declared)
        *lamp = new StatusLamp(StatusBox);
    lamps_ = {D0, D1, D2, D3, D4, D5, D6, D7};
    for (int i = 0; i < 8; ++i) {
        lamps_[static_cast<std::size_t>(i)]->setGeometry(8 + 16 * i, 20, 12, 17);
        lamps_[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("D%1").arg(i));
    }
}

void TLightF::BuildActions()
{
    ActionBox = new QGroupBox(tr("Current"), this);
    ActionBox->setGeometry(152, 8, 177, 297);
    Anchored(ActionBox, Anchor::TopAndBottom);

    Grid = new StringGrid(steps_, ActionBox);
    Grid->setGeometry(8, 16, 121, 273);
    Anchored(Grid, Anchor::TopAndBottom);
    Grid->SetDrawCellHook([this](QPainter& painter, int column, int row, const QRect& rect, const CellColors& colors) {
        GridDrawCell(painter, column, row, rect, colors);
    });
    connect(Grid, &StringGrid::CellMouseDown, this, &TLightF::GridMouseDown);
    connect(Grid, &StringGrid::MouseMovedOverCell, this, &TLightF::GridMouseMove);
    Grid->installEventFilter(this);

    LoadBut = MakeSpeedButton(ActionBox, {144, 16, 25, 25}, {}, tr("Open"), Glyphs::OpenFolder());
    SaveBut = MakeSpeedButton(ActionBox, {144, 48, 25, 25}, {}, tr("Save"), Glyphs::FloppyDisk());
    FillBut = MakeSpeedButton(ActionBox, {144, 80, 25, 25}, {}, tr("Invert"), Glyphs::Invert());
    FillBut2 = MakeSpeedButton(ActionBox, {144, 112, 25, 25}, {}, tr("Fill"), Glyphs::Fill());
    AddBut = MakeSpeedButton(ActionBox, {144, 160, 25, 25}, {}, tr("Increment"), Glyphs::Plus());
    RemBut = MakeSpeedButton(ActionBox, {144, 192, 25, 25}, {}, tr("Decrement"), Glyphs::Minus());
    connect(LoadBut, &QToolButton::clicked, this, &TLightF::LoadButClick);
    connect(SaveBut, &QToolButton::clicked, this, &TLightF::SaveButClick);
    connect(FillBut, &QToolButton::clicked, this, &TLightF::FillButClick);
    connect(FillBut2, &QToolButton::clicked, this, &TLightF::FillBut2Click);
    connect(AddBut, &QToolButton::clicked, this, &TLightF::AddButClick);
    connect(RemBut, &QToolButton::clicked, this, &TLightF::RemButClick);
}

void TLightF::FormCreate()
{
    LPTBox->setCurrentIndex(0);
    for (int c = 1; c < steps_.ColCount(); ++c)
        steps_.SetCells(c, 0, std::to_string(c));
    RenumberSteps();
    Grid->TableChanged();
}

void TLightF::ONOFFButClick(bool down)
{
    struckStep_ = 0;
    if (down) {
        // The output thread reads the steps where they are, so they stay put until it stops.
        const StepBytes steps = steps_.PinSteps();
        // Called on the output thread, only until the player's Stop returns.
        const auto wakeWindow = [waker = waker_] { waker->Wake(); };
        // The port is chosen once here; the list is locked while playing.
        portName_ = LPTBox->currentText().toStdString();
        std::shared_ptr<PortWriter> port = openPort_(LPTBox->ChosenAddress());
        portDevice_ = port->Device();
        reportedFailures_ = 0;
        if (!Timer->Start(steps, std::move(port), wakeWindow)) {
            // The last run's thread is still held up in its device: it must finish first.
            steps_.UnpinSteps();
            ONOFFBut->setChecked(false);
            Boxes.beep();
            return;
        }
        Grid->ScrollToTop();
        ONOFFBut->setText(tr("OFF"));
        ONOFFBut->setIcon(QIcon(ImageList[2]));
        SetPlayingControlsEnabled(false);
    } else {
        ONOFFBut->setText(tr("ON"));
        ONOFFBut->setIcon(QIcon(ImageList[3]));
        Timer->Stop();
        steps_.UnpinSteps();
        // Once more, so the lamps keep the last byte actually played.
        TimerTimer();
        struckStep_ = 0;
        Grid->RepaintNow();
        SetPlayingControlsEnabled(true);
    }
}

void TLightF::SetPlayingControlsEnabled(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{LPTBox, AddBut, RemBut, LoadBut, ExRadioGr})
        control->setEnabled(enabled);
}

void TLightF::SpeedTrackBarChange(int position)
{
    TimeLabel->setText(QString::number(position));
    Timer->SetInterval(position);
}

void TLightF::LoadButClick()
{
    const QString name = OpenDialog.Execute(this, lastFolder_);
    if (name.isEmpty())
        return;
    LoadFile(name);
}

void TLightF::LoadFile(const QString& name)
{
    lastFolder_ = QFileInfo(name).absolutePath();
    LoadResult result;
    {
        const FileWorkProgress progress(this, FileWorkProgress::Work::Load, FilePace);
        result = LoadPatternFile(steps_, FileSystemName(name), progress.Progress());
        Grid->TableChanged();
    }
    switch (result.status) {
    case LoadStatus::Loaded:
    case LoadStatus::Cancelled:
        break;
    case LoadStatus::NotOpened:
        Boxes.warn(this, tr("%1\ncould not be opened: %2").arg(name, SystemText(result.reason)));
        break;
    case LoadStatus::NotPlainFile:
        Boxes.warn(this, tr("%1\nis a device or a pipe, not a file: it has no steps to load.").arg(name));
        break;
    case LoadStatus::Empty:
        Boxes.beep();
        break;
    case LoadStatus::TooLarge:
        Boxes.warn(this, tr("%1\nholds more steps than Ravelon can play (at most %2).").arg(name).arg(StepTable::kMaxSteps));
        break;
    case LoadStatus::NoMemory:
        Boxes.warn(this, tr("%1\nholds more steps than this computer's memory can take.").arg(name));
        break;
    case LoadStatus::ReadFailed:
        Boxes.warn(this, tr("%1\ncould not be read to its end: %2").arg(name, SystemText(result.reason)));
        break;
    }
}

void TLightF::SaveButClick()
{
    const QString chosen = SaveDialog.Execute(this, lastFolder_);
    if (chosen.isEmpty())
        return;
    lastFolder_ = QFileInfo(chosen).absolutePath();
    const QString name = QString::fromStdString(WithPatternExtension(chosen.toStdString()));
    SaveResult result;
    {
        const FileWorkProgress progress(this, FileWorkProgress::Work::Save, FilePace);
        result = SavePatternFile(steps_, FileSystemName(name), progress.Progress());
    }
    if (result.oldFileDamaged)
        Boxes.warn(this, tr("%1\ncould not be saved: %2\nIt was being written over in place and may now be incomplete.").arg(name, SystemText(result.reason)));
    else if (!result.saved)
        Boxes.warn(this, tr("%1\ncould not be saved: %2").arg(name, SystemText(result.reason)));
}

void TLightF::GridMouseDown(Qt::MouseButton button, int column, int row)
{
    EditButton edit = EditButton::Left;
    switch (button) {
    case Qt::LeftButton:
        edit = EditButton::Left;
        break;
    case Qt::RightButton:
        edit = EditButton::Right;
        break;
    case Qt::MiddleButton:
        edit = EditButton::Middle;
        break;
    default:
        return;
    }
    if (MouseEdit(steps_, edit, column, row))
        Grid->viewport()->update();
}

void TLightF::FillButClick()
{
    InvertCells(steps_, Grid->Selection());
    Grid->viewport()->update();
}

void TLightF::FillBut2Click()
{
    FillCells(steps_, Grid->Selection());
    Grid->viewport()->update();
}

void TLightF::TimerTimer()
{
    // The output thread wakes this at most once a frame; it shows the step played last.
    const Player::CatchUp caughtUp = Timer->CatchUpWithPlayed();
    if (caughtUp.stepsSince == 0)
        return;
    const PlayedStep& played = caughtUp.latest;
    RefreshStatus(played.value);
    ReportPort(played.port);
    Grid->ScrollTo(FollowingTopRow(Grid->TopRow(), caughtUp.previousStep, caughtUp.stepsSince, played.step, steps_.RowCount() - 1));
    // Besides what scrolled into view, only the row losing the bar and the row getting it
    // change; all of it is painted in one pass when the event loop comes round.
    const int previous = struckStep_;
    struckStep_ = played.step;
    Grid->UpdateRows({previous, struckStep_});
}

QString TLightF::PortHint()
{
    return tr("Select parallel port");
}

void TLightF::ReportPort(PortState latest)
{
    const PortFailures failures = Timer->Failures();
    if (failures.count != reportedFailures_) {
        reportedFailures_ = failures.count;
        const std::string description = DescribePortFailure(portName_, portDevice_, failures.error);
        // Unbuffered, and a line at a time: the user learns why the lights stay dark
        // from wherever the program was started.
        std::fprintf(stderr, "ravelon: %s\n", description.c_str());
        portReason_ = SystemText(description);
    }
    // Only while it fails; a port that works again loses the reason, and finds it again
    // should it fail anew.
    const QString hint = latest == PortState::Unavailable && !portReason_.isEmpty() ? PortHint() + '\n' + portReason_ : PortHint();
    if (LPTBox->toolTip() != hint)
        LPTBox->setToolTip(hint);
}

void TLightF::GridDrawCell(QPainter& painter, int column, int row, const QRect& rect, const CellColors& colors)
{
    painter.fillRect(rect, colors.background);
    // The step being played is struck through with a two-pixel red bar across its channel cells.
    if (row == struckStep_ && row > 0 && column > 0 && Timer->IsRunning())
        painter.fillRect(QRect(rect.left(), rect.top() + 4, rect.width(), 2), Qt::red);
    const QString text = QString::fromStdString(steps_.Cells(column, row));
    // A step number cut to its first digits would name another row: it shows whole or not
    // at all (the grid's hint still names the row).
    if (column == 0 && row > 0 && !Grid->CellPainter().FitsWhole(text))
        return;
    Grid->CellPainter().DrawText(painter, rect, text, colors.text);
}

void TLightF::ExitButClick()
{
    RequestClose();
}

void TLightF::AbbButClick()
{
    Boxes.inform(this, QStringList{QString::fromUtf8(kAuthorName), QString::fromUtf8(kAuthorContact),
                                   QString::fromUtf8(kApplicationTitle), QStringLiteral("Bye!")}
                           .join('\n'));
}

void TLightF::AddButClick()
{
    AddStep(steps_);
    Grid->TableChanged();
}

void TLightF::RemButClick()
{
    if (RemoveStep(steps_) == StepRemoval::RefusedAtOneStep)
        Boxes.beep();
    Grid->TableChanged();
}

void TLightF::FormCloseQuery(bool& canClose)
{
    canClose = !Timer->IsRunning() || Boxes.confirm(this, tr("Quit now?")) == MessageBoxes::Answer::Yes;
}

void TLightF::GridMouseMove(int column, int row)
{
    const QString hint = QStringLiteral("Col: %1,  Row: %2\n%3 time lines").arg(column).arg(row).arg(steps_.RowCount() - 1);
    if (Grid->toolTip() == hint)
        return;
    Grid->setToolTip(hint);
    // A tip already showing follows the pointer from cell to cell.
    if (QToolTip::isVisible())
        QToolTip::showText(QCursor::pos(), hint, Grid);
}

void TLightF::ExRadioGrClick(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= kExamples.size())
        return;
    ApplyExample(steps_, kExamples[static_cast<std::size_t>(index)]);
    Grid->TableChanged();
}

void TLightF::SpeedTrackBarKeyDown(int key)
{
    if (key == Qt::Key_Escape)
        RequestClose();
}

void TLightF::ToggleCell(int column, int row)
{
    ::ToggleCell(steps_, column, row);
}

void TLightF::RefreshStatus(std::uint8_t value)
{
    for (std::size_t c = 0; c < lamps_.size(); ++c)
        lamps_[c]->SetOn((value >> c) & 1u);
}

void TLightF::closeEvent(QCloseEvent* event)
{
    // "Quit now?" is never asked from inside a close: while one is under way Qt lets any
    // further close through unasked. Exit and Escape ask before they close; any other
    // request (the title bar's close button) is turned down and asks from the event loop.
    // While the question is up every request is turned down: only its answer closes.
    if (quitConfirmed_ || (!askingToQuit_ && !Timer->IsRunning())) {
        event->accept();
        return;
    }
    event->ignore();
    if (askingToQuit_)
        return;
    askingToQuit_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            askingToQuit_ = false;
            RequestClose();
        },
        Qt::QueuedConnection);
}

void TLightF::RequestClose()
{
    if (askingToQuit_)
        return;
    askingToQuit_ = true;
    bool canClose = true;
    FormCloseQuery(canClose);
    askingToQuit_ = false;
    if (!canClose)
        return;
    quitConfirmed_ = true;
    close();
    quitConfirmed_ = false;
}

void TLightF::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int growth = height() - kClientHeight;
    for (QWidget* control : findChildren<QWidget*>()) {
        const QVariant anchor = control->property("ravelonAnchor");
        if (!anchor.isValid())
            continue;
        const QRect base = control->property("ravelonBaseGeometry").toRect();
        switch (static_cast<Anchor>(anchor.toInt())) {
        case Anchor::TopOnly:
            break;
        case Anchor::Bottom:
            control->setGeometry(base.translated(0, growth));
            break;
        case Anchor::TopAndBottom:
            control->setGeometry(base.adjusted(0, 0, 0, growth));
            break;
        }
    }
}

void TLightF::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (centred_)
        return;
    centred_ = true;
    // The devices are looked for while the window appears, not before.
    LPTBox->Refresh();
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - frameGeometry().center() + pos());
}

QString TLightF::DroppedFile(const QMimeData* dropped) const
{
    // One local file, and only while Load could be pressed.
    const QList<QUrl> urls = dropped->urls();
    if (!LoadBut->isEnabled() || urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    return urls.first().toLocalFile();
}

void TLightF::dragEnterEvent(QDragEnterEvent* event)
{
    if (DroppedFile(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void TLightF::dropEvent(QDropEvent* event)
{
    const QString file = DroppedFile(event->mimeData());
    if (file.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    LoadFile(file);
}

bool TLightF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == Grid || watched == SpeedTrackBar || watched == LPTBox)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            SpeedTrackBarKeyDown(key->key());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

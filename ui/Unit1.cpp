#include "ui/Unit1.h"

#include "core/Examples.h"
#include "patterns/PatternFileName.h"
#include "ui/AccessibleStepGrid.h"
#include "ui/CheckableOverAtSpi.h"
#include "ui/DroppedFileName.h"
#include "ui/Glyphs.h"
#include "ui/ImmediateToolTipStyle.h"
#include "ui/PortBox.h"
#include "ui/StatusLamp.h"
#include "ui/StringGrid.h"
#include "ui/SystemText.h"
#include "ui/ThreadWaker.h"
#include "window/ExamplesFolder.h"
#include "window/WindowTexts.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>

#include <cstdio>

TLightF* LightF = nullptr;

namespace {

// File names as the model takes them: the bytes the file system knows them by.
std::string FileSystemName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

QString ShownName(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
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

// The main window is a frame to assistive technology, named by its caption; a plain
// top-level widget would be a "filler".
QAccessibleInterface* MakeAccessibleMainWindow(const QString& className, QObject* object)
{
    if (className == QLatin1String(TLightF::staticMetaObject.className()) && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

TLightF::TLightF(PortOpener openPort, Player::TimerFactory makeTimer, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , model_(std::make_unique<WindowModel>(static_cast<WindowView&>(*this), std::move(openPort), std::move(makeTimer)))
{
    // Hints show at once. The pause lives in the application's style, which goes in
    // before the first control exists so that no control is polished twice.
    ImmediateToolTipStyle::Install();
    static const bool accessibleFrame = [] {
        QAccessible::installFactory(MakeAccessibleMainWindow);
        return true;
    }();
    (void)accessibleFrame;
    KeepCheckableOverAtSpi();
    Timer = &model_->Timer();
    waker_ = new ThreadWaker(this);
    connect(waker_, &ThreadWaker::Woken, this, &TLightF::TimerTimer);
    ImageList = Glyphs::ImageList();
    const QString filters = QString::fromStdString(PatternDialogFilters());
    OpenDialog = FileDialog::StandardOpen(filters);
    SaveDialog = FileDialog::StandardSave(filters);
    Boxes = MessageBoxes::Standard();

    setWindowTitle(QString::fromStdString(WindowCaption()));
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
    MakeStepGridAccessible(*Grid);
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
    // Where the eye goes from the lamps: right under them, across the window, and only
    // while it has something to say, so a working port keeps the window as it was drawn.
    portProblem_ = new QLabel(this);
    portProblem_->setWordWrap(true);
    portProblem_->setTextFormat(Qt::PlainText);
    portProblem_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    portProblem_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    portProblem_->setMargin(2);
    QPalette warning = portProblem_->palette();
    warning.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    portProblem_->setPalette(warning);
    portProblem_->hide();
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
    // The caption keeps its first letter as the window was drawn with it (a Cyrillic Е),
    // which speech would spell out letter by letter; its name is plain Latin.
    ExRadioGr->setAccessibleName(tr("Examples"));
    Grid->setAccessibleDescription(tr("Each row is a step, played top to bottom; columns 1 to 8 are the channels"));
    AbbBut->setAccessibleDescription(tr("About (Alt+A)"));
    // A list is named by its current item ("LPT1"), whatever name it is given; what it is
    // for is its description, and a label of its own that assistive technology relates
    // to it. The label is not shown: the window keeps its look.
    LPTBox->setAccessibleDescription(tr("Parallel port the steps are played to"));
    auto* portLabel = new QLabel(tr("Port"), CtrlGroup);
    portLabel->setBuddy(LPTBox);
    portLabel->setGeometry(0, 0, 0, 0);
    // Named as the grid's channel columns are.
    for (std::size_t c = 0; c < lamps_.size(); ++c)
        lamps_[c]->setAccessibleName(QString::fromStdString(GridColumnName(static_cast<int>(c) + 1)));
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
    LPTBox->setToolTip(QString::fromUtf8(kPortHint));
    LPTBox->setCursor(Qt::PointingHandCursor);
    LPTBox->installEventFilter(this);  // Escape closes the window; see eventFilter
    connect(LPTBox, &PortBox::picked, this, [this](int index) { model_->PortPicked(index); });
    connect(LPTBox, &PortBox::devicesFound, this, [this](const std::vector<DevicePort>& devices) { model_->PortsFound(devices); });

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
    // Assistive technology lists a box's children in the order of its child list, which
    // raising each in turn puts in channel order; they overlap nothing, so nothing shows it.
    for (StatusLamp* lamp : lamps_)
        lamp->raise();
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

    Grid = new StringGrid(model_->Steps(), ActionBox);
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
    model_->Create();
    model_->OfferExamplesFrom(ExamplesFolderBeside(FileSystemName(QCoreApplication::applicationDirPath())));
}

void TLightF::ONOFFButClick(bool down)
{
    model_->StartStop(down);
}

void TLightF::SpeedTrackBarChange(int position)
{
    model_->ChangeInterval(position);
}

void TLightF::LoadButClick()
{
    model_->Open();
}

void TLightF::LoadFile(const std::string& systemName)
{
    model_->Load(systemName);
}

void TLightF::SaveButClick()
{
    model_->Save();
}

void TLightF::GridMouseDown(Qt::MouseButton button, int column, int row)
{
    switch (button) {
    case Qt::LeftButton:
        model_->MouseEdit(EditButton::Left, column, row);
        break;
    case Qt::RightButton:
        model_->MouseEdit(EditButton::Right, column, row);
        break;
    case Qt::MiddleButton:
        model_->MouseEdit(EditButton::Middle, column, row);
        break;
    default:
        break;
    }
}

void TLightF::FillButClick()
{
    model_->Invert(Grid->Selection());
}

void TLightF::FillBut2Click()
{
    model_->Fill(Grid->Selection());
}

void TLightF::TimerTimer()
{
    model_->CatchUp();
}

void TLightF::GridDrawCell(QPainter& painter, int column, int row, const QRect& rect, const CellColors& colors)
{
    painter.fillRect(rect, colors.background);
    // The step being played is struck through with a two-pixel red bar across its channel cells.
    if (model_->StruckThrough(column, row))
        painter.fillRect(QRect(rect.left(), rect.top() + 4, rect.width(), 2), Qt::red);
    const std::string cell = Steps().Cells(column, row);
    if (const std::optional<ShownStepNumber> shown = column == 0 ? OwnStepNumberShown(row, cell) : std::nullopt) {
        // The row's own number, cut to what the narrow column holds; every hundredth in reverse.
        const QString digits = QString::fromStdString(shown->digits);
        if (shown->hundredMark) {
            painter.fillRect(rect, colors.text);
            Grid->CellPainter().DrawText(painter, rect, digits, colors.background);
        } else {
            Grid->CellPainter().DrawText(painter, rect, digits, colors.text);
        }
        return;
    }
    const QString text = QString::fromStdString(cell);
    // Any other text in the first column shows whole or not at all: cut short it would
    // read as another row's number.
    if (column == 0 && row > 0 && !Grid->CellPainter().FitsWhole(text))
        return;
    Grid->CellPainter().DrawText(painter, rect, text, colors.text);
}

void TLightF::ExitButClick()
{
    model_->RequestClose();
}

void TLightF::AbbButClick()
{
    model_->About();
}

void TLightF::AddButClick()
{
    model_->AddStep();
}

void TLightF::RemButClick()
{
    model_->RemoveStep();
}

void TLightF::FormCloseQuery(bool& canClose)
{
    canClose = model_->MayClose();
}

void TLightF::GridMouseMove(int column, int row)
{
    const QString hint = QString::fromStdString(model_->CellHint(column, row));
    if (Grid->toolTip() == hint)
        return;
    Grid->setToolTip(hint);
    // A tip already showing follows the pointer from cell to cell.
    if (QToolTip::isVisible())
        QToolTip::showText(QCursor::pos(), hint, Grid);
}

void TLightF::ExRadioGrClick(int index)
{
    model_->ChooseExample(index);
}

void TLightF::ShowExample(int index)
{
    const QSignalBlocker quiet(examples_);
    if (QAbstractButton* chosen = examples_->button(index)) {
        chosen->setChecked(true);
    } else if (QAbstractButton* checked = examples_->checkedButton()) {
        // An exclusive group keeps one checked: none only while it is not exclusive.
        examples_->setExclusive(false);
        checked->setChecked(false);
        examples_->setExclusive(true);
    }
}

void TLightF::SpeedTrackBarKeyDown(int key)
{
    if (key == Qt::Key_Escape)
        model_->RequestClose();
}

void TLightF::ToggleCell(int column, int row)
{
    ::ToggleCell(model_->Steps(), column, row);
}

void TLightF::RefreshStatus(std::uint8_t value)
{
    for (std::size_t c = 0; c < lamps_.size(); ++c)
        lamps_[c]->SetOn((value >> c) & 1u);
}

void TLightF::ShowControls(const ControlStates& states)
{
    const std::pair<QWidget*, Control> controls[] = {
        {LPTBox, Control::PortList}, {LoadBut, Control::Open},       {SaveBut, Control::Save},
        {FillBut, Control::Invert},  {FillBut2, Control::Fill},      {AddBut, Control::AddStep},
        {RemBut, Control::RemoveStep}, {ExRadioGr, Control::Examples}, {ONOFFBut, Control::OnOff},
        {SpeedTrackBar, Control::Interval}, {Grid, Control::Grid},   {AbbBut, Control::About},
        {ExitBut, Control::Exit},
    };
    for (const auto& [control, which] : controls) {
        if (control->isEnabled() != states.Enabled(which))
            control->setEnabled(states.Enabled(which));
    }
    ONOFFBut->setChecked(states.Playing());
    ONOFFBut->setText(tr(states.OnOffCaption()));
    ONOFFBut->setIcon(QIcon(ImageList[states.Playing() ? 2 : 3]));
}

void TLightF::ShowLamps(std::uint8_t stepByte)
{
    RefreshStatus(stepByte);
}

void TLightF::ShowInterval(int milliseconds)
{
    TimeLabel->setText(QString::number(milliseconds));
}

void TLightF::ShowPortProblem(const std::string& text)
{
    // The height the user gave the window, which it keeps under the message.
    const int ownHeight = height() - portProblemHeight_;
    if (text.empty()) {
        portProblem_->hide();
        portProblem_->clear();
        portProblemHeight_ = 0;
    } else {
        const QString shown = QString::fromStdString(text);
        portProblem_->setText(shown);
        portProblem_->setAccessibleName(tr("Why the lights stay dark"));
        portProblem_->setAccessibleDescription(shown);
        portProblemHeight_ = portProblem_->heightForWidth(kClientWidth - 16) + 8;
    }
    setMinimumHeight(kClientHeight + portProblemHeight_);
    resize(width(), ownHeight + portProblemHeight_);
    PlaceControls();
    if (!text.empty()) {
        portProblem_->show();
        // Screen readers say it as it comes, without the user having to look for it.
        QAccessibleEvent alert(portProblem_, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

void TLightF::ShowPortHint(const std::string& hint)
{
    LPTBox->setToolTip(QString::fromStdString(hint));
}

void TLightF::ShowPortList(const std::vector<PortListEntry>& entries, int chosen)
{
    LPTBox->Show(entries, chosen);
}

int TLightF::GridTopRow() const
{
    return Grid->TopRow();
}

void TLightF::ScrollGridTo(int topRow)
{
    Grid->ScrollTo(topRow);
}

void TLightF::StepsChanged()
{
    Grid->TableChanged();
}

void TLightF::RepaintGrid()
{
    Grid->CellsChanged();
}

void TLightF::RepaintRows(std::initializer_list<int> rows)
{
    Grid->UpdateRows(rows);
}

void TLightF::RepaintGridNow()
{
    Grid->RepaintNow();
}

std::string TLightF::ChooseFileToOpen(const std::string& folder)
{
    return FileSystemName(OpenDialog.Execute(this, ShownName(folder)));
}

std::string TLightF::ChooseFileToSave(const std::string& folder)
{
    return FileSystemName(SaveDialog.Execute(this, ShownName(folder)));
}

bool TLightF::Confirm(const std::string& question)
{
    return Boxes.confirm(this, QString::fromStdString(question)) == MessageBoxes::Answer::Yes;
}

void TLightF::Inform(const std::string& text)
{
    Boxes.inform(this, QString::fromStdString(text));
}

void TLightF::Warn(const std::string& text)
{
    Boxes.warn(this, QString::fromStdString(text));
}

std::optional<Form::Values> TLightF::AskForm(const Form& form)
{
    return FormDialogs(this, form);
}

void TLightF::UseNetworkSettings(NetworkSettings settings, WindowModel::SettingsSaver save)
{
    model_->UseNetworkSettings(std::move(settings), std::move(save));
}

void TLightF::PlayToNetworkOutput(const NetworkAddress& output)
{
    model_->PlayToNetworkOutput(output);
}

std::unique_ptr<WorkProgress> TLightF::ShowProgress(FileWork work)
{
    return std::make_unique<FileWorkProgress>(this, work == FileWork::Load ? FileWorkProgress::Work::Load : FileWorkProgress::Work::Save, FilePace);
}

void TLightF::Beep()
{
    Boxes.beep();
}

void TLightF::TellTerminal(const std::string& line)
{
    // Unbuffered, and a line at a time.
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::string TLightF::DisplayText(const std::string& systemText) const
{
    return SystemText(systemText).toStdString();
}

void TLightF::Close()
{
    close();
}

void TLightF::WakeFromOutputThread()
{
    waker_->Wake();
}

void TLightF::closeEvent(QCloseEvent* event)
{
    switch (model_->CloseRequested()) {
    case CloseConfirmation::Verdict::Close:
        event->accept();
        return;
    case CloseConfirmation::Verdict::Refuse:
        event->ignore();
        return;
    case CloseConfirmation::Verdict::RefuseAndAskLater:
        event->ignore();
        QMetaObject::invokeMethod(this, [this] { model_->AskToCloseFromEventLoop(); }, Qt::QueuedConnection);
        return;
    }
}

void TLightF::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceControls();
}

void TLightF::PlaceControls()
{
    portProblem_->setGeometry(8, height() - portProblemHeight_, kClientWidth - 16, std::max(0, portProblemHeight_ - 6));
    const int growth = height() - kClientHeight - portProblemHeight_;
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

std::string TLightF::DroppedFile(const QMimeData* dropped) const
{
    // One local file, and only while Load could be pressed.
    if (!model_->AcceptsDrop())
        return {};
    return DroppedFileName(dropped->data(QStringLiteral("text/uri-list")));
}

void TLightF::dragEnterEvent(QDragEnterEvent* event)
{
    if (DroppedFile(event->mimeData()).empty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void TLightF::dropEvent(QDropEvent* event)
{
    const std::string file = DroppedFile(event->mimeData());
    if (file.empty()) {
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

#include "ui/Unit1.h"

#include "core/Examples.h"
#include "patterns/PatternFileName.h"
#include "ui/AccessibleFactory.h"
#include "ui/AccessibleStepGrid.h"
#include "ui/CheckableOverAtSpi.h"
#include "ui/DroppedFileName.h"
#include "ui/Glyphs.h"
#include "ui/ImmediateToolTipStyle.h"
#include "ui/LoudnessStripView.h"
#include "ui/PortBox.h"
#include "ui/ScreenReaderNotice.h"
#include "ui/StatusLamp.h"
#include "ui/StringGrid.h"
#include "ui/SystemText.h"
#include "ui/FaceFound.h"
#include "ui/ThreadWaker.h"
#include "window/CellLook.h"
#include "window/ExamplesFolder.h"
#include "window/LoudnessStrip.h"
#include "window/MessageLine.h"
#include "window/WindowTexts.h"

#include <algorithm>
#include <climits>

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
#include <QTimer>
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


QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A flat button with the words the window's text table gives `control`.
QToolButton* MakeSpeedButton(QWidget* parent, const QRect& bounds, Control control, const QPixmap& glyph)
{
    const ControlText& words = TextOf(control);
    auto* button = new QToolButton(parent);
    button->setGeometry(bounds);
    button->setAutoRaise(true);
    // A click leaves the keyboard where it was, as a flat button always has; Tab reaches
    // it, so that every command has a way in from the keyboard (see BuildControls).
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(Text(words.hint));
    button->setAccessibleName(Text(words.name));
    button->setAccessibleDescription(QString::fromStdString(Description(control)));
    button->setIcon(QIcon(glyph));
    button->setIconSize(QSize(Glyphs::kSize, Glyphs::kSize));
    if (const QString text = Text(words.caption); !text.isEmpty()) {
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
    InstallAccessibleFactoryOnce<MakeAccessibleMainWindow>();
    KeepCheckableOverAtSpi();
    Timer = &model_->Timer();
    waker_ = new ThreadWaker(this);
    connect(waker_, &ThreadWaker::Woken, this, &TLightF::TimerTimer);
    recoveryTimer_ = new QTimer(this);
    recoveryTimer_->setSingleShot(true);
    connect(recoveryTimer_, &QTimer::timeout, this, [this] { model_->KeepRecoveryCopy(); });
    ImageList = Glyphs::ImageList();
    OpenDialog = FileDialog::StandardOpen(FileDialog::NameFilters(OpenDialogFilters()));
    SaveDialog = FileDialog::StandardSave(QString::fromStdString(PatternDialogFilters()));
    Boxes = MessageBoxes::Standard();

    setWindowTitle(QString::fromStdString(WindowCaption()));
    QFont font(QString::fromUtf8(kWindowFont));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(WithFaceFound(font));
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
    model_->StopForClose();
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

    AbbBut = MakeSpeedButton(this, {8, 272, 65, 32}, Control::About, Glyphs::Info());
    ExitBut = MakeSpeedButton(this, {80, 272, 65, 32}, Control::Exit, Glyphs::Cross());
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

    notice_ = new ScreenReaderNotice(this);

    // Keyboard order: the grid and the buttons beside it, top to bottom, then the window's
    // left side from the top: ON/OFF, the interval, the port, the examples, About and
    // Exit. The buttons join Tab's round rather than a key of their own (F6), because Tab
    // is what a keyboard user tries first, and what a screen reader's user expects to
    // reach every control with; a click still leaves the focus where it was.
    // Chained one after another: each setTabOrder puts its second widget right after
    // the first, so tying every radio to LPTBox would leave them in reverse.
    std::vector<QWidget*> order{Grid, LoadBut, SaveBut, FillBut, FillBut2, AddBut, RemBut, MusicBut, ONOFFBut, SpeedTrackBar, LPTBox};
    for (auto* radio : examples_->buttons())
        order.push_back(radio);
    order.push_back(AbbBut);
    order.push_back(ExitBut);
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    Grid->setFocus();
}

namespace {

// The keys a shortcut names, as Qt knows them.
QKeySequence KeysOf(const Shortcut& shortcut)
{
    static constexpr std::pair<Key, Qt::Key> kKeys[] = {
        {Key::O, Qt::Key_O},       {Key::S, Qt::Key_S},         {Key::Q, Qt::Key_Q},         {Key::I, Qt::Key_I},
        {Key::F, Qt::Key_F},       {Key::F5, Qt::Key_F5},       {Key::Plus, Qt::Key_Plus},   {Key::Equal, Qt::Key_Equal},
        {Key::Minus, Qt::Key_Minus}, {Key::A, Qt::Key_A},       {Key::E, Qt::Key_E},         {Key::M, Qt::Key_M},
        {Key::T, Qt::Key_T},
    };
    for (const auto& [key, qtKey] : kKeys) {
        if (key != shortcut.key)
            continue;
        Qt::KeyboardModifiers modifiers;
        modifiers.setFlag(Qt::ControlModifier, shortcut.ctrl);
        modifiers.setFlag(Qt::AltModifier, shortcut.alt);
        return QKeySequence(QKeyCombination(modifiers, qtKey));
    }
    return {};
}

} // namespace

void TLightF::BuildShortcuts()
{
    for (const ControlText& text : ControlTexts()) {
        QList<QKeySequence> keys;
        for (const Shortcut& key : text.keys) {
            if (key.key != Key::None)
                keys.append(KeysOf(key));
        }
        if (keys.isEmpty())
            continue;
        auto* action = new QAction(Text(text.hint), this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        // The model presses the button only while it is enabled; Exit asks as it always does.
        const Control control = text.control;
        connect(action, &QAction::triggered, this, [this, control] { model_->Press(control); });
    }
}

void TLightF::NameForScreenReaders()
{
    // The speed buttons are named as they are made; the other controls here.
    const std::pair<QWidget*, Control> named[] = {
        {SpeedTrackBar, Control::Interval}, {Grid, Control::Grid}, {ExRadioGr, Control::Examples}, {LPTBox, Control::PortList},
    };
    for (const auto& [widget, control] : named) {
        // A list is named by its current item ("LPT1"), whatever name it is given; what it is
        // for is its description, and a label of its own that assistive technology relates
        // to it (below).
        if (control != Control::PortList)
            widget->setAccessibleName(Text(TextOf(control).name));
        widget->setAccessibleDescription(QString::fromStdString(Description(control)));
    }
    // The label is not shown: the window keeps its look.
    auto* portLabel = new QLabel(Text(TextOf(Control::PortList).name), CtrlGroup);
    portLabel->setBuddy(LPTBox);
    portLabel->setGeometry(0, 0, 0, 0);
    for (std::size_t c = 0; c < lamps_.size(); ++c)
        lamps_[c]->setAccessibleName(QString::fromStdString(LampName(static_cast<int>(c) + 1)));
}

void TLightF::BuildControlGroup()
{
    CtrlGroup = new QGroupBox(QString::fromUtf8(kControlFrameCaption), this);
    CtrlGroup->setGeometry(8, 8, 137, 145);
    Anchored(CtrlGroup, Anchor::TopOnly);

    Bevel1 = new QFrame(CtrlGroup);
    Bevel1->setGeometry(15, 23, 107, 24);
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);

    ONOFFBut = MakeSpeedButton(CtrlGroup, {16, 24, 105, 22}, Control::OnOff, ImageList[3]);
    ONOFFBut->setCheckable(true);
    // Toggled, not clicked: a screen reader's toggle action changes the button's state
    // without a click, and must start and stop as a click does.
    connect(ONOFFBut, &QToolButton::toggled, this, &TLightF::ONOFFButClick);

    LPTBox = new PortBox(CtrlGroup);
    LPTBox->setGeometry(16, 56, 105, 21);
    LPTBox->setEditable(false);
    LPTBox->setToolTip(Text(TextOf(Control::PortList).hint));
    LPTBox->setCursor(Qt::PointingHandCursor);
    LPTBox->installEventFilter(this);  // Escape closes the window; see eventFilter
    connect(LPTBox, &PortBox::picked, this, [this](int index) {
        model_->PortPicked(index);
        // Qt's bridge says nothing of a new choice in a list that keeps the focus.
        if (LPTBox->hasFocus())
            notice_->Say(LPTBox->currentText());
    });
    connect(LPTBox, &PortBox::devicesFound, this, [this](const std::vector<DevicePort>& devices) { model_->PortsFound(devices); });
    connect(LPTBox, &PortBox::opening, this, [this] { model_->PortListOpens(); });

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
    SpeedTrackBar->setToolTip(Text(TextOf(Control::Interval).hint));
    SpeedTrackBar->setCursor(Qt::PointingHandCursor);
    SpeedTrackBar->installEventFilter(this);
    connect(SpeedTrackBar, &QSlider::valueChanged, this, &TLightF::SpeedTrackBarChange);
}

void TLightF::BuildExamples()
{
    ExRadioGr = new QGroupBox(Text(TextOf(Control::Examples).caption), this);
    ExRadioGr->setGeometry(8, 160, 137, 49);
    Anchored(ExRadioGr, Anchor::TopAndBottom);
    examples_ = new QButtonGroup(ExRadioGr);
    examples_->setExclusive(true);
    constexpr std::size_t kPerColumn = kExamplesPerColumn;
    std::vector<QRadioButton*> radios;
    for (std::size_t i = 0; i < kExamples.size(); ++i) {
        const std::string_view name = ExampleName(kExamples[i]);
        radios.push_back(new QRadioButton(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), ExRadioGr));
        examples_->addButton(radios.back(), static_cast<int>(i));
    }
    // Two lines fit inside the frame, below its title, with small circles. The right column
    // starts clear of the widest name on the left.
    for (QRadioButton* radio : radios) {
        radio->setStyle(&SmallRadioStyle::Instance());
        radio->installEventFilter(this);  // where Escape does not close; see eventFilter
    }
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
    StatusBox = new QGroupBox(QString::fromUtf8(kStatusFrameCaption), this);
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
    ActionBox = new QGroupBox(QString::fromUtf8(kStepsFrameCaption), this);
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
    connect(Grid, &StringGrid::CellToggled, this, [this](int column, int row) { model_->ToggleWithKey(column, row); });
    Grid->installEventFilter(this);

    LoadBut = MakeSpeedButton(ActionBox, {144, 16, 25, 25}, Control::Open, Glyphs::OpenFolder());
    SaveBut = MakeSpeedButton(ActionBox, {144, 48, 25, 25}, Control::Save, Glyphs::FloppyDisk());
    FillBut = MakeSpeedButton(ActionBox, {144, 80, 25, 25}, Control::Invert, Glyphs::Invert());
    FillBut2 = MakeSpeedButton(ActionBox, {144, 112, 25, 25}, Control::Fill, Glyphs::Fill());
    AddBut = MakeSpeedButton(ActionBox, {144, 160, 25, 25}, Control::AddStep, Glyphs::Plus());
    RemBut = MakeSpeedButton(ActionBox, {144, 192, 25, 25}, Control::RemoveStep, Glyphs::Minus());
    MusicBut = MakeSpeedButton(ActionBox, {144, 232, 25, 25}, Control::Music, Glyphs::Note());
    connect(LoadBut, &QToolButton::clicked, this, &TLightF::LoadButClick);
    connect(SaveBut, &QToolButton::clicked, this, &TLightF::SaveButClick);
    connect(FillBut, &QToolButton::clicked, this, &TLightF::FillButClick);
    connect(FillBut2, &QToolButton::clicked, this, &TLightF::FillBut2Click);
    connect(AddBut, &QToolButton::clicked, this, &TLightF::AddButClick);
    connect(RemBut, &QToolButton::clicked, this, &TLightF::RemButClick);
    connect(MusicBut, &QToolButton::clicked, this, &TLightF::MusicButClick);

    // Right of the side buttons, from the grid's top to its bottom; the window widens for
    // it only while a song is attached (ShowLoudnessStrip).
    strip_ = new LoudnessStripView(*Grid, [this](int firstRow, int rows) { return model_->StripLevels(firstRow, rows); }, ActionBox);
    strip_->setGeometry(169 + LoudnessStrip::kGap, 16, LoudnessStrip::kWidth, 273);
    Anchored(strip_, Anchor::TopAndBottom);
    strip_->hide();
}

void TLightF::ShowLoudnessStrip(bool shown)
{
    strip_->update();
    if (shown == strip_->isVisible())
        return;
    const int width = kClientWidth + (shown ? LoudnessStrip::kWindowGrowth : 0);
    QRect box = ActionBox->property("ravelonBaseGeometry").toRect();
    box.setWidth(177 + (shown ? LoudnessStrip::kWindowGrowth : 0));
    ActionBox->setProperty("ravelonBaseGeometry", box);
    // Both bounds first, so the window may take its new width.
    setMinimumWidth(std::min(width, minimumWidth()));
    setMaximumWidth(std::max(width, maximumWidth()));
    resize(width, height());
    setMinimumWidth(width);
    setMaximumWidth(width);
    PlaceControls();
    strip_->setVisible(shown);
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
    model_->Press(Control::Open);
}

void TLightF::LoadFile(const std::string& systemName)
{
    model_->Load(systemName);
}

void TLightF::KeepRecoveryCopiesIn(const std::string& folder, std::function<int()> makeFolder)
{
    model_->KeepRecoveryCopiesIn(folder, std::move(makeFolder));
}

void TLightF::OfferLeftBehindSteps()
{
    model_->OfferLeftBehindSteps();
}

bool TLightF::SessionEnding(bool mayAsk)
{
    return model_->SessionEnding(mayAsk);
}

void TLightF::WakeForRecoveryIn(std::chrono::milliseconds delay)
{
    recoveryTimer_->start(static_cast<int>(std::min<std::chrono::milliseconds::rep>(delay.count(), INT_MAX)));
}

void TLightF::SaveButClick()
{
    model_->Press(Control::Save);
}

void TLightF::GridMouseDown(Qt::MouseButton button, int column, int row)
{
    switch (button) {
    case Qt::LeftButton:
        model_->EditWithMouse(EditButton::Left, column, row);
        break;
    case Qt::RightButton:
        model_->EditWithMouse(EditButton::Right, column, row);
        break;
    case Qt::MiddleButton:
        model_->EditWithMouse(EditButton::Middle, column, row);
        break;
    default:
        break;
    }
}

void TLightF::FillButClick()
{
    model_->Press(Control::Invert);
}

void TLightF::FillBut2Click()
{
    model_->Press(Control::Fill);
}

void TLightF::TimerTimer()
{
    model_->CatchUp();
}

void TLightF::GridDrawCell(QPainter& painter, int column, int row, const QRect& rect, const CellColors& colors)
{
    const CellLook look = LookOfCell(column, row, Steps().Cells(column, row), model_->StruckThrough(column, row));
    painter.fillRect(rect, look.reversed ? colors.text : colors.background);
    if (look.struck)
        painter.fillRect(QRect(rect.left(), rect.top() + kStruckBarTop, rect.width(), kStruckBarHeight), Qt::red);
    const QString text = QString::fromStdString(look.text);
    if (text.isEmpty() || (look.wholeOrNothing && !Grid->CellPainter().FitsWhole(text)))
        return;
    Grid->CellPainter().DrawText(painter, rect, text, look.reversed ? colors.background : colors.text);
}

void TLightF::ExitButClick()
{
    model_->Press(Control::Exit);
}

void TLightF::AbbButClick()
{
    model_->Press(Control::About);
}

void TLightF::AddButClick()
{
    model_->Press(Control::AddStep);
}

void TLightF::RemButClick()
{
    model_->Press(Control::RemoveStep);
}

void TLightF::MusicButClick()
{
    model_->Press(Control::Music);
}

void TLightF::FormCloseQuery(bool& canClose)
{
    canClose = model_->MayClose();
}

void TLightF::GridMouseMove(int column, int row)
{
    const QString hint = QString::fromStdString(model_->GridHint(column, row));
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
    model_->ToggleStepCell(column, row);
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
        {ExitBut, Control::Exit},    {MusicBut, Control::Music},
    };
    for (const auto& [control, which] : controls) {
        if (control->isEnabled() != states.Enabled(which))
            control->setEnabled(states.Enabled(which));
    }
    {
        // The model's state shown, not a new press of the button.
        const QSignalBlocker quiet(ONOFFBut);
        ONOFFBut->setChecked(states.Playing());
    }
    ONOFFBut->setText(QString::fromUtf8(states.OnOffCaption()));
    ONOFFBut->setIcon(QIcon(ImageList[states.Playing() ? 2 : 3]));
}

void TLightF::ShowLamps(std::uint8_t stepByte)
{
    RefreshStatus(stepByte);
}

void TLightF::ShowInterval(int milliseconds)
{
    TimeLabel->setText(QString::number(milliseconds));
    // The slider follows an interval set elsewhere (the taps, the command line); shown, not moved by the user.
    const QSignalBlocker quiet(SpeedTrackBar);
    SpeedTrackBar->setValue(milliseconds);
}

void TLightF::ShowPortProblem(const std::string& text)
{
    MessageLine::Change change{};
    if (text.empty()) {
        portProblem_->hide();
        portProblem_->clear();
        change = messageLine_.Hide();
    } else {
        // Measured as the label wraps it, frame and margin included.
        const auto heightOf = [this](const QString& shown) {
            portProblem_->setText(shown);
            return portProblem_->heightForWidth(MessageLine::kTextWidth);
        };
        const QString whole = QString::fromStdString(text);
        change = messageLine_.Show(heightOf(whole), heightOf(QString(MessageLine::kMostLines - 1, QLatin1Char('\n'))));
        const std::string shown =
            CutToFit(text, [&](const std::string& cut) { return messageLine_.Fits(heightOf(QString::fromStdString(cut))); });
        portProblem_->setText(QString::fromStdString(shown));
        // A screen reader hears every word, as the hint shows them.
        portProblem_->setAccessibleName(QString::fromUtf8(kPortProblemName));
        portProblem_->setAccessibleDescription(whole);
    }
    if (change.heightAfter != change.heightBefore) {
        // Worked out first: a new minimum may already stretch the window.
        const int grown = height() - change.heightBefore + change.heightAfter;
        setMinimumHeight(kClientHeight + change.heightAfter);
        resize(width(), grown);
        PlaceControls();
    }
    // Screen readers are told the reason as it comes and as it changes (Announce).
    if (!text.empty())
        portProblem_->show();
}

void TLightF::Announce(const std::string& text)
{
    notice_->Say(QString::fromStdString(text));
}

void TLightF::ShowPortHint(const std::string& hint)
{
    LPTBox->setToolTip(QString::fromStdString(hint));
}

void TLightF::ShowPortList(const std::vector<PortListEntry>& entries, int chosen)
{
    LPTBox->Show(entries, chosen);
}

CellRect TLightF::GridSelection() const
{
    return Grid->Selection();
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

std::string TLightF::ChooseFileToSave(const std::string& folder, const std::string& name)
{
    // Qt's dialog takes a proposed name as the last part of where it starts.
    const std::string start = name.empty() || folder.empty() ? folder + name : folder + '/' + name;
    return FileSystemName(SaveDialog.Execute(this, ShownName(start)));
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

void TLightF::UseNetworkSettings(NetworkSettings settings, WindowModel::SettingsSaver save, const std::string& problem)
{
    model_->UseNetworkSettings(std::move(settings), std::move(save), problem);
}

void TLightF::PlayToNetworkOutput(const NetworkAddress& output)
{
    model_->PlayToNetworkOutput(output);
}

std::unique_ptr<WorkProgress> TLightF::ShowProgress(FileWork work)
{
    return std::make_unique<FileWorkProgress>(this, work, FilePace);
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
    portProblem_->setGeometry(MessageLine::kLeft, height() - messageLine_.Height(), MessageLine::kTextWidth, messageLine_.BoxHeight());
    const int growth = height() - kClientHeight - messageLine_.Height();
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
    // T in the grid taps the tempo; a key held down is one tap.
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && QKeySequence(key->keyCombination()) == KeysOf(kTapTempoKey)) {
            model_->TapInterval();
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return QWidget::eventFilter(watched, event);
    const std::pair<QObject*, Control> controls[] = {
        {Grid, Control::Grid}, {SpeedTrackBar, Control::Interval}, {LPTBox, Control::PortList}, {ExRadioGr, Control::Examples},
    };
    for (const auto& [control, which] : controls) {
        if (watched == control || (which == Control::Examples && watched->parent() == ExRadioGr)) {
            if (!EscapeCloses(which))
                break;
            SpeedTrackBarKeyDown(Qt::Key_Escape);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

/*
 * Drives the window's model without a real window: a recording view takes the place of the face, a
 * recording port that of the hardware, and a timer fired by hand that of the clock. The tests call
 * the model as buttons, keys, dialogs and drops would, then compare what the view noted and what
 * the port received. Playing crosses threads: a fired step is written by the output thread and
 * reaches the view at a CatchUp or a stop, so the tests wait for the step before checking.
 * Scripted replies such as confirmAnswer, openName and saveName must be set before the call that
 * asks for them.
 */
#include "window/WindowModel.h"

#include "core/Examples.h"
#include "playback/PortAdvice.h"
#include "playback/StepTimer.h"
#include "support/BlockingPort.h"
#include "support/Eventually.h"
#include "support/ManualStepTimer.h"
#include "support/RecordingPort.h"
#include "support/RecordingView.h"
#include "support/ScratchFolder.h"
#include "window/WindowTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Tests hand this to PortsFound as a search result, then expect its address among the opened ports
// and its kind in the port hint.
const DevicePort kBoard{"ttyACM0 serial", "a board", SerialAddress{"/dev/ttyACM0"}, "/dev/ttyACM0"};

// Step r starts out holding byte r, so a byte seen at the port or in the lamps tells which step it
// came from. Row 0 is the header, which makes 25 rows for 24 steps. These writes count as unsaved
// edits, so replacing the steps afterwards brings up the discard question; that is why many tests
// set confirmAnswer before they load a file or choose an example.
struct ModelFixture : ::testing::Test {
    ModelFixture()
    {
        model.Create();
        // WriteStepByte takes the byte first and the row second; the two are equal here, but not
        // in the later tests.
        for (int r = 1; r <= 24; ++r)
            model.WriteStepByte(r, r);
    }

    // One step falls due; back once the output thread has played it and the model has
    // caught up, as the face has it do when woken.
    void Tick()
    {
        // The count is read before the timer fires. Read afterwards, it might already include the
        // new step, and the wait below would then look for a further one that is not coming.
        const auto played = model.Timer().StepsPlayed();
        timer->Fire();
        // A failed ASSERT leaves only this function, not the test that called it, so after a
        // timeout the caller's own checks still run and may fail too.
        ASSERT_TRUE(Eventually([&] { return model.Timer().StepsPlayed() > played; }));
        model.CatchUp();
    }

    // The members below are declared ahead of the model because it is built with the view, the
    // port lambda and the timer factory that refer to them. Members are destroyed in reverse
    // order, so the model goes first, while everything it refers to still exists.
    RecordingView view;
    std::shared_ptr<RecordingPort> port = std::make_shared<RecordingPort>();
    std::vector<PortAddress> opened;
    // While this is null, each opening yields the recording port; a test sets it to have the model
    // play to another one.
    std::shared_ptr<PortWriter> portInUse;
    // No test assigns this pointer. It is handed to the factory the model makes its timer with,
    // and Tick fires through it afterwards.
    std::shared_ptr<ManualStepTimer> timer;
    // The lambda looks at portInUse when a port is opened, not when the model is built, so a test
    // can swap the port between two starts. The address is noted whichever port is returned.
    WindowModel model{view,
                      [this](const PortAddress& address) -> std::shared_ptr<PortWriter> {
                          opened.push_back(address);
                          return portInUse ? portInUse : port;
                      },
                      ManualStepTimer::Factory(timer)};
};

} // namespace

TEST_F(ModelFixture, StartPlaysTheChosenPortAndStopShowsTheLastByte)
{
    EXPECT_EQ(view.portHint, kPortHint);
    model.PortsFound({kBoard});
    // Found devices follow the parallel ports in the list: index 1 is LPT2 in a later test, and
    // index 3 is the first device found.
    model.PortPicked(3);
    // Scrolled away from the top on purpose, so that the move to the top at ON can be seen.
    view.topRow = 9;
    model.StartStop(true);
    EXPECT_EQ(opened, std::vector<PortAddress>{SerialAddress{"/dev/ttyACM0"}});
    EXPECT_TRUE(view.controls.Playing());
    EXPECT_FALSE(view.controls.Enabled(Control::Open));
    EXPECT_TRUE(model.Steps().IsPinned()) << "the steps stay put while the thread reads them";
    EXPECT_LE(view.topRow, 1) << "the grid goes to the top at ON";

    Tick();
    Tick();
    EXPECT_EQ(port->Bytes(), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(view.lamps.back(), 2);
    EXPECT_TRUE(model.StruckThrough(1, 2));
    EXPECT_FALSE(model.StruckThrough(0, 2)) << "the bar crosses the channels only";
    EXPECT_FALSE(model.StruckThrough(1, 1));
    // The first step moves the bar from row 0 to row 1, the second from row 1 to row 2; each move
    // repaints the row left and the row entered, which gives 0, 1, 1, 2.
    EXPECT_EQ(view.repaintedRows, (std::vector<int>{0, 1, 1, 2})) << "the row losing the bar and the row getting it";

    // An edit while playing reaches the port from the next step on.
    model.EditWithMouse(EditButton::Right, 1, 3);
    Tick();
    // A right press on one cell inverts the whole step: byte 3 is 00000011, so step 3 goes out as
    // 11111100, or 252. The cast is needed because ~ works on int and would give -4.
    EXPECT_EQ(port->Bytes().back(), static_cast<std::uint8_t>(~3));

    // Fired without Tick, so no CatchUp follows: step 4 has been written to the port but the view
    // has not seen it. Only the stop can bring its byte to the lamps, which is what the next
    // checks rely on.
    timer->Fire();
    ASSERT_TRUE(Eventually([&] { return port->Count() == 4; }));
    model.StartStop(false);
    EXPECT_EQ(view.lamps.back(), 4) << "the step played just before OFF is shown after it";
    EXPECT_FALSE(model.StruckThrough(1, 4));
    EXPECT_EQ(view.gridRepaintsNow, 1);
    EXPECT_FALSE(view.controls.Playing());
    EXPECT_TRUE(view.controls.Enabled(Control::Open));
    EXPECT_FALSE(model.Steps().IsPinned());
}

TEST_F(ModelFixture, WhilePlayingNothingResizesOrReplacesTheSteps)
{
    // Loading this file would leave 4 rows, the header and three steps, so an unchanged count of
    // 25 shows that neither Open nor Load got through.
    ScratchFolder folder;
    view.openName = folder.Write("three.r", "\x01\x02\x03");
    model.StartStop(true);
    const int rows = model.Steps().RowCount();
    // As a shortcut or a drop might ask, past the locked controls.
    model.AppendStep();
    model.RemoveLastStep();
    model.ChooseExample(0);
    model.Open();
    model.Load(view.openName);
    // The face can ask this before it takes a dropped file; Load refuses on its own as well, as
    // the call above shows.
    EXPECT_FALSE(model.AcceptsDrop());
    EXPECT_EQ(model.Steps().RowCount(), rows);
    EXPECT_EQ(model.Steps().StepToByte(2), 2);
    EXPECT_TRUE(view.folders.empty()) << "no dialog opened";
    // Save only reads the steps: it goes on while playing.
    view.saveName = folder.Name("copy");
    model.Save();
    EXPECT_TRUE(fs::exists(folder.path / "copy.r"));
    model.StartStop(false);
    model.Load(view.openName);
    // The same load that was refused above now succeeds: three bytes plus the header row make 4.
    EXPECT_EQ(model.Steps().RowCount(), 4);
}

TEST_F(ModelFixture, AStartRefusedWhileTheLastPortHangsBeeps)
{
    // This port keeps the output thread inside its write until Release is called, as a device that
    // has stopped answering would.
    auto stuck = std::make_shared<BlockingPort>();
    portInUse = stuck;
    model.StartStop(true);
    timer->Fire();
    // The stop must come while the thread is held in the write; without this wait the run could
    // end before it ever got stuck.
    ASSERT_TRUE(stuck->WaitUntilHeld());
    model.StartStop(false);
    // The next opening would yield the working port again, so the refusal below comes from the
    // earlier run that has not ended, not from the port chosen now.
    portInUse = nullptr;
    // Drops the notices of the first start and stop, so that the list speaks for the refused start
    // alone.
    view.announced.clear();
    model.StartStop(true);
    EXPECT_EQ(view.beeps, 1);
    EXPECT_TRUE(view.announced.empty()) << "a start refused is not said to be playing";
    EXPECT_FALSE(view.controls.Playing()) << "the button comes back up";
    EXPECT_FALSE(model.Steps().IsPinned());
    stuck->Release();
    // Release only lets the thread go on. The model accepts a new start once the last run has
    // finished, which happens on that thread some time later.
    ASSERT_TRUE(Eventually([&] { return model.Timer().LastRunFinished(); }));
    model.StartStop(true);
    EXPECT_TRUE(view.controls.Playing());
}

TEST_F(ModelFixture, AFailingPortIsToldOnceAndItsReasonShownWhileItFails)
{
    model.PortsFound({kBoard});
    model.PortPicked(3);
    EXPECT_EQ(view.portHint, PortHint(kBoard.address)) << "the hint follows the kind of port chosen";
    // Picking LPT2 after the board also brings back the parallel hint, which the checks below
    // expect as the first line of portHint.
    model.PortPicked(1);
    model.StartStop(true);
    port->Answer(PortState::Unavailable, 13);
    Tick();
    Tick();
    ASSERT_EQ(view.terminal.size(), 1u) << "once, not at every step";
    // rfind with position 0 can match only at the start, so this checks a prefix and leaves the
    // system's own wording after it open.
    EXPECT_EQ(view.terminal[0].rfind("ravelon: LPT2 (/dev/recorded): ", 0), 0u) << view.terminal[0];
    // Cuts off "ravelon: ", which is 9 characters long; what remains is the sentence shared by the
    // terminal, the hint, the window and the screen reader.
    const std::string told = view.terminal[0].substr(9);
    EXPECT_EQ(told, "LPT2 (/dev/recorded): " + PortAdvice(ParallelAddress{2}, "/dev/recorded", 13)) << "the advice --list-ports gives";
    EXPECT_EQ(view.portHint, std::string(kPortHint) + '\n' + told);
    EXPECT_EQ(view.portProblems, std::vector<std::string>{told}) << "the window says it in the same words, once";
    const int hintsShown = view.portHintsShown;
    Tick();
    EXPECT_EQ(view.portHintsShown, hintsShown) << "an unchanged hint is not shown again";
    EXPECT_EQ(view.announced, (std::vector<std::string>{kPlayingNotice, told})) << "screen readers hear it once too";

    port->Answer(PortState::Written);
    // One step written is not enough to clear the message. The new failure below therefore arrives
    // while the old reason is still shown, and must replace it because the error number differs.
    Tick();
    EXPECT_EQ(view.portProblems, std::vector<std::string>{told}) << "the line stays until the port has worked a while";
    EXPECT_EQ(view.portHint, std::string(kPortHint) + '\n' + told) << "and the hint with it";
    port->Answer(PortState::Unavailable, 5);
    Tick();
    EXPECT_EQ(view.terminal.size(), 2u) << "failing anew is told anew";
    ASSERT_EQ(view.portProblems.size(), 2u) << "in the same line";
    EXPECT_EQ(view.portProblems.back(), view.terminal.back().substr(9));
    EXPECT_EQ(view.announced.back(), view.portProblems.back()) << "and screen readers hear the new reason";
    // The three are the playing notice, the first reason and the second reason; the step that
    // worked in between was not announced.
    EXPECT_EQ(view.announced.size(), 3u);

    // Stopped, the line still says why the lights stayed dark; another port chosen, it goes at once.
    model.StartStop(false);
    // Still the two reasons from before: stopping adds no entry, neither a new message nor one
    // that clears the line.
    EXPECT_EQ(view.portProblems.size(), 2u);
    model.PortPicked(3);
    EXPECT_EQ(view.portProblems.back(), "") << "the line names a port no longer chosen";
    EXPECT_EQ(view.portHint, PortHint(kBoard.address));
}

TEST_F(ModelFixture, SaveStartsWhereTheUserCanWriteAndKeepsTheName)
{
    ScratchFolder folder;
    const std::string examples = Utf8(folder.path / "examples");
    const std::string documents = Utf8(folder.path / "Documents");
    fs::create_directories(folder.path / "examples");
    fs::create_directories(folder.path / "Documents");
    std::ofstream(folder.path / "examples/scanner.r", std::ios::binary) << "\x01\x02";
    // The examples take no new files; everywhere else does.
    model.UseSavePlaces({[&](const std::string& where) { return where != examples; }, [&] { return documents; }});
    // The fixture's steps are unsaved, so the first load asks whether to drop them; a refusal
    // would leave no file name to propose.
    view.confirmAnswer = true;
    // With no name given, Save still opens the dialog, and the view notes the folder and proposed
    // name, but no file is written.
    view.saveName.clear();

    // Each step: a file loaded or saved (or nothing), then where the Save dialog starts and the name it proposes.
    struct Step {
        const char* what;
        std::function<void()> first;
        std::string folder;
        std::string name;
    };
    // The rows run in this order on one model, each starting from the file name and folder the row
    // before left. The last one loads the song.r that the third one saved.
    const Step steps[] = {
        {"before anything was loaded or saved: wherever the dialog likes", [] {}, "", ""},
        {"an example the program came with", [&] { model.Load(Utf8(folder.path / "examples/scanner.r")); }, documents, "scanner.r"},
        {"saved in the documents as song", [&] {
             view.saveName = Utf8(folder.path / "Documents/song");
             model.Save();
             view.saveName.clear();
         }, documents, "song.r"},
        {"a file from a folder the user may write", [&] { model.Load(Utf8(folder.path / "Documents/song.r")); }, documents, "song.r"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.first();
        model.Save();
        EXPECT_EQ(view.folders.back(), step.folder);
        EXPECT_EQ(view.proposedNames.back(), step.name);
    }
    // The streamed part is evaluated only when the check fails, and then there is a warning to
    // show, so front() is not called on an empty list.
    EXPECT_TRUE(view.warnings.empty()) << view.warnings.front();
    EXPECT_TRUE(fs::exists(folder.path / "Documents/song.r"));
}

// ON and OFF are said to screen readers wherever the key was pressed, in the text table's words.
TEST_F(ModelFixture, PlayingAndStoppingAreAnnounced)
{
    model.Press(Control::OnOff);
    EXPECT_EQ(view.announced, std::vector<std::string>{"playing"});
    model.Press(Control::OnOff);
    EXPECT_EQ(view.announced, (std::vector<std::string>{"playing", "stopped"}));
}

// Space on the focused cell, or a screen reader's toggle action: one channel cell, as an
// edit with the unsaved mark, while playing too; headers and cells past the table stay.
TEST_F(ModelFixture, AKeyTogglesOneChannelCellAsAnEdit)
{
    view.confirmAnswer = true;
    // Replaces the fixture's unsaved steps, so the mark checked further down can only come from
    // the toggle.
    model.ChooseExample(0);
    ASSERT_FALSE(model.HasUnsavedChanges());
    const std::uint8_t before = model.Steps().StepToByte(2);
    model.ToggleWithKey(3, 2);
    // Channel n is bit n - 1 of the step's byte: column 3 flips bit 2, which is 0x04, and column 8
    // below flips bit 7, which is 0x80.
    EXPECT_EQ(model.Steps().StepToByte(2), before ^ 0x04);
    EXPECT_TRUE(model.HasUnsavedChanges());
    model.ToggleWithKey(3, 2);
    EXPECT_EQ(model.Steps().StepToByte(2), before) << "a second press turns it back";

    model.StartStop(true);
    model.ToggleWithKey(8, 1);
    EXPECT_EQ(model.Steps().StepToByte(1) & 0x80, 0x80) << "an edit like any other while playing";
    model.StartStop(false);

    // A copy, not a reference: the loop below compares the live table with it cell by cell,
    // headers included.
    const StepTable steps = model.Steps();
    const int repaints = view.gridRepaints;
    // One cell for each way to miss: the number column, the header row, the column after channel
    // 8, the row after the last step, and a negative position. The first element spells out
    // std::pair so that the braces after it take the same type.
    for (const auto& [column, row] : {std::pair{0, 3}, {3, 0}, {9, 3}, {3, steps.RowCount()}, {-1, -1}})
        model.ToggleWithKey(column, row);
    for (int row = 0; row < steps.RowCount(); ++row) {
        for (int column = 0; column < steps.ColCount(); ++column)
            ASSERT_EQ(model.Steps().Cells(column, row), steps.Cells(column, row)) << column << ", " << row;
    }
    EXPECT_EQ(view.gridRepaints, repaints) << "nothing changed, nothing repainted";
}

TEST_F(ModelFixture, TheFirstOpenStartsInTheExamplesThatComeWithTheProgram)
{
    model.OfferExamplesFrom("/usr/share/ravelon/examples");
    model.Open();
    view.saveName.clear();
    model.Save();
    // The offered folder serves Open alone. Nothing has been loaded or saved yet, so Save has no
    // folder to propose.
    EXPECT_EQ(view.folders, (std::vector<std::string>{"/usr/share/ravelon/examples", ""})) << "never a save, which could not write there";
}

TEST_F(ModelFixture, LoadAndSaveSayWhatBecameOfTheFile)
{
    // The steps drawn may go.
    view.confirmAnswer = true;
    ScratchFolder folder;
    const std::string empty = folder.Write("empty.r", "");
    view.openName = folder.Name("missing.r");
    model.Open();
    ASSERT_EQ(view.warnings.size(), 1u);
    EXPECT_EQ(view.warnings[0].rfind(view.openName + "\ncould not be opened: ", 0), 0u) << view.warnings[0];

    model.Load(empty);
    ASSERT_EQ(view.warnings.size(), 2u) << "an empty file is refused with a message";
    // The whole text is fixed here, whereas the warning for the missing file ends in the system's
    // reason and is compared by its beginning.
    EXPECT_EQ(view.warnings[1], empty + "\nis empty: it has no steps to load.");
    EXPECT_EQ(model.Steps().RowCount(), 25) << "and changes nothing";

    view.openName = folder.Write("two.r", "\x81\x07");
    model.Open();
    // Two bytes in the file are two steps, plus the header row.
    EXPECT_EQ(model.Steps().RowCount(), 3);
    EXPECT_EQ(model.Steps().StepToByte(1), 0x81);
    // Progress is shown for each attempt, including the missing and the empty file that loaded
    // nothing.
    EXPECT_EQ(view.progress, (std::vector<FileWork>{FileWork::Load, FileWork::Load, FileWork::Load}));

    // Save gives the name its extension, and a failure says why.
    view.saveName = folder.Name("song.txt");
    model.Save();
    std::ifstream saved(folder.path / "song.r", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "\x81\x07");
    view.saveName = folder.Name("no-such-folder/song");
    model.Save();
    ASSERT_EQ(view.warnings.size(), 3u);
    EXPECT_EQ(view.warnings[2].rfind(folder.Name("no-such-folder/song.r") + "\ncould not be saved: ", 0), 0u) << view.warnings[2];

    // Each dialog starts in the folder last loaded from or saved to.
    const std::string here = Utf8(folder.path.lexically_normal());
    // Four dialogs so far: two from Open and two from Save. The direct Load of the empty file
    // opened none.
    ASSERT_EQ(view.folders.size(), 4u);
    EXPECT_EQ(view.folders[0], "");
    model.OfferExamplesFrom("/usr/share/ravelon/examples");
    view.openName.clear();
    model.Open();
    // A failed attempt moves the starting folder too: the last save went to a folder that does not
    // exist, yet Open starts there. In the same way folders[1] is already this folder, though both
    // loads before it had failed.
    EXPECT_EQ(view.folders.back(), Utf8((folder.path / "no-such-folder").lexically_normal())) << "the examples only until something was loaded or saved";
    EXPECT_EQ(view.folders[1], here);
    EXPECT_EQ(view.folders[3], here);
}

TEST_F(ModelFixture, EditsExamplesAndStepCountTellTheFace)
{
    view.confirmAnswer = true;
    for (std::size_t index = 0; index < kExamples.size(); ++index) {
        // The expected steps are built by applying the example to a separate table, so the model
        // is compared with the example itself and not with bytes copied into the test.
        StepTable expected;
        ::ApplyExample(expected, kExamples[index]);
        model.ChooseExample(static_cast<int>(index));
        ASSERT_EQ(model.Steps().RowCount(), expected.RowCount()) << index;
        for (int r = 1; r < expected.RowCount(); ++r)
            ASSERT_EQ(model.Steps().StepToByte(r), expected.StepToByte(r)) << index << ' ' << r;
    }
    const int rows = model.Steps().RowCount();
    model.ChooseExample(7);
    EXPECT_EQ(model.Steps().RowCount(), rows) << "no such example";
    const int changes = view.stepsChanged;
    model.AppendStep();
    EXPECT_EQ(model.Steps().RowCount(), rows + 1);
    // rows counts the header, so after the append there are exactly rows steps. With 25 rows that
    // means 25 steps and 25 removals: 24 succeed, leaving one step in 2 rows, and the last call
    // beeps.
    for (int i = 0; i < rows; ++i)
        model.RemoveLastStep();
    EXPECT_EQ(model.Steps().RowCount(), 2);
    EXPECT_EQ(view.beeps, 1) << "the last step stays";
    // One change for the append and one for each removal call; the refused one is included,
    // although it left the row count as it was.
    EXPECT_EQ(view.stepsChanged, changes + 1 + rows);

    const std::uint8_t before = model.Steps().StepToByte(1);
    const int repaints = view.gridRepaints;
    // The four numbers are left column, top row, right column and bottom row, both ends included:
    // here all eight channels of step 1.
    model.Invert({1, 1, 8, 1});
    EXPECT_EQ(model.Steps().StepToByte(1), static_cast<std::uint8_t>(~before));
    model.Fill({1, 1, 8, 1});
    EXPECT_EQ(model.Steps().StepToByte(1), 0xFF);
    model.EditWithMouse(EditButton::Left, 0, 0);
    // The two repaints belong to Invert and Fill; the press on the corner cell adds none.
    EXPECT_EQ(view.gridRepaints, repaints + 2) << "a press on a header changes nothing";
    EXPECT_EQ(model.GridHint(4, 1), "Col: 4,  Row: 1\n1 time lines");
    model.About();
    EXPECT_EQ(view.informed, std::vector<std::string>{AboutText()});
    // A value above the range is brought down to its upper end of 1000, and the view is given the
    // corrected number.
    model.ChangeInterval(5000);
    EXPECT_EQ(view.interval, 1000);
}

TEST_F(ModelFixture, AButtonOrItsKeyWorksOnlyWhileTheButtonIsEnabled)
{
    ScratchFolder folder;
    view.openName = folder.Write("one.r", "\x11");
    view.saveName = folder.Name("kept");
    view.confirmAnswer = true;
    // Covers all channels of step 2, the step whose byte the Invert and Fill rows look at.
    view.selection = {1, 2, 8, 2};
    // Each press: whether it did anything, asked of what it leaves behind.
    struct Case {
        Control control;
        std::function<bool()> didIt;
    };
    int rows = 0;
    std::uint8_t second = 0;
    std::size_t informed = 0;
    const Case cases[] = {
        {Control::Open, [&] { return model.Steps().RowCount() == 2; }},
        {Control::Save, [&] { return fs::exists(folder.path / "kept.r"); }},
        {Control::Invert, [&] { return model.Steps().StepToByte(2) != second; }},
        {Control::Fill, [&] { return model.Steps().StepToByte(2) == 0xFF; }},
        {Control::AddStep, [&] { return model.Steps().RowCount() == rows + 1; }},
        {Control::RemoveStep, [&] { return model.Steps().RowCount() == rows - 1; }},
        {Control::About, [&] { return view.informed.size() == informed + 1; }},
        {Control::Music, [&] { return !view.forms.empty(); }},
    };
    // Each control is pressed once while playing and once while stopped. Whether it acted must
    // agree with what ControlsFor says of that mode, so the test holds no list of its own of what
    // is locked.
    for (const bool playing : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(c.control) << (playing ? " playing" : " stopped"));
            // A file left by the earlier pass would make Save look as if it had worked.
            fs::remove(folder.path / "kept.r");
            // 0x0F differs both from its inverse 0xF0 and from the filled 0xFF, so either edit
            // shows.
            model.WriteStepByte(0x0F, 2);
            model.StartStop(playing);
            // Taken after the start and just before the press, so that any difference found later
            // comes from the press alone.
            rows = model.Steps().RowCount();
            second = model.Steps().StepToByte(2);
            informed = view.informed.size();
            view.forms.clear();
            model.Press(c.control);
            // Stopped before the check, so that the next case starts from the same state. The stop
            // leaves steps and files alone, so didIt still sees what the press did.
            model.StartStop(false);
            EXPECT_EQ(c.didIt(), ControlsFor(playing ? WindowMode::Playing : WindowMode::Stopped).Enabled(c.control));
            // An Open that worked leaves a single step. The cases after it need a step 2 to edit
            // and one to spare for removal, so 24 steps are loaded again.
            if (c.control == Control::Open)
                model.Load(folder.Write("steps.r", std::string(24, '\x01')));
        }
    }
    model.Press(Control::OnOff);
    EXPECT_TRUE(model.Timer().IsRunning()) << "ON/OFF starts and stops";
    model.Press(Control::OnOff);
    EXPECT_FALSE(model.Timer().IsRunning());
}

TEST_F(ModelFixture, TheHandlersSharedOperationsAreEditsLikeAnyOther)
{
    struct Operation {
        const char* name;
        std::function<void()> run;
        std::function<bool()> done;
    };
    const Operation operations[] = {
        {"toggle a cell", [&] { model.ToggleStepCell(3, 1); }, [&] { return model.Steps().Cells(3, 1) == "X"; }},
        {"write a step's byte", [&] { model.WriteStepByte(0x42, 5); }, [&] { return model.Steps().StepToByte(5) == 0x42; }},
        {"number the steps", [&] { model.NumberSteps(); }, [&] { return model.Steps().Cells(0, 8) == "8"; }},
    };
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        view.confirmAnswer = true;
        // "Dot" or "Dot-back": nothing unsaved, and channel 3 of step 1 dark.
        model.ChooseExample(model.ChosenExample() == 0 ? 1 : 0);
        ASSERT_FALSE(model.HasUnsavedChanges());
        // Read after the example was chosen, because that repaints the grid as well.
        const int repaints = view.gridRepaints;
        operation.run();
        EXPECT_TRUE(operation.done());
        EXPECT_TRUE(model.HasUnsavedChanges());
        EXPECT_EQ(view.gridRepaints, repaints + 1);
    }
}

TEST_F(ModelFixture, ClosingAsksOnlyWhilePlaying)
{
    // Nothing unsaved: the steps are an example's.
    view.confirmAnswer = true;
    model.ChooseExample(0);
    // Choosing the example asked about the fixture's unsaved steps; that question must not be
    // counted with those about closing.
    view.questions.clear();
    view.confirmAnswer = false;
    // The view's Close reports back to the model as a real window's close event would. The model
    // has to recognise its own close here and let it through, or it would ask a second time.
    view.onClose = [this] {
        if (model.CloseRequested() != CloseConfirmation::Verdict::Close)
            ADD_FAILURE() << "the model's own close must go through";
    };
    model.StartStop(true);
    model.RequestClose();
    EXPECT_EQ(view.questions, std::vector<std::string>{"Quit now?"});
    EXPECT_EQ(view.closes, 0);
    view.confirmAnswer = true;
    model.RequestClose();
    EXPECT_EQ(view.closes, 1);
    // Closing is only counted by the view, so the model was still playing. Once stopped, and with
    // nothing unsaved, the third request closes without a new question: two questions, two closes.
    model.StartStop(false);
    model.RequestClose();
    EXPECT_EQ(view.questions.size(), 2u);
    EXPECT_EQ(view.closes, 2);
}

TEST_F(ModelFixture, TheChosenExampleIsTheOneTheStepsComeFrom)
{
    ScratchFolder folder;
    const std::string file = folder.Write("two.r", "\x81\x07");
    StepTable dot;
    ::ApplyExample(dot, Example::Dot);
    // Each step: what the user does, the example shown chosen after it (-1: none), and
    // whether the steps are then those of "Dot".
    struct Step {
        const char* what;
        std::function<void()> run;
        int chosen;
        bool dotSteps;
    };
    // The rows share one model and build on each other. An edit keeps the example chosen though
    // the steps no longer match it, so choosing it again must not bring the steps back; a file
    // loaded clears the choice, so the same example can then be chosen anew.
    const Step steps[] = {
        {"at start", [] {}, -1, false},
        {"Dot, the steps drawn dropped", [&] { view.confirmAnswer = true; model.ChooseExample(0); }, 0, true},
        {"an edit", [&] { model.EditWithMouse(EditButton::Left, 2, 1); }, 0, false},
        {"Dot again does nothing", [&] { model.ChooseExample(0); }, 0, false},
        {"Line, edits kept", [&] { view.confirmAnswer = false; model.ChooseExample(2); }, 0, false},
        {"Line, edits dropped", [&] { view.confirmAnswer = true; model.ChooseExample(2); }, 2, false},
        {"a file loaded", [&] { model.Load(file); }, -1, false},
        {"Line again after the load", [&] { model.ChooseExample(2); }, 2, false},
        {"Dot", [&] { model.ChooseExample(0); }, 0, true},
        {"a file that cannot be read", [&] { model.Load(folder.Name("missing.r")); }, 0, true},
        {"no such example", [&] { model.ChooseExample(4); }, 0, true},
        {"locked while playing", [&] { model.StartStop(true); model.ChooseExample(1); model.StartStop(false); }, 0, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(model.ChosenExample(), step.chosen);
        // Until the first choice the view has been told nothing, and back() on an empty vector is
        // undefined.
        if (!view.examplesShown.empty()) {
            EXPECT_EQ(view.examplesShown.back(), step.chosen) << "the face shows the model's choice";
        }
        // Row counts are compared first, so the loop reads only rows both tables have; it stops at
        // the first byte that differs.
        bool dotSteps = model.Steps().RowCount() == dot.RowCount();
        for (int r = 1; dotSteps && r < dot.RowCount(); ++r)
            dotSteps = model.Steps().StepToByte(r) == dot.StepToByte(r);
        EXPECT_EQ(dotSteps, step.dotSteps);
    }
}

TEST_F(ModelFixture, WhatWouldReplaceOrDropEditedStepsAsksFirst)
{
    ScratchFolder folder;
    const std::string file = folder.Write("two.r", "\x81\x07");
    StepTable all;
    ::ApplyExample(all, Example::All);
    const int allRows = all.RowCount();
    view.onClose = [this] {
        if (model.CloseRequested() != CloseConfirmation::Verdict::Close)
            ADD_FAILURE() << "the model's own close must go through";
    };
    struct Action {
        const char* name;
        std::function<void()> run;
        std::function<bool()> wentOn;
    };
    // Each action comes with a check that it really took effect. The example used is number 3,
    // since the setup alternates between 0 and 1 and choosing the current one would do nothing.
    const Action actions[] = {
        {"Open", [&] { view.openName = file; model.Open(); }, [&] { return model.Steps().RowCount() == 3; }},
        {"drop", [&] { model.Load(file); }, [&] { return model.Steps().RowCount() == 3; }},
        {"example", [&] { model.ChooseExample(3); }, [&] { return model.ChosenExample() == 3 && model.Steps().RowCount() == allRows; }},
        {"Exit", [&] { model.RequestClose(); }, [&] { return view.closes == 1; }},
        {"title bar", [&] {
             if (model.CloseRequested() == CloseConfirmation::Verdict::RefuseAndAskLater)
                 model.AskToCloseFromEventLoop();
             else
                 view.Close();
         },
         [&] { return view.closes == 1; }},
    };
    struct Edit {
        const char* name;
        std::function<void()> run;
    };
    const Edit edits[] = {
        {"none", [] {}},
        {"mouse", [&] { model.EditWithMouse(EditButton::Left, 2, 2); }},
        {"invert", [&] { model.Invert({1, 1, 2, 2}); }},
        {"fill", [&] { model.Fill({1, 1, 1, 1}); }},
        {"add", [&] { model.AppendStep(); }},
        {"remove", [&] { model.RemoveLastStep(); }},
    };
    // Five actions, six edits and two answers make 60 runs, each from a freshly chosen example, so
    // that no run sees the edits of another.
    for (const Action& action : actions) {
        for (const Edit& edit : edits) {
            for (const bool answer : {false, true}) {
                view.confirmAnswer = true;
                model.ChooseExample(model.ChosenExample() == 0 ? 1 : 0);  // a fresh start, nothing unsaved
                edit.run();
                const bool edited = std::string(edit.name) != "none";
                view.questions.clear();
                view.closes = 0;
                // Set only after the setup, which needs a yes of its own to drop the last run's
                // steps.
                view.confirmAnswer = answer;
                action.run();
                const auto asked = edited ? std::vector<std::string>{kDiscardQuestion} : std::vector<std::string>{};
                EXPECT_EQ(view.questions, asked) << action.name << ' ' << edit.name;
                // An unedited table lets the action through whatever the answer would be, as no
                // question is asked; an edited one only after a yes.
                EXPECT_EQ(action.wentOn(), !edited || answer) << action.name << ' ' << edit.name << ' ' << answer;
            }
        }
    }
}

TEST_F(ModelFixture, LoadingOrSavingKeepsTheEditsAndPlayingAsksQuitFirst)
{
    ScratchFolder folder;
    model.EditWithMouse(EditButton::Left, 1, 1);
    view.saveName = folder.Name("kept");
    model.Save();
    EXPECT_FALSE(model.HasUnsavedChanges()) << "saved";
    // Edited again, because the save above cleared the mark and the failed save needs one to keep.
    model.EditWithMouse(EditButton::Left, 1, 1);
    view.saveName = folder.Name("no-such-folder/kept");
    model.Save();
    EXPECT_TRUE(model.HasUnsavedChanges()) << "a failed save keeps nothing";
    view.confirmAnswer = true;
    model.Load(folder.Write("missing-steps.r", ""));
    EXPECT_TRUE(model.HasUnsavedChanges()) << "an empty file loads nothing";
    // Reads back the file saved at the beginning, "kept" with its extension added.
    model.Load(folder.Name("kept.r"));
    EXPECT_FALSE(model.HasUnsavedChanges()) << "loaded";

    // While playing "Quit now?" stays, and the second question follows only with unsaved edits.
    struct Case {
        bool edited;
        std::vector<bool> answers;
        std::vector<std::string> asked;
        bool closed;
    };
    // The quit question comes first, and a no to it ends the matter: the second row has unsaved
    // edits but expects no discard question.
    const Case cases[] = {
        {false, {true}, {kQuitQuestion}, true},
        {true, {false}, {kQuitQuestion}, false},
        {true, {true, false}, {kQuitQuestion, kDiscardQuestion}, false},
        {true, {true, true}, {kQuitQuestion, kDiscardQuestion}, true},
    };
    // Each case gets its own view and model, since a fresh model has no unsaved edits and the
    // view's lists start empty.
    for (const Case& c : cases) {
        RecordingView face;
        std::shared_ptr<ManualStepTimer> clock;
        WindowModel playing(face, [this](const PortAddress&) { return port; }, ManualStepTimer::Factory(clock));
        playing.Create();
        face.onClose = [&] { EXPECT_EQ(playing.CloseRequested(), CloseConfirmation::Verdict::Close); };
        if (c.edited)
            playing.EditWithMouse(EditButton::Left, 1, 1);
        playing.StartStop(true);
        std::size_t next = 0;
        // at() throws if the model asks more often than the case has answers, so an extra question
        // cannot pass unnoticed.
        face.answers = [&] { return c.answers.at(next++); };
        playing.RequestClose();
        EXPECT_EQ(face.questions, c.asked) << c.edited << c.answers.size();
        EXPECT_EQ(face.closes, c.closed ? 1 : 0) << c.edited << c.answers.size();
        // Ends the run before the view and the model of this round are destroyed.
        playing.StartStop(false);
    }
}

// The real output thread against the model's start, edits and stop: ThreadSanitizer
// checks that the steps it reads and the window's edits never race.
TEST(WindowModel, PlaysOnTheRealOutputThreadWhileTheStepsAreEdited)
{
    RecordingView view;
    auto port = std::make_shared<RecordingPort>();
    WindowModel model(view, [port](const PortAddress&) { return port; }, MakeSystemStepTimer);
    model.Create();
    // The shortest gap between steps tried here, one millisecond, so that reads and edits meet
    // often.
    model.ChangeInterval(1);
    for (int run = 0; run < 3; ++run) {
        model.StartStop(true);
        for (int i = 0; i < 200; ++i) {
            // The row runs from 1 to 24 and starts over: i = 23 edits row 24, i = 24 row 1 again.
            // Together with Invert over all steps, whatever step the thread is reading gets
            // changed.
            model.EditWithMouse(EditButton::Right, 1, 1 + i % 24);
            model.Invert({1, 1, 8, 24});
            if (i % 20 == 0)
                model.CatchUp();
        }
        // The port's count runs on over the three runs, so the mark rises with them: more than 5,
        // then 15, then 25 bytes. Without the wait, the edits could be over before the thread had
        // played much.
        ASSERT_TRUE(Eventually([&] { return port->Count() > static_cast<std::size_t>(run * 10 + 5); }));
        model.StartStop(false);
        EXPECT_FALSE(model.Steps().IsPinned());
    }
    // Shows that the output thread did ask the window to catch up.
    EXPECT_GT(view.wakeUps.load(), 0);
    EXPECT_EQ(model.Steps().CheckInvariants(), "");
}

TEST_F(ModelFixture, ACatchUpDrawsOnlyWhatChanged)
{
    // Steps 1 and 2 light the same lamps; step 3 differs.
    model.WriteStepByte(5, 1);
    model.WriteStepByte(5, 2);
    model.WriteStepByte(9, 3);
    model.StartStop(true);
    // The start scrolls the grid to the top; only the scrolling caused by played steps matters
    // from here on.
    view.scrolledTo.clear();
    Tick();
    // A single entry also shows that neither the edits nor the start touched the lamps.
    EXPECT_EQ(view.lamps, std::vector<std::uint8_t>{5});
    Tick();
    EXPECT_EQ(view.lamps, std::vector<std::uint8_t>{5}) << "the same byte again: the lamps are left alone";
    EXPECT_EQ(view.repaintedRows, (std::vector<int>{0, 1, 1, 2})) << "the bar moved: its two rows";
    Tick();
    EXPECT_EQ(view.lamps, (std::vector<std::uint8_t>{5, 9}));

    const auto rows = view.repaintedRows;
    const auto scrolls = view.scrolledTo;
    // Called without a step in between, as when the face is woken twice for the same step.
    model.CatchUp();
    EXPECT_EQ(view.repaintedRows, rows) << "nothing played since: nothing drawn";
    EXPECT_EQ(view.scrolledTo, scrolls);
    EXPECT_EQ(view.lamps, (std::vector<std::uint8_t>{5, 9}));
    model.StartStop(false);
}

TEST_F(ModelFixture, OneStepPlayedOverAndOverDrawsNothingAfterTheFirstCatchUp)
{
    // Two rows are the header and one step, so the step after the last is the same step again.
    while (model.Steps().RowCount() > 2)
        model.RemoveLastStep();
    model.StartStop(true);
    // The first step has to light the lamps and bring the bar in; what was drawn by then is the
    // measure for the steps after it.
    Tick();
    const auto lamps = view.lamps;
    const auto rows = view.repaintedRows;
    const auto scrolls = view.scrolledTo;
    for (int i = 0; i < 3; ++i)
        Tick();
    // One step before the copies were taken and three after: the steps were really played, they
    // just changed nothing on screen.
    EXPECT_EQ(model.Timer().StepsPlayed(), 4u);
    EXPECT_EQ(view.lamps, lamps);
    EXPECT_EQ(view.repaintedRows, rows);
    EXPECT_EQ(view.scrolledTo, scrolls);
    model.StartStop(false);
}

/*
 * Checks that unsaved steps are copied into a state folder, that the copy goes once the edits are
 * saved or discarded, and that a copy left by a gone process is offered again. The fixture drives
 * a WindowModel with a recording view, a timer worked by hand and a clock that stands still until
 * a test moves it. An edit makes the model ask the view for a wake-up; WakeAsAsked moves the clock
 * by that delay, has the copy written and settles it, and the test then reads the folder. Where
 * the writing may still be under way, Settle has to come before that look.
 */
#include "window/WindowModel.h"

#include "patterns/RecoveryFiles.h"
#include "patterns/SystemFiles.h"
#include "support/ManualStepTimer.h"
#include "support/RecordingPort.h"
#include "support/RecordingView.h"
#include "window/WindowTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = RecoveryCopy::Clock;

std::string Utf8(const fs::path& path)
{
    // In C++20 u8string() holds char8_t characters, which do not convert to std::string by
    // themselves, so they are copied through the iterators.
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// A file that cannot be opened reads as an empty string, so to the caller a missing file and an
// empty one look alike.
std::string ReadAll(const fs::path& path)
{
    // Binary mode keeps step bytes such as 0x0A and 0x0D as they are on systems that translate
    // line ends.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A state folder of its own for each test, gone with it.
struct StateFolder {
    StateFolder()
        : path(fs::temp_directory_path() / ("ravelon-recovery-" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        // A run that was cut short can leave a folder of the same name; its files would otherwise
        // turn up in Names().
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~StateFolder() { fs::remove_all(path); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives its entries in no fixed order, and the tests compare whole
        // lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The steps file of the recovery copy, or "" when there is none.
    std::string CopyOfSteps() const
    {
        // The names are sorted, so with several copies in the folder this reads the first by name.
        for (const std::string& name : Names()) {
            if (name.starts_with("unsaved-") && name.ends_with(".r"))
                return ReadAll(path / name);
        }
        return {};
    }

    fs::path path;
};

// A process of this machine's present run that is gone: no process has this id.
ProcessStamp GoneProcess()
{
    // Only the id and the start differ from this process's own stamp; whatever else the stamp
    // holds stays that of the present run.
    ProcessStamp gone = CurrentProcessStamp();
    gone.pid = 0x3ffffff0;
    gone.start = 1;
    return gone;
}

// The order of the members matters: the model comes last, so it is destroyed first, while the
// view, the timer, the clock and the folder it was given still exist. The folder, declared first,
// is removed last.
struct RecoveryFixture : ::testing::Test {
    RecoveryFixture() { model.Create(); }

    // The model, keeping its copies in the state folder on the fixture's clock.
    void Keep(WindowModel& which) { which.KeepRecoveryCopiesIn(Utf8(state.path), {}, [this] { return now; }); }

    // The face's timer: time passes as the model asked, and its wake-up comes.
    void WakeAsAsked(WindowModel& which, RecordingView& itsView)
    {
        // Guards back() against an empty list. A failed assertion leaves only this helper, and the
        // test itself runs on.
        ASSERT_FALSE(itsView.recoveryWakes.empty());
        now += itsView.recoveryWakes.back();
        // Cleared before the copy is kept, so a wake-up found afterwards was asked for by that
        // call or by a later edit.
        itsView.recoveryWakes.clear();
        which.KeepRecoveryCopy();
        which.Recovery().Settle();
    }

    StateFolder state;
    Clock::time_point now = Clock::time_point() + 1h;
    RecordingView view;
    std::shared_ptr<ManualStepTimer> timer;
    WindowModel model{view, [](const PortAddress&) -> std::shared_ptr<PortWriter> { return std::make_shared<RecordingPort>(); },
                      ManualStepTimer::Factory(timer)};
};

} // namespace

TEST_F(RecoveryFixture, EditsAreCopiedSoonAtMostEveryTenSecondsAndASaveRemovesTheCopy)
{
    Keep(model);
    model.WriteStepByte(0xA5, 1);
    ASSERT_EQ(view.recoveryWakes.size(), 1u);
    EXPECT_LE(view.recoveryWakes.back(), 2s) << "the first edit is kept within 2 s";
    EXPECT_EQ(state.Names(), std::vector<std::string>{}) << "nothing written before it is due";
    model.WriteStepByte(0x01, 2);
    EXPECT_EQ(view.recoveryWakes.size(), 1u) << "one wake-up stands for every edit until it comes";

    WakeAsAsked(model, view);
    const std::string first = state.CopyOfSteps();
    // A new table has 25 rows, and row 0 is no step: 24 steps at one byte each. Step n is
    // therefore byte n - 1 of the file.
    ASSERT_EQ(first.size(), 24u);
    EXPECT_EQ(static_cast<unsigned char>(first[0]), 0xA5);
    EXPECT_EQ(first[1], 0x01);
    EXPECT_TRUE(view.recoveryWakes.empty()) << "nothing more to keep";

    // Edits just after a write wait for the ten seconds since it.
    now += 1s;
    model.WriteStepByte(0x02, 2);
    ASSERT_EQ(view.recoveryWakes.size(), 1u);
    // One second of the ten has passed since the write, so about nine remain; the bounds leave a
    // second either way.
    EXPECT_GE(view.recoveryWakes.back(), 8s);
    EXPECT_LE(view.recoveryWakes.back(), 10s);
    WakeAsAsked(model, view);
    EXPECT_EQ(state.CopyOfSteps()[1], 0x02);

    // A clean save: the steps are in their file, and the copy goes.
    view.saveName = Utf8(state.path / "song.r");
    model.Press(Control::Save);
    model.Recovery().Settle();
    EXPECT_EQ(state.Names(), std::vector<std::string>{"song.r"});
    EXPECT_EQ(view.unsavedShown.back(), (std::pair<bool, std::string>{false, ""}));
}

TEST_F(RecoveryFixture, ADiscardOnCloseOrAnExampleRemovesTheCopy)
{
    Keep(model);
    model.WriteStepByte(0xA5, 1);
    WakeAsAsked(model, view);
    ASSERT_FALSE(state.CopyOfSteps().empty());
    // The same edit is refused first and discarded second, which shows that the answer removes the
    // copy and not the question.
    view.confirmAnswer = false;
    EXPECT_FALSE(model.MayClose());
    model.Recovery().Settle();
    EXPECT_FALSE(state.CopyOfSteps().empty()) << "kept while the user keeps the edits";
    view.confirmAnswer = true;
    EXPECT_TRUE(model.MayClose());
    model.Recovery().Settle();
    EXPECT_EQ(state.Names(), std::vector<std::string>{});

    model.WriteStepByte(0x11, 3);
    WakeAsAsked(model, view);
    ASSERT_FALSE(state.CopyOfSteps().empty());
    model.ChooseExample(0);
    model.Recovery().Settle();
    EXPECT_EQ(state.Names(), std::vector<std::string>{});
}

TEST_F(RecoveryFixture, TheSessionsEndWritesTheCopyAtOnceAndLeavesIt)
{
    Keep(model);
    EXPECT_TRUE(model.SessionEnding(true)) << "nothing unsaved: nothing asked";
    EXPECT_TRUE(view.questions.empty());
    model.WriteStepByte(0x5A, 4);
    view.confirmAnswer = false;
    EXPECT_FALSE(model.SessionEnding(true)) << "the user keeps the session";
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0], kSessionEndKeptQuestion);
    // Read without Settle on purpose: SessionEnding has to have the file on disk by the time it
    // asks.
    EXPECT_EQ(state.CopyOfSteps()[3], 0x5A) << "written before the question, with no wait for a timer";
    EXPECT_TRUE(model.SessionEnding(false));
    EXPECT_EQ(view.questions.size(), 1u) << "a signal asks nothing";
}

TEST_F(RecoveryFixture, StepsLeftByAGoneProcessAreOfferedRestoredAsUnsavedOrKeptAside)
{
    // Four rows make three steps; step 2 is left unset.
    StepTable left(4);
    left.ByteToStep(0x81, 1);
    left.ByteToStep(0x42, 3);
    const RecoveryFiles gone(Utf8(state.path), GoneProcess());
    ASSERT_EQ(gone.Write(left, {1'700'000'000, Utf8(state.path / "lights.r")}), "");
    // A copy of a process still running (this one) is never offered.
    const RecoveryFiles running(Utf8(state.path), CurrentProcessStamp());
    // The later time tells the two copies apart: were this one offered, the question below would
    // name another time.
    ASSERT_EQ(running.Write(left, {1'700'000'100, ""}), "");
    // Two files for each of the two copies.
    ASSERT_EQ(state.Names().size(), 4u);

    Keep(model);
    view.answers = [] { return true; };
    model.OfferLeftBehindSteps();
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0], "Restore the unsaved steps from " + LocalTimeText(1'700'000'000) + "?");
    EXPECT_EQ(model.Steps().RowCount(), 4);
    EXPECT_EQ(model.Steps().StepToByte(1), 0x81);
    EXPECT_EQ(model.Steps().StepToByte(3), 0x42);
    EXPECT_TRUE(model.HasUnsavedChanges()) << "restored steps are still unsaved";
    view.saveName = "";
    // Emptied so that the list holds just the folder this Save asks for. The copy was written with
    // lights.r in the state folder as its file.
    view.folders.clear();
    model.Press(Control::Save);
    EXPECT_EQ(view.folders, std::vector<std::string>{Utf8(state.path)}) << "Save starts where the steps came from";

    // The copy is this run's now: a second look finds nothing of a gone process.
    view.questions.clear();
    model.OfferLeftBehindSteps();
    EXPECT_TRUE(view.questions.empty());
}

TEST_F(RecoveryFixture, DeclinedStepsAreKeptAsideUnderTheirDateAndNeverOfferedAgain)
{
    StepTable left(3);
    left.ByteToStep(0x33, 2);
    const RecoveryFiles gone(Utf8(state.path), GoneProcess());
    ASSERT_EQ(gone.Write(left, {1'700'000'000, ""}), "");

    Keep(model);
    view.confirmAnswer = false;
    model.OfferLeftBehindSteps();
    EXPECT_EQ(view.questions.size(), 1u);
    EXPECT_FALSE(model.HasUnsavedChanges());
    EXPECT_EQ(model.Steps().RowCount(), 25) << "the steps are as they were";
    const std::string kept = KeptAsideName(LocalTimeText(1'700'000'000, '-'), 1);
    const std::vector<std::string> names = state.Names();
    ASSERT_NE(std::find(names.begin(), names.end(), kept), names.end()) << kept;
    // Three rows make two steps, the first unset and so 0. The length is given because a plain
    // literal would end at that zero byte.
    EXPECT_EQ(ReadAll(state.path / kept), std::string("\0\x33", 2)) << "the steps, as a pattern file";

    view.questions.clear();
    model.OfferLeftBehindSteps();
    EXPECT_TRUE(view.questions.empty());
    EXPECT_EQ(state.Names(), names) << "nothing removed";
}

TEST_F(RecoveryFixture, ACloseDuringALongLoadCancelsItAndThenClosesAsAnyClose)
{
    const std::string file = Utf8(state.path / "long.r");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Load opens it.
    std::ofstream(file, std::ios::binary) << std::string(1000, '\x0F');
    // This edit gives Load something to ask about before it replaces the steps, and the close
    // something to ask about after, hence two questions below.
    model.WriteStepByte(0x77, 1);
    int chunks = 0;
    view.workChunk = 10;
    view.duringWork = [&](std::int64_t, std::int64_t) {
        // The window system's close, and Exit, come while the dialog handles events.
        if (++chunks == 3) {
            EXPECT_EQ(model.CloseRequested(), CloseConfirmation::Verdict::Refuse);
            model.Press(Control::Exit);
            // Had this taken effect, the table would have 26 rows at the end.
            model.Press(Control::AddStep);
        }
        EXPECT_EQ(view.closes, 0) << "nothing closes while the work runs";
        return true;
    };
    view.answers = [] { return true; };
    model.Load(file);
    // The close comes at the third call, so at most one more may follow before the load notices
    // it.
    EXPECT_LE(chunks, 4) << "the load stopped at the close";
    EXPECT_EQ(model.Steps().RowCount(), 25) << "a cancelled load changes nothing, and Add Step did nothing meanwhile";
    EXPECT_EQ(model.Steps().StepToByte(1), 0x77);
    // Then the close runs its usual course: the unsaved edits are asked about, and the window closes.
    EXPECT_EQ(view.questions, std::vector<std::string>({kDiscardQuestion, kDiscardQuestion}));
    // Both the window system's close and Exit were asked for, yet the window closes once.
    EXPECT_EQ(view.closes, 1);
}

TEST_F(RecoveryFixture, TheFolderIsMadeOnlyForTheFirstCopyAndNothingIsSaidWhenAllGoesWell)
{
    // Two levels that do not exist yet, so the folder can only come from the callback below, which
    // gives 0 when it succeeds.
    const fs::path later = state.path / "state" / "ravelon";
    model.KeepRecoveryCopiesIn(
        Utf8(later),
        [&later] {
            std::error_code error;
            fs::create_directories(later, error);
            return error.value();
        },
        [this] { return now; });
    // Nothing unsaved yet: an example, then a session's end, make no folder.
    model.ChooseExample(1);
    EXPECT_TRUE(model.SessionEnding(false));
    model.Recovery().Settle();
    EXPECT_FALSE(fs::exists(later));

    model.WriteStepByte(0x3C, 2);
    WakeAsAsked(model, view);
    EXPECT_TRUE(fs::exists(later));
    // A second call with no new edit must stay silent too.
    model.KeepRecoveryCopy();
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(view.warnings.empty()) << view.warnings.front();
}

// What a kill, a signal or a crash leaves of unsaved steps: the window runs in a
// process of its own (support/RecoveryChild.cpp), and the steps it leaves are offered
// to a window model here, as at the next start.

#include "support/RecordingPort.h"
#include "support/RecordingView.h"
#include "support/ManualStepTimer.h"
#include "window/WindowModel.h"
#include "window/WindowTexts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/types.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct Child {
    QProcess process;

    explicit Child(const QString& folder)
    {
        process.start(QStringLiteral(RAVELON_RECOVERY_CHILD), {folder});
    }
    // A failed ASSERT leaves the test with the child still running. Waiting after the kill means
    // the child is gone before the fixture's destructor, which runs later, removes the folder.
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // Waits until a whole line has come, since one read may bring only part of it. The 30 s limit
    // holds for each wait, not for the sum; a timeout or the child's end without a line gives
    // false.
    bool Edited()
    {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(30'000))
                return false;
        }
        return process.readLine().trimmed() == "edited";
    }
    // Call this only while the child runs: processId() is 0 otherwise, and kill() takes 0 as the
    // caller's own process group.
    void Signal(int signal) const { ::kill(static_cast<pid_t>(process.processId()), signal); }
};

bool HasCopy(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("unsaved-") && name.ends_with(".about"))
            return true;
    }
    return false;
}

struct NextStart {
    explicit NextStart(const fs::path& folder)
    {
        model.Create();
        model.KeepRecoveryCopiesIn(folder.string());
    }
    RecordingView view;
    // Declared before the model, as is the view, because the model's initializer uses both and
    // members are built in order of declaration.
    std::shared_ptr<ManualStepTimer> timer;
    WindowModel model{view, [](const PortAddress&) -> std::shared_ptr<PortWriter> { return std::make_shared<RecordingPort>(); },
                      ManualStepTimer::Factory(timer)};
};

struct RecoveryProcess : ::testing::Test {
    // The process id and the test's name keep test runs side by side out of each other's folder;
    // the removal clears what an earlier process with the same id left.
    RecoveryProcess()
        : folder(fs::temp_directory_path() / ("ravelon-recovery-process-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~RecoveryProcess() override { fs::remove_all(folder); }
    fs::path folder;
};

} // namespace

TEST_F(RecoveryProcess, SigtermWritesTheCopyAtOnceAndTheNextStartRestoresIt)
{
    Child child(QString::fromStdString(folder.string()));
    ASSERT_TRUE(child.Edited());
    child.Signal(SIGTERM);
    ASSERT_TRUE(child.process.waitForFinished(30'000));
    // QProcess reports CrashExit for a death by signal, so a child that caught SIGTERM and then
    // exited normally would fail here.
    EXPECT_EQ(child.process.exitStatus(), QProcess::CrashExit) << "ended by the signal, as it asked";
    ASSERT_TRUE(HasCopy(folder)) << "written at the signal, not left to the timer";

    NextStart next(folder);
    // Set before the offer, which asks its question and acts on the answer within the call.
    next.view.confirmAnswer = true;
    next.model.OfferLeftBehindSteps();
    ASSERT_EQ(next.view.questions.size(), 1u);
    EXPECT_TRUE(next.view.questions[0].starts_with("Restore the unsaved steps from ")) << next.view.questions[0];
    EXPECT_EQ(next.model.Steps().StepToByte(1), 0xA5);
    EXPECT_TRUE(next.model.HasUnsavedChanges());
}

TEST_F(RecoveryProcess, ACrashLosesNothingAndARunningInstanceIsNeverOfferedAnothersCopy)
{
    Child child(QString::fromStdString(folder.string()));
    ASSERT_TRUE(child.Edited());
    // The copy comes on its own, soon after the edit.
    for (int i = 0; i < 600 && !HasCopy(folder); ++i)
        child.process.waitForFinished(50);
    // The loop ends after at most 600 waits of 50 ms, about 30 s.
    ASSERT_TRUE(HasCopy(folder));
    {
        NextStart other(folder);
        other.model.OfferLeftBehindSteps();
        EXPECT_TRUE(other.view.questions.empty()) << "the other instance still runs";
    }
    // SIGKILL cannot be caught, so the next start has only what was already written.
    child.Signal(SIGKILL);
    ASSERT_TRUE(child.process.waitForFinished(30'000));

    NextStart next(folder);
    next.view.confirmAnswer = false;
    next.model.OfferLeftBehindSteps();
    ASSERT_EQ(next.view.questions.size(), 1u);
    EXPECT_EQ(next.model.Steps().StepToByte(1), 0) << "declined: the steps are as they were";
    // The name looked for has a space after "unsaved" where HasCopy wants a hyphen, so no file can
    // satisfy both checks.
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(folder))
        keptAside = keptAside || entry.path().filename().string().starts_with("unsaved steps from ");
    EXPECT_TRUE(keptAside);
    EXPECT_FALSE(HasCopy(folder));
}

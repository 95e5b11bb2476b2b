#include "core/PinnedSteps.h"
#include "core/StepTable.h"
#include "playback/OutputThread.h"
#include "support/Eventually.h"
#include "support/ManualStepTimer.h"
#include "support/RecordingPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using namespace std::chrono_literals;

namespace {

// The kernel ids of this process's threads that carry `name`, as `top -H` and `ps -L` read it.
// Other tests may leave output threads of their own finishing, so a test looks for a new one.
std::set<std::string> ThreadsNamed(const std::string& name)
{
    std::set<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string taskName;
        if (std::getline(comm, taskName) && taskName == name)
            ids.insert(task.path().filename().string());
    }
    return ids;
}

} // namespace

TEST(ThreadName, TheOutputThreadIsNamedForTheSystemsTools)
{
    const auto before = ThreadsNamed("ravelon-output");
    StepTable table(3);
    table.ByteToStep(1, 1);
    auto timer = std::make_shared<ManualStepTimer>();
    PinnedSteps pinned(table);
    OutputThread output(OutputThread::Setup{pinned.Bytes(), std::make_shared<RecordingPort>(), timer->Handle(), 5ms, {}});
    EXPECT_TRUE(Eventually([&] {
        const auto now = ThreadsNamed("ravelon-output");
        return std::any_of(now.begin(), now.end(), [&](const std::string& id) { return before.count(id) == 0; });
    })) << "a thread of that name starts with playing";
    output.Stop();
    EXPECT_TRUE(output.WaitUntilFinished(20s));
}

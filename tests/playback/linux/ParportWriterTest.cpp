/*
 * Checks how ParportWriter names, opens and refuses a device, with an ordinary temporary folder in
 * the place of /dev, so no parallel port is needed. The folder lives as long as one test and holds
 * either nothing or a plain file under the device's name. Each failing write is judged by the
 * state it returns, by the errno value kept in the writer, and by the number of open descriptors
 * before and after.
 */
#include "playback/linux/ParportWriter.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The descriptor that the iteration itself opens on /proc/self/fd is counted too. It is there in
// every count, so two results can be compared, but one alone is one too high.
int OpenDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct DeviceFolder : ::testing::Test {
    DeviceFolder()
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/ravelon-dev-XXXXXX";
        folder = ::mkdtemp(pattern);
    }
    ~DeviceFolder() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

} // namespace

TEST(ParportWriter, PortsMapToParportDevicesByTheirNumber)
{
    struct Case { int number; const char* name; const char* path; };
    const Case cases[] = {
        {1, "LPT1", "/dev/parport0"}, {2, "LPT2", "/dev/parport1"}, {3, "LPT3", "/dev/parport2"}, {10, "LPT10", "/dev/parport9"},
    };
    for (const auto& [number, name, path] : cases) {
        EXPECT_EQ(ParallelAddress{number}.Name(), name);
        EXPECT_EQ(ParportWriter::DevicePath(ParallelAddress{number}), path) << name;
    }
}

TEST_F(DeviceFolder, MissingDeviceIsSkippedSilently)
{
    ParportWriter writer(ParallelAddress{1}, folder.string());
    const int before = OpenDescriptors();
    EXPECT_EQ(writer.Write(0x81), PortState::Unavailable);
    EXPECT_EQ(writer.LastError(), ENOENT);
    EXPECT_EQ(writer.Device(), (folder / "parport0").string());
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_FALSE(std::filesystem::exists(folder / "parport0"));
}

TEST_F(DeviceFolder, SomethingThatIsNotAParallelPortIsNeverWrittenNorLeftOpen)
{
    const auto device = folder / "parport1";
    std::ofstream(device, std::ios::binary) << "keep";
    ParportWriter writer(ParallelAddress{2}, folder.string());
    const int before = OpenDescriptors();
    // A descriptor left open by each write would add up over this many rounds. The cast wraps
    // after 255, so all byte values come by.
    for (int step = 0; step < 10'000; ++step)
        ASSERT_EQ(writer.Write(static_cast<std::uint8_t>(step)), PortState::Unavailable);
    EXPECT_EQ(writer.LastError(), ENOTTY) << "the claim is refused: not a parallel port";
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(ReadAll(device), "keep");
}

#include "playback/linux/ParportWriter.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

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
        char pattern[] = "/tmp/ravelon-dev-XXXXXX";
        folder = ::mkdtemp(pattern);
    }
    ~DeviceFolder() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

} // namespace

TEST(ParportWriter, PortNamesMapToParportDevices)
{
    struct Case { const char* name; std::optional<std::string> path; };
    const Case cases[] = {
        {"LPT1", "/dev/parport0"}, {"LPT2", "/dev/parport1"}, {"LPT3", "/dev/parport2"}, {"LPT10", "/dev/parport9"},
        {"LPT0", std::nullopt}, {"LPT", std::nullopt}, {"LPT-1", std::nullopt}, {"lpt1", std::nullopt},
        {"LPT1x", std::nullopt}, {"COM1", std::nullopt}, {"", std::nullopt}, {"LPT99999999999", std::nullopt},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(ParportWriter::DevicePath(name), path) << name;
}

TEST_F(DeviceFolder, MissingDeviceIsSkippedSilently)
{
    ParportWriter writer("LPT1", folder.string());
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
    ParportWriter writer("LPT2", folder.string());
    const int before = OpenDescriptors();
    for (int step = 0; step < 10'000; ++step)
        ASSERT_EQ(writer.Write(static_cast<std::uint8_t>(step)), PortState::Unavailable);
    EXPECT_EQ(writer.LastError(), ENOTTY) << "the claim is refused: not a parallel port";
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(ReadAll(device), "keep");
}

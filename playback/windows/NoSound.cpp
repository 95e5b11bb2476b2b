// Windows plays no song yet: the lights go on by the system clock, and the window says why.
#include "playback/SongOutput.h"

namespace {

constexpr const char* kNoSound = "sound is not available on this system yet";

class NoSongOutput final : public SongOutput {
public:
    bool WaitUntilFinished(std::chrono::milliseconds) override { return true; }
};

} // namespace

std::unique_ptr<SongOutput> StartSongOutput(SongSetup, std::shared_ptr<SongLink> link)
{
    link->Fail(kNoSound);
    return std::make_unique<NoSongOutput>();
}

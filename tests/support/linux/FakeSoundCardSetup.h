#pragma once
// The fake sound card on Linux: a configuration file of the test's own, in a folder of its
// own, chosen with ALSA_CONFIG_PATH before any device is opened.

#include "support/FakeSoundCardRecord.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fakecard {

class Card : public CardFiles {
public:
    // Writes the card's configuration and points ALSA at it, before any device is opened.
    explicit Card(const Settings& settings, const std::string& tag = "card")
        : CardFiles((std::filesystem::temp_directory_path() / ("ravelon-card-" + tag + "-" + std::to_string(::getpid()))).string())
    {
        const std::string folder = std::filesystem::path(Path("card.conf")).parent_path().string();
        std::ofstream(Path("card.conf")) << Configuration(settings, RAVELON_FAKE_SOUND_CARD, folder);
        // The system's own configuration, and ours over it; never the machine's own files.
        ::setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + Path("card.conf")).c_str(), 1);
    }
};

} // namespace fakecard

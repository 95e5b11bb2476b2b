#pragma once
// The fake sound card for a Windows program under Wine: Wine's sound goes through its ALSA
// driver (chosen here, in the prefix's registry) to the same card the Linux tests use. The
// card is a native library that Wine's own ALSA loads, on the Unix side of the process,
// which reads ALSA_CONFIG_PATH from the Unix environment the program was started in: ctest
// sets it for each test to "/usr/share/alsa/alsa.conf:FOLDER/card.conf", and the card's
// configuration is written there before any sound is played. Wine shows the host's files
// under Z:, so the test reads what the card records through Z:FOLDER.
//
// Wine's performance counter, and so steady_clock here, runs on the host's
// CLOCK_MONOTONIC_RAW: the card times and records on that clock too. Its ALSA driver says
// where the stream is by what the card has taken, without the delay the card reports on
// top: the cards made here report none, so that what was taken is what was heard.

#include "support/FakeSoundCardRecord.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fakecard {

// Wine's sound driver for programs started from now on in this prefix: "alsa", or "" for none.
inline bool UseWineSoundDriver(const wchar_t* driver)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Drivers", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const auto bytes = static_cast<DWORD>((std::wcslen(driver) + 1) * sizeof(wchar_t));
    const bool set = RegSetValueExW(key, L"Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>(driver), bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

// The folder ALSA_CONFIG_PATH's last file is in, as the card sees it. Throws when it names
// none: the card's folder is emptied as the card is made, and must be the test's own.
inline std::string CardFolder()
{
    const char* variable = std::getenv("ALSA_CONFIG_PATH");
    const std::string paths = variable != nullptr ? variable : "";
    const std::size_t last = paths.rfind(':');
    const std::size_t slash = paths.rfind('/');
    if (last == std::string::npos || slash == std::string::npos || slash <= last + 1 || paths.find("song-cards", last) == std::string::npos)
        throw std::runtime_error("ALSA_CONFIG_PATH names no card configuration of the test's own (song-cards/TEST/card.conf)");
    return paths.substr(last + 1, slash - last - 1);
}

// A Unix path as a Windows program under Wine opens it.
inline std::string UnderZ(std::string path)
{
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return "Z:" + path;
}

class Card : public CardFiles {
public:
    explicit Card(Settings settings, const std::string& = "card")
        : CardFiles(UnderZ(CardFolder()))
    {
        settings.latencyMs = 0;
        const std::string configuration = std::getenv("ALSA_CONFIG_PATH");
        std::ofstream(Path(configuration.substr(configuration.rfind('/') + 1))) << Configuration(settings, RAVELON_FAKE_SOUND_CARD, CardFolder(), "raw");
        UseWineSoundDriver(L"alsa");
    }
};

} // namespace fakecard

#pragma once
// Where the Save dialog starts: in the folder last loaded from or saved to while the
// user may make files there, else in the user's documents folder; with the name of the
// file last loaded or saved either way. So an example opened from where the program is
// installed, or a file from a read-only medium, is saved under its own name where the
// user can write, not refused after the user has typed a name.

#include <functional>
#include <string>

struct SaveStart {
    std::string folder;  // "": wherever the dialog likes
    std::string name;    // "": none proposed

    bool operator==(const SaveStart&) const = default;
};

// What the rule asks of the system; tests give their own.
struct SavePlaces {
    std::function<bool(const std::string& folder)> takesNewFiles;
    std::function<std::string()> documents;

    static SavePlaces System();
};

// `lastFolder` and `lastName` are those of the file last loaded or saved ("" for none).
SaveStart SaveStartFor(const std::string& lastFolder, const std::string& lastName, const SavePlaces& places);

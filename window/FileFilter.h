#pragma once
// One entry of a file dialog's list of kinds: what the list calls it, and the names it
// shows, as lower-case patterns ("*.wav"; "*" for any name). A face whose dialog tells
// cases apart matches either case: a file system that does still shows "SONG.MP3", and
// a show named on Windows may end in any case.

#include <string>
#include <vector>

struct FileFilter {
    std::string label;
    std::vector<std::string> patterns;
    bool operator==(const FileFilter&) const = default;
};

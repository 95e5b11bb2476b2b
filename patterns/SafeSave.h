#pragma once
// How every file Ravelon writes for the user is saved (pattern files and shows): as a
// plain write to the name would, but safer:
// - the new file is written beside the old one and renamed over it once complete and
//   on the disk, so the old file stays whole if anything fails; it keeps the old
//   file's permissions, and its owner and group where this process may give them;
// - a file this process may not write is refused, as a plain write would be;
// - a symbolic link stays, and its target is written, created if it does not exist;
//   links are followed by the system, with its own rules, so a save reaches exactly
//   the file a plain write would, and is refused where that write would be;
// - only a regular file is written: a device, pipe, socket or folder is refused;
// - a writable file in a folder that takes no new files is written in place: a
//   failure part way then leaves it incomplete, which the result says. A file with
//   other names (hard links) is never written in place: it is replaced or not saved,
//   and its other names keep the old contents.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

struct SaveResult {
    bool saved = false;
    std::string fileName;
    std::string reason;  // the system's reason when not saved (UTF-8 on Windows)
    // Not saved, and the old file is no longer whole: it was being written in place.
    bool oldFileDamaged = false;
    // Not saved: the name is a device, a pipe, a socket or the like, which stays as it is.
    bool notPlainFile = false;
    // Not saved: the writer asked to stop, and the old file is as it was.
    bool cancelled = false;
};

// Takes the next bytes of the new contents: 0, or the system's error code.
using SaveSink = std::function<int(std::span<const std::uint8_t> bytes)>;
// Writes the whole new contents into `sink`, and returns 0, the sink's error code, or
// kSaveCancelled to stop. `mayStop`: stopping leaves the old file whole; where it is false
// the file is being written in place, and the writer should go on to the end.
using SaveWriter = std::function<int(const SaveSink& sink, bool mayStop)>;
// What a SaveWriter returns to stop; no system's error code.
inline constexpr int kSaveCancelled = -1;

// File names are as SystemFiles.h describes: UTF-8 on Windows.
SaveResult SaveSafely(const std::string& fileName, const SaveWriter& write);

#pragma once
// Show file layout: a pattern with its song. UTF-8 text, one `key = value` a line,
// a `#` at the start of a line making it a comment:
//
//   # The opening number
//   pattern = opening.r
//   music = songs/opening.flac
//   interval = 125
//   offset = -40
//
// - `pattern` (required) and `music` are file names: relative to the show's folder,
//   with "/" between folders, when the file lies below that folder; absolute otherwise.
// - `interval` is the slider's interval in whole milliseconds (kShowIntervalRange);
//   `offset` is where step 1 is heard in the song, in whole milliseconds, negative when
//   the steps start before the song.
// - Spaces around the key and the value are not part of them; lines may end in CR LF,
//   and a UTF-8 byte order mark may open the file.
// - Every other line (a key this version does not know, a comment, a blank line) is kept
//   as it stands and written back when the show is saved again, in its place; the known
//   keys are written where they stood, and those new to the file at its end.
// The pattern itself is a pattern file of its own (PatternFile.h), never part of a show.

#include "patterns/SafeSave.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kShowExtension = ".rshow";
// Far above any show written by hand: a file grown past it is not a show.
inline constexpr std::int64_t kMaxShowFileSize = 256 * 1024;

struct ShowIntervalRange {
    int least;
    int most;
};
inline constexpr ShowIntervalRange kShowIntervalRange{1, 1000};

// Whether the name ends in ".rshow", in any case.
bool IsShowFileName(std::string_view name);
// The show saved beside a pattern file: its extension (".r", in any case) becomes ".rshow".
std::string ShowNameBeside(std::string_view patternFileName);

// A show's keys as the file writes them, and its other lines.
struct ShowEntries {
    std::string pattern;  // as written in the file: relative or absolute
    std::string music;    // "" for none
    std::optional<int> interval;
    std::optional<int> offset;
    // The file's lines as read, the known keys' among them, for writing the others back.
    std::vector<std::string> lines;

    bool operator==(const ShowEntries&) const = default;
};

struct ParsedShow {
    ShowEntries entries;
    std::string problem;  // why the text is no show, naming the line; "" when it is one
};
ParsedShow ParseShow(std::string_view text);
// The file's text: the kept lines in their places, the known keys with their values now.
std::string FormatShow(const ShowEntries& entries);

// The file a show's value names, for the show at `showFile`: a relative value is taken
// from the show's folder. File names are the system's (UTF-8 on Windows).
std::string ShowPathFromValue(const std::string& showFile, std::string_view value);
// The value that names `path` in the show at `showFile`: relative when the file lies
// below the show's folder. Nothing where the path is not valid UTF-8, or holds a line
// break or spaces at either end, which a line of the show could not hold as they are.
std::optional<std::string> ShowValueForPath(const std::string& showFile, const std::string& path);

struct ReadShow {
    enum class Status {
        Read,
        NotOpened,     // missing, unreadable or a folder: `reason` says why
        NotPlainFile,  // a device or pipe
        TooLarge,      // larger than kMaxShowFileSize
        NotAShow,      // the text is no show: `reason` says why
    };
    Status status = Status::NotOpened;
    ShowEntries entries;
    std::string reason;
};
ReadShow ReadShowFile(const std::string& fileName);
// Writes the show by the safe-save rules of SafeSave.h.
SaveResult SaveShowFile(const ShowEntries& entries, const std::string& fileName);

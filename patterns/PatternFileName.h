#pragma once
// What pattern files are called: the ".r" extension that Save gives every name,
// and the filters the open and save dialogs offer.

// PathStyle, and kNativePathStyle from the subfolder of the system being built.
#include "NativePathStyle.h"

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::string_view kPatternExtension = ".r";

// Where the file's own name starts in a path: just after the last folder end, or 0.
std::size_t FileNameStart(std::string_view path, PathStyle style = kNativePathStyle);

// The name with its extension (from the last "." of the file name itself, never
// of a folder) replaced by ".r", or ".r" appended when it has none:
// "song.txt" and "song" both become "song.r"; "my.dir/song" becomes "my.dir/song.r".
// An extension that is ".r" in any case stays as it is: "SONG.R" names a pattern file.
std::string WithPatternExtension(std::string_view name, PathStyle style = kNativePathStyle);

// Dialog filters in Qt's "Name (patterns)" form, the pattern files first and chosen
// by default. Both cases of the extension match, so files named "*.R" on other
// systems show up on a case-sensitive file system too.
inline constexpr std::string_view kPatternFilesFilter = "Ravelon files (*.r *.R)";
inline constexpr std::string_view kAllFilesFilter = "All files (*)";
// Both filters joined as QFileDialog takes them.
std::string PatternDialogFilters();
// The same two filters' labels where the dialog shows each label beside a pattern
// of its own, as Windows' does: the pattern files' label names its pattern, the
// other says only what it shows.
inline constexpr std::string_view kPatternFilesLabel = "Ravelon files (*.r)";
inline constexpr std::string_view kAllFilesLabel = "All files";

#pragma once
// Small text files read whole, up to a bound: a file grown past what this program ever
// writes into it is not one of its own, and is never read part way.

#include <cstdint>
#include <string>

// 0 or the system's error code (see SystemFiles.h); a folder, device or pipe is refused
// with NotPlainFileError(). A file longer than `limit` bytes leaves `text` empty and sets
// `tooLarge`, counted as it is read, since the file may grow meanwhile.
int ReadWholeFile(const std::string& name, std::int64_t limit, std::string& text, bool& tooLarge);

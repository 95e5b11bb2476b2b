/*
 * Reads a plain file chunk by chunk into one string, giving up as soon as the limit is passed.
 */
#include "patterns/WholeFile.h"

#include "core/SystemHandle.h"
#include "patterns/SystemFiles.h"

#include <vector>

int ReadWholeFile(const std::string& name, std::int64_t limit, std::string& text, bool& tooLarge)
{
    SystemHandle file;
    std::int64_t size = 0;
    text.clear();
    if (const int error = OpenPlainFileForReading(name, file, size); error != 0)
        return error;
    // A file already too long by its stated size skips the loop, so none of it is read.
    tooLarge = size > limit;
    std::vector<std::uint8_t> chunk(16 * 1024);
    while (!tooLarge) {
        std::size_t got = 0;
        if (const int error = ReadSome(file.Get(), chunk, got); error != 0) {
            text.clear();
            return error;
        }
        if (got == 0)
            return 0;
        // Counted as it is read: the file may have grown since its size was asked.
        tooLarge = static_cast<std::int64_t>(text.size() + got) > limit;
        text.append(reinterpret_cast<const char*>(chunk.data()), got);
    }
    // Reached only for a file that is too large: the result is still 0, so callers must look at
    // tooLarge too.
    text.clear();
    return 0;
}

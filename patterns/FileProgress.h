#pragma once
// How a long load or save reports how far it has come, and how a load is cancelled.

#include <cstddef>
#include <cstdint>
#include <functional>

struct FileProgress {
    // Large enough that the system calls cost nothing next to the copying, small
    // enough to add little to the byte a step the table holds.
    static constexpr std::size_t kDefaultChunkBytes = std::size_t{256} << 10;

    // Steps read or written between two reports; at least 1.
    std::size_t chunkBytes = kDefaultChunkBytes;
    // Called after each chunk with the steps done so far and the steps in all.
    // Returning false cancels a load, and a save that replaces its file (the old file
    // stays as it was); a save written in place goes on, so as not to leave it cut.
    std::function<bool(std::int64_t done, std::int64_t total)> advanced;
};

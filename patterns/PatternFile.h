#pragma once
// Pattern file layout: one byte per step and nothing else (no header, count,
// version or checksum).
//
//   offset i, for 0 <= i < N:  the step byte of step i + 1
//                              (bit 0 = channel 1 ... bit 7 = channel 8)
//
// The file's length N is the number of steps; every byte value is valid.

#include "core/StepTable.h"
#include "patterns/FileDescriptor.h"

#include <cstdint>
#include <string>

enum class LoadStatus {
    Loaded,      // the file's steps are the sequence now
    NotOpened,   // missing, unreadable or not a plain file: nothing changed
    Empty,       // no steps in the file: nothing changed
    TooLarge,    // more than StepTable::kMaxSteps steps: nothing changed
    NoMemory,    // more steps than memory can hold: nothing changed
    ReadFailed,  // reading stopped part way: the steps read so far are the sequence (none: nothing changed)
};

struct LoadResult {
    LoadStatus status = LoadStatus::NotOpened;
    std::int64_t steps = 0;  // steps now taken from the file
    std::string reason;      // the system's reason, for NotOpened and ReadFailed (UTF-8 on Windows)
};

struct SaveResult {
    bool saved = false;
    std::string fileName;
    std::string reason;  // the system's reason when not saved (UTF-8 on Windows)
};

// File names are as SystemFiles.h describes: UTF-8 on Windows.

// Replaces the steps with those of the file: byte k goes to step k, the row count
// becomes N + 1 and the steps are renumbered. Rows past N keep what they held.
LoadResult LoadPatternFile(StepTable& table, const std::string& fileName);

// Reads an open file to its end, as LoadPatternFile does once it has checked it;
// reservedSteps, the length when known, lets the table grow just once.
LoadResult ReadPatternSteps(StepTable& table, NativeFile file, std::int64_t reservedSteps = 0);

// Writes every step, one byte each. The old file stays as it was unless the new
// one is complete and on the disk; a symbolic link stays and its target is replaced.
SaveResult SavePatternFile(const StepTable& table, const std::string& fileName);

#pragma once
// Pattern file layout: one byte per step and nothing else (no header, count,
// version or checksum).
//
//   offset i, for 0 <= i < N:  the step byte of step i + 1
//                              (bit 0 = channel 1 ... bit 7 = channel 8)
//
// The file's length N is the number of steps; every byte value is valid.

#include "core/StepTable.h"
#include "core/SystemHandle.h"
#include "patterns/FileProgress.h"
#include "patterns/SafeSave.h"

#include <cstdint>
#include <string>

enum class LoadStatus {
    Loaded,      // the file's steps are the sequence now
    NotOpened,   // missing or unreadable: nothing changed
    NotPlainFile,  // a device, pipe or the like, whose bytes could flow for ever or never come, or a
                   // file the system makes as it is read (length 0 with content): nothing changed
    Empty,       // no steps in the file: nothing changed
    TooLarge,    // more than StepTable::kMaxSteps steps: nothing changed
    NoMemory,    // more steps than memory can hold: nothing changed
    ReadFailed,  // reading stopped part way: nothing changed
    Cancelled,   // the progress report asked to stop: nothing changed
    // The file's length changed while it was read (another program writing it): the steps
    // are what it held up to the length it had when the load began, or up to where it
    // ended if it shrank. They are the sequence now, but they are not the file as it is.
    ChangedWhileRead,
};

struct LoadResult {
    LoadStatus status = LoadStatus::NotOpened;
    std::int64_t steps = 0;  // steps now taken from the file
    std::string reason;      // the system's reason, for NotOpened and ReadFailed (UTF-8 on Windows)
};

// File names are as SystemFiles.h describes: UTF-8 on Windows.

// Replaces the steps with those of the file: byte k goes to step k, the row count
// becomes N + 1 and the steps are renumbered. Rows past N keep what they held.
// The steps are read into a copy of the table, which takes its place only once the
// whole file is read: a failure or a cancel on the way leaves the table as it was.
// The copy costs the memory of both sequences for that time.
LoadResult LoadPatternFile(StepTable& table, const std::string& fileName, const FileProgress& progress = {});

// Reads an open file to its end, as LoadPatternFile does once it has checked it,
// straight into the table; totalSteps, the length when known, lets the table grow
// just once, and the read stops there: a file that is longer by then, or ends sooner,
// changed while it was read. A failure or a cancel here leaves the table part way: LoadPatternFile
// reads into a copy.
LoadResult ReadPatternSteps(StepTable& table, NativeHandle file, std::int64_t totalSteps = 0, const FileProgress& progress = {});

// Writes every step, one byte each, by the safe-save rules of SafeSave.h. The
// progress report may cancel a save that replaces its file, never one written in place.
SaveResult SavePatternFile(const StepTable& table, const std::string& fileName, const FileProgress& progress = {});

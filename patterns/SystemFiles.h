#pragma once
// The few file-system calls that loading and saving pattern files make, with one
// implementation for POSIX systems and one for Windows.
//
// File names: on POSIX systems a name is the bytes the system takes. On Windows
// it is UTF-8, turned into UTF-16 for the wide ("W") calls, so a name in any
// script works whatever the ANSI code page; a name that is not valid UTF-8 fails
// with ERROR_NO_UNICODE_TRANSLATION.
//
// Errors: each call returns 0 or the system's error code, errno on POSIX systems
// and GetLastError() on Windows; ErrorText puts a code into the system's words.

#include "core/SystemHandle.h"
#include "patterns/TemporaryFileName.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Opens a plain file for reading and tells its length. A folder, device or pipe
// is refused with NotPlainFileError(), as its bytes could flow for ever or never
// come; naming a pipe does not hang the caller.
int OpenPlainFileForReading(const std::string& name, SystemHandle& file, std::int64_t& size);
// The error code that says a name is something other than a plain file.
int NotPlainFileError();

// Reads what comes next, up to the size of `into`; `got` is 0 at the end of the file.
int ReadSome(NativeHandle file, std::span<std::uint8_t> into, std::size_t& got);

// The folder a save writes in. On POSIX systems it is held open and names in it are
// reached relative to it, so a name's length never depends on the folder's path; on
// Windows it is the path.
struct Folder {
    std::string path;
    SystemHandle handle;
};

// `path` may end with a separator; "" is the current folder.
int OpenFolder(const std::string& path, Folder& folder);

// What a save needs to know of the file it is about to replace.
struct FileFacts {
    bool exists = false;
    bool plain = false;       // a regular file, not a folder, device or pipe
    int writeRefusal = 0;     // why this process may not write it, as a plain write would say; 0 if it may
    std::uint64_t links = 1;  // how many names the file has
    // POSIX only: permissions, owner and group.
    unsigned mode = 0;
    unsigned owner = 0;
    unsigned group = 0;
};

// A name that does not exist is no error: `facts.exists` is false.
int LookUp(const Folder& folder, const std::string& name, FileFacts& facts);

// Creates a file that must not exist yet and opens it for writing.
int CreateNewFileIn(const Folder& folder, const std::string& name, SystemHandle& file);
// Whether CreateNewFileIn failed only because the name is taken.
bool IsNameTaken(int error);
// Whether CreateNewFileIn failed because the folder takes no new files from this process.
bool RefusesNewFiles(int error);

// Opens an existing plain file for writing from its start, keeping its contents for now.
int OpenForOverwriteIn(const Folder& folder, const std::string& name, SystemHandle& file);

// Best effort: gives `file` the permissions, owner and group of `original` where this
// process may set them. On Windows nothing is done: a new file takes its rights from its folder.
void CopyOwnership(const FileFacts& original, NativeHandle file);

// Writes the first of `bytes` (at least one, so `bytes` must not be empty);
// `written` says how many.
int WriteSome(NativeHandle file, std::span<const std::uint8_t> bytes, std::size_t& written);
// Writes all of `bytes`.
int WriteAll(NativeHandle file, std::span<const std::uint8_t> bytes);

// Cuts the file, open for writing, to `length` bytes.
int TruncateTo(NativeHandle file, std::int64_t length);

// Returns once everything written to the file is on the disk.
int FlushToDisk(NativeHandle file);

// Renames `from` to `to` in the folder in one step, replacing a file of that name, and
// returns once the rename itself is on the disk, so a power cut cannot bring back the old file.
int MoveOverIn(const Folder& folder, const std::string& from, const std::string& to);

int RemoveFileIn(const Folder& folder, const std::string& name);

// The names in the folder; none where it cannot be listed.
std::vector<std::string> NamesIn(const Folder& folder);

// The name a save replaces to write `name`: the file a plain write of that name would
// reach, as the system itself follows its links (a link to nothing yet gets its target
// created, as that write would create it), or the name as given when it is no link.
// Refused where that write would be refused, with the same error; and refused with
// NotPlainFileError() (or the error for a folder) where it reaches no regular file.
int FindSaveTarget(const std::string& name, std::string& target);

// This process, as the names of its temporary files record it.
ProcessStamp CurrentProcessStamp();
// False only when the process is provably gone: no process has its id, or the one that
// has it started at another time. A process this one may not look at counts as running.
bool IsProcessRunning(const ProcessStamp& process);

std::string ErrorText(int error);

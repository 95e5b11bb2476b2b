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

#include "patterns/FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Opens a plain file for reading and tells its length. A folder, device or pipe
// is refused, as its bytes could flow for ever or never come; naming a pipe does
// not hang the caller.
int OpenPlainFileForReading(const std::string& name, FileDescriptor& file, std::int64_t& size);

// Reads what comes next, up to the size of `into`; `got` is 0 at the end of the file.
int ReadSome(NativeFile file, std::span<std::uint8_t> into, std::size_t& got);

// Creates a file that must not exist yet and opens it for writing.
int CreateNewFile(const std::string& name, FileDescriptor& file);
// Whether CreateNewFile failed only because the name is taken.
bool IsNameTaken(int error);

// Best effort: gives `file` the permissions of `original` when that is a plain
// file. On Windows nothing is done: a new file takes its rights from its folder.
void CopyPermissions(const std::string& original, NativeFile file);

// Writes the first of `bytes` (at least one, so `bytes` must not be empty);
// `written` says how many.
int WriteSome(NativeFile file, std::span<const std::uint8_t> bytes, std::size_t& written);

// Returns once everything written to the file is on the disk.
int FlushToDisk(NativeFile file);

int CloseFile(NativeFile file);

// Renames `from` to `to` in one step, replacing a file of that name, and returns
// once the rename itself is on the disk, so a power cut cannot bring back the old file.
int MoveOver(const std::string& from, const std::string& to);

int RemoveFile(const std::string& name);

// The file a name leads to once symbolic links are followed, or the name as given
// when it leads to nothing (yet).
std::string ResolveLinks(const std::string& name);

// Tells apart the temporary files of two programs saving at the same moment.
unsigned long CurrentProcessId();

std::string ErrorText(int error);

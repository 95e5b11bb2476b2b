#pragma once
// The names of the temporary files a save writes beside its target. A name
// says which process wrote it, so that a later save can prove the file a
// leftover of a process that is gone (killed part way, or its machine stopped)
// and remove it, and leave every other file alone:
//
//   .ravelon-<machine>-<boot>-<space>-<pid>-<start>-<serial>.<host>.tmp
//
//   machine  which installed system (letters and digits of /etc/machine-id, or of
//            Windows' MachineGuid; empty where there is none): machines that share a
//            folder often share a host name too (cloned machines, "raspberrypi")
//   boot     which run of the system (letters and digits; empty where the start
//            time alone tells runs apart, as on Windows)
//   space    which set of process ids the pid belongs to (digits; a container has
//            its own; empty where there is only one)
//   pid      the writer's process id, start its start time: together they name one
//            process, since a process id alone is soon given to another
//   serial   tells apart the files of one process
//   host     the writer's machine: a folder shared over a network is seen by others
//
// The name's length does not depend on the target's, so a save reaches any name
// that a plain write reaches.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct ProcessStamp {
    std::string host;
    std::string boot;
    std::string space;
    std::uint64_t pid = 0;
    std::uint64_t start = 0;
    std::string machine;

    bool operator==(const ProcessStamp&) const = default;
};

std::string TemporaryFileName(const ProcessStamp& writer, unsigned serial);

// The writer a temporary file's name records, or nothing for any other name.
std::optional<ProcessStamp> WriterOfTemporaryFile(std::string_view name);

// The same record of a process in other files' names: prefix, the fields above
// (serial and all), suffix. Files that belong to a process, as the recovery copy
// does, are named so; they are no temporary files, and a save never sweeps them.
std::string StampedName(std::string_view prefix, const ProcessStamp& writer, unsigned serial, std::string_view suffix);
std::optional<ProcessStamp> WriterOfStampedName(std::string_view name, std::string_view prefix, std::string_view suffix);

// Whether a temporary file of `writer` is provably a leftover for the process `self`:
// written on the same machine, and either in an earlier run of the system or, in the
// same run and the same set of process ids, by a process that `isRunning` says has
// ended. A file of another set of process ids is never a leftover: its process cannot be seen.
// The same boot id proves the same machine, as boot ids are random; another boot id
// with the same host name may be another machine's live save, so it counts as an earlier
// run only when the machine ids match as well. Machines cloned with their machine id
// cannot be told apart, which their systems themselves do not allow for either.
bool IsLeftOver(const ProcessStamp& writer, const ProcessStamp& self, const std::function<bool(const ProcessStamp&)>& isRunning);

#pragma once
// The recovery copy of unsaved steps on disk, in the user's state folder: two files
// named after the process that keeps them (see TemporaryFileName.h),
//
//   unsaved-<process>.r      the steps, as a pattern file
//   unsaved-<process>.about  text: "written <seconds since 1970 UTC>\nfrom <file name>"
//                            ("from " followed by nothing for steps that came from no file)
//
// Both are written as saves write pattern files: beside their place, then renamed over
// it, so a kill part way leaves the last whole copy. The steps go first, so an .about
// is never newer than its steps. A copy whose process is gone (the same proof the
// temporary-file sweep uses) was left by a kill, a crash or a lost session.

#include "core/StepTable.h"
#include "patterns/PatternFile.h"
#include "patterns/TemporaryFileName.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct RecoveryAbout {
    std::int64_t writtenAt = 0;  // seconds since 1970 UTC
    std::string origin;          // the file the steps came from, "" for none
};

class RecoveryFiles {
public:
    // A copy another process left.
    struct LeftBehind {
        std::string stepsName;  // in the folder
        std::string aboutName;
        RecoveryAbout about;
    };

    RecoveryFiles(std::string folder, ProcessStamp self);

    const std::string& Folder() const { return folder_; }
    // This process's copy: written whole, or the last whole one stays. "" or the system's reason.
    std::string Write(const StepTable& steps, const RecoveryAbout& about, const FileProgress& progress = {}) const;
    // This process's copy goes; a copy that is not there is no error.
    int Remove() const;

    // Copies of processes that are gone, newest first. An .about whose steps are gone
    // (a removal cut short) holds nothing and is removed.
    // `isRunning` tells whether a process runs (SystemFiles.h's IsProcessRunning by default).
    std::vector<LeftBehind> FindLeftBehind() const;
    std::vector<LeftBehind> FindLeftBehind(const std::function<bool(const ProcessStamp&)>& isRunning) const;
    std::string PathOf(const std::string& name) const;
    // Puts a copy aside where no start offers it again and nothing removes it:
    // "unsaved steps from <date and time>.r" (and its .about) in the same folder.
    // Returns the steps' new name, or "" if it could not be moved.
    std::string KeepAside(const LeftBehind& copy) const;
    // Makes a copy this process's own, as restored steps are.
    int Adopt(const LeftBehind& copy) const;

private:
    std::string folder_;
    std::string stepsName_;
    std::string aboutName_;
    ProcessStamp self_;
};

// A moment as the user's clock shows it: "2026-12-18 01:30:05", with `timeSeparator`
// between hours, minutes and seconds (a file name on Windows takes no ':').
std::string LocalTimeText(std::int64_t seconds, char timeSeparator = ':');

// The name a copy is kept aside under, from its local date and time ("2026-12-18 01-30-05").
std::string KeptAsideName(const std::string& localTime, int attempt);

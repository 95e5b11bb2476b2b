#pragma once
// The recovery copy of unsaved steps, kept while the steps hold edits no file has, so
// that logout, shutdown, a kill or a crash loses nothing (the files are described in
// RecoveryFiles.h). The window model tells it of edits and of saves; it says when the
// face should wake it, takes a copy of the steps on the window's thread when a write
// is due, and hands the copy to its own writer thread, so neither the window nor the
// output thread ever waits for the disk.
//
// Everything here is called on the window's thread. The one hand-off to the writer
// thread is `mailbox_`, under its mutex: a job waiting, whether one is under way, and
// the last failure.

#include "patterns/RecoveryFiles.h"
#include "window/RecoverySchedule.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

class RecoveryCopy {
public:
    using Clock = RecoverySchedule::Clock;
    using Now = std::function<Clock::time_point()>;

    RecoveryCopy() = default;
    // Finishes the job under way and any waiting: a removal asked for is done before the program ends.
    ~RecoveryCopy();
    RecoveryCopy(const RecoveryCopy&) = delete;
    RecoveryCopy& operator=(const RecoveryCopy&) = delete;

    // Keeps copies in `folder` from now on. Until then nothing is written, nor looked for.
    // `makeFolder` (where given) creates the folder before the first write: a run that
    // keeps nothing leaves nothing behind. `now` is the clock, which tests replace.
    void KeepIn(const std::string& folder, const ProcessStamp& self, std::function<int()> makeFolder = {}, Now now = Clock::now);
    bool Keeping() const { return files_ != nullptr; }
    const std::string& Folder() const;

    // The steps changed. Returns how long until KeepIfDue should run, if it should.
    std::optional<Clock::duration> Edited();
    // The face's wake-up: copies the steps and hands them to the writer if a copy is due.
    // Returns how long until it should run again, if it should.
    std::optional<Clock::duration> KeepIfDue(const StepTable& steps, const std::string& origin);
    // Writes the copy now, on this thread, after the job under way: for the session's end,
    // which may end the process as soon as this returns. "" or the reason it failed.
    std::string KeepNow(const StepTable& steps, const std::string& origin);
    // The writer's: the folder where it must be made, then the copy.
    std::string WriteCopy(const StepTable& steps, const RecoveryAbout& about);
    // Saved, or discarded: the copy goes.
    void Drop();
    // Whether a copy must be written before the steps are safe.
    bool Pending() const { return schedule_.Due().has_value(); }
    // Returns once the writer has done every job handed to it.
    void Settle() const;
    // Why the last write failed, once; nothing after a write that worked.
    std::optional<std::string> TakeFailure();

    // Copies other processes left; see RecoveryFiles.
    std::vector<RecoveryFiles::LeftBehind> FindLeftBehind() const;
    std::string PathOf(const std::string& name) const;
    std::string KeepAside(const RecoveryFiles::LeftBehind& copy) const;
    int Adopt(const RecoveryFiles::LeftBehind& copy);

private:
    struct WriteJob {
        std::shared_ptr<const StepTable> steps;
        RecoveryAbout about;
    };
    struct RemoveJob {};
    using Job = std::variant<WriteJob, RemoveJob>;

    void Hand(Job job);
    void RunWriter();
    std::optional<Clock::duration> DelayUntilDue() const;
    static RecoveryAbout AboutNow(const std::string& origin);

    Now now_ = Clock::now;
    RecoverySchedule schedule_;
    // The writer's alone once it runs.
    std::function<int()> makeFolder_;
    // Whether this run may have a copy on disk: written, or taken over from a run now gone.
    bool mayExist_ = false;
    std::unique_ptr<RecoveryFiles> files_;

    struct Mailbox {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<Job> waiting;
        bool working = false;
        bool stop = false;
        std::optional<std::string> failure;
    };
    mutable Mailbox mailbox_;
    std::thread writer_;
};

#include "window/RecoveryCopy.h"

#include "patterns/SystemFiles.h"
#include "playback/ThreadName.h"

#include <chrono>
#include <new>
#include <utility>

RecoveryCopy::~RecoveryCopy()
{
    if (!writer_.joinable())
        return;
    {
        const std::lock_guard lock(mailbox_.mutex);
        mailbox_.stop = true;
    }
    mailbox_.changed.notify_all();
    writer_.join();
}

void RecoveryCopy::KeepIn(const std::string& folder, const ProcessStamp& self, std::function<int()> makeFolder, Now now)
{
    if (files_)
        return;
    makeFolder_ = std::move(makeFolder);
    now_ = std::move(now);
    // Made before the writer starts and never changed after: the writer reads it without a lock.
    files_ = std::make_unique<RecoveryFiles>(folder, self);
    writer_ = std::thread([this] { RunWriter(); });
}

const std::string& RecoveryCopy::Folder() const
{
    static const std::string none;
    return files_ ? files_->Folder() : none;
}

std::optional<RecoveryCopy::Clock::duration> RecoveryCopy::DelayUntilDue() const
{
    const auto due = schedule_.Due();
    if (!due || !files_)
        return std::nullopt;
    return std::max(Clock::duration::zero(), *due - now_());
}

std::optional<RecoveryCopy::Clock::duration> RecoveryCopy::Edited()
{
    const bool wasPending = schedule_.Due().has_value();
    schedule_.Edited(now_());
    // A wake-up asked for already stands; the face needs one only for the first edit.
    return wasPending ? std::nullopt : DelayUntilDue();
}

RecoveryAbout RecoveryCopy::AboutNow(const std::string& origin)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return RecoveryAbout{seconds.count(), origin};
}

std::optional<RecoveryCopy::Clock::duration> RecoveryCopy::KeepIfDue(const StepTable& steps, const std::string& origin)
{
    const auto due = schedule_.Due();
    if (!due || !files_)
        return std::nullopt;
    const Clock::time_point now = now_();
    if (*due > now)
        return *due - now;
    // The copy is the one moment the window pays for: the table's bytes, copied once.
    // The disk is the writer's.
    std::shared_ptr<const StepTable> copy;
    try {
        copy = std::make_shared<const StepTable>(steps);
    } catch (const std::bad_alloc&) {
        const std::lock_guard lock(mailbox_.mutex);
        mailbox_.failure = "not enough memory for a copy of the steps";
        schedule_.Written(now);
        return std::nullopt;
    }
    schedule_.Written(now);
    mayExist_ = true;
    Hand(WriteJob{std::move(copy), AboutNow(origin)});
    return std::nullopt;
}

std::string RecoveryCopy::KeepNow(const StepTable& steps, const std::string& origin)
{
    if (!files_)
        return "no folder for the recovery copy";
    {
        // A job still waiting is older than these steps; the one under way finishes first,
        // so nothing the writer does can follow this write.
        std::unique_lock lock(mailbox_.mutex);
        mailbox_.waiting.reset();
        mailbox_.changed.wait(lock, [this] { return !mailbox_.working; });
    }
    schedule_.Written(now_());
    mayExist_ = true;
    return WriteCopy(steps, AboutNow(origin));
}

std::string RecoveryCopy::WriteCopy(const StepTable& steps, const RecoveryAbout& about)
{
    if (makeFolder_) {
        if (const int error = makeFolder_(); error != 0)
            return ErrorText(error);
        makeFolder_ = nullptr;
    }
    return files_->Write(steps, about);
}

void RecoveryCopy::Drop()
{
    schedule_.Dropped();
    // Only a copy this run wrote, or took over, is there to remove.
    if (files_ && std::exchange(mayExist_, false))
        Hand(RemoveJob{});
}

void RecoveryCopy::Hand(Job job)
{
    {
        const std::lock_guard lock(mailbox_.mutex);
        // Only the newest job matters: a write not yet begun is replaced by a newer write or by the removal.
        mailbox_.waiting = std::move(job);
    }
    mailbox_.changed.notify_all();
}

void RecoveryCopy::Settle() const
{
    std::unique_lock lock(mailbox_.mutex);
    mailbox_.changed.wait(lock, [this] { return !mailbox_.working && !mailbox_.waiting; });
}

std::optional<std::string> RecoveryCopy::TakeFailure()
{
    const std::lock_guard lock(mailbox_.mutex);
    return std::exchange(mailbox_.failure, std::nullopt);
}

void RecoveryCopy::RunWriter()
{
    NameThisThread("ravelon-recover");
    std::unique_lock lock(mailbox_.mutex);
    for (;;) {
        mailbox_.changed.wait(lock, [this] { return mailbox_.stop || mailbox_.waiting; });
        if (!mailbox_.waiting)
            return;
        Job job = std::move(*mailbox_.waiting);
        mailbox_.waiting.reset();
        mailbox_.working = true;
        lock.unlock();
        std::string failure;
        // A removal that fails leaves a copy the next start offers: no loss, so nothing to tell.
        if (const auto* write = std::get_if<WriteJob>(&job))
            failure = WriteCopy(*write->steps, write->about);
        else
            files_->Remove();
        // The copy of the steps goes here, off the window's thread.
        job = RemoveJob{};
        lock.lock();
        mailbox_.working = false;
        mailbox_.failure = failure.empty() ? std::nullopt : std::optional<std::string>(failure);
        mailbox_.changed.notify_all();
    }
}

std::vector<RecoveryFiles::LeftBehind> RecoveryCopy::FindLeftBehind() const
{
    return files_ ? files_->FindLeftBehind() : std::vector<RecoveryFiles::LeftBehind>{};
}

std::string RecoveryCopy::PathOf(const std::string& name) const
{
    return files_ ? files_->PathOf(name) : std::string();
}

std::string RecoveryCopy::KeepAside(const RecoveryFiles::LeftBehind& copy) const
{
    return files_ ? files_->KeepAside(copy) : std::string();
}

int RecoveryCopy::Adopt(const RecoveryFiles::LeftBehind& copy)
{
    mayExist_ = true;
    return files_ ? files_->Adopt(copy) : 0;
}

#pragma once
// When the recovery copy of unsaved steps is written: soon after an edit, so that a
// kill loses at most the last moments, and not so often that a long drag or a large
// pattern keeps the disk busy. The first edit after a quiet spell is kept within
// kSettle (a drag of a few cells settles first); while edits go on, the copy follows
// them at most once every kLeast.

#include <chrono>
#include <optional>

class RecoverySchedule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kSettle = std::chrono::seconds(1);
    static constexpr Clock::duration kLeast = std::chrono::seconds(10);

    // The steps changed: a copy is due.
    void Edited(Clock::time_point now)
    {
        if (!pendingSince_)
            pendingSince_ = now;
    }
    // The steps as they are now went to the writer.
    void Written(Clock::time_point now)
    {
        pendingSince_.reset();
        lastWrite_ = now;
    }
    // Nothing to keep any more: saved, or discarded.
    void Dropped() { pendingSince_.reset(); }

    // When the next copy is due; nothing while there is nothing to write.
    std::optional<Clock::time_point> Due() const
    {
        if (!pendingSince_)
            return std::nullopt;
        const Clock::time_point settled = *pendingSince_ + kSettle;
        return lastWrite_ && *lastWrite_ + kLeast > settled ? *lastWrite_ + kLeast : settled;
    }

private:
    std::optional<Clock::time_point> pendingSince_;
    std::optional<Clock::time_point> lastWrite_;
};

#pragma once
// The step bytes of a pinned step table as the output thread reads them.
//
// While the sequence plays, the table's channel bits stay where they are and
// the window writes them only as relaxed atomic bytes; this view reads them the
// same way. So an edit reaches the port from the next step on, with no lock, no
// copy of the sequence, and no data race: every access that may overlap another
// thread's is atomic, and the memory is never moved or freed while pinned.

#include <atomic>
#include <cstdint>

class StepBytes {
public:
    StepBytes() = default;
    StepBytes(std::uint8_t* bits, int stepCount)
        : bits_(bits)
        , stepCount_(stepCount)
    {
    }

    int StepCount() const { return stepCount_; }
    // Step 1..StepCount(): the byte StepToByte gives for it.
    std::uint8_t Byte(int step) const { return std::atomic_ref<std::uint8_t>(bits_[step]).load(std::memory_order_relaxed); }

private:
    static_assert(std::atomic_ref<std::uint8_t>::is_always_lock_free);
    std::uint8_t* bits_ = nullptr;
    int stepCount_ = 0;
};

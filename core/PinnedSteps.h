#pragma once
// A step table held in place for the output thread, from construction to
// destruction. While it lives the table's bits neither move nor shrink, every
// byte is accessed atomically, and the table refuses to be assigned to, moved
// from, resized or destroyed (see StepTable). Whoever starts the thread holds
// one, and lets it go only once the thread reads no more steps.

#include "core/StepBytes.h"
#include "core/StepTable.h"

class PinnedSteps {
public:
    explicit PinnedSteps(StepTable& table)
        : table_(table)
        , bytes_(table.PinSteps())
    {
    }
    ~PinnedSteps() { table_.UnpinSteps(); }
    PinnedSteps(const PinnedSteps&) = delete;
    PinnedSteps& operator=(const PinnedSteps&) = delete;

    // The steps as the output thread reads them.
    StepBytes Bytes() const { return bytes_; }

private:
    StepTable& table_;
    StepBytes bytes_;
};

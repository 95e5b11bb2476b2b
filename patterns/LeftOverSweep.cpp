#include "patterns/LeftOverSweep.h"

int RemoveLeftOvers(const Folder& folder, const ProcessStamp& self, const std::function<bool(const ProcessStamp&)>& isRunning)
{
    int removed = 0;
    for (const std::string& name : NamesIn(folder)) {
        const auto writer = WriterOfTemporaryFile(name);
        // Best effort: a leftover that cannot be removed now is tried again by the next save.
        if (writer && IsLeftOver(*writer, self, isRunning) && RemoveFileIn(folder, name) == 0)
            ++removed;
    }
    return removed;
}

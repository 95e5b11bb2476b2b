#pragma once
// Removes from a folder the temporary files of saves that were cut short (a
// process killed, a machine stopped), and nothing else: only names that
// TemporaryFileName.h proves to be leftovers.

#include "patterns/SystemFiles.h"
#include "patterns/TemporaryFileName.h"

#include <functional>

// Returns how many files were removed.
int RemoveLeftOvers(const Folder& folder, const ProcessStamp& self,
                    const std::function<bool(const ProcessStamp&)>& isRunning = IsProcessRunning);

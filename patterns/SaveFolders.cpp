#include "patterns/SaveFolders.h"

#include "patterns/SystemFiles.h"
#include "patterns/TemporaryFileName.h"

namespace {

constexpr unsigned kNameAttempts = 100;
// Apart from a save's own names in the same process, which count from 0.
constexpr unsigned kFirstSerial = 1u << 20;

} // namespace

bool FolderTakesNewFiles(const std::string& folder)
{
    if (folder.empty())
        return false;
    Folder opened;
    if (OpenFolder(folder, opened) != 0)
        return false;
    // Named as a save's temporary file, so one left by a crash between the two calls is
    // a leftover the next save there removes.
    const ProcessStamp self = CurrentProcessStamp();
    for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = TemporaryFileName(self, kFirstSerial + attempt);
        SystemHandle file;
        const int error = CreateNewFileIn(opened, name, file);
        if (error == 0) {
            file.Close();
            RemoveFileIn(opened, name);
            return true;
        }
        if (!IsNameTaken(error))
            return false;
    }
    return false;
}

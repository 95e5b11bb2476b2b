/*
 * Asks the shell for the user's documents folder and returns it in UTF-8, or an empty string when
 * the shell gives none.
 */
#include "patterns/SaveFolders.h"

#include <windows.h>
#include <shlobj.h>

namespace {

// FOLDERID_Documents, spelt out so that no GUID library is needed.
constexpr GUID kDocuments = {0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};

} // namespace

std::string DocumentsFolder()
{
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(kDocuments, 0, nullptr, &path)) && path != nullptr) {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
        // With length -1 the count includes the terminating zero, so 1 means an empty path.
        if (bytes > 1) {
            folder.assign(static_cast<std::size_t>(bytes), '\0');
            WideCharToMultiByte(CP_UTF8, 0, path, -1, folder.data(), bytes, nullptr, nullptr);
            folder.resize(static_cast<std::size_t>(bytes - 1));
        }
    }
    // Needed after a failed call too; null is allowed.
    CoTaskMemFree(path);
    return folder;
}

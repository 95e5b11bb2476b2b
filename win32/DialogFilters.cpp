/*
 * Packs the file kinds into the null-separated string that Windows' file dialogs read.
 */
#include "win32/DialogFilters.h"

#include "win32/WideText.h"

std::wstring DialogFilterText(const std::vector<FileFilter>& filters)
{
    std::wstring text;
    for (const FileFilter& filter : filters) {
        text += Widen(filter.label) + L'\0';
        std::wstring patterns;
        // Patterns "*.a" and "*" become "*.a;*.*".
        for (const std::string& pattern : filter.patterns)
            patterns += (patterns.empty() ? L"" : L";") + (pattern == "*" ? std::wstring(L"*.*") : Widen(pattern));
        text += patterns + L'\0';
    }
    // This extra null ends the list.
    return text + L'\0';
}

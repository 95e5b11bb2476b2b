#pragma once
// The model's file kinds as Windows' Open and Save dialogs take them.

#include "window/FileFilter.h"

#include <string>
#include <vector>

// Each label, then its patterns joined by ";", the list ending in an empty label. Windows'
// names match either case; "*" is every name, which the dialog writes "*.*".
std::wstring DialogFilterText(const std::vector<FileFilter>& filters);

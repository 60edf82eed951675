// The filter and start folder of the common file dialogs, kept free of window calls.
#pragma once

#include <string>
#include <vector>

namespace ztr {

struct FileFilterEntry {
    std::wstring label;   // "All files (*.*)", in the current language
    std::wstring pattern; // "*.*"
};

// The lpstrFilter text: each label and pattern ended by a NUL, the whole list by one more.
std::wstring BuildFileFilter(const std::vector<FileFilterEntry>& entries);

// The folder that holds a file ("C:\\a\\b.bin" gives "C:\\a"); empty when the path names no folder.
std::wstring FolderOfFile(const std::wstring& path);

} // namespace ztr

/*
 * Joins label and pattern pairs into one filter string and cuts a path at its last slash of either
 * kind.
 */
#include "ui/FileDialogFilter.h"

namespace ztr {

std::wstring BuildFileFilter(const std::vector<FileFilterEntry>& entries) {
    std::wstring filter;
    for (const FileFilterEntry& entry : entries) {
        // An empty part would put two NULs together, which ends the list for its reader.
        if (entry.label.empty() || entry.pattern.empty()) continue;
        filter += entry.label;
        filter += L'\0';
        filter += entry.pattern;
        filter += L'\0';
    }
    filter += L'\0';
    return filter;
}

std::wstring FolderOfFile(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    // "C:\\file" keeps its root backslash: "C:" alone would mean the drive's current folder.
    if (slash == 2 && path.size() > 2 && path[1] == L':') return path.substr(0, 3);
    // A leading slash is the root itself: "/a.bin" gives "/".
    if (slash == 0) return path.substr(0, 1);
    return path.substr(0, slash);
}

} // namespace ztr

/*
 * Keeps the recent-file list free of duplicates by comparing normalised keys, while the entries
 * themselves stay as the caller spelled them.
 */
#include "app/RecentFiles.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <system_error>

namespace ztr {

std::wstring RecentFileKey(const std::wstring& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::path(path), error);
    if (!error && !canonical.empty()) return canonical.wstring();
    return std::filesystem::path(path).lexically_normal().wstring();
}

bool AddRecentFileEntry(std::vector<std::wstring>& list, const std::wstring& path) {
    if (path.empty()) return false;
    const std::wstring key = RecentFileKey(path);
    // Matches go before the insert, so reopening the third of five files moves it to the front and
    // the count stays five. Each comparison recomputes the entry's key, which can touch the disk.
    std::erase_if(
        list, [&key](const std::wstring& entry) { return _wcsicmp(RecentFileKey(entry).c_str(), key.c_str()) == 0; });
    list.insert(list.begin(), path);
    if (list.size() > kRecentFileLimit) list.resize(kRecentFileLimit);
    return true;
}

std::size_t UsableRecentCount(const std::vector<std::wstring>& list) { return std::min(list.size(), kRecentFileLimit); }

} // namespace ztr

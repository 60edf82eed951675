// The recent-file list rules: most recent first, one entry per file, at most 16 entries.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ztr {

inline constexpr std::size_t kRecentFileLimit = 16;

// The form two spellings of one file share: made absolute, dot segments and, where the path
// exists, links resolved; the lexical normal form when that fails.
std::wstring RecentFileKey(const std::wstring& path);
// Puts path at the front, drops every other spelling of the same file (compared without case)
// and cuts the list to the limit. An empty path changes nothing and returns false.
bool AddRecentFileEntry(std::vector<std::wstring>& list, const std::wstring& path);
// How many entries a reader may use: a list from a settings file may hold more than the limit.
std::size_t UsableRecentCount(const std::vector<std::wstring>& list);

} // namespace ztr

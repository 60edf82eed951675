// The rules of the search history: most recent first, no duplicates, at most 16 entries.
#pragma once

#include "search/SearchEngine.h"
#include "settings/AppSettings.h"

#include <string>
#include <vector>

namespace ztr {

inline constexpr wchar_t kSearchKindText[] = L"text";
inline constexpr wchar_t kSearchKindHex[] = L"hex";

// "text" for Text, "hex" for Hex, as the history stores them.
const wchar_t* SearchKindName(SearchKind kind);
// Text for "text", Hex for anything else.
SearchKind SearchKindFromName(const std::wstring& name);

// Puts (kind, query) at the front, dropping an equal older entry and anything beyond 16 entries.
// Empty kinds or queries leave the history alone and return false.
bool AddSearchHistory(std::vector<SearchHistoryEntry>& history, const std::wstring& kind, const std::wstring& query);

// The queries of one kind, in history order.
std::vector<std::wstring> HistoryQueries(const std::vector<SearchHistoryEntry>& history, const std::wstring& kind);

} // namespace ztr

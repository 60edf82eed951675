/*
 * Keeps the search history in order and maps search kinds to the names it stores. An equal entry
 * is erased before the new one goes in front, so repeating a query moves it up. Kind and query are
 * compared exactly: "AB" and "ab" stay two entries.
 */
#include "search/SearchHistory.h"

#include <algorithm>

namespace ztr {

const wchar_t* SearchKindName(SearchKind kind) { return kind == SearchKind::Text ? kSearchKindText : kSearchKindHex; }

SearchKind SearchKindFromName(const std::wstring& name) {
    return name == kSearchKindText ? SearchKind::Text : SearchKind::Hex;
}

bool AddSearchHistory(std::vector<SearchHistoryEntry>& history, const std::wstring& kind, const std::wstring& query) {
    if (kind.empty() || query.empty()) return false;
    std::erase_if(history, [&](const SearchHistoryEntry& entry) { return entry.kind == kind && entry.query == query; });
    history.insert(history.begin(), SearchHistoryEntry{kind, query});
    // The oldest entries sit at the back, so they are cut.
    if (history.size() > kMaxSearchHistory) history.resize(kMaxSearchHistory);
    return true;
}

std::vector<std::wstring> HistoryQueries(const std::vector<SearchHistoryEntry>& history, const std::wstring& kind) {
    std::vector<std::wstring> queries;
    for (const auto& entry : history)
        if (entry.kind == kind) queries.push_back(entry.query);
    return queries;
}

} // namespace ztr

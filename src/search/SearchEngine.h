#pragma once

#include "document/IReadOnlyDocument.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ztr {

enum class SearchKind : std::uint32_t { Hex = 0, Text = 1 };
enum class SearchDirection : std::uint32_t { Previous = 1, Next = 2 };
enum class SearchStatus : std::uint32_t { Found = 0, NotFound = 1, Cancelled = 2 };

struct SearchDialogResult {
    SearchKind kind = SearchKind::Text;
    std::wstring query;
    bool matchCase = true;   // text only: false folds case in the search encoding
    bool wrapAround = false; // on reaching an end, go on from the other one
};

struct SearchOutcome {
    SearchStatus status = SearchStatus::NotFound;
    std::uint64_t position = 0;
    bool found = false;
};

constexpr std::size_t kMaxSearchPattern = 4096;
constexpr std::uint64_t kSearchBlock = 1048576;

using SearchContinue = std::function<bool()>;
using SearchProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Drops leading and trailing space, tab, CR and LF, and nothing else.
std::wstring TrimSearchQuery(const std::wstring& query);

// Pairs of hexadecimal digits, white space anywhere ignored; no value for anything else.
std::optional<std::vector<std::uint8_t>> ParseHexQuery(const std::wstring& text);

// The first hit at or after `start`, reading the document in 1 MiB blocks.
SearchOutcome SearchForward(const IReadOnlyDocument* document, const std::vector<std::uint8_t>& pattern,
                            std::uint64_t start, const SearchContinue& shouldContinue, const SearchProgress& progress);
// The hit with the highest offset that is at most `start`.
SearchOutcome SearchBackward(const IReadOnlyDocument* document, const std::vector<std::uint8_t>& pattern,
                             std::uint64_t start, const SearchContinue& shouldContinue, const SearchProgress& progress);

// Where a Next or Previous search starts from the caret and the selection; no value when the selected
// hit is already the last possible one in that direction. A selection that is exactly the pattern moves
// the start by one so that repeating the search moves on to the next hit.
struct SearchSelection {
    bool exists = false;
    std::uint64_t anchor = 0;
    std::uint64_t active = 0;
};
std::optional<std::uint64_t> ComputeSearchStart(const IReadOnlyDocument& document,
                                                const std::vector<std::uint8_t>& pattern, SearchDirection direction,
                                                std::uint64_t caret, const SearchSelection& selection);
// The rule both kinds of pattern share; `isHit(lo, length)` says whether the selected bytes are a hit.
std::optional<std::uint64_t>
SearchStartFromSelection(const IReadOnlyDocument& document, SearchDirection direction, std::uint64_t caret,
                         const SearchSelection& selection,
                         const std::function<bool(std::uint64_t lo, std::uint64_t length)>& isHit);

} // namespace ztr

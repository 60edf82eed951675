// Replacing every hit of a search pattern in an editable document, streamed block by block.
#pragma once

#include "document/IEditableDocument.h"
#include "search/ByteFinder.h"
#include "search/FoldedSearch.h"
#include "search/SearchEngine.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ztr {

// What to look for: exact bytes, or a pattern that ignores case.
class ReplaceMatcher {
public:
    explicit ReplaceMatcher(std::vector<std::uint8_t> exact);
    explicit ReplaceMatcher(FoldedPattern folded);
    ReplaceMatcher(const ReplaceMatcher&) = delete;
    ReplaceMatcher& operator=(const ReplaceMatcher&) = delete;

    std::size_t MaxLength() const;
    // The length of the query's own bytes: a hit of the query itself is this long.
    std::size_t QueryLength() const;
    // The first hit starting in [from, lastStart] that fits in the buffer; false when none.
    bool FindFirst(const std::uint8_t* data, std::size_t length, std::size_t from, std::size_t lastStart,
                   std::size_t& hitStart, std::size_t& hitLength) const;
    // Whether the bytes are exactly one hit.
    bool IsHit(const std::vector<std::uint8_t>& bytes) const;

private:
    std::vector<std::uint8_t> exact;
    std::optional<ByteFinder> finder; // over `exact`
    std::optional<FoldedPattern> folded;
};

enum class ReplaceStatus : std::uint32_t { Done = 0, Cancelled, Failed };

struct ReplaceAllResult {
    ReplaceStatus status = ReplaceStatus::Done;
    std::uint64_t count = 0;   // hits replaced
    std::uint64_t skipped = 0; // hits left alone because their length differs (overwrite mode)
    std::uint64_t lastEnd = 0; // offset just past the last replacement
};

// Replaces the leftmost, non-overlapping hits from `start` to the end, in place of each the replacement
// bytes. With sameLengthOnly (overwrite mode), hits whose length differs from the replacement are left.
// shouldContinue (false cancels, keeping what was replaced) and progress(done, total) are polled per block.
// Everything it replaced is one undo step, or part of the caller's step when one is open.
ReplaceAllResult ReplaceAll(IEditableDocument& document, const ReplaceMatcher& matcher,
                            const std::vector<std::uint8_t>& replacement, bool sameLengthOnly, std::uint64_t start,
                            const SearchContinue& shouldContinue, const SearchProgress& progress);

} // namespace ztr

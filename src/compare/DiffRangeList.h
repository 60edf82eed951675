#pragma once

#include "compare/DiffRange.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ztr {

// The differences found so far, in file order. Two differences with fewer than MergeGap() equal bytes
// between them are kept as one range, so memory follows the number of ranges and never the file size.
// Should the ranges still reach the cap, the gap grows fourfold and the list is merged again; the
// version then changes, so that a reader copying it piece by piece starts over.
class DiffRangeList {
public:
    // Less than a row of the hex view between two differences reads as one difference.
    static constexpr std::uint64_t kDefaultMergeGap = 16;
    static constexpr std::size_t kDefaultMaxRanges = std::size_t{1} << 21;

    explicit DiffRangeList(std::uint64_t mergeGap = kDefaultMergeGap, std::size_t maxRanges = kDefaultMaxRanges);

    // `range` starts at or after the end of the last one in both files, with as many equal bytes between
    // them in each file. Empty ranges are ignored. May throw std::bad_alloc, leaving the list as it was.
    void Add(const DiffRange& range);
    void Clear();

    const std::vector<DiffRange>& Ranges() const { return ranges; }
    std::size_t Count() const { return ranges.size(); }
    std::uint64_t MergeGap() const { return mergeGap; }
    std::uint32_t Version() const { return version; }
    // The bytes of the differences as added, before merging: the longer side of each.
    std::uint64_t DifferingBytes() const { return differingBytes; }

private:
    void Coarsen();

    std::vector<DiffRange> ranges;
    std::uint64_t mergeGap;
    std::size_t maxRanges;
    std::uint32_t version = 0;
    std::uint64_t differingBytes = 0;
};

} // namespace ztr

/*
 * Builds the list of differences by merging each new range into the last one when they are close,
 * or appending it. At the cap, Coarsen widens the gap and merges what is there before the new
 * range is placed.
 */
#include "compare/DiffRangeList.h"

#include <algorithm>

namespace ztr {
namespace {

// Whether `next` lies close enough after `last` to become part of it.
bool Close(const DiffRange& last, const DiffRange& next, std::uint64_t gap) {
    // Unsigned differences, so `next` must not start before `last` ends. With a gap of 16, 15
    // equal bytes between them merge and 16 do not.
    return next.offsetA - last.EndA() < gap && next.offsetB - last.EndB() < gap;
}

// The lengths now cover the equal bytes between the two as well, and the kind can change: an
// insertion joined with a deletion becomes Changed.
void Absorb(DiffRange& last, const DiffRange& next) {
    last.lengthA = next.EndA() - last.offsetA;
    last.lengthB = next.EndB() - last.offsetB;
    last.kind = KindOf(last.lengthA, last.lengthB);
}

} // namespace

// A gap of 0 would keep even touching ranges apart, and with a cap below 2 the loop in Coarsen
// could never end, as one range always remains.
DiffRangeList::DiffRangeList(std::uint64_t mergeGap, std::size_t maxRanges)
    : mergeGap(std::max<std::uint64_t>(mergeGap, 1)), maxRanges(std::max<std::size_t>(maxRanges, 2)) {}

void DiffRangeList::Add(const DiffRange& range) {
    if (range.lengthA == 0 && range.lengthB == 0) return;
    if (!ranges.empty() && Close(ranges.back(), range, mergeGap)) {
        Absorb(ranges.back(), range);
    } else {
        if (ranges.size() >= maxRanges) Coarsen();
        // Coarsen has raised the gap, so a range that was too far away before may now be close.
        if (!ranges.empty() && Close(ranges.back(), range, mergeGap)) {
            Absorb(ranges.back(), range);
        } else {
            ranges.push_back(MakeDiffRange(range.offsetA, range.lengthA, range.offsetB, range.lengthB));
        }
    }
    differingBytes += std::max(range.lengthA, range.lengthB);
}

void DiffRangeList::Clear() {
    ranges.clear();
    differingBytes = 0;
    ++version;
}

// In place: each range is merged into the one kept before it or kept itself, in one pass.
void DiffRangeList::Coarsen() {
    // Merges until at most half the cap is left, so that the next Coarsen is many additions away.
    // The gap stops at UINT64_MAX instead of overflowing.
    while (ranges.size() >= maxRanges / 2 + 1) {
        mergeGap = mergeGap > UINT64_MAX / 4 ? UINT64_MAX : mergeGap * 4;
        std::size_t kept = 0;
        for (std::size_t i = 1; i < ranges.size(); ++i) {
            if (Close(ranges[kept], ranges[i], mergeGap))
                Absorb(ranges[kept], ranges[i]);
            else
                ranges[++kept] = ranges[i];
        }
        ranges.resize(kept + 1);
    }
    ++version;
}

} // namespace ztr

/*
 * Keeps deleted byte ranges in order, each running from begin up to but not including end, and
 * converts between offsets and counts of deleted or surviving bytes. The ranges sit in blocks that
 * hold running totals of their own, while blockBefore holds the totals of the blocks before, so a
 * lookup takes two binary searches. Replace and Restore change the ranges first and end with
 * Recount; until then the totals are stale. No block may stay empty, because the searches read
 * each block's last range.
 */
#include "document/DeletedRangeList.h"

#include <algorithm>
#include <new>

namespace ztr {

namespace {
// Blocks are cut to this many ranges; one that grows to twice as many is cut again.
constexpr std::size_t kBlockRanges = 512;
} // namespace

void DeletedRangeList::clear() {
    blocks.clear();
    blockBefore.clear();
    count = 0;
}

std::vector<DeletedRange> DeletedRangeList::Flat() const {
    std::vector<DeletedRange> flat;
    flat.reserve(count);
    for (const Block& block : blocks) flat.insert(flat.end(), block.ranges.begin(), block.ranges.end());
    return flat;
}

template <class Less>
DeletedRangeList::Iterator DeletedRangeList::Find(Less less) const {
    // The predicate must hold for a leading run of ranges and for none after it. The first block
    // whose last range fails it contains the answer, so the second search cannot run off the
    // block.
    const auto block =
        std::partition_point(blocks.begin(), blocks.end(), [&](const Block& b) { return less(b.ranges.back()); });
    if (block == blocks.end()) return end();
    const auto range = std::partition_point(block->ranges.begin(), block->ranges.end(), less);
    return {&blocks, static_cast<std::size_t>(block - blocks.begin()),
            static_cast<std::size_t>(range - block->ranges.begin())};
}

// A range 10 to 20 is found here for x = 20, but passed over by FirstEndingAfter, so this one also
// catches a range that just touches x.
DeletedRangeList::Iterator DeletedRangeList::FirstEndingAtOrAfter(std::uint64_t x) const {
    return Find([x](const DeletedRange& r) { return r.end < x; });
}

DeletedRangeList::Iterator DeletedRangeList::FirstEndingAfter(std::uint64_t x) const {
    return Find([x](const DeletedRange& r) { return r.end <= x; });
}

DeletedRangeList::Iterator DeletedRangeList::FirstBeginningAtOrAfter(std::uint64_t x) const {
    return Find([x](const DeletedRange& r) { return r.begin < x; });
}

std::uint64_t DeletedRangeList::DeletedBefore(std::uint64_t x) const {
    const Iterator at = FirstBeginningAtOrAfter(x);
    // Counts whole ranges that begin before x, then takes back what the last of them has beyond x.
    // With 10 to 20 and 30 to 40, x = 35 gives 20 less 5, so 15.
    std::uint64_t deleted = at == end() ? TotalBytes() : blockBefore[at.block] + blocks[at.block].before[at.index];
    const DeletedRange* previous = nullptr;
    if (at.index > 0)
        previous = &blocks[at.block].ranges[at.index - 1];
    else if (at.block > 0)
        previous = &blocks[at.block - 1].ranges.back();
    if (previous && previous->end > x) deleted -= previous->end - x;
    return deleted;
}

// Survivors below a range's begin: its begin less the deleted bytes before it, rising from range to range.
std::uint64_t DeletedRangeList::NthSurvivor(std::uint64_t rank, Iterator* next) const {
    std::size_t lo = 0, hi = blocks.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const Block& b = blocks[mid];
        // At most rank survivors below the range means that the wanted byte lies past it. With
        // ranges 10 to 20 and 30 to 40 these counts are 10 and 20, so rank 12 lies between them,
        // at 12 + 10 = 22.
        if (b.ranges.back().begin - (blockBefore[mid] + b.before[b.ranges.size() - 1]) <= rank)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == blocks.size()) {
        if (next) *next = end();
        return rank + TotalBytes();
    }
    const Block& block = blocks[lo];
    std::size_t i = 0, j = block.ranges.size();
    while (i < j) {
        const std::size_t mid = i + (j - i) / 2;
        if (block.ranges[mid].begin - (blockBefore[lo] + block.before[mid]) <= rank)
            i = mid + 1;
        else
            j = mid;
    }
    if (next) *next = {&blocks, lo, i}; // the block's last range lies past the byte, so i is in the block
    return rank + blockBefore[lo] + block.before[i];
}

void DeletedRangeList::Recount(std::size_t fromBlock, std::size_t changedBlocks) {
    blockBefore.resize(blocks.size() + 1); // room was made before the blocks grew
    blockBefore[0] = 0;
    const std::size_t changedEnd = std::min(blocks.size(), fromBlock + changedBlocks);
    for (std::size_t b = fromBlock; b < changedEnd; ++b) {
        Block& block = blocks[b];
        block.before.resize(block.ranges.size() + 1);
        // Entry 0 stays at the zero that resize gave it; lengths 10 and 5 make 0, 10, 15. The
        // extra last entry is the block's total.
        for (std::size_t i = 0; i < block.ranges.size(); ++i)
            block.before[i + 1] = block.before[i] + (block.ranges[i].end - block.ranges[i].begin);
    }
    // Later blocks keep their own counts: only the running total moves on.
    for (std::size_t b = fromBlock; b < blocks.size(); ++b) blockBefore[b + 1] = blockBefore[b] + blocks[b].before.back();
}

// An oversized block that cannot be cut for want of memory still works, at some cost per change.
std::size_t DeletedRangeList::Split(std::size_t index) {
    // Returns how many blocks were added, which the caller passes on to Recount. The first 512
    // ranges stay in place: 1300 become 512, 512 and 276, and the result is 2.
    if (blocks[index].ranges.size() < 2 * kBlockRanges) return 0;
    try {
        const std::vector<DeletedRange>& all = blocks[index].ranges;
        std::vector<Block> pieces;
        for (std::size_t from = kBlockRanges; from < all.size(); from += kBlockRanges) {
            Block piece;
            piece.ranges.assign(all.begin() + static_cast<std::ptrdiff_t>(from),
                                all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), from + kBlockRanges)));
            piece.before.reserve(piece.ranges.size() + 1);
            pieces.push_back(std::move(piece));
        }
        blockBefore.reserve(blocks.size() + pieces.size() + 1);
        blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::make_move_iterator(pieces.begin()),
                      std::make_move_iterator(pieces.end()));
        // Indexed anew because the insertion may have moved the blocks, leaving the reference
        // above dangling.
        blocks[index].ranges.resize(kBlockRanges);
        return pieces.size();
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void DeletedRangeList::EraseEmptyBlocks(std::size_t from, std::size_t to) {
    const auto first = blocks.begin() + static_cast<std::ptrdiff_t>(from);
    const auto last = blocks.begin() + static_cast<std::ptrdiff_t>(std::min(to, blocks.size()));
    blocks.erase(std::remove_if(first, last, [](const Block& b) { return b.ranges.empty(); }), last);
}

void DeletedRangeList::Replace(Iterator first, Iterator last, const DeletedRange& merged) {
    blockBefore.reserve(blocks.size() + 2);
    if (first == last) {
        if (blocks.empty() || first == end()) {
            if (blocks.empty() || blocks.back().ranges.size() >= kBlockRanges) {
                Block fresh;
                // Reserved before the block joins the list, so the insertion below needs no memory
                // and cannot fail with an empty block left behind.
                fresh.ranges.reserve(kBlockRanges);
                fresh.before.reserve(kBlockRanges + 1);
                blocks.push_back(std::move(fresh));
            }
            // The end position becomes a real place after the last range of the last block.
            first = {&blocks, blocks.size() - 1, blocks.back().ranges.size()};
        }
        Block& block = blocks[first.block];
        block.before.reserve(block.ranges.size() + 2);
        block.ranges.insert(block.ranges.begin() + static_cast<std::ptrdiff_t>(first.index), merged);
        ++count;
        Recount(first.block, 1 + Split(first.block));
        return;
    }
    blocks[first.block].ranges[first.index] = merged;
    std::vector<DeletedRange>& head = blocks[first.block].ranges;
    if (first.block == last.block) {
        // Ranges 3, 4 and 5, with last at 6, become one, so the count falls by 2.
        count -= last.index - first.index - 1;
        head.erase(head.begin() + static_cast<std::ptrdiff_t>(first.index) + 1,
                   head.begin() + static_cast<std::ptrdiff_t>(last.index));
    } else {
        count -= head.size() - first.index - 1;
        head.erase(head.begin() + static_cast<std::ptrdiff_t>(first.index) + 1, head.end());
        for (std::size_t b = first.block + 1; b < last.block; ++b) {
            count -= blocks[b].ranges.size();
            blocks[b].ranges.clear();
        }
        // When last is the end there is no tail block. Otherwise last names a range that stays, so
        // the tail is not emptied.
        if (last.block < blocks.size()) {
            std::vector<DeletedRange>& tail = blocks[last.block].ranges;
            count -= last.index;
            tail.erase(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(last.index));
        }
        EraseEmptyBlocks(first.block + 1, last.block);
    }
    // With the blocks between gone, the tail directly follows the head, so two blocks cover all
    // that changed.
    Recount(first.block, 2);
}

// Puts the given ranges in place of the one at the position, undoing a merge; an empty list
// removes it. The position must name an existing range, not the end.
void DeletedRangeList::Restore(Iterator at, const std::vector<DeletedRange>& ranges) {
    Block& block = blocks[at.block];
    if (ranges.empty()) {
        block.ranges.erase(block.ranges.begin() + static_cast<std::ptrdiff_t>(at.index));
        --count;
        if (block.ranges.empty()) blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(at.block));
        // If the block was erased, this index now names the next one, or none, and the totals
        // after it still move on.
        Recount(at.block, 1);
        return;
    }
    block.before.reserve(block.ranges.size() + ranges.size() + 1);
    // The insertion may run out of memory, so it comes before the overwrite and the count, which
    // cannot fail.
    block.ranges.insert(block.ranges.begin() + static_cast<std::ptrdiff_t>(at.index) + 1, ranges.begin() + 1,
                        ranges.end());
    block.ranges[at.index] = ranges.front();
    count += ranges.size() - 1;
    Recount(at.block, 1 + Split(at.block));
}

} // namespace ztr

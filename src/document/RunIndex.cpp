/*
 * Keeps the entries in a list of blocks whose stored starts and totals are raw: the true value is
 * the raw one plus the block's shift. At adds the shift on the way out, while Append and Insert
 * subtract it on the way in. Searches bisect the blocks first and then one block's entries.
 * Insert, Erase and SetLength leave the starts and totals of later entries alone, so a caller
 * follows them with ShiftFrom where positions move.
 */
#include "document/RunIndex.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace ztr {

namespace {
// A block is filled to this many entries and split in two at twice as many: a shift then touches at most
// this many entries and one number per block.
constexpr std::size_t kBlockEntries = 512;

// The sum is signed, and a negative raw value is kept in its unsigned form. A start of 5 put into
// a block shifted by 10 is stored as -5 and reads back as 5.
std::uint64_t Shifted(std::uint64_t value, std::int64_t shift) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value) + shift);
}
} // namespace

void RunIndex::Clear() {
    blocks.clear();
    count = 0;
}

// Turns a place just past a block's last entry into the first place of the next block, so that
// each position has one form; past the last block this equals End().
RunIndex::Cursor RunIndex::Normalized(Cursor at) const {
    if (at.block < blocks.size() && at.index >= blocks[at.block].entries.size()) return {at.block + 1, 0};
    return at;
}

void RunIndex::Next(Cursor& at) const {
    ++at.index;
    at = Normalized(at);
}

RunIndex::Entry RunIndex::At(Cursor at) const {
    const Block& block = blocks[at.block];
    Entry entry = block.entries[at.index];
    entry.editedStart = Shifted(entry.editedStart, block.startShift);
    entry.lengthBefore = Shifted(entry.lengthBefore, block.beforeShift);
    return entry;
}

RunIndex::Cursor RunIndex::LowerBound(std::uint64_t key) const {
    // Keys carry no shift and are compared as stored. The first block whose last key reaches `key`
    // must hold the answer, and back() is valid because no block is empty.
    const auto block = std::partition_point(blocks.begin(), blocks.end(),
                                            [key](const Block& b) { return b.entries.back().key < key; });
    if (block == blocks.end()) return End();
    const auto entry = std::partition_point(block->entries.begin(), block->entries.end(),
                                            [key](const Entry& e) { return e.key < key; });
    return Normalized({static_cast<std::size_t>(block - blocks.begin()),
                       static_cast<std::size_t>(entry - block->entries.begin())});
}

RunIndex::Cursor RunIndex::LastStartingAtOrBefore(std::uint64_t edited) const {
    const auto after = std::partition_point(blocks.begin(), blocks.end(), [edited](const Block& b) {
        return Shifted(b.entries.front().editedStart, b.startShift) <= edited;
    });
    // Even the first block starts past `edited`. Otherwise the block before `after` is the last
    // one that can hold the entry: with starts 10, 20 and 30 and `edited` 25, the result is the
    // entry at 20.
    if (after == blocks.begin()) return End();
    const Block& block = *(after - 1);
    // Stored starts may lie below zero before their shift: compared as signed numbers, they keep their order.
    const std::int64_t raw = static_cast<std::int64_t>(edited) - block.startShift;
    const auto entry = std::partition_point(block.entries.begin(), block.entries.end(), [raw](const Entry& e) {
        return static_cast<std::int64_t>(e.editedStart) <= raw;
    });
    // The subtraction cannot wrap: the block was chosen because its first entry starts at or
    // before `edited`.
    return {static_cast<std::size_t>(after - 1 - blocks.begin()),
            static_cast<std::size_t>(entry - block.entries.begin()) - 1};
}

std::uint64_t RunIndex::LengthBefore(Cursor at) const {
    // At the end there is no entry to ask, so the total of all runs is built from the last one.
    if (!AtEnd(at)) return At(at).lengthBefore;
    if (blocks.empty()) return 0;
    const Entry last = At({blocks.size() - 1, blocks.back().entries.size() - 1});
    return last.lengthBefore + last.length;
}

// The entry must belong after all present ones, since the searches rely on order and nothing is
// sorted here.
void RunIndex::Append(const Entry& entry) {
    if (blocks.empty() || blocks.back().entries.size() >= kBlockEntries) {
        blocks.emplace_back();
        try {
            blocks.back().entries.reserve(kBlockEntries);
        } catch (const std::bad_alloc&) {
            // An empty block left behind would break the front() and back() calls of the searches.
            blocks.pop_back();
            throw;
        }
    }
    Block& block = blocks.back();
    Entry raw = entry;
    raw.editedStart = Shifted(raw.editedStart, -block.startShift);
    raw.lengthBefore = Shifted(raw.lengthBefore, -block.beforeShift);
    block.entries.push_back(raw);
    ++count;
}

RunIndex::Cursor RunIndex::Insert(Cursor at, const Entry& entry) {
    if (AtEnd(at)) {
        Append(entry);
        return {blocks.size() - 1, blocks.back().entries.size() - 1};
    }
    Block& block = blocks[at.block];
    // The new entry takes on the shifts of the block it lands in, so they are taken off before it
    // is stored.
    Entry raw = entry;
    raw.editedStart = Shifted(raw.editedStart, -block.startShift);
    raw.lengthBefore = Shifted(raw.lengthBefore, -block.beforeShift);
    block.entries.insert(block.entries.begin() + static_cast<std::ptrdiff_t>(at.index), raw);
    ++count;
    if (block.entries.size() >= 2 * kBlockEntries) {
        Split(at.block);
        if (at.index >= kBlockEntries) return {at.block + 1, at.index - kBlockEntries};
    }
    return at;
}

// An oversized block that cannot be split for want of memory still works, at some cost per shift.
void RunIndex::Split(std::size_t index) {
    try {
        Block second;
        const Block& first = blocks[index];
        // The moved entries stay raw, so their new block needs the same shifts to give the same
        // true values.
        second.startShift = first.startShift;
        second.beforeShift = first.beforeShift;
        second.entries.assign(first.entries.begin() + kBlockEntries, first.entries.end());
        // The copy goes in before the first block is cut, so running out of memory up to here
        // loses no entry. The insertion may move the blocks and leave `first` dangling, hence the
        // fresh lookup in the next line.
        blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(second));
        blocks[index].entries.resize(kBlockEntries);
    } catch (const std::bad_alloc&) {}
}

void RunIndex::Erase(Cursor at) {
    std::vector<Entry>& entries = blocks[at.block].entries;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at.index));
    --count;
    // Blocks are never left empty; removing one makes the next block take its number.
    if (entries.empty()) blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(at.block));
}

void RunIndex::EraseThrough(Cursor from, std::uint64_t lastKey) {
    from = Normalized(from);
    while (!AtEnd(from)) {
        std::vector<Entry>& entries = blocks[from.block].entries;
        const auto first = entries.begin() + static_cast<std::ptrdiff_t>(from.index);
        const auto last =
            std::partition_point(first, entries.end(), [lastKey](const Entry& e) { return e.key <= lastKey; });
        // Noted before the erase, which invalidates both iterators. Take blocks with keys {1, 5},
        // {8, 9} and {12, 20}, erased from 5 through 12: 5 goes and the cursor steps on, the
        // second block vanishes and the third slides into its number, then 12 goes and 20 ends the
        // work.
        const bool reachesEnd = last == entries.end();
        count -= static_cast<std::size_t>(last - first);
        entries.erase(first, last);
        if (entries.empty()) {
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(from.block));
        } else if (reachesEnd) {
            ++from.block;
        }
        if (!reachesEnd) return;
        from.index = 0;
    }
}

void RunIndex::SetLength(Cursor at, std::uint64_t length) { blocks[at.block].entries[at.index].length = length; }

void RunIndex::ShiftFrom(Cursor at, std::int64_t startDelta, std::int64_t beforeDelta) {
    // A caller may pass the place just past a block's last entry, which stands for the next
    // block's first.
    at = Normalized(at);
    if (AtEnd(at) || (startDelta == 0 && beforeDelta == 0)) return;
    std::vector<Entry>& entries = blocks[at.block].entries;
    // Entries before `at` share this block's shift and must stay put, so the rest of the block is
    // changed one by one; later blocks move as a whole.
    for (auto e = entries.begin() + static_cast<std::ptrdiff_t>(at.index); e != entries.end(); ++e) {
        e->editedStart = Shifted(e->editedStart, startDelta);
        e->lengthBefore = Shifted(e->lengthBefore, beforeDelta);
    }
    for (std::size_t b = at.block + 1; b < blocks.size(); ++b) {
        blocks[b].startShift += startDelta;
        blocks[b].beforeShift += beforeDelta;
    }
}

} // namespace ztr

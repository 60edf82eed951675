#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ztr {

// Where each inserted run starts in the edited document, in key order. The entries are kept in blocks,
// each with amounts added to all of its entries, so that an edit moves the starts of every later run by
// touching one block's entries and one number per later block instead of each entry.
class RunIndex {
public:
    struct Entry {
        std::uint64_t key = 0;          // the file offset the run comes before
        std::uint64_t editedStart = 0;  // where the run starts in the edited document
        std::uint64_t length = 0;
        std::uint64_t lengthBefore = 0; // total length of the runs before this one
        const std::vector<std::uint8_t>* bytes = nullptr; // the run itself: a map node does not move
    };
    // An entry's place; past the last entry when block is the number of blocks.
    struct Cursor {
        std::size_t block = 0;
        std::size_t index = 0;
    };

    void Clear();
    std::size_t Size() const { return count; }
    Cursor End() const { return {blocks.size(), 0}; }
    bool AtEnd(Cursor at) const { return at.block >= blocks.size(); }
    void Next(Cursor& at) const;
    Entry At(Cursor at) const;
    // The first entry whose key is not below `key`.
    Cursor LowerBound(std::uint64_t key) const;
    // The last entry that starts at or before `edited`; End() when there is none.
    Cursor LastStartingAtOrBefore(std::uint64_t edited) const;
    // The total length of the runs before the entry at `at`.
    std::uint64_t LengthBefore(Cursor at) const;

    // These may throw std::bad_alloc, leaving the index as it was.
    void Append(const Entry& entry);
    // Returns where the new entry is.
    Cursor Insert(Cursor at, const Entry& entry);

    void Erase(Cursor at);
    // Erases the entries from `from` up to, not including, the first one keyed past `lastKey`.
    void EraseThrough(Cursor from, std::uint64_t lastKey);
    void SetLength(Cursor at, std::uint64_t length);
    // Adds the amounts to the entry at `at` and every entry after it.
    void ShiftFrom(Cursor at, std::int64_t startDelta, std::int64_t beforeDelta);

private:
    struct Block {
        std::vector<Entry> entries; // never empty
        std::int64_t startShift = 0;
        std::int64_t beforeShift = 0;
    };
    Cursor Normalized(Cursor at) const;
    void Split(std::size_t block);

    std::vector<Block> blocks;
    std::size_t count = 0;
};

} // namespace ztr

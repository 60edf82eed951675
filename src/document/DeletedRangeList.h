#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace ztr {

// A stretch of file bytes taken out of the document.
struct DeletedRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0; // exclusive
    friend bool operator==(const DeletedRange&, const DeletedRange&) = default;
};

// The deleted ranges in file order, apart and not touching, with the count of deleted bytes before each.
// They are kept in blocks, each with its own counts, so that adding or taking back a range moves one
// block's entries and one count per later block rather than every range after it.
class DeletedRangeList {
    struct Block {
        std::vector<DeletedRange> ranges;  // never empty
        std::vector<std::uint64_t> before; // before[i]: deleted bytes in ranges[0, i) of the block
    };

public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = DeletedRange;
        using difference_type = std::ptrdiff_t;
        using pointer = const DeletedRange*;
        using reference = const DeletedRange&;

        Iterator() = default;
        reference operator*() const { return (*blocks)[block].ranges[index]; }
        pointer operator->() const { return &**this; }
        Iterator& operator++() {
            if (++index == (*blocks)[block].ranges.size()) {
                ++block;
                index = 0;
            }
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.block == b.block && a.index == b.index;
        }

    private:
        friend class DeletedRangeList;
        Iterator(const std::vector<Block>* blocks, std::size_t block, std::size_t index)
            : blocks(blocks), block(block), index(index) {}
        const std::vector<Block>* blocks = nullptr;
        std::size_t block = 0;
        std::size_t index = 0;
    };

    Iterator begin() const { return {&blocks, 0, 0}; }
    Iterator end() const { return {&blocks, blocks.size(), 0}; }
    bool empty() const { return blocks.empty(); }
    std::size_t size() const { return count; }
    std::uint64_t TotalBytes() const { return blockBefore.empty() ? 0 : blockBefore.back(); }
    void clear();
    std::vector<DeletedRange> Flat() const;

    // The first range that ends at or after `x`, and the first that ends after it.
    Iterator FirstEndingAtOrAfter(std::uint64_t x) const;
    Iterator FirstEndingAfter(std::uint64_t x) const;
    // The first range that begins at or after `x`.
    Iterator FirstBeginningAtOrAfter(std::uint64_t x) const;
    // Deleted file bytes below `x`.
    std::uint64_t DeletedBefore(std::uint64_t x) const;
    // The file offset of the undeleted byte with the given rank among all undeleted bytes; `next`, when
    // given, gets the first range after that byte.
    std::uint64_t NthSurvivor(std::uint64_t rank, Iterator* next = nullptr) const;

    // Puts `merged` in place of the ranges [first, last), which lie in one block or follow each other
    // over several; with first == last it is inserted before first. May throw std::bad_alloc before
    // anything changed.
    void Replace(Iterator first, Iterator last, const DeletedRange& merged);
    // Puts `ranges` (in order, none touching another) in place of the range at `at`; none erases it.
    void Restore(Iterator at, const std::vector<DeletedRange>& ranges);

private:
    template <class Less>
    Iterator Find(Less less) const;
    // Counts again the ranges of `changedBlocks` blocks from `fromBlock` on, and the totals after them.
    void Recount(std::size_t fromBlock, std::size_t changedBlocks);
    // Returns the number of blocks cut off.
    std::size_t Split(std::size_t block);
    void EraseEmptyBlocks(std::size_t from, std::size_t to);

    std::vector<Block> blocks;
    std::vector<std::uint64_t> blockBefore; // blockBefore[b]: deleted bytes in blocks [0, b); one more at the end
    std::size_t count = 0;
};

} // namespace ztr

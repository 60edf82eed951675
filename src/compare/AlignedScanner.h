#pragma once

#include "compare/DiffRange.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ztr {

struct AlignedOptions {
    std::size_t window = std::size_t{4} << 20; // how far past a mismatch a common run is looked for
    std::size_t minRun = 32;                   // the shortest run of equal bytes that brings both files in step
    // How far past a mismatch an insertion or deletion is still bridged; past it the stretch is changed.
    std::uint64_t reach = std::uint64_t{1} << 30;
};

// The aligned compare, fed the bytes of both files in order, each at its own pace.
//
// Equal stretches are passed at memory speed (FirstDifference). At a mismatch the next common run of at
// least minRun bytes is looked for within `window` bytes of both files, widening one byte at a time in
// both at once: each file's 16-byte blocks at every 16th offset go into a hash table, and a rolling hash
// over every offset of each file looks up the other file's table. A common run of 32 bytes holds a whole
// block of either file, so it is found about 16 bytes after its start; a hit is checked byte for byte,
// taken back to where the equal bytes begin and accepted when minRun bytes agree. The stretch between is
// reported as changed, inserted or deleted. Work per mismatch follows the size of the difference, not the
// window: the tables start at a few KiB and double as the search widens, so a short difference is looked
// up in cache, and the search goes on as bytes arrive.
//
// With no common run inside the window, the window's bytes and table of each file stay as its anchor and
// the search moves on a window at a time in both files, each new window searched as the first was, while
// every offset of each file is also looked up in the other's anchor. An insertion or deletion longer than
// the window is found so: the file that has it reaches the other's anchor. The file whose anchor matched
// then reads on from the end of its anchor again (NextOffset goes back). Memory stays at two windows and
// two anchors. A stretch that finds no common run within `reach` is reported as changed, and the search
// starts afresh after it.
class AlignedScanner {
public:
    enum Side { A = 0, B = 1 };

    // `blockSize` is the most Append is given at once. Throws std::bad_alloc when the buffers cannot be had.
    AlignedScanner(std::uint64_t sizeA, std::uint64_t sizeB, std::size_t blockSize, AlignedOptions options = {});

    // How many more bytes of that file Append takes now.
    std::size_t Room(Side side) const;
    // The next bytes of that file, at most Room(side).
    void Append(Side side, std::span<const std::uint8_t> bytes);

    // Where the next bytes of that file given to Append or Reserve are taken from. It follows the bytes
    // given, except after an insertion or deletion longer than the window, when it goes back.
    std::uint64_t NextOffset(Side side) const { return streams[side].End() + streams[side].reserved; }

    // Without a copy: the place for the next bytes of that file, at most `most` (empty when there is no
    // room now), to be filled and then committed, whole and in order, before Run is called again (a Run
    // that moves NextOffset back drops what is still reserved). Regions may be reserved one after the
    // other before the first is committed.
    std::span<std::uint8_t> Reserve(Side side, std::size_t most);
    void Commit(Side side, std::size_t length);
    // Goes as far as the bytes given allow, or about `budget` bytes past equal ones, so that whoever feeds it
    // gets back soon; the differences found go to `out`. True when it stopped for the budget with more to
    // do, false when it waits for bytes or is done.
    bool Run(std::vector<DiffRange>& out, std::uint64_t budget = UINT64_MAX);

    bool Done() const { return done; }
    // Where the compare stands in each file: everything before is accounted for.
    std::uint64_t Position(Side side) const { return streams[side].pos; }
    // Bytes appended so far.
    std::uint64_t Appended(Side side) const { return streams[side].End(); }

private:
    struct Stream {
        std::vector<std::uint8_t> bytes;
        std::uint64_t base = 0; // file offset of bytes[0]
        std::size_t length = 0; // bytes held from base on
        std::size_t reserved = 0; // bytes handed out past them, not committed yet
        std::uint64_t size = 0;
        std::uint64_t pos = 0;
        std::uint64_t End() const { return base + length; }
        std::uint64_t Ahead() const { return End() - pos; }
        const std::uint8_t* At(std::uint64_t offset) const { return bytes.data() + (offset - base); }
    };
    struct Slot {
        std::uint32_t stamp = 0;
        std::uint32_t pos = 0;
    };

    struct Anchor {
        std::vector<std::uint8_t> bytes; // the file's bytes from the position on
        std::vector<Slot> table;         // and their blocks
        std::size_t length = 0;
        std::uint32_t stamp = 0;
        unsigned bits = 0;
    };
    // The bytes of one file a window of the search looks at, from its start on.
    struct View {
        const std::uint8_t* at;
        std::size_t avail;  // bytes at hand
        std::uint64_t left; // bytes to the end of the file
    };
    enum class Outcome { Wait, Found, Exhausted };

    // False when it needs more bytes first; it goes on from the same step when called again.
    bool Search(std::vector<DiffRange>& out);
    Outcome SearchWindow(std::vector<DiffRange>& out);
    void PreferInStep(const View& va, const View& vb, std::size_t& i, std::size_t& j) const;
    bool FarHit(Side front, std::uint64_t hash, const View (&views)[2], std::size_t d, std::vector<DiffRange>& out);
    void Rejoin(Side anchored, std::size_t i, Side front, std::size_t j, std::vector<DiffRange>& out);
    void NextWindow(std::vector<DiffRange>& out);
    void KeepAnchors();
    void StartWindow();
    void EndSearch();
    // Where the window of the search starts in that file: everything before it is no longer needed.
    std::uint64_t Base(Side side) const { return std::min(streams[side].pos + drift, streams[side].size); }
    View ViewOf(Side side) const;
    void NewStamp();
    void Insert(std::vector<Slot>& table, std::uint64_t hash, std::size_t at) const;
    bool Accept(const std::uint8_t* a, std::size_t reachA, std::uint64_t leftA, const std::uint8_t* b,
                std::size_t reachB, std::uint64_t leftB, std::size_t& i, std::size_t& j) const;
    std::size_t SlotOf(std::uint64_t hash) const { return SlotOf(hash, tableBits); }
    static std::size_t SlotOf(std::uint64_t hash, unsigned bits);

    AlignedOptions options;
    Stream streams[2];
    std::vector<Slot> tables[2];
    std::size_t block = 0; // the most Append is given at once
    std::size_t ahead = 0; // the most bytes held past the position: a search's reach and a block
    std::size_t hold = 0;  // the most held while the files agree
    unsigned maxTableBits = 0;
    unsigned tableBits = 0; // of the search going on: its tables start small and grow with it
    std::uint32_t stamp = 0;
    bool searching = false;
    bool searchStarted = false;
    std::size_t searchD = 0; // the step the search is at, from the window's start on in both files
    std::uint64_t drift = 0; // where the window starts, from the position on in both files
    bool anchorsHeld = false; // the anchors hold the first window of the stretch
    Anchor anchors[2];
    std::uint64_t searchHashA = 0, searchHashB = 0;
    bool done = false;
};

} // namespace ztr

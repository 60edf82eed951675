#include "compare/AlignedScanner.h"

#include "compare/ByteScan.h"

#include <algorithm>
#include <cstring>

namespace ztr {
namespace {

constexpr std::size_t kBlock = 16; // bytes a hash covers; blocks of each file are indexed every kBlock offsets
constexpr std::uint64_t kMultiplier = 0x100000001B3ull;

constexpr std::uint64_t OutgoingWeight() {
    std::uint64_t w = 1;
    for (std::size_t i = 1; i < kBlock; ++i) w *= kMultiplier;
    return w;
}
constexpr std::uint64_t kOutgoing = OutgoingWeight(); // weight of a block's first byte

std::uint64_t HashOf(const std::uint8_t* p) {
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < kBlock; ++i) h = h * kMultiplier + p[i];
    return h;
}

std::uint64_t Roll(std::uint64_t h, std::uint8_t out, std::uint8_t in) { return (h - out * kOutgoing) * kMultiplier + in; }

} // namespace

AlignedScanner::AlignedScanner(std::uint64_t sizeA, std::uint64_t sizeB, std::size_t blockSize, AlignedOptions options_)
    : options(options_) {
    options.window = std::clamp<std::size_t>(options.window, kBlock * 4, std::size_t{1} << 30);
    options.minRun = std::clamp<std::size_t>(options.minRun, kBlock * 2 - 1, options.window / 2);
    options.reach = std::max<std::uint64_t>(options.reach, options.window);
    streams[A].size = sizeA;
    streams[B].size = sizeB;
    block = std::max<std::size_t>(blockSize, 1);
    ahead = options.window + options.minRun + 2 * kBlock + block;
    hold = std::min(ahead, block + options.minRun + 2 * kBlock);
    // What is held ahead while the files agree: a block is taken when the last one is all but done, so
    // that moving what is left to the front costs a few bytes. A search makes them larger as it needs,
    // twice what it holds, so that the moves stay once for every buffer's worth appended.
    for (Stream& s : streams) s.bytes.resize(hold);
    maxTableBits = 1;
    // Half full at most when a window's blocks are all in.
    while ((std::size_t{1} << maxTableBits) < 2 * ((options.window + kBlock - 1) / kBlock)) ++maxTableBits;
}

std::size_t AlignedScanner::Room(Side side) const {
    if (done) return 0;
    const Stream& s = streams[side];
    // Little ahead while the files agree, so that moving the bytes ahead to the front stays cheap; while a
    // search goes on, twice what it has come to need and a block, so that its buffers grow with it.
    const std::uint64_t cap =
        searching ? std::min<std::uint64_t>(ahead, std::max<std::uint64_t>(hold, 2 * (searchD + kBlock + options.minRun) + block))
                  : hold;
    const std::uint64_t held = s.End() - Base(side) + s.reserved;
    const std::uint64_t free = held < cap ? cap - held : 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(free, s.size - s.End() - s.reserved));
}

std::span<std::uint8_t> AlignedScanner::Reserve(Side side, std::size_t most) {
    Stream& s = streams[side];
    const std::size_t n = std::min(most, Room(side));
    if (n == 0) return {};
    if (s.length + s.reserved + n > s.bytes.size()) {
        if (s.reserved != 0) return {}; // a region is being filled: nothing may move
        // Only what lies from the window on is still needed: the compare never looks back, and the
        // anchors hold what a long insertion or deletion may take it back to.
        const std::uint64_t keep = Base(side);
        const std::size_t drop = static_cast<std::size_t>(keep - s.base);
        std::memmove(s.bytes.data(), s.bytes.data() + drop, s.length - drop);
        s.base = keep;
        s.length -= drop;
        if (s.length + n > s.bytes.size()) s.bytes.resize(std::min(2 * ahead, std::max(2 * s.bytes.size(), s.length + n)));
    }
    const std::span<std::uint8_t> region(s.bytes.data() + s.length + s.reserved, n);
    s.reserved += n;
    return region;
}

void AlignedScanner::Commit(Side side, std::size_t length) {
    Stream& s = streams[side];
    length = std::min(length, s.reserved);
    s.length += length;
    s.reserved -= length;
}

void AlignedScanner::Append(Side side, std::span<const std::uint8_t> bytes) {
    const std::span<std::uint8_t> region = Reserve(side, bytes.size());
    if (region.empty()) return;
    std::memcpy(region.data(), bytes.data(), region.size());
    Commit(side, region.size());
}

bool AlignedScanner::Run(std::vector<DiffRange>& out, std::uint64_t budget) {
    Stream& sa = streams[A];
    Stream& sb = streams[B];
    for (std::uint64_t scanned = 0; scanned < budget;) {
        if (done) return false;
        if (sa.pos == sa.size || sb.pos == sb.size) {
            // What one file has past the other's end needs no reading.
            out.push_back(MakeDiffRange(sa.pos, sa.size - sa.pos, sb.pos, sb.size - sb.pos));
            if (out.back().lengthA == 0 && out.back().lengthB == 0) out.pop_back();
            sa.pos = sa.size;
            sb.pos = sb.size;
            done = true;
            return false;
        }
        if (!searching) {
            const std::uint64_t avail = std::min({sa.Ahead(), sb.Ahead(), budget - scanned});
            if (avail == 0) return false;
            const std::size_t n = FirstDifference(sa.At(sa.pos), sb.At(sb.pos), static_cast<std::size_t>(avail));
            sa.pos += n;
            sb.pos += n;
            scanned += n;
            if (n < avail) searching = true;
            continue;
        }
        if (!Search(out)) return false;
    }
    return true;
}

std::size_t AlignedScanner::SlotOf(std::uint64_t hash, unsigned bits) {
    return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

bool AlignedScanner::Accept(const std::uint8_t* a, std::size_t reachA, std::uint64_t leftA, const std::uint8_t* b,
                            std::size_t reachB, std::uint64_t leftB, std::size_t& i, std::size_t& j) const {
    if (i + kBlock > reachA || j + kBlock > reachB || std::memcmp(a + i, b + j, kBlock) != 0) return false;
    while (i > 0 && j > 0 && a[i - 1] == b[j - 1]) {
        --i;
        --j;
    }
    const std::size_t n = std::min({reachA - i, reachB - j, options.minRun});
    const std::size_t run = FirstDifference(a + i, b + j, n);
    if (run >= options.minRun) return true;
    // Both files ending inside the run is in step as well.
    return i + run == leftA && j + run == leftB;
}

// A new stamp empties both tables without touching them.
void AlignedScanner::NewStamp() {
    if (++stamp != 0) return;
    for (auto& table : tables) std::fill(table.begin(), table.end(), Slot{});
    // The anchors keep their blocks under a stamp no window uses.
    for (Anchor& anchor : anchors) {
        for (Slot& slot : anchor.table) slot.stamp = anchorsHeld && slot.stamp == anchor.stamp ? 1 : 0;
        anchor.stamp = 1;
    }
    stamp = 2;
}

void AlignedScanner::Insert(std::vector<Slot>& table, std::uint64_t hash, std::size_t at) const {
    Slot& slot = table[SlotOf(hash)];
    if (slot.stamp == stamp) return; // the earliest block with this hash stays
    slot.stamp = stamp;
    slot.pos = static_cast<std::uint32_t>(at);
}

AlignedScanner::View AlignedScanner::ViewOf(Side side) const {
    const Stream& s = streams[side];
    const std::uint64_t base = Base(side);
    return View{s.bytes.data() + (base - s.base), static_cast<std::size_t>(s.End() - base), s.size - base};
}

void AlignedScanner::StartWindow() {
    NewStamp();
    tableBits = std::min(10u, maxTableBits);
    for (auto& table : tables) {
        if (table.size() < (std::size_t{1} << tableBits)) table.resize(std::size_t{1} << tableBits);
    }
    searchD = 0;
    searchStarted = true;
}

void AlignedScanner::EndSearch() {
    searching = false;
    searchStarted = false;
    searchD = 0;
    anchorsHeld = false;
    drift = 0;
}

bool AlignedScanner::Search(std::vector<DiffRange>& out) {
    if (!searchStarted) StartWindow();
    switch (SearchWindow(out)) {
    case Outcome::Wait:
        return false;
    case Outcome::Exhausted:
        NextWindow(out);
        return true;
    case Outcome::Found:
        break;
    }
    return true;
}

AlignedScanner::Outcome AlignedScanner::SearchWindow(std::vector<DiffRange>& out) {
    const View views[2] = {ViewOf(A), ViewOf(B)};
    const View& va = views[A];
    const View& vb = views[B];
    const std::uint8_t* a = va.at;
    const std::uint8_t* b = vb.at;
    std::vector<Slot>& tableA = tables[A];
    std::vector<Slot>& tableB = tables[B];
    const auto insert = [this](std::vector<Slot>& table, std::uint64_t hash, std::size_t at) { Insert(table, hash, at); };
    // Twice as many slots, and the blocks before `d` again, in order, so the earliest still wins.
    const auto grow = [&](std::size_t d) {
        ++tableBits;
        for (auto* table : {&tableA, &tableB}) {
            if (table->size() < (std::size_t{1} << tableBits)) table->resize(std::size_t{1} << tableBits);
        }
        NewStamp();
        for (std::size_t p = 0; p < d; p += kBlock) {
            if (p + kBlock <= va.left) insert(tableA, HashOf(a + p), p);
            if (p + kBlock <= vb.left) insert(tableB, HashOf(b + p), p);
        }
    };
    bool found = false;
    std::size_t bestI = 0, bestJ = 0;
    for (std::size_t& d = searchD; d < options.window; ++d) {
        const bool aOk = d + kBlock <= va.left;
        const bool bOk = d + kBlock <= vb.left;
        if (!aOk && !bOk) break;
        // A step and any hit it brings are decided on bytes at hand: a block and a run past it.
        const std::uint64_t need = d + kBlock + options.minRun;
        if (std::min(need, va.left) > va.avail || std::min(need, vb.left) > vb.avail) return Outcome::Wait;
        if (d % kBlock == 0 && 2 * (d / kBlock + 1) > (std::size_t{1} << tableBits) && tableBits < maxTableBits) grow(d);
        if (aOk) {
            searchHashA = d == 0 ? HashOf(a) : Roll(searchHashA, a[d - 1], a[d + kBlock - 1]);
            if (d % kBlock == 0) insert(tableA, searchHashA, d);
        }
        if (bOk) {
            searchHashB = d == 0 ? HashOf(b) : Roll(searchHashB, b[d - 1], b[d + kBlock - 1]);
            if (d % kBlock == 0) insert(tableB, searchHashB, d);
        }
        if (aOk) {
            const Slot& slot = tableB[SlotOf(searchHashA)];
            std::size_t i = d, j = slot.pos;
            if (slot.stamp == stamp && Accept(a, va.avail, va.left, b, vb.avail, vb.left, i, j)) {
                found = true;
                bestI = i;
                bestJ = j;
            }
        }
        if (bOk) {
            const Slot& slot = tableA[SlotOf(searchHashB)];
            std::size_t i = slot.pos, j = d;
            if (slot.stamp == stamp && Accept(a, va.avail, va.left, b, vb.avail, vb.left, i, j) &&
                (!found || i + j < bestI + bestJ)) {
                found = true;
                bestI = i;
                bestJ = j;
            }
        }
        if (found) break;
        if (anchorsHeld && ((aOk && FarHit(A, searchHashA, views, d, out)) || (bOk && FarHit(B, searchHashB, views, d, out))))
            return Outcome::Found;
    }
    if (!found) return Outcome::Exhausted;
    PreferInStep(va, vb, bestI, bestJ);
    Stream& sa = streams[A];
    Stream& sb = streams[B];
    const std::uint64_t atA = Base(A) + bestI, atB = Base(B) + bestJ;
    out.push_back(MakeDiffRange(sa.pos, atA - sa.pos, sb.pos, atB - sb.pos));
    sa.pos = atA;
    sb.pos = atB;
    EndSearch();
    return Outcome::Found;
}

// Where bytes repeat, a shift and a change may both bring the files in step: the one that leaves the rest
// of both files closer to the same length is taken, so that a byte changed among zeros is no insertion.
void AlignedScanner::PreferInStep(const View& va, const View& vb, std::size_t& i, std::size_t& j) const {
    if (i == j) return;
    const std::size_t m = std::max(i, j);
    const std::int64_t apart = static_cast<std::int64_t>(va.left) - static_cast<std::int64_t>(vb.left);
    const std::int64_t shifted = apart - static_cast<std::int64_t>(i) + static_cast<std::int64_t>(j);
    if ((apart < 0 ? -apart : apart) > (shifted < 0 ? -shifted : shifted)) return;
    if (m > va.avail || m > vb.avail) return;
    const std::size_t n = std::min({va.avail - m, vb.avail - m, options.minRun});
    const std::size_t run = FirstDifference(va.at + m, vb.at + m, n);
    if (run < options.minRun && !(m + run == va.left && m + run == vb.left)) return;
    std::size_t k = m;
    while (k > 0 && va.at[k - 1] == vb.at[k - 1]) --k;
    i = j = k;
}

// The block at d of the window of `front` against the other file's anchor: true when both files are in
// step from there, which ends the search.
bool AlignedScanner::FarHit(Side front, std::uint64_t hash, const View (&views)[2], std::size_t d,
                            std::vector<DiffRange>& out) {
    const Side anchored = front == A ? B : A;
    const Anchor& anchor = anchors[anchored];
    const Slot& slot = anchor.table[SlotOf(hash, anchor.bits)];
    if (slot.stamp != anchor.stamp) return false;
    const View& v = views[front];
    const View held{anchor.bytes.data(), anchor.length, streams[anchored].size - streams[anchored].pos};
    std::size_t i = slot.pos, j = d;
    const bool inStep = front == B ? Accept(held.at, held.avail, held.left, v.at, v.avail, v.left, i, j)
                                   : Accept(v.at, v.avail, v.left, held.at, held.avail, held.left, j, i);
    if (!inStep) return false;
    Rejoin(anchored, i, front, j, out);
    return true;
}

// The anchored file is in step again at i of its anchor, the other at j of its window: the stretch
// between is reported, and the anchored file goes back to its anchor's bytes and reads on from their end.
void AlignedScanner::Rejoin(Side anchored, std::size_t i, Side front, std::size_t j, std::vector<DiffRange>& out) {
    Stream& s = streams[anchored];
    Stream& f = streams[front];
    const Anchor& anchor = anchors[anchored];
    const std::uint64_t frontAt = Base(front) + j;
    if (anchored == A)
        out.push_back(MakeDiffRange(s.pos, i, f.pos, frontAt - f.pos));
    else
        out.push_back(MakeDiffRange(f.pos, frontAt - f.pos, s.pos, i));
    if (s.bytes.size() < anchor.length - i) s.bytes.resize(anchor.length - i);
    std::memcpy(s.bytes.data(), anchor.bytes.data() + i, anchor.length - i);
    s.base = s.pos + i;
    s.pos = s.base;
    s.length = anchor.length - i;
    s.reserved = 0;
    f.pos = frontAt;
    EndSearch();
}

// No common run in this window: the next one, a window further on in both files, with the first window
// kept as the anchors. At both files' ends, or past the reach, the stretch is changed.
void AlignedScanner::NextWindow(std::vector<DiffRange>& out) {
    if (drift == 0 && options.reach > options.window) KeepAnchors();
    drift += options.window;
    const std::uint64_t endA = Base(A), endB = Base(B);
    if (drift < options.reach && (endA < streams[A].size || endB < streams[B].size)) {
        searchStarted = false;
        return;
    }
    out.push_back(MakeDiffRange(streams[A].pos, endA - streams[A].pos, streams[B].pos, endB - streams[B].pos));
    streams[A].pos = endA;
    streams[B].pos = endB;
    EndSearch();
}

// The first window's blocks and bytes of both files, kept while the search moves on.
void AlignedScanner::KeepAnchors() {
    const std::size_t most = options.window + kBlock + options.minRun;
    for (int k = 0; k < 2; ++k) {
        Anchor& anchor = anchors[k];
        const Stream& s = streams[k];
        if (anchor.bytes.empty()) anchor.bytes.resize(most);
        // The next window's table starts small again and grows in the other's place.
        std::swap(anchor.table, tables[k]);
        anchor.bits = tableBits;
        anchor.stamp = stamp;
        anchor.length = static_cast<std::size_t>(std::min<std::uint64_t>(s.End() - s.pos, most));
        std::memcpy(anchor.bytes.data(), s.At(s.pos), anchor.length);
    }
    anchorsHeld = true;
}

} // namespace ztr

/*
 * Counts bytes, turns the counts into entropy, and decides the order in which a range is read. The
 * OverviewPlan constructor fixes the bins and the pieces per bin; each call to Next then moves a
 * cursor and hands out one read that stays within a single bin. Short ranges are walked in
 * sequence, long ones in passes over the bins. The cursor lives in the plan, so a plan yields its
 * reads once.
 */
#include "analysis/OverviewPlan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ztr {
namespace {

constexpr std::uint64_t kEntropyTable = 8192;

// Mirrors the low bits of value: with 3 bits, 1 (001) becomes 4 (100) and 3 (011) becomes 6 (110).
// Zero bits give 0.
std::uint64_t ReverseBits(std::uint64_t value, unsigned bits) {
    std::uint64_t out = 0;
    for (unsigned i = 0; i < bits; ++i) {
        out = (out << 1) | (value & 1);
        value >>= 1;
    }
    return out;
}

} // namespace

double HistogramEntropy(const ByteHistogram& counts) {
    // H = log2 n - (sum of c log2 c) / n, with c log2 c from a table for the counts a bin mostly holds.
    static const std::vector<double> table = [] {
        std::vector<double> t(kEntropyTable, 0.0);
        // Counts 0 and 1 stay at 0.0: log2 of 0 is not finite, and 1 * log2 1 is 0.
        for (std::size_t c = 2; c < t.size(); ++c) t[c] = static_cast<double>(c) * std::log2(static_cast<double>(c));
        return t;
    }();
    std::uint64_t total = 0;
    double sum = 0.0;
    for (const std::uint64_t c : counts) {
        total += c;
        sum += c < kEntropyTable ? table[static_cast<std::size_t>(c)]
                                 : static_cast<double>(c) * std::log2(static_cast<double>(c));
    }
    // An empty histogram would otherwise take log2 of 0 and divide by 0.
    if (total == 0) return 0.0;
    const double n = static_cast<double>(total);
    // Rounding can push the result slightly outside the range. Two values counted 4 times each
    // give log2 8 - (8 + 8) / 8 = 1 bit.
    return std::clamp(std::log2(n) - sum / n, 0.0, 8.0);
}

void CountBytes(const std::uint8_t* data, std::size_t length, ByteHistogram& counts) {
    // Four tables, so that runs of one byte value do not wait on one counter; eight bytes a load.
    std::uint32_t t[4][256] = {};
    while (length != 0) {
        // 32-bit counters stay exact for this many bytes per table.
        const std::size_t chunk = std::min<std::size_t>(length, std::size_t{1} << 30);
        std::size_t i = 0;
        for (; i + 8 <= chunk; i += 8) {
            std::uint64_t w;
            // memcpy allows any alignment of data. The machine's byte order only changes which
            // table a byte lands in, not the sum.
            std::memcpy(&w, data + i, 8);
            ++t[0][w & 0xFF];
            ++t[1][(w >> 8) & 0xFF];
            ++t[2][(w >> 16) & 0xFF];
            ++t[3][(w >> 24) & 0xFF];
            ++t[0][(w >> 32) & 0xFF];
            ++t[1][(w >> 40) & 0xFF];
            ++t[2][(w >> 48) & 0xFF];
            ++t[3][w >> 56];
        }
        for (; i < chunk; ++i) ++t[0][data[i]];
        // Adds the tables to the 64-bit totals and clears them, so that the next chunk starts from
        // zero.
        for (int v = 0; v < 256; ++v) {
            counts[v] += std::uint64_t{t[0][v]} + t[1][v] + t[2][v] + t[3][v];
            t[0][v] = t[1][v] = t[2][v] = t[3][v] = 0;
        }
        data += chunk;
        length -= chunk;
    }
}

OverviewPlan::OverviewPlan(std::uint64_t offset, std::uint64_t length, std::uint32_t maxBins, std::size_t piece,
                           std::uint64_t sampleAbove)
    : offset(offset), length(length), piece(std::max<std::size_t>(piece, 1)) {
    if (length == 0) return;
    maxBins = std::max<std::uint32_t>(maxBins, 1);
    // Rounds up so that maxBins bins cover the range, but keeps the minimum: 1000 bytes with
    // maxBins 16 would give 63, so bins are 256 long, four in number, the last holding 232.
    binLength = std::max<std::uint64_t>(kMinBinLength, (length + maxBins - 1) / maxBins);
    bins = static_cast<std::uint32_t>((length + binLength - 1) / binLength);
    sampled = length > sampleAbove;
    // The parameter piece may be 0; the member was raised to at least 1 and is the safe divisor.
    maxPieces = (binLength + this->piece - 1) / this->piece;
    while ((std::uint64_t{1} << reverseBits) < maxPieces) ++reverseBits;
    done = false;
}

std::uint64_t OverviewPlan::BinSize(std::uint32_t at) const {
    if (at >= bins) return 0;
    return std::min(binLength, length - std::uint64_t{at} * binLength);
}

// Offsets outside the range are clamped to the first or last bin.
std::uint32_t OverviewPlan::BinOf(std::uint64_t at) const {
    if (bins == 0 || at <= offset) return 0;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>((at - offset) / binLength, bins - 1));
}

std::uint64_t OverviewPlan::PiecesIn(std::uint32_t at) const { return (BinSize(at) + piece - 1) / piece; }

// Moves passCounter to the next counter whose reversed value is a piece of the longest bin.
bool OverviewPlan::AdvancePass() {
    // The counter runs to a power of two, so some reversed values name no piece. With maxPieces 5
    // and 3 bits the order is 0, 4, 2, 1, 3, with 6, 5 and 7 skipped.
    const std::uint64_t limit = std::uint64_t{1} << reverseBits;
    while (++passCounter < limit) {
        if (ReverseBits(passCounter, reverseBits) < maxPieces) return true;
    }
    return false;
}

bool OverviewPlan::Next(OverviewRead& out) {
    if (done) return false;
    if (!sampled) {
        const std::uint64_t start = std::uint64_t{bin} * binLength + pieceIndex * piece;
        out.offset = offset + start;
        // Cuts the read at the end of the bin, so its bytes belong to one histogram.
        out.length = static_cast<std::size_t>(std::min<std::uint64_t>(piece, BinSize(bin) - pieceIndex * piece));
        out.bin = bin;
        if (++pieceIndex == PiecesIn(bin)) {
            pieceIndex = 0;
            if (++bin == bins) done = true;
        }
        return true;
    }
    for (;;) {
        const std::uint64_t p = ReverseBits(passCounter, reverseBits);
        // The last bin may be shorter and lack this piece.
        if (p < PiecesIn(bin)) {
            const std::uint64_t start = std::uint64_t{bin} * binLength + p * piece;
            out.offset = offset + start;
            out.length = static_cast<std::size_t>(std::min<std::uint64_t>(piece, BinSize(bin) - p * piece));
            out.bin = bin;
            // The pass moves on only after the last bin, so each bin gets its turn at a piece
            // before another is chosen.
            if (++bin == bins) {
                bin = 0;
                if (!AdvancePass()) done = true;
            }
            return true;
        }
        if (++bin == bins) {
            bin = 0;
            // The final pass may end on a bin without that piece, so the plan can run out here
            // with nothing to hand over.
            if (!AdvancePass()) {
                done = true;
                return false;
            }
        }
    }
}

} // namespace ztr

// What the file overview reads and in which order; entropy of a byte histogram. No windows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ztr {

using ByteHistogram = std::array<std::uint64_t, 256>;

// Shannon entropy of the counted bytes in bits per byte (0 to 8); 0 when nothing was counted.
double HistogramEntropy(const ByteHistogram& counts);
// Adds every byte of data to counts.
void CountBytes(const std::uint8_t* data, std::size_t length, ByteHistogram& counts);

struct OverviewRead {
    std::uint64_t offset = 0;
    std::size_t length = 0;
    std::uint32_t bin = 0;
};

// The range is cut into at most maxBins bins of equal length (the last may be shorter), one point of the
// entropy plot each, and every bin into pieces of `piece` bytes. A range up to `sampleAbove` bytes is read
// piece by piece from its start. A longer one is read in passes: each pass reads one piece of every bin,
// the pieces of a bin taken in bit-reversed order, so that after the first pass every point has a sample,
// and each later pass spreads the samples of a bin more evenly until all of it is read.
class OverviewPlan {
public:
    static constexpr std::uint32_t kMaxBins = 1024;
    static constexpr std::uint64_t kMinBinLength = 256;
    // Every hand-over to a worker costs a wake-up, so pieces are large; 16 GiB still shows every point after
    // reading a sixteenth of it.
    static constexpr std::size_t kPiece = std::size_t{1} << 20;
    static constexpr std::uint64_t kSampleAbove = std::uint64_t{256} << 20;

    OverviewPlan() = default;
    OverviewPlan(std::uint64_t offset, std::uint64_t length, std::uint32_t maxBins = kMaxBins,
                 std::size_t piece = kPiece, std::uint64_t sampleAbove = kSampleAbove);

    std::uint64_t Offset() const { return offset; }
    std::uint64_t Length() const { return length; }
    std::uint32_t Bins() const { return bins; }
    // The longest read Next hands out.
    std::size_t Piece() const { return piece; }
    std::uint64_t BinLength() const { return binLength; }
    std::uint64_t BinStart(std::uint32_t bin) const { return offset + std::uint64_t{bin} * binLength; }
    std::uint64_t BinSize(std::uint32_t bin) const;
    bool Sampled() const { return sampled; }
    // The bin that holds a document offset inside the range.
    std::uint32_t BinOf(std::uint64_t at) const;

    // The next read; false once the whole range has been handed out.
    bool Next(OverviewRead& out);

private:
    std::uint64_t PiecesIn(std::uint32_t bin) const;
    bool AdvancePass();

    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::uint64_t binLength = 0;
    std::uint32_t bins = 0;
    std::size_t piece = kPiece;
    bool sampled = false;
    std::uint64_t maxPieces = 0; // pieces of the longest bin
    unsigned reverseBits = 0;    // bits of the bit-reversed counter over maxPieces
    // Cursor: sequential, (bin, piece); sampled, the pass counter and the bin.
    std::uint32_t bin = 0;
    std::uint64_t pieceIndex = 0;
    std::uint64_t passCounter = 0;
    bool done = true;
};

} // namespace ztr

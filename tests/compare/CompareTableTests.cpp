// Pairs of files against a plain loop over their bytes, through the worker with documents in memory.
#include "CompareHarness.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace ztr {
namespace {

using test::CompareThroughWorker;
using test::RandomBytes;

// Builds pairs of byte vectors whose differences are known, works out the expected ranges with a
// slow loop and demands the same list from the compare. Cases() makes the pairs with WithChanges()
// and Cut(), and ReferenceRanges() turns a pair into its expected ranges. One test runs the pairs
// through the worker at equal offsets, another runs those marked as aligned through the worker and
// the bare scanner. The loop joins near differences by the default merge gap of DiffRangeList, so
// the lists agree only while both sides use that gap. The last test checks that joining does not
// inflate the count of differing bytes.
constexpr std::uint64_t kGap = DiffRangeList::kDefaultMergeGap;

// Byte by byte: a position differs when the bytes differ or only one file has it; differing positions
// with fewer than `gap` equal ones between them form one range.
std::vector<DiffRange> ReferenceRanges(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                       std::uint64_t gap) {
    const std::uint64_t sizeA = a.size(), sizeB = b.size();
    const std::uint64_t longer = std::max(sizeA, sizeB);
    std::vector<DiffRange> out;
    std::uint64_t start = 0, last = 0;
    bool open = false;
    // Each length is clamped to its own file, and the test against start keeps the unsigned
    // subtraction from wrapping. With sizes 3 and 5 and an equal beginning, start is 3 and end is
    // 5: A gets length 0, B gets 2.
    const auto close = [&] {
        const std::uint64_t end = last + 1;
        const std::uint64_t lengthA = std::min(end, sizeA) > start ? std::min(end, sizeA) - start : 0;
        const std::uint64_t lengthB = std::min(end, sizeB) > start ? std::min(end, sizeB) - start : 0;
        out.push_back(MakeDiffRange(start, lengthA, start, lengthB));
    };
    for (std::uint64_t i = 0; i < longer; ++i) {
        const bool differs = i >= sizeA || i >= sizeB || a[i] != b[i];
        if (!differs) continue;
        // i - last - 1 is the number of equal bytes between two differing ones; open guarantees
        // that last is set and below i. Changes at 1000 and 1000 + gap have gap - 1 between them
        // and stay one range, while 1001 + gap starts a second.
        if (open && i - last - 1 >= gap) {
            close();
            open = false;
        }
        if (!open) {
            start = i;
            open = true;
        }
        last = i;
    }
    if (open) close();
    return out;
}

std::vector<std::uint8_t> WithChanges(std::vector<std::uint8_t> bytes, const std::vector<std::size_t>& at) {
    // The mask is not zero, so a listed byte really changes; an index listed twice would be
    // changed back. Each index must lie inside the vector.
    for (std::size_t i : at) bytes[i] ^= 0x5A;
    return bytes;
}

std::vector<std::uint8_t> Cut(const std::vector<std::uint8_t>& bytes, std::size_t n) {
    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

struct PairCase {
    std::string name;
    std::vector<std::uint8_t> a;
    std::vector<std::uint8_t> b;
    bool aligned; // the aligned compare finds the same ranges
};

std::vector<PairCase> Cases() {
    // The fixed seed gives the same pairs in every run, so a failing case can be repeated by its
    // name.
    const std::vector<std::uint8_t> r = RandomBytes(20000, 7);
    std::vector<std::uint8_t> inverted = r;
    for (auto& x : inverted) x = static_cast<std::uint8_t>(~x);
    std::vector<std::size_t> sparse;
    // Uneven steps of 97 to 229 bytes, so the changes do not fall into a regular pattern: 100,
    // 296, 503 and so on.
    for (std::size_t i = 100; i < r.size(); i += 97 + (i % 13) * 11) sparse.push_back(i);
    // Zeros with random stretches, as in a disk image: a byte made non-zero among zeros is a change.
    std::vector<std::uint8_t> image(20000, 0);
    std::copy(r.begin(), r.begin() + 3000, image.begin() + 9000);
    // The random stretch fills 9000 to 11999, so 8999 and 12000 are the zeros that touch it on
    // either side, and 0 and 19999 are the ends of the image.
    const std::vector<std::size_t> inZeros = {0, 500, 4000, 4100, 8999, 12000, 19000, 19999};
    return {
        {"both empty", {}, {}, true},
        {"equal", r, r, true},
        {"second longer", r, [&] { auto x = r; x.resize(r.size() + 777, 3); return x; }(), true},
        {"first longer", r, Cut(r, 12345), true},
        {"first byte", r, WithChanges(r, {0}), true},
        {"last byte", r, WithChanges(r, {r.size() - 1}), true},
        {"both ends", r, WithChanges(r, {0, r.size() - 1}), true},
        {"all different", r, inverted, true},
        {"empty against bytes", {}, r, true},
        {"bytes against empty", r, {}, true},
        {"last common byte and a longer second", r, [&] { auto x = WithChanges(r, {r.size() - 1}); x.push_back(1); return x; }(), true},
        {"sparse single bytes", r, WithChanges(r, sparse), true},
        {"single bytes among zeros", image, WithChanges(image, inZeros), true},
        {"across block boundaries", r, WithChanges(r, {4095, 4096, 8191, 12288}), false},
        {"gap one short of merging", r, WithChanges(r, {1000, 1000 + kGap}), false},
        {"gap just wide enough", r, WithChanges(r, {1000, 1001 + kGap}), false},
        {"runs with short equal stretches", r, WithChanges(r, {5000, 5001, 5003, 5010, 5020, 5036, 5053}), false},
        {"difference up to the shorter end", r, [&] { auto x = WithChanges(r, {r.size() - 3}); x.resize(r.size() + 5); return x; }(), false},
    };
}

TEST(CompareTable, EqualOffsetRangesMatchTheByteLoop) {
    for (const PairCase& c : Cases()) {
        const std::vector<DiffRange> expected = ReferenceRanges(c.a, c.b, kGap);
        // The smallest block cuts the pairs into hundreds of pieces, the largest holds each file
        // whole; the ranges must not depend on where a block ends.
        for (std::size_t block : {std::size_t{64}, std::size_t{4096}, std::size_t{1} << 20}) {
            SCOPED_TRACE(c.name + ", block " + std::to_string(block));
            const test::CompareRun run = CompareThroughWorker(c.a, c.b, CompareMode::EqualOffsets, block);
            ASSERT_EQ(run.status.state, CompareState::Finished);
            EXPECT_EQ(run.ranges, expected);
            EXPECT_EQ(run.status.rangeCount, expected.size());
            EXPECT_EQ(run.status.doneA, c.a.size());
            EXPECT_EQ(run.status.doneB, c.b.size());
            // Equal contents are not enough for this flag: it stays false for the equal and the
            // empty pair too, as they are separate documents.
            EXPECT_FALSE(run.status.sameFile);
        }
    }
}

TEST(CompareTable, AlignedRangesMatchTheByteLoopWhereNothingMoves) {
    for (const PairCase& c : Cases()) {
        if (!c.aligned) continue;
        SCOPED_TRACE(c.name);
        const std::vector<DiffRange> expected = ReferenceRanges(c.a, c.b, kGap);
        const test::CompareRun run = CompareThroughWorker(c.a, c.b, CompareMode::Aligned, 4096);
        ASSERT_EQ(run.status.state, CompareState::Finished);
        EXPECT_EQ(run.ranges, expected);
        EXPECT_EQ(test::ScanAligned(c.a, c.b, 333), expected);
    }
}

TEST(CompareTable, DifferingBytesCountTheDifferencesNotTheMergedGaps) {
    const std::vector<std::uint8_t> r = RandomBytes(5000, 3);
    const test::CompareRun run =
        CompareThroughWorker(r, WithChanges(r, {10, 12, 20, 3000}), CompareMode::EqualOffsets);
    ASSERT_EQ(run.ranges.size(), 2u);
    // The changes at 10, 12 and 20 merge into one range of 11 bytes, 10 to 20. Together with the
    // one at 3000 the ranges cover 12 bytes, but only 4 of them differ.
    EXPECT_EQ(run.ranges[0], MakeDiffRange(10, 11, 10, 11));
    EXPECT_EQ(run.status.differingBytes, 4u);
}

} // namespace
} // namespace ztr

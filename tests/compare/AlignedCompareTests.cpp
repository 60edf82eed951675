// The aligned compare on files with inserted, deleted and changed runs made by the test, whose places it
// knows: what it reports as common is equal in both, the differences are not much larger than the edits,
// and every gap lies on an edit that really inserted or deleted bytes.
#include "CompareHarness.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace ztr {
namespace {

struct Edit {
    enum Type { Insert, Delete, Change } type;
    std::size_t atA;
    std::size_t atB;
    std::size_t length;
};

struct EditedPair {
    std::vector<std::uint8_t> a, b;
    std::vector<Edit> edits;
    std::uint64_t editedBytes = 0;
};

// k edits of 1 to maxLength bytes, one in each k-th of the file, well apart from each other.
EditedPair MakeEdited(std::size_t size, int k, std::size_t maxLength, std::uint32_t seed) {
    EditedPair pair;
    pair.a = test::RandomBytes(size, seed);
    std::mt19937 rng(seed * 31 + 1);
    const std::size_t slot = size / static_cast<std::size_t>(k);
    std::size_t cursor = 0;
    for (int e = 0; e < k; ++e) {
        const std::size_t length = 1 + rng() % maxLength;
        const std::size_t at = e * slot + 64 + rng() % (slot - maxLength - 128);
        pair.b.insert(pair.b.end(), pair.a.begin() + static_cast<std::ptrdiff_t>(cursor),
                      pair.a.begin() + static_cast<std::ptrdiff_t>(at));
        const auto type = static_cast<Edit::Type>(rng() % 3);
        pair.edits.push_back(Edit{type, at, pair.b.size(), length});
        pair.editedBytes += length;
        cursor = at;
        if (type == Edit::Insert) {
            for (std::size_t i = 0; i < length; ++i) pair.b.push_back(static_cast<std::uint8_t>(rng()));
        } else if (type == Edit::Change) {
            for (std::size_t i = 0; i < length; ++i)
                pair.b.push_back(static_cast<std::uint8_t>(pair.a[at + i] ^ (1 + rng() % 255)));
            cursor = at + length;
        } else {
            cursor = at + length;
        }
    }
    pair.b.insert(pair.b.end(), pair.a.begin() + static_cast<std::ptrdiff_t>(cursor), pair.a.end());
    return pair;
}

bool Equal(const std::vector<std::uint8_t>& a, std::uint64_t at, const std::vector<std::uint8_t>& b, std::uint64_t bt,
           std::uint64_t n) {
    return n == 0 || std::memcmp(a.data() + at, b.data() + bt, static_cast<std::size_t>(n)) == 0;
}

// The ranges cut both files into stretches that alternate: common (equal, as long in each) and different.
void ExpectCommonPartsEqual(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                            const std::vector<DiffRange>& ranges) {
    std::uint64_t pa = 0, pb = 0;
    for (const DiffRange& r : ranges) {
        ASSERT_GE(r.offsetA, pa);
        ASSERT_GE(r.offsetB, pb);
        ASSERT_EQ(r.offsetA - pa, r.offsetB - pb) << "at " << r.offsetA;
        ASSERT_TRUE(Equal(a, pa, b, pb, r.offsetA - pa)) << "common part before " << r.offsetA << " differs";
        ASSERT_TRUE(r.lengthA != 0 || r.lengthB != 0);
        EXPECT_EQ(r.kind, KindOf(r.lengthA, r.lengthB));
        pa = r.EndA();
        pb = r.EndB();
        ASSERT_LE(pa, a.size());
        ASSERT_LE(pb, b.size());
    }
    ASSERT_EQ(a.size() - pa, b.size() - pb);
    EXPECT_TRUE(Equal(a, pa, b, pb, a.size() - pa)) << "the common end differs";
}

std::uint64_t Covered(const std::vector<DiffRange>& ranges) {
    std::uint64_t n = 0;
    for (const DiffRange& r : ranges) n += std::max(r.lengthA, r.lengthB);
    return n;
}

// Bytes a range has more in one file must lie on insertions (second file) or deletions (first file). An
// equal byte at the edge of a run may move it a byte or two, hence the slack.
void ExpectGapsAreEdits(const EditedPair& pair, const std::vector<DiffRange>& ranges) {
    constexpr std::uint64_t kSlack = 16;
    for (const DiffRange& r : ranges) {
        if (r.lengthA == r.lengthB) continue;
        const bool inserted = r.lengthB > r.lengthA;
        std::uint64_t explained = 0;
        for (const Edit& e : pair.edits) {
            if (e.type != (inserted ? Edit::Insert : Edit::Delete)) continue;
            const std::uint64_t at = inserted ? e.atB : e.atA;
            const std::uint64_t begin = inserted ? r.offsetB : r.offsetA;
            const std::uint64_t end = inserted ? r.EndB() : r.EndA();
            if (at < end + kSlack && begin < at + e.length + kSlack) explained += e.length;
        }
        EXPECT_LE(inserted ? r.lengthB - r.lengthA : r.lengthA - r.lengthB, explained)
            << (inserted ? "an insertion" : "a deletion") << " nobody made at " << r.offsetA << "/" << r.offsetB;
    }
}

struct EditCase {
    std::size_t size;
    int edits;
    std::size_t maxLength;
    std::uint32_t seed;
};

TEST(AlignedCompare, RandomEditsAreFoundAsTheyWereMade) {
    const EditCase cases[] = {
        {1 << 20, 20, 2000, 1}, {1 << 20, 200, 300, 2}, {256 << 10, 5, 20000, 3},
        {1 << 20, 1, 1, 4},     {2 << 20, 64, 8000, 5}, {8 << 20, 40, 64 << 10, 6},
    };
    for (const EditCase& c : cases) {
        const EditedPair pair = MakeEdited(c.size, c.edits, c.maxLength, c.seed);
        for (std::size_t piece : {std::size_t{70001}, std::size_t{1} << 20}) {
            SCOPED_TRACE("seed " + std::to_string(c.seed) + ", pieces of " + std::to_string(piece));
            const std::vector<DiffRange> ranges = test::ScanAligned(pair.a, pair.b, piece);
            ExpectCommonPartsEqual(pair.a, pair.b, ranges);
            EXPECT_LE(static_cast<double>(Covered(ranges)), 1.1 * static_cast<double>(pair.editedBytes));
            EXPECT_GE(Covered(ranges), pair.editedBytes / 2);
            ExpectGapsAreEdits(pair, ranges);
        }
        SCOPED_TRACE("seed " + std::to_string(c.seed) + ", through the worker");
        const test::CompareRun run = test::CompareThroughWorker(pair.a, pair.b, CompareMode::Aligned, 128 << 10);
        ASSERT_EQ(run.status.state, CompareState::Finished);
        ExpectCommonPartsEqual(pair.a, pair.b, run.ranges);
        EXPECT_LE(static_cast<double>(Covered(run.ranges)), 1.1 * static_cast<double>(pair.editedBytes));
        ExpectGapsAreEdits(pair, run.ranges);
    }
}

TEST(AlignedCompare, TheWorkerFindsWhatTheScannerFinds) {
    const EditedPair pair = MakeEdited(3 << 20, 30, 5000, 11);
    const test::CompareRun run = test::CompareThroughWorker(pair.a, pair.b, CompareMode::Aligned, 64 << 10);
    ASSERT_EQ(run.status.state, CompareState::Finished);
    EXPECT_EQ(run.ranges, test::ScanAligned(pair.a, pair.b, 1 << 20));
    EXPECT_EQ(run.status.doneA, pair.a.size());
    EXPECT_EQ(run.status.doneB, pair.b.size());
    ExpectCommonPartsEqual(pair.a, pair.b, run.ranges);
    EXPECT_EQ(run.status.differingBytes, Covered(run.ranges));
}

TEST(AlignedCompare, InsertionsAndDeletionsAtBothEnds) {
    const std::vector<std::uint8_t> r = test::RandomBytes(100000, 21);
    std::vector<std::uint8_t> b(r.begin() + 300, r.end() - 500);
    b.insert(b.begin(), {1, 2, 3, 4, 5, 6, 7});
    const std::vector<DiffRange> ranges = test::ScanAligned(r, b, 4096);
    ExpectCommonPartsEqual(r, b, ranges);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], MakeDiffRange(0, 300, 0, 7));
    EXPECT_EQ(ranges[1], MakeDiffRange(r.size() - 500, 500, b.size(), 0));
    EXPECT_EQ(ranges[1].kind, DiffKind::Deleted);

    std::vector<std::uint8_t> longer = r;
    longer.insert(longer.begin(), 40, 0xEE);
    const std::vector<DiffRange> front = test::ScanAligned(r, longer, 4096);
    ASSERT_EQ(front.size(), 1u);
    EXPECT_EQ(front[0], MakeDiffRange(0, 0, 0, 40));
    EXPECT_EQ(front[0].kind, DiffKind::Inserted);
}

// Zeros everywhere: every block matches every other, and the step must still come out right.
TEST(AlignedCompare, RepetitiveBytesAlignOnTheInsertion) {
    std::vector<std::uint8_t> a(200000, 0);
    std::vector<std::uint8_t> b = a;
    b.insert(b.begin() + 90000, {'A', 'B', 'C'});
    a[150000] = 9; // a changed byte later on
    b[150003] = 8;
    const std::vector<DiffRange> ranges = test::ScanAligned(a, b, 65536);
    ExpectCommonPartsEqual(a, b, ranges);
    EXPECT_LE(Covered(ranges), 4u);
}

// The reach bounds what is bridged: an insertion shorter than the window is found wherever it lies, and so
// is one longer than the window within the reach; a longer one is reported as changed stretches, and what
// is reported as common stays equal in both files.
TEST(AlignedCompare, TheReachBoundsWhatIsBridged) {
    AlignedOptions small;
    small.window = 64 << 10;
    small.reach = 256 << 10;
    const std::vector<std::uint8_t> a = test::RandomBytes(1 << 20, 31);
    for (std::size_t length : {std::size_t{60000}, std::size_t{100000}, std::size_t{200000}, std::size_t{400000}}) {
        SCOPED_TRACE(length);
        std::vector<std::uint8_t> b = a;
        const std::vector<std::uint8_t> extra = test::RandomBytes(length, 32);
        b.insert(b.begin() + 300000, extra.begin(), extra.end());
        for (bool inserted : {true, false}) {
            const std::vector<DiffRange> ranges =
                inserted ? test::ScanAligned(a, b, 1 << 16, small) : test::ScanAligned(b, a, 1 << 16, small);
            if (inserted)
                ExpectCommonPartsEqual(a, b, ranges);
            else
                ExpectCommonPartsEqual(b, a, ranges);
            if (length < small.reach) {
                ASSERT_EQ(ranges.size(), 1u);
                EXPECT_EQ(ranges[0], inserted ? MakeDiffRange(300000, 0, 300000, length)
                                              : MakeDiffRange(300000, length, 300000, 0));
            } else {
                EXPECT_GE(Covered(ranges), length);
            }
        }
    }
}

// Insertions and deletions longer than the search window, in the middle and at the very end of a file:
// the files line up again after them, and the stretch between is one insertion or deletion.
TEST(AlignedCompare, EditsLongerThanTheWindowAreBridged) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const std::vector<std::uint8_t> base = test::RandomBytes(20 * kMiB, 41);
    const std::vector<std::uint8_t> extra = test::RandomBytes(6 * kMiB, 42);
    struct Case {
        const char* name;
        std::size_t at;
        bool insert;
    } const cases[] = {
        {"inserted in the middle", 7 * kMiB + 3, true},
        {"inserted at the very end", 20 * kMiB - 1000, true},
        {"appended", 20 * kMiB, true},
        {"deleted from the middle", 5 * kMiB + 11, false},
        {"deleted up to near the end", 14 * kMiB - 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> b = base;
        if (c.insert)
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(c.at), extra.begin(), extra.end());
        else
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(c.at), b.begin() + static_cast<std::ptrdiff_t>(c.at + extra.size()));
        const DiffRange expected = c.insert ? MakeDiffRange(c.at, 0, c.at, extra.size()) : MakeDiffRange(c.at, extra.size(), c.at, 0);
        const std::vector<DiffRange> ranges = test::ScanAligned(base, b, kMiB);
        ExpectCommonPartsEqual(base, b, ranges);
        EXPECT_EQ(ranges, std::vector<DiffRange>{expected});
        // The window's path, where the file that goes back is read again from there.
        const test::CompareRun run = test::CompareThroughWorker(base, b, CompareMode::Aligned, 256 << 10);
        ASSERT_EQ(run.status.state, CompareState::Finished);
        EXPECT_EQ(run.ranges, std::vector<DiffRange>{expected});
        EXPECT_EQ(run.status.doneA, base.size());
        EXPECT_EQ(run.status.doneB, b.size());
        EXPECT_EQ(run.status.differingBytes, extra.size());
    }
}

// Many edits, some far longer than the window, in files many windows long: found as they were made, by
// the scanner fed in odd pieces and by the worker.
TEST(AlignedCompare, RandomEditsLongerThanTheWindowAreFoundAsTheyWereMade) {
    AlignedOptions small;
    small.window = 64 << 10;
    const EditCase cases[] = {
        {4 << 20, 8, 300 << 10, 51}, {4 << 20, 12, 200 << 10, 52}, {3 << 20, 30, 90 << 10, 53},
        {6 << 20, 5, 900 << 10, 54}, {2 << 20, 2, 700 << 10, 55},
    };
    for (const EditCase& c : cases) {
        const EditedPair pair = MakeEdited(c.size, c.edits, c.maxLength, c.seed);
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const std::vector<DiffRange> scanned = test::ScanAligned(pair.a, pair.b, 70001, small);
        const test::CompareRun run = test::CompareThroughWorker(pair.a, pair.b, CompareMode::Aligned, 32 << 10, small);
        ASSERT_EQ(run.status.state, CompareState::Finished);
        EXPECT_EQ(run.ranges, scanned);
        for (const std::vector<DiffRange>* ranges : {&scanned, &run.ranges}) {
            ExpectCommonPartsEqual(pair.a, pair.b, *ranges);
            EXPECT_LE(static_cast<double>(Covered(*ranges)), 1.1 * static_cast<double>(pair.editedBytes));
            EXPECT_GE(Covered(*ranges), pair.editedBytes / 2);
            ExpectGapsAreEdits(pair, *ranges);
        }
    }
}

// A stretch rewritten with a few bytes more or less, longer than the window: the windows after the first
// find where it ends, and what is reported as different is not much more than the rewritten bytes.
TEST(AlignedCompare, ALongRewriteOfAnotherLengthIsOneStretch) {
    AlignedOptions small;
    small.window = 64 << 10;
    const std::vector<std::uint8_t> a = test::RandomBytes(2 << 20, 61);
    struct Case {
        std::size_t at, lengthA, lengthB;
    } const cases[] = {{100000, 300000, 305000}, {100000, 300000, 296000}, {700001, 250000, 250000}, {5, 1 << 20, (1 << 20) + 60000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lengthA - c.lengthB);
        std::vector<std::uint8_t> b(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(c.at));
        const std::vector<std::uint8_t> rewrite = test::RandomBytes(c.lengthB, 62);
        b.insert(b.end(), rewrite.begin(), rewrite.end());
        b.insert(b.end(), a.begin() + static_cast<std::ptrdiff_t>(c.at + c.lengthA), a.end());
        const std::vector<DiffRange> ranges = test::ScanAligned(a, b, 1 << 16, small);
        ExpectCommonPartsEqual(a, b, ranges);
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_EQ(ranges[0].offsetA, c.at);
        EXPECT_GE(ranges[0].lengthA, c.lengthA);
        EXPECT_EQ(ranges[0].lengthB - ranges[0].lengthA, c.lengthB - c.lengthA);
        EXPECT_LE(static_cast<double>(Covered(ranges)), 1.1 * static_cast<double>(std::max(c.lengthA, c.lengthB)));
    }
}

} // namespace
} // namespace ztr

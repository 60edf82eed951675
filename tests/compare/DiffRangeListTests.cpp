#include "compare/DiffRangeList.h"

#include <gtest/gtest.h>

namespace ztr {
namespace {

DiffRange Changed(std::uint64_t at, std::uint64_t n) { return MakeDiffRange(at, n, at, n); }

TEST(DiffRangeList, MergesDifferencesWithFewerThanTheGapBetween) {
    DiffRangeList list(16);
    list.Add(Changed(100, 4));                 // ends at 104
    list.Add(Changed(119, 1));                 // 15 equal bytes between: one range
    list.Add(Changed(136, 2));                 // 16 between: a range of its own
    list.Add(MakeDiffRange(138, 0, 138, 5));   // inserted right after it: changed, longer in the second file
    list.Add(MakeDiffRange(200, 3, 205, 0));   // deleted
    list.Add(MakeDiffRange(300, 0, 305, 0));   // nothing: ignored
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Ranges()[0], Changed(100, 20));
    EXPECT_EQ(list.Ranges()[1], MakeDiffRange(136, 2, 136, 7));
    EXPECT_EQ(list.Ranges()[1].kind, DiffKind::Changed);
    EXPECT_EQ(list.Ranges()[2].kind, DiffKind::Deleted);
    EXPECT_EQ(list.DifferingBytes(), 4u + 1 + 2 + 5 + 3);
}

// Memory stays bounded whatever the differences: at the cap the gap grows and the list is merged anew.
TEST(DiffRangeList, AtTheCapTheGapGrowsAndTheVersionChanges) {
    DiffRangeList list(2, 64);
    const std::uint32_t before = list.Version();
    for (std::uint64_t i = 0; i < 10000; ++i) list.Add(Changed(i * 10, 1));
    EXPECT_LE(list.Count(), 64u);
    EXPECT_GT(list.MergeGap(), 9u);
    EXPECT_NE(list.Version(), before);
    EXPECT_EQ(list.DifferingBytes(), 10000u);
    // Still in order, apart, and covering every difference.
    std::uint64_t end = 0;
    for (const DiffRange& r : list.Ranges()) {
        EXPECT_GE(r.offsetA, end);
        end = r.EndA();
    }
    EXPECT_EQ(list.Ranges().front().offsetA, 0u);
    EXPECT_EQ(end, 99991u);
}

} // namespace
} // namespace ztr

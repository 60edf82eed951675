// Which cells of a row the marked ranges tint and where their gaps stand.
#include "hexview/MarkedRanges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ztr {
namespace {

// "x" for a marked column, "." for another, "|" for a gap before the next column (or behind the last).
std::string Picture(const RowMarks& marks, std::size_t count) {
    std::string text;
    for (std::size_t c = 0; c <= count; ++c) {
        if ((marks.gaps >> c & 1u) != 0) text += '|';
        if (c < count) text += marks.marked[c] ? 'x' : '.';
    }
    return text;
}

TEST(MarkedRanges, RowsShowTheirPartOfEachRangeAndTheirGaps) {
    const std::vector<MarkedRange> ranges = {
        {2, 3},  // inside row 0
        {14, 4}, // across rows 0 and 1
        {20, 0}, // a gap inside row 1
        {32, 0}, // a gap at the start of row 2
        {40, 20}, // rows 2 and 3 up to 60
        {64, 0}, // behind a full row 3: row 4's first column when there is one
    };
    struct Case {
        std::uint64_t rowStart;
        std::size_t count;
        bool last;
        const char* expected;
    };
    const Case cases[] = {
        {0, 16, false, "..xxx.........xx"},
        {16, 16, false, "xx..|............"},
        {32, 16, false, "|........xxxxxxxx"},
        {48, 16, false, "xxxxxxxxxxxx...."},
        {48, 16, true, "xxxxxxxxxxxx....|"},
        {64, 16, false, "|................"},
        {64, 3, true, "|..."},
        {80, 16, false, "................"},
        {48, 4, true, "xxxx"}, // a short row ends before the range does
    };
    for (const Case& c : cases)
        EXPECT_EQ(Picture(MarkRow(ranges, c.rowStart, c.count, c.last), c.count), c.expected) << "row " << c.rowStart;
}

TEST(MarkedRanges, AGapBehindAShortLastRowAndNoRanges) {
    const std::vector<MarkedRange> gapAtEnd = {{5, 0}};
    EXPECT_EQ(Picture(MarkRow(gapAtEnd, 0, 5, true), 5), ".....|");
    EXPECT_EQ(Picture(MarkRow({}, 0, 16, true), 16), "................");
    EXPECT_EQ(Picture(MarkRow(gapAtEnd, 16, 0, true), 0), "");
}

// The row's first range comes from a binary search: a long list gives every row exactly its own part.
TEST(MarkedRanges, ALongListGivesEachRowItsOwnRanges) {
    std::vector<MarkedRange> ranges;
    for (std::uint64_t row = 0; row < 100000; ++row) ranges.push_back({row * 16 + row % 16, 1});
    for (std::uint64_t row : {0ull, 1ull, 17ull, 4097ull, 99999ull}) {
        const RowMarks marks = MarkRow(ranges, row * 16, 16, false);
        for (std::size_t c = 0; c < 16; ++c) EXPECT_EQ(marks.marked[c], c == row % 16) << row << " " << c;
        EXPECT_EQ(marks.gaps, 0u);
    }
}

} // namespace
} // namespace ztr

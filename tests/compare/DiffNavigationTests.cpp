// Moving between the two files of a compare through its ranges: counterparts, next and previous, the list.
#include "compare/DiffNavigation.h"

#include <gtest/gtest.h>

#include <vector>

namespace ztr {
namespace {

// The first file against the second: 4 bytes changed at 10, 6 bytes inserted at 40 (the second file's
// 40..45), 3 bytes deleted at 100 (the second's 106), and a change from 4 bytes to 2 at 200.
const std::vector<DiffRange> kRanges = {
    MakeDiffRange(10, 4, 10, 4),
    MakeDiffRange(40, 0, 40, 6),
    MakeDiffRange(100, 3, 106, 0),
    MakeDiffRange(200, 4, 203, 2),
};

// Outside the ranges an offset moves by the sum of the length changes before it: +6 after the
// insertion, +3 once the deletion has taken 3 away, +1 after the last change, so 1000 in A is 1001
// in B.
TEST(DiffNavigation, CounterpartsLineUpAfterEachInsertionAndDeletion) {
    struct Case {
        DiffSide side;
        std::uint64_t offset;
        std::uint64_t expected;
    };
    // Within a range the distance from its start is kept, but held to the other side's last byte:
    // A 203 is 3 into the 4-byte change, B has only 2 bytes there, so it gives 204. Where the
    // other side is empty, every byte gives its one position: A 100 to 102 all give 106. An offset
    // at a range's end maps to the other end, so A 40, where nothing was deleted, gives 46, past
    // the inserted bytes.
    const Case cases[] = {
        {DiffSide::A, 0, 0},     {DiffSide::A, 9, 9},     {DiffSide::A, 12, 12},   {DiffSide::A, 14, 14},
        {DiffSide::A, 39, 39},   {DiffSide::A, 40, 46},   {DiffSide::A, 99, 105},  {DiffSide::A, 100, 106},
        {DiffSide::A, 102, 106}, {DiffSide::A, 103, 106}, {DiffSide::A, 199, 202}, {DiffSide::A, 201, 204},
        {DiffSide::A, 203, 204}, {DiffSide::A, 204, 205}, {DiffSide::A, 1000, 1001},
        {DiffSide::B, 0, 0},     {DiffSide::B, 40, 40},   {DiffSide::B, 45, 40},   {DiffSide::B, 46, 40},
        {DiffSide::B, 47, 41},   {DiffSide::B, 105, 99},  {DiffSide::B, 106, 103}, {DiffSide::B, 204, 201},
        {DiffSide::B, 205, 204}, {DiffSide::B, 1001, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CounterpartOffset(kRanges, c.side, c.offset), c.expected)
            << (c.side == DiffSide::A ? "A " : "B ") << c.offset;
    // With no ranges the offset comes back unchanged.
    EXPECT_EQ(CounterpartOffset({}, DiffSide::A, 77), 77u);
}

TEST(DiffNavigation, NextAndPreviousFromAnOffsetOnEitherSide) {
    struct Case {
        DiffSide side;
        std::uint64_t offset;
        std::optional<std::size_t> next;     // starting at or after the offset
        std::optional<std::size_t> previous; // starting before it
    };
    // Only a range's start on the chosen side counts. At A 10 the next is range 0 itself and there
    // is no previous; at A 11, inside that range, it has become the previous one.
    const Case cases[] = {
        {DiffSide::A, 0, 0, std::nullopt}, {DiffSide::A, 10, 0, std::nullopt}, {DiffSide::A, 11, 1, 0},
        {DiffSide::A, 40, 1, 0},           {DiffSide::A, 41, 2, 1},            {DiffSide::A, 200, 3, 2},
        {DiffSide::A, 201, std::nullopt, 3}, {DiffSide::B, 41, 2, 1},          {DiffSide::B, 106, 2, 1},
        {DiffSide::B, 107, 3, 2},          {DiffSide::B, 500, std::nullopt, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextDifference(kRanges, c.side, c.offset), c.next) << c.offset;
        EXPECT_EQ(PreviousDifference(kRanges, c.side, c.offset), c.previous) << c.offset;
    }
    EXPECT_EQ(NextDifference({}, DiffSide::A, 0), std::nullopt);
    EXPECT_EQ(PreviousDifference({}, DiffSide::A, 10), std::nullopt);
}

TEST(DiffNavigation, TheListAsTextHasAHeaderAndALinePerRange) {
    DiffListTexts texts;
    texts.headers = {L"A", L"B", L"Len", L"Kind"};
    texts.kinds = {L"chg", L"ins", L"del"};
    // A length is one number where both sides agree, else first / second. Offsets are hexadecimal,
    // padded to the digits passed in, and the last line ends in a line break too.
    EXPECT_EQ(DifferencesText(kRanges, texts, 8),
              L"A\tB\tLen\tKind\r\n"
              L"0000000A\t0000000A\t4\tchg\r\n"
              L"00000028\t00000028\t0 / 6\tins\r\n"
              L"00000064\t0000006A\t3 / 0\tdel\r\n"
              L"000000C8\t000000CB\t4 / 2\tchg\r\n");
    EXPECT_EQ(DiffCell(MakeDiffRange(std::uint64_t{5} << 32, 1, 7, 1), 0, texts, 16), L"0000000500000000");
    struct Sizes {
        std::uint64_t a, b;
        unsigned digits;
    };
    // The larger offset sets the width for both: 0xFFFFFFFF still fits 8 digits, one more needs
    // 16.
    for (const Sizes& s : {Sizes{0, 0, 8}, Sizes{0xFFFFFFFF, 1, 8}, Sizes{1, std::uint64_t{1} << 32, 16}})
        EXPECT_EQ(DiffOffsetDigits(s.a, s.b), s.digits) << s.a << " " << s.b;
}

} // namespace
} // namespace ztr

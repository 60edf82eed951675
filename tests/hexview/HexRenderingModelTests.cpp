/*
 * Checks the values a hex row is painted from, without drawing: theme colours, the bookmark and
 * selection state of each cell, and the digits of offsets and bytes. DecorateRow takes its whole
 * input in one struct and answers by column, so document offsets have to be reduced by rowStart.
 * The decoration test changes the same input step by step, and each check depends on the settings
 * before it.
 */
#include "hexview/RowDecoration.h"
#include "ui/ThemeColours.h"

#include <gtest/gtest.h>

namespace ztr {
namespace {

TEST(ThemePalette, ThemesAndFallback) {
    const HexPalette light = ThemePalette(ThemeFromIndex(0));
    EXPECT_FLOAT_EQ(light.background.r, 0xF6 / 255.0f);
    EXPECT_FLOAT_EQ(light.background.b, 0xEF / 255.0f);
    EXPECT_FLOAT_EQ(light.selection.a, 0.75f);
    EXPECT_FLOAT_EQ(ThemePalette(ThemeFromIndex(1)).selection.a, 0.40f);
    EXPECT_FLOAT_EQ(ThemePalette(ThemeFromIndex(2)).background.g, 0x1B / 255.0f);
    EXPECT_FLOAT_EQ(ThemePalette(ThemeFromIndex(3)).caret.r, 0xF3 / 255.0f);
    EXPECT_FALSE(ThemePalette(ThemeFromIndex(1)).background == light.background);
    // The cast bypasses ThemeFromIndex, so ThemePalette itself must fall back to theme 0 for
    // values behind the last theme, 3.
    for (std::uint32_t outside : {4u, 99u, 0xFFFFFFFFu}) {
        EXPECT_TRUE(ThemePalette(static_cast<Theme>(outside)).background == light.background);
        EXPECT_TRUE(ThemePalette(static_cast<Theme>(outside)).caret == light.caret);
    }
    const RgbaColor amber = ColorRefToRgba(0x003CBEFF, kBookmarkAlpha); // COLORREF keeps red in the low byte
    EXPECT_FLOAT_EQ(amber.r, 1.0f);
    EXPECT_FLOAT_EQ(amber.g, 0xBE / 255.0f);
    EXPECT_FLOAT_EQ(amber.b, 0x3C / 255.0f);
    EXPECT_FLOAT_EQ(amber.a, 0.32f);
}

TEST(RowDecoration, SelectionAndOverwriteCaretHideBookmarks) {
    // Both ends are inclusive: 20 to 21 covers columns 4 and 5 of the row at 16. The hidden mark
    // spans the whole row and comes last, so it would win everywhere if its flag were ignored.
    // Results are indexes into this vector.
    std::vector<Bookmark> marks{
        {10, 40, L"a", 0x0000FF, true}, {20, 21, L"b", 0x00FF00, true}, {16, 31, L"hidden", 0xFF0000, false}};
    RowDecorationInput in;
    in.rowStart = 16;
    in.bytesRead = 16;
    in.bookmarks = &marks;
    in.hasSelection = true;
    // Offset 30 is column 14; the end at 100 lies far behind this row and is cut off at column 15.
    in.selectionMin = 30;
    in.selectionMax = 100;
    in.overwriteCaretInRow = true;
    in.caretColumn = 2; // offset 18
    const RowDecoration row = DecorateRow(in);
    EXPECT_EQ(row.bookmark[0], 0);
    EXPECT_EQ(row.bookmark[2], RowDecoration::kNoBookmark); // the caret cell shows the caret
    EXPECT_EQ(row.bookmark[4], 1);                          // the later bookmark wins
    EXPECT_EQ(row.bookmark[5], 1);
    EXPECT_EQ(row.bookmark[6], 0);
    EXPECT_EQ(row.bookmark[14], RowDecoration::kNoBookmark); // selected
    EXPECT_TRUE(row.selected[14] && row.selected[15] && !row.selected[13]);

    in.overwriteCaretInRow = false; // the insert caret is a bar and leaves the colour
    in.hasSelection = false;
    in.bytesRead = 5; // short last row: nothing behind the bytes read
    const RowDecoration shortRow = DecorateRow(in);
    EXPECT_EQ(shortRow.bookmark[2], 0);
    EXPECT_EQ(shortRow.bookmark[5], RowDecoration::kNoBookmark);
    EXPECT_FALSE(shortRow.selected[0]);

    in.bookmarks = nullptr;
    EXPECT_EQ(DecorateRow(in).bookmark[0], RowDecoration::kNoBookmark);
}

TEST(RowDecoration, OffsetsAndDigits) {
    EXPECT_EQ(FormatRowOffset(0x1A0, false), L"000001A0");
    EXPECT_EQ(FormatRowOffset(0xFFFFFFF0ull, false), L"FFFFFFF0");
    EXPECT_EQ(FormatRowOffset(0x100000000ull, true), L"0000000100000000");
    EXPECT_EQ(FormatRowOffset(0xFEDCBA9876543210ull, true), L"FEDCBA9876543210");
    // The high nibble comes first.
    const auto pair = HexPair(0xA5);
    EXPECT_EQ(pair[0], L'A');
    EXPECT_EQ(pair[1], L'5');
}

} // namespace
} // namespace ztr

/*
 * Checks that the recent-file list keeps one entry per file, newest first, and never grows past
 * kRecentFileLimit.
 */
#include "app/RecentFiles.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

namespace ztr {
namespace {

TEST(RecentFiles, OtherSpellingsOfOneFileLeaveOneEntryInTheLastForm) {
    test::TempDir dir;
    const std::wstring file = dir.File(L"Sample.bin");
    ASSERT_TRUE(test::WriteFileBytes(file, {1, 2, 3}));
    const std::wstring other = dir.File(L"other.bin");
    std::wstring upper = file;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](wchar_t c) { return std::towupper(c); });
    // Windows collapses sub\.. in the path text, so this names Sample.bin again.
    const std::wstring dotted = dir.File(L"sub\\..\\Sample.bin");

    std::vector<std::wstring> list;
    ASSERT_TRUE(AddRecentFileEntry(list, file));
    ASSERT_TRUE(AddRecentFileEntry(list, other));
    // The match ignores case: the older entry goes and the new spelling takes the front, so
    // {other, file} becomes {upper, other}.
    ASSERT_TRUE(AddRecentFileEntry(list, upper));
    EXPECT_EQ(list, (std::vector<std::wstring>{upper, other}));
    ASSERT_TRUE(AddRecentFileEntry(list, dotted));
    EXPECT_EQ(list, (std::vector<std::wstring>{dotted, other}));

    EXPECT_FALSE(AddRecentFileEntry(list, L""));
    EXPECT_EQ(list.size(), 2u);
}

TEST(RecentFiles, SeventeenthFileDropsTheOldestAndReadersStopAtSixteen) {
    std::vector<std::wstring> list;
    // Paths file0 to file16 make 17 entries; each new one goes in front, so file0 falls off the
    // back.
    for (int i = 0; i < 17; ++i) AddRecentFileEntry(list, L"C:\\data\\file" + std::to_wstring(i) + L".bin");
    ASSERT_EQ(list.size(), kRecentFileLimit);
    EXPECT_EQ(list.front(), L"C:\\data\\file16.bin");
    EXPECT_EQ(list.back(), L"C:\\data\\file1.bin");

    // Twenty equal paths still count as 16: the count caps the length and does not merge repeats.
    std::vector<std::wstring> fromFile(20, L"C:\\x.bin");
    EXPECT_EQ(UsableRecentCount(fromFile), 16u);
    EXPECT_EQ(UsableRecentCount({L"a", L"b"}), 2u);
}

} // namespace
} // namespace ztr

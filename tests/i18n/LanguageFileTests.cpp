/*
 * Checks the "key = text" language file format at three levels: text parsed into a map, text
 * parsed into a list of entries, and a file on disk decoded and then parsed. The map holds one
 * text for each key, while the list keeps repeats, so a caller that looks for duplicates needs the
 * list.
 */
#include "i18n/LanguageFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace ztr {
namespace {

TEST(LanguageFileTest, LineRules) {
    const TextMap map = ParseLanguageText(L"# comment = not a key\r\n"
                                          L"   # spaced = is a key\r\n"
                                          L"\r\n"
                                          L"no equals sign here\r\n"
                                          L"key = value = x\r\n"
                                          L"\t padded.key \t=\t  padded text \t\r\n"
                                          L"multi = Line one\\nLine two\n"
                                          L"other.escape = C:\\temp\\x \\t\n"
                                          L"first = one\n"
                                          L"first = two\n"
                                          L"empty.text =\n"
                                          L"caf\u00E9.key = accent\n"
                                          L"last = no newline");
    // A # makes a comment only in the first column; after leading spaces it is part of a key.
    EXPECT_EQ(map.count("# comment"), 0u);
    ASSERT_EQ(map.count("# spaced"), 1u);
    EXPECT_EQ(map.at("# spaced"), L"is a key");
    // The first equals sign divides the line, and later ones belong to the text.
    EXPECT_EQ(map.at("key"), L"value = x");
    EXPECT_EQ(map.at("padded.key"), L"padded text");
    // The two characters \n become CR LF, while other backslash sequences stay as written.
    EXPECT_EQ(map.at("multi"), L"Line one\r\nLine two");
    EXPECT_EQ(map.at("other.escape"), L"C:\\temp\\x \\t");
    // The first text of a repeated key wins.
    EXPECT_EQ(map.at("first"), L"one");
    EXPECT_EQ(map.at("empty.text"), L"");
    // A character outside ASCII in a key is replaced by a question mark, so such a key cannot be
    // looked up as it was written.
    EXPECT_EQ(map.at("caf?.key"), L"accent");
    EXPECT_EQ(map.at("last"), L"no newline");
    EXPECT_EQ(map.size(), 9u);
}

TEST(LanguageFileTest, OnlySpacesTabsAndLineEndsAreTrimmed) {
    const TextMap map = ParseLanguageText(L"k = \u00A0text\u3000\n");
    // The no-break space and the ideographic space belong to the text, so trimming by a general
    // whitespace test would break this.
    EXPECT_EQ(map.at("k"), L"\u00A0text\u3000");
}

TEST(LanguageFileTest, EntriesKeepRepeatsInFileOrder) {
    const auto entries = ParseLanguageEntries(L"a = 1\nb = 2\na = 3\n");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].key, "a");
    EXPECT_EQ(entries[2].text, L"3");
}

TEST(LanguageFileTest, FileIsDecodedAsUtf8) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"xx.txt");
    // "é", a non-BMP character, a malformed byte, then another line that must still be read.
    const std::string text = "a = caf\xC3\xA9 \xF0\x9F\x98\x80\r\nbad = x\xFFy\r\nafter = ok\r\n";
    ASSERT_TRUE(test::WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end())));
    const TextMap map = LoadLanguageFile(path);
    EXPECT_EQ(map.at("a"), L"caf\u00E9 \U0001F600");
    // The malformed byte becomes U+FFFD and the rest of the line survives.
    EXPECT_EQ(map.at("bad"), L"x\uFFFDy");
    EXPECT_EQ(map.at("after"), L"ok");
}

TEST(LanguageFileTest, MissingFileGivesEmptyMap) {
    test::TempDir dir;
    EXPECT_TRUE(LoadLanguageFile(dir.File(L"missing.txt")).empty());
    std::wstring text = L"unchanged";
    // The return value tells a missing file from an empty one, which the map alone cannot do.
    EXPECT_FALSE(ReadLanguageFile(dir.File(L"missing.txt"), text));
}

} // namespace
} // namespace ztr

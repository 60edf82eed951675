/*
 * Checks the text form of AppSettings in both directions: FormatSettingsText must give an exact
 * layout, and ApplySettingsText must cope with whatever a settings file may hold. Many tests go
 * through Read, which applies a text to a starting record, by default a fresh one, and returns the
 * result for comparison. Starting from other values shows whether a member was read, kept or reset
 * to its default. Round trips then tie writer and reader together, on fixed values and on random
 * records. The tests share no state, so their order does not matter.
 */
#include "JsonChecker.h"
#include "RandomSettings.h"

#include "settings/SettingsJson.h"
#include "settings/SettingsText.h"

#include <gtest/gtest.h>

namespace ztr {
namespace {

// The result of ApplySettingsText is dropped here, so a rejected text shows as an unchanged
// record. Taking start by value leaves the caller's record as it was.
AppSettings Read(std::string_view text, AppSettings start = {}) {
    ApplySettingsText(text, start);
    return start;
}

TEST(SettingsTextTest, FixedRecordMatchesTheLayoutByteForByte) {
    AppSettings s;
    s.appVersion = L"v2.05";
    s.encoding = EncodingId::Utf8;
    s.encodingFavorites = {EncodingId::Utf8, EncodingId::ShiftJis};
    s.theme = 2;
    // The writer turns the name Japanese into the tag ja-JP, just as theme 2 becomes DarkBlue and
    // ShiftJis becomes cp932.
    s.language = L"Japanese";
    s.fontFamily = L"Lucida \"Console\"";
    s.fontSize = 10.5f;
    s.fontBold = true;
    s.structViewVisible = true;
    s.overviewVisible = true;
    s.byteArrayFormat = ByteArrayFormat::Ascii;
    s.endian = ByteOrder::Big;
    s.numericBase = NumericBase::Decimal;
    // Backslashes are doubled, brackets stay as they are, and U+00E9 goes out as its two UTF-8
    // bytes C3 A9 rather than as an escape.
    s.recentFiles = {L"C:\\data\\a.bin", L"D:\\x[1]\\caf\u00E9.bin"};
    s.searchHistory = {{L"text", L"a\tb"}, {L"hex", L"4D 5A"}};
    s.highlightChanges = false;
    s.searchMatchCase = false;
    s.searchWrapAround = true;
    s.replaceFind = {L"text", L"cat"};
    s.replaceWith = {L"hex", L"46 49"};
    // Lines end in CR LF, the last one too. The data inspector is visible although the record did
    // not set it, since that is its default.
    const std::string expected = "{\r\n"
                                 "  \"appVersion\": \"v2.05\",\r\n"
                                 "  \"encoding\": {\r\n"
                                 "    \"kind\": \"common\",\r\n"
                                 "    \"common\": \"utf8\"\r\n"
                                 "  },\r\n"
                                 "  \"encodingFavorites\": [\"utf8\", \"cp932\"],\r\n"
                                 "  \"theme\": \"DarkBlue\",\r\n"
                                 "  \"language\": \"ja-JP\",\r\n"
                                 "  \"highlightChanges\": false,\r\n"
                                 "  \"font\": {\r\n"
                                 "    \"family\": \"Lucida \\\"Console\\\"\",\r\n"
                                 "    \"size\": 10.5,\r\n"
                                 "    \"bold\": true,\r\n"
                                 "    \"italic\": false\r\n"
                                 "  },\r\n"
                                 "  \"analysis\": {\r\n"
                                 "    \"dataInspector\": {\r\n"
                                 "      \"visible\": true\r\n"
                                 "    },\r\n"
                                 "    \"structView\": {\r\n"
                                 "      \"visible\": true,\r\n"
                                 "      \"byteArrayFormat\": \"ascii\",\r\n"
                                 "      \"endian\": \"big\",\r\n"
                                 "      \"numericBase\": \"dec\"\r\n"
                                 "    },\r\n"
                                 "    \"overview\": {\r\n"
                                 "      \"visible\": true\r\n"
                                 "    },\r\n"
                                 "    \"strings\": {\r\n"
                                 "      \"visible\": false\r\n"
                                 "    }\r\n"
                                 "  },\r\n"
                                 "  \"recentFiles\": [\"C:\\\\data\\\\a.bin\", \"D:\\\\x[1]\\\\caf\xC3\xA9.bin\"],\r\n"
                                 "  \"searchHistory\": [{\"kind\": \"text\", \"query\": \"a\\tb\"}, {\"kind\": "
                                 "\"hex\", \"query\": \"4D 5A\"}],\r\n"
                                 "  \"search\": {\r\n"
                                 "    \"matchCase\": false,\r\n"
                                 "    \"wrapAround\": true,\r\n"
                                 "    \"replaceFind\": {\"kind\": \"text\", \"query\": \"cat\"},\r\n"
                                 "    \"replaceWith\": {\"kind\": \"hex\", \"query\": \"46 49\"}\r\n"
                                 "  }\r\n"
                                 "}\r\n";
    EXPECT_EQ(FormatSettingsText(s), expected);
    // Both search switches were set against their defaults, true for matchCase and false for
    // wrapAround, so reading them back shows that the file's values were taken.
    const AppSettings read = Read(expected);
    EXPECT_FALSE(read.searchMatchCase);
    EXPECT_TRUE(read.searchWrapAround);
    EXPECT_EQ(read.replaceFind, s.replaceFind);
    EXPECT_EQ(read.replaceWith, s.replaceWith);
}

TEST(SettingsTextTest, DefaultsAndCharsetEncodingLayout) {
    AppSettings s;
    // Windows1251 is not written as a common encoding, so the object takes the charset form, which
    // names a language group beside the code.
    s.encoding = EncodingId::Windows1251;
    s.theme = 7; // out of range
    // Empty lists are written as [], while replaceFind and replaceWith are left out when they hold
    // nothing. Theme 7 has no name and comes out as CoolSlate, the default.
    const std::string expected = "{\r\n"
                                 "  \"appVersion\": \"\",\r\n"
                                 "  \"encoding\": {\r\n"
                                 "    \"kind\": \"charset\",\r\n"
                                 "    \"charset\": {\r\n"
                                 "      \"language\": \"cyrillic\",\r\n"
                                 "      \"code\": \"windows-1251\"\r\n"
                                 "    }\r\n"
                                 "  },\r\n"
                                 "  \"encodingFavorites\": [],\r\n"
                                 "  \"theme\": \"CoolSlate\",\r\n"
                                 "  \"language\": \"system\",\r\n"
                                 "  \"highlightChanges\": true,\r\n"
                                 "  \"font\": {\r\n"
                                 "    \"family\": \"Consolas\",\r\n"
                                 "    \"size\": 12,\r\n"
                                 "    \"bold\": false,\r\n"
                                 "    \"italic\": false\r\n"
                                 "  },\r\n"
                                 "  \"analysis\": {\r\n"
                                 "    \"dataInspector\": {\r\n"
                                 "      \"visible\": true\r\n"
                                 "    },\r\n"
                                 "    \"structView\": {\r\n"
                                 "      \"visible\": false,\r\n"
                                 "      \"byteArrayFormat\": \"ascii\",\r\n"
                                 "      \"endian\": \"little\",\r\n"
                                 "      \"numericBase\": \"hex\"\r\n"
                                 "    },\r\n"
                                 "    \"overview\": {\r\n"
                                 "      \"visible\": false\r\n"
                                 "    },\r\n"
                                 "    \"strings\": {\r\n"
                                 "      \"visible\": false\r\n"
                                 "    }\r\n"
                                 "  },\r\n"
                                 "  \"recentFiles\": [],\r\n"
                                 "  \"searchHistory\": [],\r\n"
                                 "  \"search\": {\r\n"
                                 "    \"matchCase\": true,\r\n"
                                 "    \"wrapAround\": false\r\n"
                                 "  }\r\n"
                                 "}\r\n";
    EXPECT_EQ(FormatSettingsText(s), expected);
    EXPECT_EQ(Read(expected).encoding, EncodingId::Windows1251);
}

TEST(SettingsTextTest, FontSizeIsWrittenLikePercentG) {
    // As with %g, trailing zeros and a needless point are dropped: 12.0 gives 12, while 9.25 stays
    // 9.25. 123456 uses the full six significant digits.
    const std::pair<float, const char*> cases[] = {
        {12.0f, "12"}, {10.5f, "10.5"}, {9.25f, "9.25"}, {100.0f, "100"}, {0.75f, "0.75"}, {123456.0f, "123456"},
    };
    for (const auto& [size, text] : cases) EXPECT_EQ(FormatFontSize(size), text) << size;
    // Never a value that would break the file.
    EXPECT_EQ(FormatFontSize(std::numeric_limits<float>::quiet_NaN()), "12");
    EXPECT_EQ(FormatFontSize(std::numeric_limits<float>::infinity()), "12");
}

TEST(SettingsTextTest, EscapingWorksOnBytes) {
    EXPECT_EQ(EscapeJsonBytes("\b\t\n\f\r\"\\/"), "\\b\\t\\n\\f\\r\\\"\\\\/");
    EXPECT_EQ(EscapeJsonBytes(std::string("\x00\x01\x1F\x7F", 4)), "\\u0000\\u0001\\u001F\x7F");
    EXPECT_EQ(EscapeJsonBytes("\xE6\x97\xA5"), "\xE6\x97\xA5");
}

TEST(SettingsTextTest, RandomRecordsRoundTripExactlyAsValidJson) {
    std::mt19937 random(20261218);
    for (int i = 0; i < 300; ++i) {
        const AppSettings original = test::RandomAppSettings(random);
        const std::string text = FormatSettingsText(original);
        // A checker of the tests judges the syntax first, so a mistake that writer and reader had
        // in common would still show. Comparing the records then finds lost values, and formatting
        // again shows that the text is stable.
        ASSERT_TRUE(test::JsonChecker::IsValid(text)) << text;
        const AppSettings read = Read(text);
        ASSERT_TRUE(read == original) << "record " << i << ":\n" << text;
        ASSERT_EQ(FormatSettingsText(read), text);
    }
}

TEST(SettingsTextTest, OnlyThemeGivesDefaultsForTheRest) {
    const AppSettings read = Read("{\"theme\": \"Black\"}");
    AppSettings expected;
    expected.theme = 3;
    EXPECT_TRUE(read == expected);
    EXPECT_TRUE(read.appVersion.empty());
}

TEST(SettingsTextTest, ThemeNames) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"Light", 0}, {"CoolSlate", 1}, {"DarkBlue", 2}, {"Black", 3}, {"Dark", 1}, {"black", 1}, {" Light", 1},
    };
    for (const auto& [name, theme] : cases) {
        AppSettings start;
        // Starting from 0 separates the outcomes: an unknown name gives 1, the default, and does
        // not keep the held 0. Names must match exactly, so Dark, black and " Light" count as
        // unknown.
        start.theme = 0;
        EXPECT_EQ(Read(std::string("{\"theme\": \"") + name + "\"}", start).theme, theme) << name;
    }
    AppSettings start;
    start.theme = 2;
    EXPECT_EQ(Read("{\"theme\": \"\"}", start).theme, 2u) << "an empty name keeps the theme";
}

TEST(SettingsTextTest, FontSizeReading) {
    // Zero, negative and non-number values leave 12, and so does a 1 followed by 60 zeros, which
    // is beyond the largest float of about 3.4e38. Spaces before the number are plain JSON white
    // space. Here 12 is both the default and the starting size, so these cases do not tell a reset
    // from a kept value.
    const std::pair<std::string, float> cases[] = {
        {"10.5", 10.5f},  {"0", 12.0f},     {"\"11\"", 12.0f},     {"-3", 12.0f},
        {"  9", 9.0f},    {"1e3", 1000.0f}, {"1e+06", 1000000.0f}, {"1000000", 1000000.0f},
        {"2.5E1", 25.0f}, {"true", 12.0f},  {"null", 12.0f},       {"1" + std::string(60, '0'), 12.0f},
    };
    for (const auto& [value, size] : cases) {
        const std::string text = std::string("{\"font\": {\"size\": ") + value + "}}";
        EXPECT_EQ(Read(text).fontSize, size) << value;
    }
}

TEST(SettingsTextTest, BigFontSizesRoundTrip) {
    // In %g form 1000000 becomes 1e+06, so the reader has to take exponents back. A float holds
    // 3.0e9 exactly, so comparing for equality works there too.
    for (const float size : {1000000.0f, 123456.0f, 0.5f, 3.0e9f}) {
        AppSettings s;
        s.fontSize = size;
        EXPECT_EQ(Read(FormatSettingsText(s)).fontSize, size) << FormatFontSize(size);
    }
}

TEST(SettingsTextTest, TextThatIsNoJsonObjectChangesNothing) {
    AppSettings start;
    // Both values differ from the defaults, so a reset would show as well as a change.
    start.theme = 0;
    start.recentFiles = {L"kept"};
    // Two texts hold a good theme member before the error, a trailing comma in one and text after
    // the closing brace in the other. The theme must still stay 0, so nothing may be applied until
    // the whole text has parsed.
    for (const char* text : {"", "[]", "\"theme\"", "{\"theme\": \"Black\",}", "{\"size\": 8.5.1}",
                             "{\"font\": {\"italic\": True}}", "{\"theme\": \"Black\"} x", "\x00\x01"}) {
        AppSettings read = start;
        EXPECT_FALSE(ApplySettingsText(text, read)) << text;
        EXPECT_TRUE(read == start) << text;
    }
}

// Every key is found as a member of its own object, never as text elsewhere in the file.
TEST(SettingsTextTest, KeysAreFoundAsKeys) {
    // Each case pairs a text with its checks. The lambdas capture nothing, so they convert to
    // plain function pointers, and they return void, which the ASSERT macros need.
    struct Case {
        const char* name;
        std::string json;
        void (*check)(const AppSettings&);
    };
    const Case cases[] = {
        {"a search query \"theme\" is no theme",
         R"({"searchHistory": [{"kind": "text", "query": "theme"}, {"kind": "text", "query": "Black"}]})",
         [](const AppSettings& s) {
             EXPECT_EQ(s.theme, 1u);
             ASSERT_EQ(s.searchHistory.size(), 2u);
             EXPECT_EQ(s.searchHistory[0].query, L"theme");
         }},
        {"a query before the theme member does not hide it",
         R"({"searchHistory": [{"kind": "text", "query": "theme"}], "theme": "Light"})",
         [](const AppSettings& s) { EXPECT_EQ(s.theme, 0u); }},
        {"a font named \"size\"", R"({"font": {"family": "size", "size": 9, "bold": true}})",
         [](const AppSettings& s) {
             EXPECT_EQ(s.fontFamily, L"size");
             EXPECT_EQ(s.fontSize, 9.0f);
             EXPECT_TRUE(s.fontBold);
         }},
        {"a family \"bold\" before the bold member", R"({"font": {"family": "bold", "italic": true, "bold": false}})",
         [](const AppSettings& s) {
             // The word bold as a value must not be taken for the key, or the true that belongs to
             // italic could be read as bold.
             EXPECT_EQ(s.fontFamily, L"bold");
             EXPECT_FALSE(s.fontBold);
             EXPECT_TRUE(s.fontItalic);
         }},
        {"an unknown member inside encoding",
         R"({"encoding": {"note": {"kind": "common", "common": "utf8"}, "kind": "common", "common": "Shift_JIS"}})",
         [](const AppSettings& s) { EXPECT_EQ(s.encoding, EncodingId::ShiftJis); }},
        {"an unknown object named like a member", R"({"x": {"font": {"size": 30}}, "font": {"size": 14}})",
         [](const AppSettings& s) { EXPECT_EQ(s.fontSize, 14.0f); }},
        {"the font members only count inside font", R"({"size": 30, "font": {"family": "Courier"}})",
         [](const AppSettings& s) {
             EXPECT_EQ(s.fontSize, 12.0f);
             EXPECT_EQ(s.fontFamily, L"Courier");
         }},
        {"a recent file named \"recentFiles\"", R"({"recentFiles": ["recentFiles", "b"], "theme": "Black"})",
         [](const AppSettings& s) {
             EXPECT_EQ(s.recentFiles, (std::vector<std::wstring>{L"recentFiles", L"b"}));
             EXPECT_EQ(s.theme, 3u);
         }},
        {"visible of the struct view is not the inspector's",
         R"({"analysis": {"structView": {"visible": true}, "dataInspector": {"visible": false}}})",
         [](const AppSettings& s) {
             EXPECT_TRUE(s.structViewVisible);
             EXPECT_FALSE(s.dataInspectorVisible);
         }},
        {"visible of the strings list is not the overview's",
         R"({"analysis": {"strings": {"visible": true}, "overview": {"visible": false}, "visible": true}})",
         [](const AppSettings& s) {
             // The visible directly inside analysis belongs to no view, so it must not switch one
             // of them on.
             EXPECT_TRUE(s.stringsVisible);
             EXPECT_FALSE(s.overviewVisible);
             EXPECT_FALSE(s.structViewVisible);
         }},
        {"a member of the wrong type keeps the default", R"({"theme": 3, "font": "big", "recentFiles": "a"})",
         [](const AppSettings& s) {
             // 3 is the index of Black, but the file gives a theme by name, so the number is
             // ignored.
             EXPECT_EQ(s.theme, 1u);
             EXPECT_EQ(s.fontSize, 12.0f);
             EXPECT_TRUE(s.recentFiles.empty());
         }},
        {"an escaped key is the same key", R"({"th\u0065me": "DarkBlue"})",
         [](const AppSettings& s) { EXPECT_EQ(s.theme, 2u); }},
        {"the key in another case is another key", R"({"Theme": "Black"})",
         [](const AppSettings& s) { EXPECT_EQ(s.theme, 1u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings read;
        // The texts are valid JSON objects, so they are accepted as a whole even when members in
        // them are ignored.
        ASSERT_TRUE(ApplySettingsText(c.json, read));
        c.check(read);
    }
}

TEST(SettingsTextTest, FontMembersNeedTheFontKey) {
    const AppSettings read = Read("{\"family\": \"Courier\", \"bold\": true}");
    EXPECT_EQ(read.fontFamily, L"Consolas");
    EXPECT_FALSE(read.fontBold);
    const AppSettings withFont = Read("{\"font\": {\"family\": \"Courier\", \"bold\": true, \"italic\": \"true\"}}");
    EXPECT_EQ(withFont.fontFamily, L"Courier");
    EXPECT_TRUE(withFont.fontBold);
    EXPECT_FALSE(withFont.fontItalic);
}

TEST(SettingsTextTest, LanguageComesFromTheTopLevelMemberOnly) {
    // Closes charset and encoding but not the outer object, so each use can add a top-level member
    // or just the last brace.
    const std::string charset =
        "{\"encoding\": {\"kind\": \"charset\", \"charset\": {\"language\": \"japanese\", \"code\": \"cp932\"}}";
    AppSettings read = Read(charset + ", \"language\": \"de\"}");
    EXPECT_EQ(read.encoding, EncodingId::ShiftJis);
    EXPECT_EQ(read.language, L"de-DE");
    // Without a top-level member, the japanese inside charset must not become the language
    // setting.
    read = Read(charset + "}");
    EXPECT_EQ(read.encoding, EncodingId::ShiftJis);
    EXPECT_EQ(read.language, L"system");
    EXPECT_EQ(Read("{\"x\": [\"language\", {\"language\": \"fr-FR\"}], \"language\": \"Japanese\"}").language,
              L"ja-JP");
    EXPECT_EQ(Read("{\"language\": \"xx-YY\"}").language, L"system");
    EXPECT_FALSE(Read("{\"highlightChanges\": false}").highlightChanges);
    EXPECT_TRUE(Read("{\"language\": \"de\"}").highlightChanges) << "on unless the file says otherwise";
    EXPECT_EQ(Read("{\"language\": 5}").language, L"system");
}

TEST(SettingsTextTest, EncodingObjectRules) {
    EXPECT_EQ(Read("{\"encoding\": {\"kind\": \"common\", \"common\": \"Shift_JIS\"}}").encoding, EncodingId::ShiftJis);
    // The kind is recognised here despite its capitals and hyphen, and Windows-31J is another name
    // for the encoding that is written as cp932.
    EXPECT_EQ(Read("{\"encoding\": {\"kind\": \"Char-Set\", \"charset\": {\"language\": \"Japanese\", "
                   "\"code\": \"Windows-31J\"}}}")
                  .encoding,
              EncodingId::ShiftJis);
    AppSettings start;
    start.encoding = EncodingId::Big5;
    // cp932 does not belong to the chinese group; the mismatch rejects the pair and keeps Big5
    // instead of going by the code alone.
    EXPECT_EQ(Read("{\"encoding\": {\"kind\": \"charset\", \"charset\": {\"language\": \"chinese\", "
                   "\"code\": \"cp932\"}}}",
                   start)
                  .encoding,
              EncodingId::Big5);
    EXPECT_EQ(Read("{\"encoding\": \"utf8\"}", start).encoding, EncodingId::Big5);
}

TEST(SettingsTextTest, PathsWithBracketsAndEscapes) {
    // The pair D83D DE00 joins into one character: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. A
    // high half with no partner, D800, becomes U+FFFD. The reader also has to see that the
    // brackets in a[1] are part of a string and end no list.
    const AppSettings read =
        Read("{\"recentFiles\": [\"C:\\\\a[1]\\\\b.bin\", \"x\\u00e9\\ud83d\\ude00\\/y\", \"lone\\ud800z\"]}");
    ASSERT_EQ(read.recentFiles.size(), 3u);
    EXPECT_EQ(read.recentFiles[0], L"C:\\a[1]\\b.bin");
    EXPECT_EQ(read.recentFiles[1], L"x\u00E9\U0001F600/y");
    EXPECT_EQ(read.recentFiles[2], L"lone\uFFFDz");
}

TEST(SettingsTextTest, MalformedUtf8IsReadAsReplacementCharacters) {
    // E9 opens a three-byte UTF-8 sequence, but a quote follows. Just the bad byte may be
    // replaced: if the quote were swallowed with it, the string would run on and the theme after
    // it would be lost.
    const AppSettings read = Read("{\"font\": {\"family\": \"Caf\xE9\"}, \"theme\": \"Black\"}");
    EXPECT_EQ(read.fontFamily, L"Caf\uFFFD");
    EXPECT_EQ(read.theme, 3u);
}

TEST(SettingsTextTest, ControlCharactersInQueries) {
    AppSettings s;
    s.searchHistory = {{L"text", L"tab\there \"quoted\" back\\slash"}, {L"text", L"\x01"}};
    const std::string text = FormatSettingsText(s);
    EXPECT_NE(text.find("\"query\": \"tab\\there \\\"quoted\\\" back\\\\slash\""), std::string::npos);
    EXPECT_NE(text.find("\"query\": \"\\u0001\""), std::string::npos);
    EXPECT_TRUE(Read(text).searchHistory == s.searchHistory);
}

TEST(SettingsTextTest, ListsAreCappedWhenRead) {
    std::string files;
    std::string history;
    // Entries are numbered 0 to 19. The cap keeps the first 16, so 15 is the last one left and the
    // tail is dropped.
    for (int i = 0; i < 20; ++i) {
        files += (i ? ", \"" : "\"") + std::to_string(i) + "\"";
        history += std::string(i ? ", " : "") + "{\"kind\": \"text\", \"query\": \"" + std::to_string(i) + "\"}";
    }
    const AppSettings read = Read("{\"recentFiles\": [" + files + "], \"searchHistory\": [" + history + "]}");
    ASSERT_EQ(read.recentFiles.size(), kMaxRecentFiles);
    ASSERT_EQ(read.searchHistory.size(), kMaxSearchHistory);
    EXPECT_EQ(read.recentFiles.back(), L"15");
    EXPECT_EQ(read.searchHistory.back().query, L"15");
}

TEST(SettingsTextTest, HistoryEntriesNeedKindAndQuery) {
    // The first entry lacks a query, the second a kind, and the third is no object; each is
    // skipped without ending the list. The last one's }] lies inside a string and must not close
    // anything.
    const AppSettings read = Read("{\"searchHistory\": [{\"kind\": \"hex\"}, {\"query\": \"q\"}, \"stray\", {\"kind\": "
                                  "\"hex\", \"query\": \"}]\"}]}");
    ASSERT_EQ(read.searchHistory.size(), 1u);
    EXPECT_EQ(read.searchHistory[0].query, L"}]");
}

TEST(SettingsTextTest, FavouritesFollowTheCatalogueRules) {
    // utf8 and UTF-8 name the same encoding and count once. With cp949 and sjis the list has three
    // entries, its limit, so big5 is dropped.
    EXPECT_EQ(Read("{\"encodingFavorites\": [\"utf8\", \"UTF-8\", \"cp949\", \"sjis\", \"big5\"]}").encodingFavorites,
              (std::vector<EncodingId>{EncodingId::Utf8, EncodingId::Windows949, EncodingId::ShiftJis}));
    EXPECT_EQ(Read("{\"encodingFavorites\": [\"latin1\", \"ascii\"]}").encodingFavorites,
              (std::vector<EncodingId>{EncodingId::Ascii}));
}

TEST(SettingsTextTest, MissingKeysKeepHeldValuesButListsAreReplaced) {
    AppSettings start;
    // Held values that differ from the defaults, so that kept and reset fields can be told apart.
    start.theme = 0;
    start.fontSize = 20.0f;
    start.appVersion = L"v1";
    start.recentFiles = {L"old"};
    start.dataInspectorVisible = false;
    const AppSettings read =
        Read("{\"analysis\": {\"structView\": {\"endian\": \"big\", \"numericBase\": \"DEC\"}}}", start);
    EXPECT_EQ(read.theme, 0u);
    EXPECT_EQ(read.fontSize, 20.0f);
    EXPECT_EQ(read.appVersion, L"v1");
    EXPECT_FALSE(read.dataInspectorVisible);
    // A list that the file does not have is emptied, unlike a single value, which stays.
    EXPECT_TRUE(read.recentFiles.empty());
    EXPECT_EQ(read.endian, ByteOrder::Big);
    // The name is matched with case, so DEC is not dec and the base stays at Hex, which is both
    // the default and the starting value.
    EXPECT_EQ(read.numericBase, NumericBase::Hex);
}

// Character arrays are shown as text unless the file stored "hex", which a later save keeps.
TEST(SettingsTextTest, ByteArraysAreTextByDefaultAndAStoredHexStays) {
    const std::pair<const char*, ByteArrayFormat> cases[] = {
        {"{}", ByteArrayFormat::Ascii},
        {R"({"analysis": {"structView": {"visible": true}}})", ByteArrayFormat::Ascii},
        {R"({"analysis": {"structView": {"byteArrayFormat": "hex"}}})", ByteArrayFormat::Hex},
        {R"({"analysis": {"structView": {"byteArrayFormat": "ascii"}}})", ByteArrayFormat::Ascii},
    };
    for (const auto& [text, format] : cases) {
        const AppSettings read = Read(text);
        EXPECT_EQ(read.byteArrayFormat, format) << text;
        EXPECT_EQ(Read(FormatSettingsText(read)).byteArrayFormat, format) << text;
    }
}

TEST(SettingsTextTest, ByteOrderMarkAndLineEndsDoNotMatter) {
    AppSettings s;
    s.theme = 3;
    s.recentFiles = {L"C:\\f.bin"};
    std::string text = FormatSettingsText(s);
    std::string lf;
    // Dropping the CR bytes turns the same text into one with plain LF line ends.
    for (char c : text)
        if (c != '\r') lf.push_back(c);
    // EF BB BF is the UTF-8 byte order mark, which some editors put in front when a file is saved
    // by hand.
    EXPECT_TRUE(Read("\xEF\xBB\xBF" + text) == s);
    EXPECT_TRUE(Read(lf) == s);
    EXPECT_EQ(text.substr(0, 3), "{\r\n");
}

TEST(SettingsTextTest, EveryTruncationIsReadWithoutHarm) {
    std::mt19937 random(7);
    const std::string text = FormatSettingsText(test::RandomAppSettings(random));
    for (std::size_t length = 0; length <= text.size(); ++length) {
        AppSettings read;
        // The text ends in a brace, CR and LF. A cut that takes at most the last two bytes leaves
        // the closing brace, so three lengths succeed: size - 2, size - 1 and size. Shorter ones
        // leave the object open and are rejected.
        EXPECT_EQ(ApplySettingsText(std::string_view(text).substr(0, length), read), length >= text.size() - 2);
        EXPECT_LE(read.recentFiles.size(), kMaxRecentFiles);
        EXPECT_LE(read.encodingFavorites.size(), 3u);
    }
}

} // namespace
} // namespace ztr

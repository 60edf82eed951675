// A settings file cut short or damaged: what was read whole before the damage is kept.
#include "JsonChecker.h"

#include "i18n/StringTable.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsSalvage.h"
#include "settings/SettingsStartup.h"
#include "settings/SettingsText.h"

#include "TempDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace ztr {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string ReadText(const std::wstring& path) {
    const std::vector<std::uint8_t> bytes = test::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool WriteText(const std::wstring& path, const std::string& text) {
    return test::WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Every member away from its default, with text that holds the characters a reader could trip on.
AppSettings UsersSettings() {
    AppSettings s;
    s.appVersion = kAppVersion;
    s.encoding = EncodingId::ShiftJis; // the nested charset form
    s.encodingFavorites = {EncodingId::Utf8, EncodingId::ShiftJis};
    s.theme = 3;
    s.language = L"de-DE";
    s.highlightChanges = false;
    s.fontFamily = L"Fira Code";
    s.fontSize = 14.0f;
    s.fontBold = true;
    s.fontItalic = true;
    s.dataInspectorVisible = false;
    s.structViewVisible = true;
    s.overviewVisible = true;
    s.stringsVisible = true;
    s.byteArrayFormat = ByteArrayFormat::Ascii;
    s.endian = ByteOrder::Big;
    s.numericBase = NumericBase::Decimal;
    s.recentFiles = {L"C:\\a[1]\\b.bin", L"D:\\x, {y}.bin", L"E:\\caf\u00E9\\data.bin", L"F:\\work\\dump.raw"};
    s.searchHistory = {{L"text", L"x}, {y"}, {L"hex", L"4D 5A 90 00"}, {L"text", L"tab\there"}};
    s.searchMatchCase = false;
    s.searchWrapAround = true;
    return s;
}

// The defaults with the first `members` top-level members of the file taken from `full`, in the
// order the file holds them.
AppSettings KeptUpTo(const AppSettings& full, int members) {
    AppSettings s;
    s.appVersion = kAppVersion;
    if (members > 1) s.encoding = full.encoding;
    if (members > 2) s.encodingFavorites = full.encodingFavorites;
    if (members > 3) s.theme = full.theme;
    if (members > 4) s.language = full.language;
    if (members > 5) s.highlightChanges = full.highlightChanges;
    if (members > 6) {
        s.fontFamily = full.fontFamily;
        s.fontSize = full.fontSize;
        s.fontBold = full.fontBold;
        s.fontItalic = full.fontItalic;
    }
    if (members > 7) {
        s.dataInspectorVisible = full.dataInspectorVisible;
        s.structViewVisible = full.structViewVisible;
        s.overviewVisible = full.overviewVisible;
        s.stringsVisible = full.stringsVisible;
        s.byteArrayFormat = full.byteArrayFormat;
        s.endian = full.endian;
        s.numericBase = full.numericBase;
    }
    if (members > 8) s.recentFiles = full.recentFiles;
    if (members > 9) s.searchHistory = full.searchHistory;
    if (members > 10) {
        s.searchMatchCase = full.searchMatchCase;
        s.searchWrapAround = full.searchWrapAround;
    }
    return s;
}

struct Cut {
    const char* what;
    std::string after; // the file is cut right after the first occurrence of this text
    int kept;          // top-level members complete before the cut
};

void PrintTo(const Cut& cut, std::ostream* out) { *out << cut.what; }

class DamagedSettingsFile : public ::testing::TestWithParam<Cut> {
protected:
    void TearDown() override { SetStringTableLanguage(L"system"); }
    test::TempDir dir;
    std::wstring path = dir.File(L"zantor.settings.json");
};

TEST_P(DamagedSettingsFile, KeepsTheMembersReadWholeAndWritesTheFileBackWhole) {
    const Cut cut = GetParam();
    const AppSettings full = UsersSettings();
    const std::string text = FormatSettingsText(full);
    const std::size_t at = text.find(cut.after);
    ASSERT_NE(at, std::string::npos) << "the writer no longer writes " << cut.after;
    const std::string damaged = text.substr(0, at + cut.after.size());
    ASSERT_TRUE(WriteText(path, damaged));

    SettingsNotice notice = SettingsNotice::None;
    const AppSettings s = LoadSettingsAtStartup(path, &notice);

    const AppSettings expected = KeptUpTo(full, cut.kept);
    EXPECT_TRUE(s == expected) << "cut after " << damaged.size() << " of " << text.size() << " bytes";
    EXPECT_EQ(s.theme, expected.theme);
    EXPECT_EQ(s.language, expected.language);
    EXPECT_EQ(s.encoding, expected.encoding);
    EXPECT_EQ(s.fontSize, expected.fontSize);
    EXPECT_EQ(s.recentFiles, expected.recentFiles);
    EXPECT_EQ(StringTableLanguage(), expected.language);
    // Settings that are all defaults say so; otherwise the user is told that some were kept.
    AppSettings defaults;
    defaults.appVersion = kAppVersion;
    EXPECT_EQ(notice, s == defaults ? SettingsNotice::KeptBadCopy : SettingsNotice::KeptBadCopyReadPart);
    EXPECT_EQ(ReadText(BadSettingsCopyPath(path)), damaged);

    const std::string rewritten = ReadText(path);
    EXPECT_EQ(rewritten, FormatSettingsText(s));
    EXPECT_TRUE(test::JsonChecker::IsValid(rewritten));
    AppSettings reread;
    ASSERT_EQ(ReadSettingsFile(path, reread), SettingsReadResult::Ok);
    EXPECT_TRUE(reread == s);
    std::vector<std::wstring> files;
    for (const auto& entry : fs::directory_iterator(dir.Path())) files.push_back(entry.path().filename().wstring());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::wstring>{L"zantor.settings.json", L"zantor.settings.json.bad"}));
}

INSTANTIATE_TEST_SUITE_P(Cuts, DamagedSettingsFile,
                         ::testing::Values(Cut{"InsideTheFirstKey", "{\r\n  \"appVer", 0},
                                           Cut{"FirstValueBeforeItsComma", "\"appVersion\": \"v2.05\"", 0},
                                           Cut{"InsideANestedObject", "\"charset\": {", 1},
                                           Cut{"InsideAnArray", "\"encodingFavorites\": [\"utf8\",", 2},
                                           Cut{"InsideAString", "\"theme\": \"Bla", 3},
                                           Cut{"StringWholeCommaNotRead", "\"theme\": \"Black\"", 3},
                                           Cut{"RightAfterTheComma", "\"theme\": \"Black\",", 4},
                                           Cut{"InsideAWord", "\"highlightChanges\": fal", 5},
                                           Cut{"InsideANumber", "\"size\": 1", 6},
                                           Cut{"NumberWholeObjectOpen", "\"size\": 14", 6},
                                           Cut{"InsideAStringList", "\"recentFiles\": [\"C:\\\\a[1]\\\\b.bin\", ", 8},
                                           Cut{"InsideAStringHoldingBraces", "\"query\": \"x}", 9},
                                           Cut{"AllButTheClosingBrace", "\"wrapAround\": true\r\n  }", 10}),
                         [](const ::testing::TestParamInfo<Cut>& info) { return std::string(info.param.what); });

// Where each top-level member of the writer's text ends: the ',' or '}' after it. Each such member
// begins on a line of its own with two spaces before its key, and nothing else does.
std::vector<std::size_t> MemberEnds(const std::string& text) {
    std::vector<std::size_t> ends;
    for (std::size_t at = text.find("\r\n  \"", 1); at != std::string::npos; at = text.find("\r\n  \"", at + 1)) {
        if (at > 1) ends.push_back(at - 1);
    }
    ends.push_back(text.rfind('}'));
    return ends;
}

TEST(SettingsSalvage, EveryCutKeepsExactlyTheMembersThatEndedBeforeIt) {
    const AppSettings full = UsersSettings();
    const std::string text = FormatSettingsText(full);
    const std::vector<std::size_t> ends = MemberEnds(text);
    ASSERT_EQ(ends.size(), 11u) << "one end for each top-level member";
    EXPECT_EQ(text[ends.front()], ',');
    int partly = 0;
    for (std::size_t length = 0; length < text.size(); ++length) {
        // What the normal loader reads of the file closed after the last member that ended in time.
        AppSettings expected;
        std::size_t kept = 0;
        while (kept < ends.size() && ends[kept] < length) ++kept;
        if (kept > 0) {
            ASSERT_TRUE(ApplySettingsText(text.substr(0, ends[kept - 1]) + "}", expected));
            ASSERT_TRUE(expected == KeptUpTo(full, static_cast<int>(kept)));
        }

        AppSettings got;
        ApplySettingsJson(SalvageSettingsJson(text.substr(0, length)), got);
        ASSERT_TRUE(got == expected) << "cut after " << length << " of " << text.size() << " bytes:\n"
                                     << text.substr(0, length);
        if (kept > 1) ++partly;
    }
    EXPECT_GT(partly, 0);
}

struct SalvageCase {
    const char* text;
    const char* kept; // the object that comes out, as JSON
};

void PrintTo(const SalvageCase& c, std::ostream* out) { *out << c.text; }

class SalvageOfText : public ::testing::TestWithParam<SalvageCase> {};

TEST_P(SalvageOfText, KeepsTheWholeMembersBeforeTheDamage) {
    const SalvageCase c = GetParam();
    EXPECT_EQ(SalvageSettingsJson(c.text), Json::parse(c.kept)) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SalvageOfText,
    ::testing::Values(
        // A number cut short looks like a whole one: only what follows it tells.
        SalvageCase{R"({"fontSize": 1)", "{}"}, SalvageCase{R"({"fontSize": 12)", "{}"},
        SalvageCase{R"({"fontSize": 12 )", "{}"}, SalvageCase{R"({"fontSize": 12,)", R"({"fontSize": 12})"},
        SalvageCase{R"({"fontSize": 12 , "x)", R"({"fontSize": 12})"},
        SalvageCase{R"({"fontSize": 12, "theme": "a,b}", "list": [1, [2, ")", R"({"fontSize": 12, "theme": "a,b}"})"},
        SalvageCase{R"({"a": [1, [2]], "b": {"c": "}"}, "d": tru)", R"({"a": [1, [2]], "b": {"c": "}"}})"},
        SalvageCase{R"({"a": true, "b": true)", R"({"a": true})"},
        SalvageCase{R"({"q": "x\"}, \\", "r": 1})", R"({"q": "x\"}, \\", "r": 1})"},
        // Damage in the middle: reading stops there.
        SalvageCase{R"({"a": 1, "b": nul, "c": 2})", R"({"a": 1})"},
        SalvageCase{R"({"a": 1, "b" 2, "c": 3})", R"({"a": 1})"},
        SalvageCase{R"({"a": 1, "b": [1}, "c": 3})", R"({"a": 1})"}, SalvageCase{R"({"a": 1 "b": 2})", "{}"},
        // The later of two equal keys, as when the whole file is read.
        SalvageCase{R"({"a": 1, "a": 2, "b)", R"({"a": 2})"},
        SalvageCase{"\xEF\xBB\xBF{\"a\": \"\xC3\xA9\",", "{\"a\": \"\xC3\xA9\"}"},
        // Nothing that opens an object.
        SalvageCase{"", "{}"}, SalvageCase{"{", "{}"}, SalvageCase{"[1, 2]", "{}"},
        SalvageCase{"\"theme\": \"Black\",", "{}"}));

} // namespace
} // namespace ztr

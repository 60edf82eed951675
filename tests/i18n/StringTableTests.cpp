/*
 * Checks how a text is found for a key: first in the file of the language in effect, then in
 * en-US, then in the texts built into the program, and last as the key itself. Files are read when
 * a lookup needs them and the result is remembered, even for a missing file, until the base
 * directory changes. The fixture writes small language files into a temporary directory; the last
 * test uses the shared table with the shipped files instead.
 */
#include "i18n/EmbeddedTexts.h"
#include "i18n/StringTable.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ztr {
namespace {

// Gives each test its own table over three small files. only.english is in en-US alone and fr-FR
// has no app.title, so a lookup can be made to fall through to a chosen level.
class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(StringsDir());
        Write(L"en-US", "app.title = Zantor\nonly.english = English only\ngreeting = Hello\n");
        Write(L"de-DE", "app.title = Zantor DE\ngreeting = Hallo\n");
        Write(L"fr-FR", "greeting = Bonjour\n");
        table.SetBaseDirectory(dir.Path().wstring());
        // The resolver reads the member when it is called, so a test changes the display language
        // by assigning systemLanguage, without telling the table.
        table.SetSystemLanguageResolver([this] { return systemLanguage; });
    }

    std::filesystem::path StringsDir() const { return dir.Path() / L"resources" / L"strings"; }
    void Write(const std::wstring& tag, const std::string& text) {
        // A failed assertion here leaves just this helper; the calling test goes on, marked as
        // failed.
        ASSERT_TRUE(test::WriteFileBytes((StringsDir() / (tag + L".txt")).wstring(),
                                         std::vector<std::uint8_t>(text.begin(), text.end())));
    }

    test::TempDir dir;
    StringTable table;
    std::wstring systemLanguage = L"en-US";
};

TEST_F(StringTableTest, FallsBackToEnglishThenToTheKey) {
    table.SetLanguage(L"de-DE");
    EXPECT_EQ(table.Lookup("greeting"), L"Hallo");
    EXPECT_EQ(table.Lookup("only.english"), L"English only");
    EXPECT_EQ(table.Lookup("no.such.key"), L"no.such.key");
}

// The texts of the shipped en-US file are built into the program: a missing or damaged file never
// turns the window into keys, and the program says once which file it could not use.
TEST_F(StringTableTest, BuiltInEnglishStandsInForMissingOrDamagedFiles) {
    table.SetLanguage(L"de-DE");
    // Only in the shipped en-US file, not in this test's.
    const TextMap builtIn = ParseLanguageText(DecodeLanguageFileBytes(std::string(EmbeddedFallbackTexts())));
    ASSERT_TRUE(builtIn.count("menu.file.open"));
    EXPECT_EQ(table.Lookup("menu.file.open"), builtIn.at("menu.file.open"));
    // A key that is absent from a readable file is no file problem, so nothing is reported yet.
    EXPECT_EQ(table.TakeFileProblem(), L"");

    // One entry is malformed and the other is sound, to show that damage costs the one text and
    // not the whole file.
    Write(L"fr-FR", "greeting = Bonjour \xFF\xFE\nmenu.file.open = Ouvrir\n");
    std::filesystem::remove(StringsDir() / L"en-US.txt");
    // Changing the directory and setting it back drops what was read above, so the damaged and the
    // removed file are met afresh.
    table.SetBaseDirectory(L"");
    table.SetBaseDirectory(dir.Path().wstring());
    table.SetLanguage(L"fr-FR");
    EXPECT_EQ(table.Lookup("menu.file.open"), L"Ouvrir");
    // The garbled text is left to the fallbacks: en-US is missing, so the built-in text or the key.
    EXPECT_EQ(table.Lookup("greeting"), L"greeting");
    // fr-FR has no app.title and en-US.txt is gone, so this comes from the built-in texts.
    EXPECT_EQ(table.Lookup("app.title"), L"Zantor");
    // Each call takes one problem off, in the order the lookups met them, and an empty string
    // means none is left.
    EXPECT_EQ(table.TakeFileProblem(), (StringsDir() / L"fr-FR.txt").wstring());
    EXPECT_EQ(table.TakeFileProblem(), (StringsDir() / L"en-US.txt").wstring());
    EXPECT_EQ(table.TakeFileProblem(), L"");
    EXPECT_EQ(table.Lookup("app.title"), L"Zantor");
    EXPECT_EQ(table.TakeFileProblem(), L"") << "each file is told once";
}

TEST_F(StringTableTest, KeyFallbackWidensEachByte) {
    // The key is not decoded as UTF-8: the bytes C3 and A9 become two characters, not one accented
    // letter.
    EXPECT_EQ(table.Lookup("caf\xC3\xA9"), std::wstring(L"caf\u00C3\u00A9"));
}

TEST_F(StringTableTest, SystemFollowsTheDisplayLanguageAtEveryLookup) {
    table.SetLanguage(L"system");
    EXPECT_EQ(table.Language(), L"system");
    systemLanguage = L"fr-FR";
    EXPECT_EQ(table.EffectiveLanguage(), L"fr-FR");
    EXPECT_EQ(table.Lookup("greeting"), L"Bonjour");
    systemLanguage = L"de-DE";
    EXPECT_EQ(table.Lookup("greeting"), L"Hallo");
    // A resolver result that matches no catalogue tag counts as en-US.
    systemLanguage = L"not a tag";
    EXPECT_EQ(table.EffectiveLanguage(), L"en-US");
}

TEST_F(StringTableTest, LanguageIsNormalisedWhenSet) {
    table.SetLanguage(L"Japanese");
    EXPECT_EQ(table.Language(), L"ja-JP");
    table.SetLanguage(L"xx-YY");
    EXPECT_EQ(table.Language(), L"system");
    table.SetLanguage(L"de");
    EXPECT_EQ(table.Language(), L"de-DE");
}

TEST_F(StringTableTest, EachFileIsReadOnceAlsoWhenMissing) {
    table.SetLanguage(L"de-DE");
    // Has no effect yet, since the resolver matters only once the language is "system".
    table.SetSystemLanguageResolver([] { return std::wstring(L"it-IT"); });
    EXPECT_EQ(table.Lookup("greeting"), L"Hallo");
    Write(L"de-DE", "greeting = Changed\n");
    EXPECT_EQ(table.Lookup("greeting"), L"Hallo");

    table.SetLanguage(L"system"); // it-IT has no file yet
    EXPECT_EQ(table.Lookup("greeting"), L"Hello");
    Write(L"it-IT", "greeting = Ciao\n");
    // The absence of the file was remembered, so writing it now changes nothing until the
    // directory is set again.
    EXPECT_EQ(table.Lookup("greeting"), L"Hello");

    // A new base directory starts afresh.
    table.SetBaseDirectory(L"");
    table.SetBaseDirectory(dir.Path().wstring());
    EXPECT_EQ(table.Lookup("greeting"), L"Ciao");
}

TEST(SharedStringTableTest, ShippedFilesAreFoundBesideTheExecutable) {
    // The tests run in the executable's directory, where the build copies "resources".
    SetStringTableBaseDirectory(L"");
    SetStringTableLanguage(L"en-US");
    EXPECT_EQ(EffectiveLanguage(), L"en-US");
    EXPECT_EQ(LookupText("app.title"), L"Zantor");
    SetStringTableLanguage(L"de-DE");
    EXPECT_EQ(StringTableLanguage(), L"de-DE");
    EXPECT_NE(LookupText("menu.file.open"), LookupText("menu.file.save"));
    EXPECT_EQ(LookupText("no.such.key"), L"no.such.key");
    // The shared table outlives this test, so its language is put back for the tests that follow.
    SetStringTableLanguage(L"system");
}

} // namespace
} // namespace ztr

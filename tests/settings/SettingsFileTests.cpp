#include "JsonChecker.h"
#include "RandomSettings.h"

#include "base/UniqueHandle.h"
#include "i18n/StringTable.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStartup.h"
#include "settings/SettingsText.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ztr {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::wstring& path) {
    const std::vector<std::uint8_t> bytes = test::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool WriteText(const std::wstring& path, const std::string& text) {
    return test::WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The settings file and any temporary file of ours (Wine's ReplaceFileW may leave one of its own).
std::vector<fs::path> FilesIn(const fs::path& directory) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const fs::path name = entry.path().filename();
        if (name == L"zantor.settings.json" || name.wstring().rfind(L"Zantor-", 0) == 0) files.push_back(name);
    }
    return files;
}

class SettingsFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::wstring path = dir.File(L"zantor.settings.json");
};

TEST_F(SettingsFileTest, SaveThenLoadRoundTripsRandomRecords) {
    std::mt19937 random(99);
    for (int i = 0; i < 25; ++i) {
        const AppSettings original = test::RandomAppSettings(random);
        ASSERT_TRUE(SaveSettings(original, path));
        const std::string written = ReadText(path);
        EXPECT_EQ(written, FormatSettingsText(original));
        EXPECT_TRUE(test::JsonChecker::IsValid(written));
        AppSettings read;
        ASSERT_TRUE(LoadSettings(read, path));
        ASSERT_TRUE(read == original) << written;
    }
    // Every replacement cleaned up after itself.
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<fs::path>{L"zantor.settings.json"});
}

TEST_F(SettingsFileTest, SaveReplacesAFileThatAReaderHoldsOpen) {
    ASSERT_TRUE(WriteText(path, "old"));
    // How LoadSettings (in this or another instance) opens the file.
    UniqueHandle reader(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(reader);
    AppSettings s;
    s.theme = 0;
    ASSERT_TRUE(SaveSettings(s, path));
    reader.Reset();
    EXPECT_EQ(ReadText(path), FormatSettingsText(s));
}

TEST_F(SettingsFileTest, FailedReplaceKeepsTheOldFileWhole) {
    ASSERT_TRUE(WriteText(path, "{\"theme\": \"Black\"}"));
    // A handle without delete sharing blocks the replacement.
    UniqueHandle blocker(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(blocker);
    std::wstring diagnostic;
    EXPECT_FALSE(SaveSettings(AppSettings{}, path, &diagnostic));
    EXPECT_EQ(diagnostic, L"Failed to save settings: " + path);
    blocker.Reset();
    EXPECT_EQ(ReadText(path), "{\"theme\": \"Black\"}");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<fs::path>{L"zantor.settings.json"});
}

TEST_F(SettingsFileTest, SaveIntoMissingDirectoryFails) {
    const std::wstring missing = dir.File(L"no-such-dir\\zantor.settings.json");
    std::wstring diagnostic;
    EXPECT_FALSE(SaveSettings(AppSettings{}, missing, &diagnostic));
    EXPECT_EQ(diagnostic, L"Failed to open settings file for writing: " + missing);
}

TEST_F(SettingsFileTest, LoadOfMissingFileFailsAndKeepsTheRecord) {
    AppSettings s;
    s.theme = 2;
    s.recentFiles = {L"kept"};
    EXPECT_FALSE(LoadSettings(s, path));
    EXPECT_EQ(s.theme, 2u);
    EXPECT_EQ(s.recentFiles, std::vector<std::wstring>{L"kept"});
}

TEST_F(SettingsFileTest, LoadReadsAFileWithByteOrderMark) {
    ASSERT_TRUE(WriteText(path, "\xEF\xBB\xBF{\"theme\": \"Light\", \"font\": {\"family\": \"Caf\xC3\xA9\"}}"));
    AppSettings s;
    ASSERT_TRUE(LoadSettings(s, path));
    EXPECT_EQ(s.theme, 0u);
    EXPECT_EQ(s.fontFamily, L"Caf\u00E9");
    ASSERT_TRUE(SaveSettings(s, path));
    EXPECT_EQ(ReadText(path).substr(0, 3), "{\r\n");
}

class SettingsStartupTest : public SettingsFileTest {
protected:
    void TearDown() override { SetStringTableLanguage(L"system"); }
};

TEST_F(SettingsStartupTest, FirstStartWritesTheDefaults) {
    const AppSettings s = LoadSettingsAtStartup(path);
    AppSettings expected;
    expected.appVersion = L"v2.05";
    EXPECT_TRUE(s == expected);
    EXPECT_EQ(ReadText(path), FormatSettingsText(expected));
    EXPECT_EQ(StringTableLanguage(), L"system");
}

TEST_F(SettingsStartupTest, FileOfAnotherVersionIsReadAndRewritten) {
    ASSERT_TRUE(WriteText(path, "{\n\"theme\": \"Black\",\n\"language\": \"de\"\n}\n"));
    const AppSettings s = LoadSettingsAtStartup(path);
    EXPECT_EQ(s.theme, 3u);
    EXPECT_EQ(s.language, L"de-DE");
    EXPECT_EQ(s.appVersion, L"v2.05");
    EXPECT_EQ(StringTableLanguage(), L"de-DE");
    EXPECT_EQ(ReadText(path), FormatSettingsText(s));
}

TEST_F(SettingsStartupTest, FileOfThisVersionIsNotRewritten) {
    const std::string text =
        "{\"appVersion\": \"v2.05\", \"theme\": \"Light\", \"font\": {\"family\": \"\", \"size\": 0}}";
    ASSERT_TRUE(WriteText(path, text));
    const AppSettings s = LoadSettingsAtStartup(path);
    EXPECT_EQ(s.theme, 0u);
    EXPECT_EQ(s.fontFamily, L"Consolas");
    EXPECT_EQ(s.fontSize, 12.0f);
    EXPECT_EQ(ReadText(path), text);
}

TEST_F(SettingsStartupTest, UnreadableFileIsKeptAndDefaultsAreUsed) {
    const std::string text = "{\"theme\": \"Black\", \"language\": \"fr-FR\"}";
    ASSERT_TRUE(WriteText(path, text));
    UniqueHandle exclusive(
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(exclusive);
    const AppSettings s = LoadSettingsAtStartup(path);
    exclusive.Reset();
    EXPECT_EQ(s.theme, 1u);
    EXPECT_EQ(s.language, L"system");
    EXPECT_EQ(StringTableLanguage(), L"system");
    EXPECT_EQ(ReadText(path), text);
}

TEST_F(SettingsStartupTest, UnwritableLocationStillGivesDefaults) {
    const AppSettings s = LoadSettingsAtStartup(dir.File(L"missing\\zantor.settings.json"));
    EXPECT_EQ(s.appVersion, L"v2.05");
    EXPECT_EQ(s.theme, 1u);
    EXPECT_FALSE(fs::exists(dir.Path() / L"missing"));
}

} // namespace
} // namespace ztr

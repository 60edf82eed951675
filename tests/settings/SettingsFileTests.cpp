/*
 * Checks saving, loading, start-up and merging of settings, mostly against real files in a scratch
 * directory. File contents are compared byte for byte with FormatSettingsText and records by
 * equality, so both the written form and its meaning are pinned. SettingsFileTest owns the
 * directory and the path; the start-up and merge fixtures derive from it and also reset the string
 * table's language, which LoadSettingsAtStartup changes. Some tests hold a handle or a thread of
 * their own to act as another program using the file.
 */
#include "JsonChecker.h"
#include "RandomSettings.h"

#include "base/UniqueHandle.h"
#include "i18n/StringTable.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLock.h"
#include "settings/SettingsMerge.h"
#include "settings/SettingsStartup.h"
#include "settings/SettingsText.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace ztr {
namespace {

namespace fs = std::filesystem;

// The bytes go into the string one for one, so a comparison also sees line endings and a byte
// order mark.
std::string ReadText(const std::wstring& path) {
    const std::vector<std::uint8_t> bytes = test::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool WriteText(const std::wstring& path, const std::string& text) {
    return test::WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The settings file and any temporary file of ours (Wine's ReplaceFileW may leave one of its own).
std::vector<fs::path> FilesIn(const fs::path& directory) {
    // Holds bare names without the directory. A kept copy ending in .bad matches the first prefix
    // too, so a test that expects the single settings file also proves that no such copy was made.
    // The iterator promises no order, which is harmless while the expected list has one entry.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const fs::path name = entry.path().filename();
        if (name.wstring().rfind(L"zantor.settings.json", 0) == 0 || name.wstring().rfind(L"Zantor-", 0) == 0)
            files.push_back(name);
    }
    return files;
}

class SettingsFileTest : public ::testing::Test {
protected:
    // Must stay declared before path, whose initializer calls dir.File.
    test::TempDir dir;
    std::wstring path = dir.File(L"zantor.settings.json");
};

TEST_F(SettingsFileTest, SaveThenLoadRoundTripsRandomRecords) {
    std::mt19937 random(99);
    // The fixed seed makes a failure repeatable. The first pass creates the file and the later
    // ones replace it, so both ways of saving are covered. Each record is read into a fresh
    // default one, where a value lost on the way shows up as a difference.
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

// Sharing delete access is what lets Windows replace a file while another handle is open on it.
// The test depends on this flag in the reader's share mode.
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
    // The message tells a failed replacement apart from a file that could not be opened for
    // writing, which has its own text in the next test. The old content and the single file name
    // further down show that a failed save leaves neither a half-written file nor a temporary one.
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

// The record starts with values other than the defaults, so the test would notice a load that
// resets the caller's record before it finds that there is no file.
TEST_F(SettingsFileTest, LoadOfMissingFileFailsAndKeepsTheRecord) {
    AppSettings s;
    s.theme = 2;
    s.recentFiles = {L"kept"};
    EXPECT_FALSE(LoadSettings(s, path));
    EXPECT_EQ(s.theme, 2u);
    EXPECT_EQ(s.recentFiles, std::vector<std::wstring>{L"kept"});
}

TEST_F(SettingsFileTest, LoadReadsAFileWithByteOrderMark) {
    // The three leading bytes are the UTF-8 byte order mark, and C3 A9 is the two-byte form of
    // U+00E9, which must come back as one character.
    ASSERT_TRUE(WriteText(path, "\xEF\xBB\xBF{\"theme\": \"Light\", \"font\": {\"family\": \"Caf\xC3\xA9\"}}"));
    AppSettings s;
    ASSERT_TRUE(LoadSettings(s, path));
    EXPECT_EQ(s.theme, 0u);
    EXPECT_EQ(s.fontFamily, L"Caf\u00E9");
    ASSERT_TRUE(SaveSettings(s, path));
    // The mark is not carried over: a saved file starts directly with the brace.
    EXPECT_EQ(ReadText(path).substr(0, 3), "{\r\n");
}

class SettingsStartupTest : public SettingsFileTest {
protected:
    // Start-up sets the language of the string table, which outlives the fixture. Without the
    // reset a test that loads de-DE would leave it for the next one. TearDown also runs after a
    // failed ASSERT.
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

// A file without an appVersion counts as one of another version. It is read first, then written
// back in the writer's own layout with the current version, and the short tag de becomes de-DE on
// the way.
TEST_F(SettingsStartupTest, FileOfAnotherVersionIsReadAndRewritten) {
    ASSERT_TRUE(WriteText(path, "{\n\"theme\": \"Black\",\n\"language\": \"de\"\n}\n"));
    const AppSettings s = LoadSettingsAtStartup(path);
    EXPECT_EQ(s.theme, 3u);
    EXPECT_EQ(s.language, L"de-DE");
    EXPECT_EQ(s.appVersion, L"v2.05");
    EXPECT_EQ(StringTableLanguage(), L"de-DE");
    EXPECT_EQ(ReadText(path), FormatSettingsText(s));
}

// The text is on one line, unlike the writer's layout, so any rewrite would change its bytes. The
// empty family and the zero size are replaced by Consolas and 12 in memory, and even that
// correction does not cause a write.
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
    // A share mode of 0 refuses every other open, so the file exists but cannot be read. Start-up
    // must not treat this like a missing file and write defaults over it.
    UniqueHandle exclusive(
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(exclusive);
    const AppSettings s = LoadSettingsAtStartup(path);
    // The exclusive handle has to be closed before ReadText can open the file.
    exclusive.Reset();
    EXPECT_EQ(s.theme, 1u);
    EXPECT_EQ(s.language, L"system");
    EXPECT_EQ(StringTableLanguage(), L"system");
    EXPECT_EQ(ReadText(path), text);
}

// The parent directory does not exist, so the defaults cannot be written. The record is still
// usable, and start-up does not create the directory by itself.
TEST_F(SettingsStartupTest, UnwritableLocationStillGivesDefaults) {
    const AppSettings s = LoadSettingsAtStartup(dir.File(L"missing\\zantor.settings.json"));
    EXPECT_EQ(s.appVersion, L"v2.05");
    EXPECT_EQ(s.theme, 1u);
    EXPECT_FALSE(fs::exists(dir.Path() / L"missing"));
}

// The same call fails while the file exists and succeeds once it is removed, so the result depends
// on the file's presence alone.
TEST_F(SettingsFileTest, CreateNewNeverReplacesAFile) {
    ASSERT_TRUE(WriteText(path, "{\"theme\": \"Black\"}"));
    EXPECT_FALSE(SaveSettings(AppSettings{}, path, nullptr, SettingsWriteMode::CreateNew));
    EXPECT_EQ(ReadText(path), "{\"theme\": \"Black\"}");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<fs::path>{L"zantor.settings.json"});
    fs::remove(path);
    ASSERT_TRUE(SaveSettings(AppSettings{}, path, nullptr, SettingsWriteMode::CreateNew));
    EXPECT_EQ(ReadText(path), FormatSettingsText(AppSettings{}));
}

// The text ends inside the recentFiles array. The theme is followed by a comma and so counts as
// whole; the array was not closed, so even its one complete entry is dropped.
TEST_F(SettingsStartupTest, UnparsableFileIsKeptAsBadAndReplacedByWhatWasReadWhole) {
    const std::string broken = "{\"theme\": \"Black\", \"recentFiles\": [\"C:\\\\a.bin\"";
    ASSERT_TRUE(WriteText(path, broken));
    SettingsNotice notice = SettingsNotice::None;
    const AppSettings s = LoadSettingsAtStartup(path, &notice);
    EXPECT_EQ(notice, SettingsNotice::KeptBadCopyReadPart);
    EXPECT_EQ(s.theme, 3u);
    EXPECT_TRUE(s.recentFiles.empty());
    EXPECT_EQ(ReadText(BadSettingsCopyPath(path)), broken);
    EXPECT_EQ(BadSettingsCopyPath(path), dir.File(L"zantor.settings.json.bad"));
    EXPECT_EQ(ReadText(path), FormatSettingsText(s));
}

TEST_F(SettingsStartupTest, AFileThatAppearsMomentsLaterIsReadNotOverwritten) {
    AppSettings other;
    other.appVersion = L"v2.05";
    other.theme = 3;
    other.recentFiles = {L"C:\\other.bin"};
    // Written while start-up looks for the file: as soon as it holds the settings lock.
    std::thread writer([&] {
        const std::wstring name = SettingsFileLock::MutexName(path);
        // The mutex cannot be opened until start-up creates it, and a wait of 0 that times out
        // means another thread owns it now. If the wait succeeds, this thread has become the owner
        // and must release it, or start-up would block. After 5000 tries the loop gives up, so
        // join cannot hang on it.
        for (int i = 0; i < 5000; ++i) {
            UniqueHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()));
            if (mutex && WaitForSingleObject(mutex.Get(), 0) == WAIT_TIMEOUT) break;
            if (mutex) ReleaseMutex(mutex.Get());
            Sleep(1);
        }
        SaveSettings(other, path);
    });
    const AppSettings s = LoadSettingsAtStartup(path);
    writer.join();
    // Defaults would give theme 1 and no recent files, so these values can come only from the
    // other writer's file.
    EXPECT_EQ(s.theme, 3u);
    EXPECT_EQ(s.recentFiles, other.recentFiles);
    EXPECT_EQ(ReadText(path), FormatSettingsText(other));
}

// Inherits the language reset, which the tests here need when they call LoadSettingsAtStartup.
class SettingsMergeTest : public SettingsStartupTest {};

TEST(SettingsMerge, OnlyThisInstancesChangesAreApplied) {
    AppSettings base;
    base.recentFiles = {L"C:\\old1", L"C:\\old2"};
    base.searchHistory = {{L"text", L"q1"}};
    AppSettings mine = base;
    mine.recentFiles.insert(mine.recentFiles.begin(), L"C:\\mine");
    mine.searchHistory.insert(mine.searchHistory.begin(), {L"hex", L"00 ff"});
    mine.fontSize = 20.0f;
    mine.encoding = EncodingId::ShiftJis; // the charset form of the encoding object
    AppSettings disk = base;
    disk.recentFiles.insert(disk.recentFiles.begin(), L"C:\\theirs");
    disk.theme = 3;
    disk.fontBold = true;
    disk.searchHistory.insert(disk.searchHistory.begin(), {L"text", L"theirs"});

    // The merge compares mine with base to find this instance's changes and applies them to disk.
    // The font size went from its default to 20 here, so 20 wins; the theme is the same in base
    // and mine, so the 3 on disk stays. New list entries of this instance go in front of those the
    // other one added.
    const AppSettings merged = MergeSettings(base, mine, disk);
    EXPECT_EQ(merged.recentFiles, (std::vector<std::wstring>{L"C:\\mine", L"C:\\theirs", L"C:\\old1", L"C:\\old2"}));
    EXPECT_EQ(merged.searchHistory,
              (std::vector<SearchHistoryEntry>{{L"hex", L"00 ff"}, {L"text", L"theirs"}, {L"text", L"q1"}}));
    EXPECT_EQ(merged.theme, 3u);
    EXPECT_TRUE(merged.fontBold);
    EXPECT_EQ(merged.fontSize, 20.0f);
    EXPECT_EQ(merged.encoding, EncodingId::ShiftJis);
    // Nothing changed here: the file stays as it is.
    EXPECT_TRUE(MergeSettings(base, base, disk) == disk);
}

TEST(SettingsMerge, ReopeningAnOlderFileMovesItToTheFront) {
    AppSettings base;
    base.recentFiles = {L"C:\\a", L"C:\\b", L"C:\\c"};
    AppSettings mine = base;
    mine.recentFiles = {L"C:\\c", L"C:\\a", L"C:\\b"};
    AppSettings disk = base;
    disk.recentFiles = {L"C:\\x", L"C:\\A", L"C:\\b", L"C:\\c"};
    // Only C:\c moved to the front here, so it leaves its old place and leads the list. The other
    // two merely shifted down and keep the order on disk, behind C:\x, and C:\A keeps the spelling
    // on disk without a second entry for C:\a.
    EXPECT_EQ(MergeSettings(base, mine, disk).recentFiles,
              (std::vector<std::wstring>{L"C:\\c", L"C:\\x", L"C:\\A", L"C:\\b"}));
}

TEST_F(SettingsMergeTest, TwoInstancesKeepEachOthersRecentFiles) {
    AppSettings seed;
    seed.appVersion = L"v2.05";
    seed.recentFiles = {L"C:\\seed"};
    ASSERT_TRUE(SaveSettings(seed, path));
    // Both instances load before either saves, so each base holds the seed alone. Every instance
    // needs its own base, as that is what its later changes are measured against.
    AppSettings a = LoadSettingsAtStartup(path), aBase = a;
    AppSettings b = LoadSettingsAtStartup(path), bBase = b;

    a.recentFiles.insert(a.recentFiles.begin(), L"C:\\a");
    ASSERT_TRUE(SaveSettingsChanges(a, aBase, path));
    b.recentFiles.insert(b.recentFiles.begin(), L"C:\\b");
    b.theme = 0;
    ASSERT_TRUE(SaveSettingsChanges(b, bBase, path));
    EXPECT_EQ(b.recentFiles, (std::vector<std::wstring>{L"C:\\b", L"C:\\a", L"C:\\seed"}));

    // Changes one flag only, yet the save also brings B's recent file into A's record. Afterwards
    // the base equals the record, so the next save starts from what is now in the file.
    a.fontItalic = true;
    ASSERT_TRUE(SaveSettingsChanges(a, aBase, path));
    EXPECT_EQ(a.recentFiles, (std::vector<std::wstring>{L"C:\\b", L"C:\\a", L"C:\\seed"}));
    EXPECT_TRUE(aBase == a);
    AppSettings file;
    ASSERT_EQ(ReadSettingsFile(path, file), SettingsReadResult::Ok);
    EXPECT_EQ(file.recentFiles, a.recentFiles);
    EXPECT_EQ(file.theme, 0u) << "B's theme stays although A never saw it";
    EXPECT_TRUE(file.fontItalic);
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<fs::path>{L"zantor.settings.json"});
}

TEST_F(SettingsMergeTest, AFailedSaveSaysSoAndKeepsTheChangesForTheNextSave) {
    const std::wstring missing = dir.File(L"missing\\zantor.settings.json");
    AppSettings s, base;
    s.theme = 3;
    SettingsNotice notice = SettingsNotice::None;
    EXPECT_FALSE(SaveSettingsChanges(s, base, missing, &notice));
    EXPECT_EQ(notice, SettingsNotice::SaveFailed);
    // The base must not advance on a failed save. It still holds theme 1, so the retry sees the
    // change from 1 to 3; a base already at 3 would show no difference and the change would be
    // lost.
    EXPECT_EQ(base.theme, 1u);
    ASSERT_TRUE(fs::create_directory(dir.Path() / L"missing"));
    EXPECT_TRUE(SaveSettingsChanges(s, base, missing, &notice));
    EXPECT_EQ(notice, SettingsNotice::None);
    AppSettings file;
    ASSERT_EQ(ReadSettingsFile(missing, file), SettingsReadResult::Ok);
    EXPECT_EQ(file.theme, 3u);
}

// Nothing in this text can be salvaged, so the notice is KeptBadCopy and not the one for a partly
// read file. The save itself still succeeds.
TEST_F(SettingsMergeTest, AnUnparsableFileIsKeptBeforeASaveReplacesIt) {
    ASSERT_TRUE(WriteText(path, "not json"));
    AppSettings s, base;
    s.theme = 2;
    SettingsNotice notice = SettingsNotice::None;
    EXPECT_TRUE(SaveSettingsChanges(s, base, path, &notice));
    EXPECT_EQ(notice, SettingsNotice::KeptBadCopy);
    EXPECT_EQ(ReadText(BadSettingsCopyPath(path)), "not json");
    EXPECT_EQ(ReadText(path), FormatSettingsText(s));
}

} // namespace
} // namespace ztr

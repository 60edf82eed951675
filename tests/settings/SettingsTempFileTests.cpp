// Temporary files that killed settings saves leave beside the settings file: cleared away at start-up
// and before each save, while the file of a save in progress, in this or another process, stays.
#include "base/TempFile.h"
#include "base/UniqueHandle.h"
#include "base/WriteAll.h"
#include "i18n/StringTable.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLock.h"
#include "settings/SettingsStartup.h"
#include "settings/SettingsTempFiles.h"
#include "settings/SettingsText.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ztr {
namespace {

namespace fs = std::filesystem;

bool WriteText(const std::wstring& path, const std::string& text) {
    return test::WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string ReadText(const std::wstring& path) {
    const std::vector<std::uint8_t> bytes = test::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Folders are listed along with files. The order of a directory_iterator is unspecified, so the
// names are sorted to compare as a whole list with Sorted.
std::vector<std::wstring> Names(const fs::path& directory) {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring Name(const std::wstring& path) { return fs::path(path).filename().wstring(); }

std::wstring ChildPath() {
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return (fs::path(self).parent_path() / L"settings_stress_child.exe").wstring();
}

// What tells a save in progress apart: while any handle without delete sharing is open, in this or
// another process, the file can neither be opened alone nor deleted.
bool OpenFilesAreProtected(const fs::path& directory) {
    const std::wstring probe = (directory / L"probe.bin").wstring();
    bool protectedFile = true;
    // One round per way of holding: sharing nothing, then sharing reads and writes but not
    // deletion. CREATE_ALWAYS lets the second round reuse the file that the first one left.
    for (const DWORD sharing : {DWORD{0}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
        UniqueHandle holder(CreateFileW(probe.c_str(), GENERIC_WRITE, sharing, nullptr, CREATE_ALWAYS, 0, nullptr));
        UniqueHandle alone(CreateFileW(probe.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        // DeleteFileW runs just when the exclusive open has failed, because && stops at the first
        // false; it has to fail as well for the file to count as protected.
        protectedFile = protectedFile && holder && !alone && !DeleteFileW(probe.c_str());
    }
    DeleteFileW(probe.c_str());
    return protectedFile;
}

// Starts a process of ours that holds `file` (inherited) and does nothing until it is ended.
UniqueHandle HoldInAnotherProcess(HANDLE file) {
    // The child inherits the handle itself, so the file stays open after this process closes its
    // own. An empty result means that the handle could not be made inheritable or the process not
    // started.
    if (!SetHandleInformation(file, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) return {};
    const std::wstring child = ChildPath();
    std::wstring commandLine = L"\"" + child + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Suspended, the child does not reach wmain; running, it would find no arguments, return 255
    // and so close the inherited handle at once.
    const BOOL started = CreateProcessW(child.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                                        nullptr, nullptr, &startup, &info);
    // Cleared again so that processes started later do not inherit the handle and keep the file
    // open.
    SetHandleInformation(file, HANDLE_FLAG_INHERIT, 0);
    if (!started) return {};
    CloseHandle(info.hThread);
    return UniqueHandle(info.hProcess);
}

void EndProcess(UniqueHandle& process) {
    TerminateProcess(process.Get(), 0);
    // TerminateProcess does not wait for the end, and the inherited handles stay open until the
    // process is gone. A caller that looks at the files next needs that to have happened.
    WaitForSingleObject(process.Get(), 30000);
    process.Reset();
}

bool SetLastWrite(const std::wstring& path, std::uint64_t time) {
    UniqueHandle file(
        CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    FILETIME stamp{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    return file && SetFileTime(file.Get(), nullptr, nullptr, &stamp);
}

// The theme number also goes into the recent file, so Record(3) lists C:\data\3.bin and a test can
// tell from either field which record was loaded. The number has to stay within 0 to 3: others
// have no theme name and would not survive a save.
AppSettings Record(std::uint32_t theme) {
    AppSettings s;
    s.appVersion = kAppVersion;
    s.theme = theme;
    s.recentFiles = {L"C:\\data\\" + std::to_wstring(theme) + L".bin"};
    return s;
}

class SettingsTempFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OpenFilesAreProtected(dir.Path()))
            GTEST_SKIP() << "this system lets a file that another handle holds without delete sharing be opened "
                            "alone or deleted, so a save in progress cannot be told from a killed one";
        ASSERT_TRUE(fs::exists(ChildPath())) << "settings_stress_child.exe is not beside the tests";
    }
    // Puts the string table back on the system language, so that a start-up in one test cannot
    // affect the next.
    void TearDown() override { SetStringTableLanguage(L"system"); }

    std::wstring Temp(unsigned attempt) const { return dir.File(MakeTempFileName(attempt, prefix)); }

    // The order matters: members are initialised as declared, path needs dir and prefix needs
    // path.
    test::TempDir dir;
    std::wstring path = dir.File(L"zantor.settings.json");
    std::wstring prefix = SettingsTempFilePrefix(path);
};

TEST(SettingsTempFileNames, MatchOnlyWhatTheSaveNamesItsFiles) {
    const std::wstring prefix = SettingsTempFilePrefix(L"C:\\Zantor\\zantor.settings.json");
    EXPECT_EQ(prefix, L"zantor.settings.json.");
    for (unsigned attempt = 0; attempt < 64; ++attempt) {
        const std::wstring name = MakeTempFileName(attempt, prefix);
        EXPECT_TRUE(IsTempFileName(name, prefix)) << name;
        EXPECT_TRUE(IsTempFileName(name, L"ZANTOR.SETTINGS.JSON.")) << "file names compare without case";
        EXPECT_FALSE(IsTempFileName(name)) << "a document save's name is another";
        EXPECT_FALSE(IsTempFileName(name, L"other.settings.json."));
        EXPECT_TRUE(IsTempFileName(MakeTempFileName(attempt)));
    }
    // Near misses: no digits, 15 or 17 of them instead of 16, lower-case digits, three digits
    // after the hyphen, an underscore, a G, a further extension, .TMP, a missing dot, a letter in
    // front. The prefix is compared without case, but the digits and .tmp are not.
    for (const wchar_t* name :
         {L"zantor.settings.json.tmp", L"zantor.settings.json.bad", L"zantor.settings.json.0123456789ABCDE-00.tmp",
          L"zantor.settings.json.0123456789ABCDEF0-00.tmp", L"zantor.settings.json.0123456789abcdef-00.tmp",
          L"zantor.settings.json.0123456789ABCDEF-000.tmp", L"zantor.settings.json.0123456789ABCDEF_00.tmp",
          L"zantor.settings.json.0123456789ABCDEG-00.tmp", L"zantor.settings.json.0123456789ABCDEF-00.tmp.bak",
          L"zantor.settings.json.0123456789ABCDEF-00.TMP", L"zantor.settings.json0123456789ABCDEF-00.tmp",
          L"xzantor.settings.json.0123456789ABCDEF-00.tmp"}) {
        EXPECT_FALSE(IsTempFileName(name, prefix)) << name;
    }
    EXPECT_TRUE(IsTempFileName(L"zantor.settings.json.0123456789ABCDEF-3F.tmp", prefix));
}

TEST_F(SettingsTempFiles, StartUpRemovesTheStaleOnesAndKeepsSavesInProgress) {
    const AppSettings record = Record(3);
    ASSERT_TRUE(SaveSettings(record, path));
    const std::string settingsText = FormatSettingsText(record);

    // Killed saves: one after it wrote everything, one on a volume without a delete mark before it did.
    const std::wstring whole = Temp(3), partial = Temp(0);
    ASSERT_TRUE(WriteText(whole, settingsText));
    // Nine bytes stop inside the first key, after the brace, CR, LF, two spaces and "app, so the
    // text does not parse. The file is removed all the same, as its name carries the settings
    // prefix.
    ASSERT_TRUE(WriteText(partial, settingsText.substr(0, 9)));
    // The name every save used before: settings text goes, anything else may be a document's only copy.
    const std::wstring sharedSettings = dir.File(MakeTempFileName(1)), sharedDocument = dir.File(MakeTempFileName(2));
    ASSERT_TRUE(WriteText(sharedSettings, settingsText));
    ASSERT_TRUE(WriteText(sharedDocument, "MZ\x90"));

    // Saves in progress: writing (marked for deletion), about to be renamed (mark cleared), and the
    // same in another process.
    TempFile writing = CreateTempFile(path, prefix);
    TempFile placing = CreateTempFile(path, prefix);
    TempFile elsewhere = CreateTempFile(path, prefix);
    ASSERT_TRUE(writing.ok && placing.ok && elsewhere.ok);
    ASSERT_TRUE(WriteAll(placing.handle.Get(), settingsText.data(), settingsText.size()));
    ASSERT_TRUE(placing.Keep());
    ASSERT_TRUE(elsewhere.Keep());
    UniqueHandle holder = HoldInAnotherProcess(elsewhere.handle.Get());
    ASSERT_TRUE(holder);
    // From here the suspended child holds the last open handle to this file, so its survival shows
    // that a save in another process is respected.
    elsewhere.handle.Reset();

    // Names that only look like ours, all holding settings text.
    const std::vector<std::wstring> lookAlikes = {L"zantor.settings.json.tmp",
                                                  L"zantor.settings.json.0123456789ABCDE-00.tmp",
                                                  L"zantor.settings.json.0123456789abcdef-00.tmp",
                                                  L"zantor.settings.json.0123456789ABCDEF-00.tmp.bak",
                                                  L"other.json.0123456789ABCDEF-00.tmp",
                                                  L"Zantor-0123456789ABCDEF-00.TMP"};
    for (const std::wstring& name : lookAlikes) ASSERT_TRUE(WriteText(dir.File(name), settingsText));
    const std::wstring folder = Temp(4);
    ASSERT_TRUE(fs::create_directory(folder));

    const AppSettings s = LoadSettingsAtStartup(path);
    EXPECT_TRUE(s == record);
    EXPECT_EQ(ReadText(path), settingsText);

    // Expected are the look-alikes and whatever is kept; the whole, the partial and the shared
    // settings file are absent from the list and so must be gone.
    std::vector<std::wstring> expected = lookAlikes;
    for (const std::wstring& kept : {path, sharedDocument, writing.path, placing.path, elsewhere.path, folder})
        expected.push_back(Name(kept));
    EXPECT_EQ(Names(dir.Path()), Sorted(expected));
    EXPECT_EQ(ReadText(sharedDocument), "MZ\x90");

    // Once their saves are gone, what they leave is stale too; the next save clears it.
    writing.handle.Reset(); // still marked: the system removes it
    // Keep cleared the deletion mark, so closing leaves this file behind with nobody holding it;
    // ending the child does the same to the third one.
    placing.handle.Reset();
    EndProcess(holder);
    // The theme goes from 3 to 0, so the save has a difference from the baseline to write. Its
    // cleaning takes the two files just abandoned, while the document, the folder and the
    // look-alikes stay.
    AppSettings changed = s, baseline = s;
    changed.theme = 0;
    ASSERT_TRUE(SaveSettingsChanges(changed, baseline, path));
    expected = lookAlikes;
    for (const std::wstring& kept : {path, sharedDocument, folder}) expected.push_back(Name(kept));
    EXPECT_EQ(Names(dir.Path()), Sorted(expected));
    AppSettings file;
    ASSERT_EQ(ReadSettingsFile(path, file), SettingsReadResult::Ok);
    EXPECT_EQ(file.theme, 0u);
}

TEST_F(SettingsTempFiles, AMissingFileComesBackFromTheNewestWholeTempFile) {
    const std::string older = FormatSettingsText(Record(3)), newer = FormatSettingsText(Record(0));
    const std::wstring olderTemp = Temp(1), newerTemp = Temp(2), cutTemp = Temp(3);
    const std::wstring sharedTemp = dir.File(MakeTempFileName(4));
    ASSERT_TRUE(WriteText(olderTemp, older));
    ASSERT_TRUE(WriteText(newerTemp, newer));
    // Without its last five bytes the text lacks the closing brace and the line ends around it, so
    // it does not parse. It is made the newest closed file below, to show that age alone does not
    // decide.
    ASSERT_TRUE(WriteText(cutTemp, newer.substr(0, newer.size() - 5)));
    ASSERT_TRUE(WriteText(sharedTemp, older));
    // One day is 86400 seconds of 10,000,000 steps each. The stamps run from the shared file, four
    // days back, through older and newer to the cut one, one day back.
    const std::uint64_t day = 864000000000ull, now = 133500000000000000ull;
    ASSERT_TRUE(SetLastWrite(olderTemp, now - 3 * day));
    ASSERT_TRUE(SetLastWrite(newerTemp, now - 2 * day));
    ASSERT_TRUE(SetLastWrite(cutTemp, now - day));
    ASSERT_TRUE(SetLastWrite(sharedTemp, now - 4 * day));
    // The newest of all, but its save is still going on.
    TempFile live = CreateTempFile(path, prefix);
    ASSERT_TRUE(live.ok);
    const std::string liveText = FormatSettingsText(Record(2));
    ASSERT_TRUE(WriteAll(live.handle.Get(), liveText.data(), liveText.size()));

    SettingsNotice notice = SettingsNotice::None;
    const AppSettings s = LoadSettingsAtStartup(path, &notice);
    // Recovery from a temporary file gives no notice, and the chosen text becomes the settings
    // file byte for byte. The other closed temporary files go; the live one stays.
    EXPECT_EQ(notice, SettingsNotice::None);
    EXPECT_EQ(s.theme, 0u);
    EXPECT_EQ(s.recentFiles, Record(0).recentFiles);
    EXPECT_EQ(ReadText(path), newer);
    EXPECT_EQ(Names(dir.Path()), Sorted({L"zantor.settings.json", Name(live.path)}));
}

TEST_F(SettingsTempFiles, WithoutTheSettingsLockNothingIsTouched) {
    // Another instance hangs holding the lock; start-up goes on without it after the timeout, and then
    // a temporary file that no one holds open may still be another save's, between two of its steps.
    const AppSettings record = Record(3);
    ASSERT_TRUE(SaveSettings(record, path));
    const std::wstring stale = Temp(5);
    ASSERT_TRUE(WriteText(stale, FormatSettingsText(Record(1))));
    // Manual-reset events order the two threads: held is set once the mutex is owned, release lets
    // its owner go.
    UniqueHandle held(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread other([&] {
        // A Windows mutex belongs to a thread and can be taken again by its owner, so a thread
        // other than the one starting up has to hold it. The same thread must also release it.
        const UniqueHandle mutex(CreateMutexW(nullptr, TRUE, SettingsFileLock::MutexName(path).c_str()));
        SetEvent(held.Get());
        WaitForSingleObject(release.Get(), INFINITE);
        ReleaseMutex(mutex.Get());
    });
    WaitForSingleObject(held.Get(), INFINITE);
    const AppSettings s = LoadSettingsAtStartup(path);
    SetEvent(release.Get());
    other.join();
    EXPECT_TRUE(s == record);
    EXPECT_EQ(Names(dir.Path()), Sorted({L"zantor.settings.json", Name(stale)}));
    // With the lock, it goes.
    AppSettings changed = s, baseline = s;
    changed.fontBold = true;
    ASSERT_TRUE(SaveSettingsChanges(changed, baseline, path));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::wstring>{L"zantor.settings.json"});
}

TEST_F(SettingsTempFiles, KilledSavesLeaveNothingAfterTheNextStart) {
    const std::wstring child = ChildPath();
    ASSERT_TRUE(SaveSettings(Record(1), path));
    std::mt19937 random(7);
    int trials = 0, killed = 0, left = 0;
    for (; trials < 16; ++trials) {
        // With 100000 rounds the child is still at work when the kill comes, at most 600
        // milliseconds later.
        std::wstring commandLine = L"\"" + child + L"\" \"" + path + L"\" 0 100000";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(CreateProcessW(child.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &info));
        CloseHandle(info.hThread);
        UniqueHandle process(info.hProcess);
        Sleep(std::uniform_int_distribution<DWORD>(100, 600)(random));
        if (TerminateProcess(process.Get(), 1)) ++killed;
        // The folder is listed after the process is gone; until then it may still hold a file
        // open.
        WaitForSingleObject(process.Get(), 30000);
        left += static_cast<int>(Names(dir.Path()).size()) - 1;

        const AppSettings s = LoadSettingsAtStartup(path);
        EXPECT_FALSE(s.recentFiles.empty()) << "trial " << trials << ": the settings were lost";
        // Stops at the first leftover, since the next trial counts on starting from the settings
        // file alone.
        ASSERT_EQ(Names(dir.Path()), std::vector<std::wstring>{L"zantor.settings.json"}) << "trial " << trials;
    }
    std::printf("killed settings saves: %d trials, %d killed, %d files left by the kills, none after the next start\n",
                trials, killed, left);
}

} // namespace
} // namespace ztr

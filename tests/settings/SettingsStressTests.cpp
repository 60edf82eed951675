// Several processes start and save against one settings file at once. A reader in this process
// watches the file all the while: it is always there, always valid, never the defaults again.
#include "base/FileRename.h"
#include "base/UniqueHandle.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLock.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace ztr {
namespace {

namespace fs = std::filesystem;

// The buffer holds 32768 characters for long paths, and GetModuleFileNameW returns the length
// without the terminator, so the resize trims it to the path itself. The child program is looked
// for in the folder of the running test.
std::wstring ChildPath() {
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return (fs::path(self).parent_path() / L"settings_stress_child.exe").wstring();
}

struct StressCase {
    int processes;
    int rounds;
    bool outsideReader; // the watcher reads without taking the settings lock, as another program would
};

// Whether a rename by handle replaces a file that another handle holds open (Windows with POSIX
// semantics does; Wine 8 refuses, and its replace of an open file leaves the name missing for a moment).
bool CanReplaceAnOpenFile(const std::wstring& directory) {
    const std::wstring target = directory + L"\\probe-target", source = directory + L"\\probe-source";
    // Delete sharing is what lets a held file be replaced at all; without it on this handle the
    // rename would be refused on Windows too. The source below needs DELETE access, because it is
    // renamed through its handle.
    UniqueHandle reader(CreateFileW(target.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW, 0,
                                    nullptr));
    UniqueHandle file(CreateFileW(source.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, 0, nullptr));
    const bool replaced = reader && file && RenameOpenFile(file.Get(), target, true);
    // Both handles close before the deletes, since the source handle shares nothing and would
    // block them. After a successful rename the source name is gone and its DeleteFileW simply
    // fails. Nothing may stay: the test later lists this folder and accepts just the settings
    // file.
    file.Reset();
    reader.Reset();
    DeleteFileW(source.c_str());
    DeleteFileW(target.c_str());
    return replaced;
}

class SettingsStress : public ::testing::TestWithParam<StressCase> {};

TEST_P(SettingsStress, NothingIsLostAndNothingIsLeftBehind) {
    const StressCase c = GetParam();
    const std::wstring child = ChildPath();
    ASSERT_TRUE(fs::exists(child)) << "settings_stress_child.exe is not beside the tests";
    test::TempDir dir;
    const std::wstring path = dir.File(L"zantor.settings.json");
    AppSettings seed;
    seed.appVersion = kAppVersion;
    // The seed lists one file, so an empty list seen later, by the watcher or a child, means that
    // the defaults were read.
    seed.recentFiles = {L"C:\\seed.bin"};
    ASSERT_TRUE(SaveSettings(seed, path));
    if (c.outsideReader && !CanReplaceAnOpenFile(dir.Path().wstring()))
        GTEST_SKIP() << "this system cannot replace a file that a reader holds open in one step";

    std::atomic<bool> running{true};
    std::atomic<int> reads{0}, missing{0}, invalid{0}, unreadable{0}, emptied{0};
    std::thread watcher([&] {
        while (running) {
            AppSettings read;
            SettingsReadResult result;
            if (c.outsideReader) {
                result = ReadSettingsFile(path, read);
            } else {
                // The lock covers a single read and is released at the end of this block, so the
                // children get their turn between reads.
                const SettingsFileLock lock(path);
                result = ReadSettingsFile(path, read);
            }
            switch (result) {
            case SettingsReadResult::Ok:
                if (read.recentFiles.empty()) ++emptied;
                break;
            case SettingsReadResult::Missing:
                ++missing;
                break;
            case SettingsReadResult::Unparsable:
                ++invalid;
                break;
            case SettingsReadResult::Unreadable:
                ++unreadable;
                break;
            }
            ++reads;
        }
    });

    std::vector<UniqueHandle> processes;
    for (int p = 0; p < c.processes; ++p) {
        // CreateProcessW may write into its command line, so it gets a writable string. The quotes
        // keep a path with spaces one argument.
        std::wstring commandLine =
            L"\"" + child + L"\" \"" + path + L"\" " + std::to_wstring(p) + L" " + std::to_wstring(c.rounds);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(CreateProcessW(child.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &info));
        CloseHandle(info.hThread);
        processes.emplace_back(info.hProcess);
    }
    for (int p = 0; p < c.processes; ++p) {
        ASSERT_EQ(WaitForSingleObject(processes[p].Get(), 300000), WAIT_OBJECT_0);
        // The child returns its number of problems, capped at 254, or 255 for a wrong argument
        // count, so 0 means it found none. Starting from 255 makes a failed query count as a
        // failure.
        DWORD exitCode = 255;
        GetExitCodeProcess(processes[p].Get(), &exitCode);
        EXPECT_EQ(exitCode, 0u) << "process " << p << " found that many faults (listed above)";
    }
    // Stops the watcher after the last child has ended, so the reads cover the whole run; the
    // totals are compared after the join.
    running = false;
    watcher.join();

    std::printf("settings stress: %d processes x %d rounds; %d reads beside them: missing %d, invalid %d, "
                "unreadable %d, defaults %d\n",
                c.processes, c.rounds, reads.load(), missing.load(), invalid.load(), unreadable.load(), emptied.load());
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(invalid, 0);
    EXPECT_EQ(emptied, 0);
    // Without the lock a read may meet a replacement midway and be refused, so that case tolerates
    // unreadable results and just prints their number.
    if (!c.outsideReader) {
        EXPECT_EQ(unreadable, 0);
    }
    AppSettings last;
    ASSERT_EQ(ReadSettingsFile(path, last), SettingsReadResult::Ok);
    // Sorting brings equal paths together for adjacent_find. Two children of 300 rounds alone
    // insert 600 entries, so the capped list must be full at the end.
    std::vector<std::wstring> sorted = last.recentFiles;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted.size(), kMaxRecentFiles);
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a file listed twice";
    std::vector<std::wstring> files;
    for (const auto& entry : fs::directory_iterator(dir.Path())) files.push_back(entry.path().filename().wstring());
    EXPECT_EQ(files, std::vector<std::wstring>{L"zantor.settings.json"}) << "a temporary or other file was left";
}

INSTANTIATE_TEST_SUITE_P(Processes, SettingsStress,
                         ::testing::Values(StressCase{2, 300, false}, StressCase{4, 200, false},
                                           StressCase{4, 100, true}),
                         [](const ::testing::TestParamInfo<StressCase>& info) {
                             // Gives 2Processes, 4Processes and
                             // 4ProcessesWithAReaderOutsideTheLock; the suffix keeps the two cases
                             // with four processes apart, as test names must differ.
                             return std::to_string(info.param.processes) + "Processes" +
                                    (info.param.outsideReader ? "WithAReaderOutsideTheLock" : "");
                         });

} // namespace
} // namespace ztr

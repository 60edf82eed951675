// Crash safety: a child process saves a 64 MiB file with edits and is killed at a random moment.
// Afterwards the file holds exactly the old or exactly the new content, never a mix. The one other
// outcome allowed is a kill inside the replace itself, which moves the old file aside before it moves
// the new one in: the name is then missing for a moment, and the new content must be complete in the
// temporary file. The tally counts each outcome. ZTR_CRASH_TRIALS (default 20)
// and ZTR_CRASH_SEED (default 1) set the run; tests/document/save_crash_harness.sh runs 200 trials.
#include "SaveCrashEdits.h"
#include "SaveTestSupport.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ztr {
namespace {

using test::Bytes;

constexpr std::size_t kFileSize = 64u << 20;

unsigned long EnvNumber(const char* name, unsigned long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoul(text, nullptr, 10) : fallback;
}

std::wstring ChildPath() {
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return (std::filesystem::path(self).parent_path() / L"save_crash_child.exe").wstring();
}

double Seconds() {
    LARGE_INTEGER t{}, f{};
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// Compares a file with a byte vector in 1 MiB reads.
bool FileEquals(const std::wstring& file, const Bytes& expected) {
    UniqueHandle h(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size{};
    if (!h || !GetFileSizeEx(h.Get(), &size) || static_cast<std::uint64_t>(size.QuadPart) != expected.size())
        return false;
    Bytes block(1u << 20);
    for (std::size_t at = 0; at < expected.size();) {
        DWORD got = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(block.size(), expected.size() - at));
        if (!ReadFile(h.Get(), block.data(), ask, &got, nullptr) || got != ask) return false;
        if (std::memcmp(block.data(), expected.data() + at, ask) != 0) return false;
        at += ask;
    }
    return true;
}

struct ChildRun {
    bool started = false;
    bool killed = false;
    DWORD exitCode = 0;
    double saveSeconds = 0; // from the child's signal to its end
};

// Starts the child, waits until it begins saving, then kills it after `killAfterMs` (never when negative).
ChildRun RunChild(const std::wstring& child, const std::wstring& file, std::uint32_t seed, int trial,
                  double killAfterMs) {
    ChildRun run;
    const std::wstring eventName =
        L"Local\\ZantorSaveCrash-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(trial);
    UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    if (!ready) return run;
    std::wstring commandLine = L"\"" + child + L"\" \"" + file + L"\" " + std::to_wstring(seed) + L" " + eventName;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(child.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info))
        return run;
    UniqueHandle process(info.hProcess), thread(info.hThread);
    run.started = true;
    const HANDLE waits[] = {ready.Get(), process.Get()};
    WaitForMultipleObjects(2, waits, FALSE, 120000);
    const double start = Seconds();
    if (killAfterMs >= 0) {
        // Busy-wait: Sleep's granularity would bunch the kills together.
        while ((Seconds() - start) * 1000.0 < killAfterMs && WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT) {}
        if (WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT) {
            run.killed = TerminateProcess(process.Get(), 99) != FALSE;
        }
    }
    WaitForSingleObject(process.Get(), 120000);
    run.saveSeconds = Seconds() - start;
    GetExitCodeProcess(process.Get(), &run.exitCode);
    return run;
}

TEST(SaveCrashSafety, AKilledSaveLeavesTheOldOrTheNewContent) {
    const unsigned long trials = EnvNumber("ZTR_CRASH_TRIALS", 20);
    const auto seed = static_cast<std::uint32_t>(EnvNumber("ZTR_CRASH_SEED", 1));
    const std::wstring child = ChildPath();
    ASSERT_TRUE(std::filesystem::exists(child)) << "save_crash_child.exe is not beside the tests";

    test::TempDir dir;
    const std::wstring pristine = dir.File(L"pristine.bin");
    const std::wstring sibling = dir.File(L"sibling.bin");
    const std::wstring file = dir.File(L"doc.bin");
    const Bytes oldContent = test::RandomBytes(kFileSize, seed);
    const Bytes siblingContent = test::RandomBytes(4096, seed + 1);
    ASSERT_TRUE(test::WriteFileBytes(pristine, oldContent));
    ASSERT_TRUE(test::WriteFileBytes(sibling, siblingContent));
    Bytes newContent = oldContent;
    test::ModelCrashEdits model{newContent};
    test::ForEachCrashEdit(oldContent.size(), seed, model);

    // One undisturbed save tells how long a save takes here.
    ASSERT_TRUE(CopyFileW(pristine.c_str(), file.c_str(), FALSE));
    const ChildRun calibration = RunChild(child, file, seed, -1, -1);
    ASSERT_TRUE(calibration.started);
    ASSERT_EQ(calibration.exitCode, 0u);
    ASSERT_TRUE(FileEquals(file, newContent));
    const double windowMs = calibration.saveSeconds * 1000.0;

    std::mt19937 rng(seed);
    unsigned long killed = 0, finished = 0, sawOld = 0, sawNew = 0, sawMissing = 0, sawOther = 0, tempsLeft = 0;
    for (unsigned long trial = 0; trial < trials; ++trial) {
        ASSERT_TRUE(CopyFileW(pristine.c_str(), file.c_str(), FALSE));
        const double killAfter = std::uniform_real_distribution<double>(0.0, windowMs)(rng);
        const ChildRun run = RunChild(child, file, seed, static_cast<int>(trial), killAfter);
        ASSERT_TRUE(run.started);
        if (run.killed)
            ++killed;
        else {
            ++finished;
            EXPECT_EQ(run.exitCode, 0u) << "trial " << trial;
        }
        // The temporary files a kill left behind; one of them may hold the only copy of the new content.
        bool newInTemp = false;
        const auto temps = test::TempFilesIn(dir.Path());
        for (const std::wstring& name : temps) newInTemp = newInTemp || FileEquals(dir.File(name), newContent);
        if (FileEquals(file, oldContent))
            ++sawOld;
        else if (FileEquals(file, newContent))
            ++sawNew;
        else if (!std::filesystem::exists(file) && newInTemp)
            ++sawMissing;
        else {
            ++sawOther;
            ADD_FAILURE() << "trial " << trial << ": killed after " << killAfter << " ms, the file "
                          << (std::filesystem::exists(file) ? "holds neither content" : "is missing")
                          << " and no temporary file holds the new content";
        }
        EXPECT_TRUE(FileEquals(sibling, siblingContent)) << "trial " << trial;
        for (const std::wstring& name : temps) {
            ++tempsLeft;
            DeleteFileW(dir.File(name).c_str());
        }
    }
    EXPECT_TRUE(FileEquals(pristine, oldContent));
    std::printf("crash safety: %lu trials (seed %u, save %.0f ms), %lu killed while saving, %lu finished; "
                "old content %lu, new content %lu, name missing with the new content in the temporary file %lu, "
                "anything else %lu; temporary files left by kills %lu\n",
                trials, seed, calibration.saveSeconds * 1000.0, killed, finished, sawOld, sawNew, sawMissing, sawOther,
                tempsLeft);
}

} // namespace
} // namespace ztr

// The save engine's building blocks: temporary names and files, error texts, writes and locks.
#include "document/OpenLocked.h"
#include "base/TempFile.h"
#include "base/Win32ErrorText.h"
#include "base/WriteAll.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <set>

namespace ztr {
namespace {

TEST(MakeTempFileName, HasTheFixedShapeAndCarriesTheAttempt) {
    const std::wregex shape(L"Zantor-[0-9A-F]{16}-([0-9A-F]{2})\\.tmp");
    std::set<std::wstring> seen;
    for (unsigned attempt : {0u, 1u, 10u, 63u}) {
        const std::wstring name = MakeTempFileName(attempt);
        std::wsmatch match;
        ASSERT_TRUE(std::regex_match(name, match, shape)) << std::string(name.begin(), name.end());
        EXPECT_EQ(name.size(), 30u);
        EXPECT_EQ(std::stoul(match[1].str(), nullptr, 16), attempt);
        seen.insert(name);
    }
    for (int i = 0; i < 50; ++i) seen.insert(MakeTempFileName(0));
    EXPECT_EQ(seen.size(), 54u) << "names repeat";
}

TEST(CreateTempFile, CreatesAWritableFileBesideTheDestination) {
    test::TempDir dir;
    for (const std::wstring& destination : {dir.File(L"target.bin"), (dir.Path() / L"sub/../target.bin").wstring()}) {
        TempFile temp = CreateTempFile(destination);
        ASSERT_TRUE(temp.ok);
        EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(temp.path).parent_path(), dir.Path()));
        const char data[] = "abc";
        EXPECT_TRUE(WriteAll(temp.handle.Get(), data, 3));
        EXPECT_TRUE(temp.deleteOnClose);
        EXPECT_TRUE(temp.Keep());
        temp.handle.Reset();
        EXPECT_EQ(test::ReadFileBytes(temp.path), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
        EXPECT_FALSE(std::filesystem::exists(destination));
    }
}

TEST(CreateTempFile, AFileNeverKeptIsGoneOnceClosed) {
    test::TempDir dir;
    TempFile temp = CreateTempFile(dir.File(L"target.bin"));
    ASSERT_TRUE(temp.ok);
    EXPECT_TRUE(WriteAll(temp.handle.Get(), "abc", 3));
    temp.handle.Reset();
    EXPECT_FALSE(std::filesystem::exists(temp.path));
}

TEST(CreateTempFile, FailsWithTheSystemErrorInAMissingDirectory) {
    test::TempDir dir;
    const TempFile temp = CreateTempFile(dir.File(L"missing\\target.bin"));
    EXPECT_FALSE(temp.ok);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(temp.handle);
}

TEST(Win32ErrorText, SystemTextWithoutTrailingBreaksOrFallback) {
    EXPECT_EQ(Win32ErrorText(0), L"");
    const std::wstring text = Win32ErrorText(ERROR_SHARING_VIOLATION);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), L'\n');
    EXPECT_NE(text.back(), L'\r');
    EXPECT_NE(text.back(), L' ');
    EXPECT_EQ(Win32ErrorText(0x2FFF1234), L"Win32 error: 805245492");
}

TEST(WriteAll, WritesEverythingAndReportsFailure) {
    test::TempDir dir;
    const std::wstring file = dir.File(L"w.bin");
    UniqueHandle h(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(h);
    const std::vector<std::uint8_t> data = test::RandomBytes(3 << 20, 1);
    EXPECT_TRUE(WriteAll(h.Get(), data.data(), 0));
    EXPECT_TRUE(WriteAll(h.Get(), data.data(), data.size()));
    h.Reset();
    EXPECT_EQ(test::ReadFileBytes(file), data);

    UniqueHandle readOnly(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(readOnly);
    EXPECT_FALSE(WriteAll(readOnly.Get(), data.data(), 10));
    EXPECT_NE(GetLastError(), 0u);
}

TEST(OpenLocked, HoldsASharedLockOverTheWholeFile) {
    test::TempDir dir;
    const std::wstring file = dir.File(L"locked.bin");
    ASSERT_TRUE(test::WriteFileBytes(file, {1, 2, 3}));
    UniqueHandle locked = OpenLocked(file);
    ASSERT_TRUE(locked);

    // Another shared lock is fine; an exclusive one anywhere in the 64-bit range is refused.
    UniqueHandle second = OpenLocked(file);
    EXPECT_TRUE(second);
    UniqueHandle other(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                   nullptr));
    ASSERT_TRUE(other);
    for (DWORD high : {0u, 0x7FFFFFFFu}) {
        OVERLAPPED at{};
        at.OffsetHigh = high;
        EXPECT_FALSE(LockFileEx(other.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
    }

    // A file locked exclusively elsewhere cannot be opened locked; the lock's error is kept.
    locked.Reset();
    second.Reset();
    OVERLAPPED whole{};
    ASSERT_TRUE(LockFileEx(other.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole));
    EXPECT_FALSE(OpenLocked(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));

    EXPECT_FALSE(OpenLocked(dir.File(L"missing.bin")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace
} // namespace ztr

/*
 * Checks the read-only view of a file: opening, bounded reads, sharing with other handles, and the
 * identity test that tells whether a handle still refers to the file as it was opened. Each test
 * builds its own files in a temporary directory and compares Size, Path and Read with what it
 * wrote. Several tests hold a second Windows handle on the file to play the part of another
 * program, so the share modes and the scopes of those handles matter.
 */
#include "document/FileViewModel.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace ztr {
namespace {

using test::TempDir;

TEST(FileViewModel, EmptyFileOpensAndReadsNothing) {
    TempDir dir;
    const std::wstring path = dir.File(L"empty.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, {}));
    FileViewModel file;
    ASSERT_TRUE(file.Open(path));
    // A size of 0 is also what a closed object reports, so IsOpen is what tells an empty file from
    // none.
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 0u);
    const ByteBlock block = file.Read(0, 16);
    EXPECT_EQ(block.offset, 0u);
    EXPECT_TRUE(block.bytes.empty());
}

TEST(FileViewModel, ReadsStopAtTheEndAndKeepTheAskedOffset) {
    TempDir dir;
    const std::wstring path = dir.File(L"ten.bin");
    const auto content = test::RandomBytes(10, 1);
    ASSERT_TRUE(test::WriteFileBytes(path, content));
    FileViewModel file;
    ASSERT_TRUE(file.Open(path));

    struct Case {
        std::uint64_t offset, count, expected;
    };
    // Covers a read cut at the end (9 + 10 gives one byte), starts at or past the end, an empty
    // read, and the largest count and offset. ~0 + 1 wraps to 0, so a bound check on the plain sum
    // would let the last case through. The returned offset stays the requested one even when no
    // bytes come back.
    for (const Case c :
         {Case{9, 10, 1}, Case{10, 1, 0}, Case{3, 0, 0}, Case{0, 10, 10}, Case{0, ~0ull, 10}, Case{~0ull, 1, 0}}) {
        const ByteBlock block = file.Read(c.offset, c.count);
        EXPECT_EQ(block.offset, c.offset);
        ASSERT_EQ(block.bytes.size(), c.expected) << c.offset << "+" << c.count;
        for (std::size_t i = 0; i < block.bytes.size(); ++i) EXPECT_EQ(block.bytes[i], content[c.offset + i]);
    }
}

TEST(FileViewModel, FailedOpensLeaveTheObjectClosedAndEmpty) {
    TempDir dir;
    const std::wstring good = dir.File(L"good.bin");
    ASSERT_TRUE(test::WriteFileBytes(good, {1, 2, 3}));
    // An empty path, a directory and a missing file. A good file is opened first each time, so the
    // failure has a state to drop; EditableDocument, by contrast, keeps its document when an open
    // fails.
    for (const std::wstring& bad : {std::wstring(), dir.Path().wstring(), dir.File(L"missing.bin")}) {
        FileViewModel file;
        ASSERT_TRUE(file.Open(good));
        EXPECT_FALSE(file.Open(bad));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.Size(), 0u);
        EXPECT_TRUE(file.Path().empty());
        EXPECT_TRUE(file.Read(0, 1).bytes.empty());
    }
}

TEST(FileViewModel, RelativePathBecomesAbsolute) {
    TempDir dir;
    ASSERT_TRUE(test::WriteFileBytes(dir.File(L"rel.bin"), {7}));
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(dir.Path().c_str()));
    FileViewModel file;
    const bool opened = file.Open(L"rel.bin");
    // The current directory belongs to the whole process, so it is put back before the result is
    // asserted; a failing ASSERT returns at once and would leave later tests in the temporary
    // directory.
    SetCurrentDirectoryW(previous);
    ASSERT_TRUE(opened);
    // Windows paths normally ignore case, so the comparison does too.
    EXPECT_EQ(_wcsicmp(file.Path().c_str(), dir.File(L"rel.bin").c_str()), 0) << file.Path();
}

TEST(FileViewModel, SharingWithOtherWriters) {
    TempDir dir;
    const std::wstring path = dir.File(L"shared.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, {1, 2, 3, 4}));

    { // Another program writing, but sharing reads: still opens.
        // Windows checks sharing both ways: the writer allows reads, and the view's own open must
        // in turn allow the write access that already exists. The block closes this handle before
        // the exclusive open below, which would otherwise fail.
        UniqueHandle writer(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(writer);
        FileViewModel file;
        EXPECT_TRUE(file.Open(path));
    }
    { // Another program denying reads: refused.
        UniqueHandle exclusive(
            CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(exclusive);
        FileViewModel file;
        EXPECT_FALSE(file.Open(path));
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST(FileViewModel, KeepsTheSizeOfTheMomentOfOpening) {
    TempDir dir;
    const std::wstring path = dir.File(L"grow.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, {1, 2, 3, 4}));
    FileViewModel file;
    ASSERT_TRUE(file.Open(path));

    // FILE_APPEND_DATA without other write access puts the data at the end of the file, so no seek
    // is needed. The open succeeds only if the view shares writing.
    UniqueHandle other(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(other);
    const std::uint8_t more[4] = {5, 6, 7, 8};
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(other.Get(), more, 4, &written, nullptr));

    EXPECT_EQ(file.Size(), 4u);
    EXPECT_EQ(file.Read(0, 100).bytes.size(), 4u);
    // It is still the same file, but it has grown since the view was opened; a match therefore
    // needs an unchanged state as well.
    EXPECT_FALSE(file.MatchesIdentity(other.Get()));

    FileViewModel fresh;
    ASSERT_TRUE(fresh.Open(path));
    EXPECT_EQ(fresh.Size(), 8u);
}

TEST(FileViewModel, IdentityMatchesAnotherHandleOfTheSameFileOnly) {
    TempDir dir;
    const std::wstring a = dir.File(L"a.bin"), b = dir.File(L"b.bin");
    ASSERT_TRUE(test::WriteFileBytes(a, {1}));
    // Both files have the same size and content, so neither can be what tells them apart.
    ASSERT_TRUE(test::WriteFileBytes(b, {1}));
    FileViewModel file;
    ASSERT_TRUE(file.Open(a));
    UniqueHandle sameFile(CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    UniqueHandle otherFile(
        CreateFileW(b.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(file.MatchesIdentity(sameFile.Get()));
    EXPECT_FALSE(file.MatchesIdentity(otherFile.Get()));
    EXPECT_FALSE(file.MatchesIdentity(INVALID_HANDLE_VALUE));
}

TEST(FileViewModel, SwapExchangesTheWholeState) {
    TempDir dir;
    const std::wstring a = dir.File(L"a.bin");
    ASSERT_TRUE(test::WriteFileBytes(a, {1, 2}));
    FileViewModel open, closed;
    ASSERT_TRUE(open.Open(a));
    // The names describe the state before the swap; afterwards `closed` holds the file and `open`
    // is empty. The read below shows that the data moved along with the path and size.
    open.Swap(closed);
    EXPECT_FALSE(open.IsOpen());
    EXPECT_TRUE(open.Path().empty());
    EXPECT_TRUE(closed.IsOpen());
    EXPECT_EQ(closed.Size(), 2u);
    EXPECT_EQ(closed.Read(1, 1).bytes, std::vector<std::uint8_t>{2});
}

// Offsets past 4 GiB: a sparse file costs no disk space where the file system supports it.
TEST(FileViewModel, SparseSixteenGigabyteFileReadsAtAnyOffset) {
    TempDir dir;
    const std::wstring path = dir.File(L"sparse.bin");
    const std::uint64_t size = 16ull << 30;
    // The marks sit at the start, on both sides of the 4 GiB border, a little beyond it and on the
    // last byte. Writing the last one also gives the file its full length.
    const std::uint64_t marks[] = {0, (1ull << 32) - 1, 1ull << 32, (1ull << 32) + 5, size - 1};
    {
        UniqueHandle h(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(h);
        DWORD ignored = 0;
        DeviceIoControl(h.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        for (std::uint64_t m : marks) {
            LARGE_INTEGER at{};
            at.QuadPart = static_cast<LONGLONG>(m);
            ASSERT_TRUE(SetFilePointerEx(h.Get(), at, nullptr, FILE_BEGIN));
            // Values run from 1 to 251, so a hole, which reads as 0, cannot pass for a mark.
            // Offset 2^32 gets 124 while offset 0 gets 1, so an offset cut to 32 bits shows up as
            // a wrong value.
            const std::uint8_t v = static_cast<std::uint8_t>(m % 251 + 1);
            DWORD written = 0;
            ASSERT_TRUE(WriteFile(h.Get(), &v, 1, &written, nullptr));
        }
    }
    FileViewModel file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.Size(), size);
    for (std::uint64_t m : marks) {
        const ByteBlock block = file.Read(m, 1);
        ASSERT_EQ(block.bytes.size(), 1u) << m;
        EXPECT_EQ(block.bytes[0], m % 251 + 1) << m;
    }
    EXPECT_EQ(file.Read(size - 8, 100).bytes.size(), 8u);
}

} // namespace
} // namespace ztr

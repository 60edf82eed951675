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
#include <string>
#include <thread>
#include <vector>

namespace ztr {
namespace {

// Tests the parts a save is built from, each on its own against real files, locks and pipes.
// Temporary files are followed from their name through creation to being kept or vanishing on
// close. WriteAll is checked by reading the file back, and WriteAllInPieces through a message-mode
// pipe that shows the size of each write. Failing calls must also leave the system's error in
// GetLastError(), because callers turn it into the message shown to the user.
TEST(MakeTempFileName, HasTheFixedShapeAndCarriesTheAttempt) {
    const std::wregex shape(L"Zantor-[0-9A-F]{16}-([0-9A-F]{2})\\.tmp");
    std::set<std::wstring> seen;
    // The attempt is written in hexadecimal: 10 must appear as 0A and 63 as 3F. Written in
    // decimal, 10 would be read back as 16 and fail.
    for (unsigned attempt : {0u, 1u, 10u, 63u}) {
        const std::wstring name = MakeTempFileName(attempt);
        std::wsmatch match;
        ASSERT_TRUE(std::regex_match(name, match, shape)) << std::string(name.begin(), name.end());
        // 7 for the prefix with its dash, 16 digits, a dash, 2 digits and 4 for the extension make
        // 30.
        EXPECT_EQ(name.size(), 30u);
        EXPECT_EQ(std::stoul(match[1].str(), nullptr, 16), attempt);
        seen.insert(name);
    }
    for (int i = 0; i < 50; ++i) seen.insert(MakeTempFileName(0));
    // 4 names from the first loop plus 50 from the second; the 50 share attempt 0, so only the 16
    // digits can tell them apart.
    EXPECT_EQ(seen.size(), 54u) << "names repeat";
}

TEST(CreateTempFile, CreatesAWritableFileBesideTheDestination) {
    test::TempDir dir;
    // The second path goes through a `sub` directory that does not exist, so the result must still
    // land in the real parent.
    for (const std::wstring& destination : {dir.File(L"target.bin"), (dir.Path() / L"sub/../target.bin").wstring()}) {
        TempFile temp = CreateTempFile(destination);
        ASSERT_TRUE(temp.ok);
        EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(temp.path).parent_path(), dir.Path()));
        const char data[] = "abc";
        EXPECT_TRUE(WriteAll(temp.handle.Get(), data, 3));
        EXPECT_TRUE(temp.deleteOnClose);
        // Has to be called while the handle is open: the file starts out marked for deletion, and
        // closing it unkept would remove it.
        EXPECT_TRUE(temp.Keep());
        temp.handle.Reset();
        EXPECT_EQ(test::ReadFileBytes(temp.path), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
        // Creating the temporary file must not touch the destination's name.
        EXPECT_FALSE(std::filesystem::exists(destination));
    }
}

// The counterpart to Keep(): a save that stops early needs no cleanup beyond closing the handle.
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
    // The error has to outlast whatever CreateTempFile does on its way out.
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
    // A code the system has no text for falls back to its decimal value: 0x2FFF1234 is 805245492.
    EXPECT_EQ(Win32ErrorText(0x2FFF1234), L"Win32 error: 805245492");
}

TEST(WriteAll, WritesEverythingAndReportsFailure) {
    test::TempDir dir;
    const std::wstring file = dir.File(L"w.bin");
    UniqueHandle h(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(h);
    const std::vector<std::uint8_t> data = test::RandomBytes(3 << 20, 1);
    // Zero bytes is a success that writes nothing; the comparison below would show any stray data.
    EXPECT_TRUE(WriteAll(h.Get(), data.data(), 0));
    EXPECT_TRUE(WriteAll(h.Get(), data.data(), data.size()));
    h.Reset();
    EXPECT_EQ(test::ReadFileBytes(file), data);

    UniqueHandle readOnly(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(readOnly);
    // The handle lacks write access, so the failure is certain and does not depend on the state of
    // the disk.
    EXPECT_FALSE(WriteAll(readOnly.Get(), data.data(), 10));
    EXPECT_NE(GetLastError(), 0u);
}

// The inbound end of a message-mode pipe and the handle that writes into it: every WriteFile arrives as
// one message, so the reader sees the writes as they were made.
struct MessagePipe {
    UniqueHandle server, client;
    explicit MessagePipe(int n) {
        // The process id and `n` keep names apart between parallel runs and between the pipes of
        // one run.
        const std::wstring name =
            L"\\\\.\\pipe\\ztr-pieces-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(n);
        server.Reset(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1,
                                      0, 1 << 20, 0, nullptr));
        // The client can connect as soon as the server's instance exists. Callers must check both
        // handles, as either may be empty.
        if (server) client.Reset(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    }
    // The messages until the writing end closes; a message too large for the buffer counts as one.
    static void ReadMessages(HANDLE from, std::vector<std::vector<std::uint8_t>>& messages) {
        std::vector<std::uint8_t> buffer(1 << 16);
        for (;;) {
            std::vector<std::uint8_t> message;
            DWORD got = 0;
            BOOL done = FALSE;
            do {
                done = ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr);
                // ERROR_MORE_DATA means the buffer is full and the message goes on, so the loop
                // reads the rest. Other errors, such as the writer having closed its end, finish
                // the whole read.
                if (!done && GetLastError() != ERROR_MORE_DATA) return;
                message.insert(message.end(), buffer.begin(), buffer.begin() + got);
            } while (!done);
            messages.push_back(std::move(message));
        }
    }
};

TEST(WriteAllInPieces, NoWriteIsLargerThanThePieceAndTheBytesArriveInOrder) {
    {
        // Where writes of a message-mode pipe run together, pieces cannot be seen.
        MessagePipe probe(0);
        ASSERT_TRUE(probe.server && probe.client) << GetLastError();
        ASSERT_TRUE(WriteAll(probe.client.Get(), "ab", 2) && WriteAll(probe.client.Get(), "cd", 2));
        // Without this close, ReadMessages would wait forever for a third message. The four bytes
        // fit in the pipe's buffer, so no reader thread is needed here.
        probe.client.Reset();
        std::vector<std::vector<std::uint8_t>> messages;
        MessagePipe::ReadMessages(probe.server.Get(), messages);
        if (messages.size() != 2) GTEST_SKIP() << "this system's message-mode pipes do not keep writes apart";
    }
    struct Case {
        std::uint64_t length;
        std::uint32_t piece;
        std::vector<std::size_t> writes;
    };
    // `writes` lists the expected message sizes. For example, 200000 bytes in pieces of 65536 give
    // three full ones, 196608 bytes, and a last one of 3392.
    const Case cases[] = {
        {0, 4096, {}},
        {1, 4096, {1}},
        {4096, 4096, {4096}},
        {4097, 4096, {4096, 1}},
        {3 * 4096 + 5, 4096, {4096, 4096, 4096, 5}},
        {40000, 0, {40000}}, // no limit
        {200000, 65536, {65536, 65536, 65536, 3392}},
    };
    // Starts at 1 because the probe used 0.
    int n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << ", piece " << c.piece);
        MessagePipe pipe(n++);
        ASSERT_TRUE(pipe.server && pipe.client) << GetLastError();
        std::vector<std::vector<std::uint8_t>> messages;
        // Reads while the main thread writes, so a full pipe buffer cannot stall the writer.
        std::thread reader([&] { MessagePipe::ReadMessages(pipe.server.Get(), messages); });
        const std::vector<std::uint8_t> data = test::RandomBytes(static_cast<std::size_t>(c.length), n);
        const bool written = WriteAllInPieces(pipe.client.Get(), data.data(), c.length, c.piece);
        // Closing the writing end is what lets the reader return; joining first would hang.
        // `messages` may be read only after the join.
        pipe.client.Reset();
        reader.join();
        EXPECT_TRUE(written);
        std::vector<std::size_t> sizes;
        std::vector<std::uint8_t> joined;
        for (const auto& m : messages) {
            sizes.push_back(m.size());
            joined.insert(joined.end(), m.begin(), m.end());
        }
        EXPECT_EQ(sizes, c.writes);
        EXPECT_EQ(joined, data);
    }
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
    // Shares everything, so the refusals below come from the lock and not from the share mode.
    UniqueHandle other(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                   nullptr));
    ASSERT_TRUE(other);
    // Tries one byte at offset 0 and one at 0x7FFFFFFF00000000, far beyond the file's 3 bytes, to
    // show that the lock covers more than the present content.
    for (DWORD high : {0u, 0x7FFFFFFFu}) {
        OVERLAPPED at{};
        at.OffsetHigh = high;
        EXPECT_FALSE(LockFileEx(other.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
    }

    // A file locked exclusively elsewhere cannot be opened locked; the lock's error is kept.
    locked.Reset();
    // Both shared locks must be gone, or the exclusive one below would be refused.
    second.Reset();
    OVERLAPPED whole{};
    // Locks a single byte at offset 0, which is enough to conflict with a lock over the whole
    // file.
    ASSERT_TRUE(LockFileEx(other.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole));
    EXPECT_FALSE(OpenLocked(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));

    EXPECT_FALSE(OpenLocked(dir.File(L"missing.bin")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace
} // namespace ztr

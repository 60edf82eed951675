/*
 * Exercises EditableDocument through its public calls: edits are given as offsets in the edited
 * content, and the tests compare the bytes read back as well as the bookkeeping of overwrites,
 * inserted runs and deleted file ranges. The fixture writes a counting file and opens it, so the
 * value of an untouched byte tells its file offset. Refused calls must leave content and
 * bookkeeping as they were. Later tests turn to the file underneath: failed opens, reloads,
 * changes made from outside and offsets beyond 32 bits.
 */
#include "document/EditableDocument.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <numeric>

namespace ztr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A document over a file holding 0, 1, 2, ... (size bytes).
class EditableDocumentTest : public ::testing::Test {
protected:
    // The 8-bit counter wraps after 255, so byte i holds i modulo 256. A failed ASSERT leaves just
    // this helper; the calling test goes on.
    void OpenCounting(std::size_t size) {
        Bytes content(size);
        std::iota(content.begin(), content.end(), std::uint8_t{0});
        path = dir.File(L"doc.bin");
        ASSERT_TRUE(test::WriteFileBytes(path, content));
        ASSERT_TRUE(doc.Open(path));
    }
    Bytes All() const { return doc.Read(0, doc.Size()).bytes; }
    // Reads each offset with a call of its own, so comparing the result with All() shows whether
    // short reads and one long read agree at the borders between runs and file bytes. ADD_FAILURE
    // does not stop the loop, so a missing byte also makes the result shorter.
    Bytes ByteByByte() const {
        Bytes out;
        for (std::uint64_t i = 0; i < doc.Size(); ++i) {
            const ByteBlock b = doc.Read(i, 1);
            if (b.bytes.size() != 1)
                ADD_FAILURE() << "no byte at " << i;
            else
                out.push_back(b.bytes[0]);
        }
        return out;
    }

    // Members are destroyed in reverse order: doc goes before dir, so the document lets go of the
    // file before the directory object is torn down.
    test::TempDir dir;
    std::wstring path;
    EditableDocument doc;
};

TEST_F(EditableDocumentTest, InsertBoundsAndOrder) {
    OpenCounting(10);
    EXPECT_FALSE(doc.InsertByte(11, 0xAA));
    EXPECT_TRUE(doc.InsertByte(10, 0xAA)); // append
    EXPECT_EQ(doc.Size(), 11u);
    EXPECT_EQ(doc.Read(10, 1).bytes, Bytes{0xAA});

    // Each insertion lands before the byte that was at the offset.
    EXPECT_TRUE(doc.InsertByte(3, 0x11));
    EXPECT_TRUE(doc.InsertByte(3, 0x22));
    EXPECT_EQ(doc.Read(2, 4).bytes, (Bytes{2, 0x22, 0x11, 3}));
    // Inserting nothing succeeds and changes nothing: the size stays 10 + 1 + 2 = 13.
    EXPECT_TRUE(doc.InsertBytes(3, {}));
    EXPECT_EQ(doc.Size(), 13u);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(EditableDocumentTest, OverwriteBackToTheFileValueMakesTheDocumentClean) {
    OpenCounting(10);
    EXPECT_TRUE(doc.OverwriteByte(4, 0xEE));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.OverwriteCount(), 1u);
    // File byte 4 has the value 4, so writing 4 there cancels the overwrite instead of recording a
    // second one.
    EXPECT_TRUE(doc.OverwriteByte(4, 4));
    EXPECT_EQ(doc.OverwriteCount(), 0u);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.OverwriteByte(10, 1));
}

TEST_F(EditableDocumentTest, DeletedOverwriteIsNotResurrected) {
    OpenCounting(10);
    ASSERT_TRUE(doc.OverwriteByte(5, 0xEE));
    ASSERT_TRUE(doc.DeleteByte(5));
    EXPECT_EQ(doc.OverwriteCount(), 0u);
    // The new byte takes the offset where 0xEE used to show. Had the deletion left the overwrite
    // recorded for file byte 5, it could surface again here.
    ASSERT_TRUE(doc.InsertByte(5, 0x77));
    EXPECT_EQ(All(), (Bytes{0, 1, 2, 3, 4, 0x77, 6, 7, 8, 9}));
}

TEST_F(EditableDocumentTest, DeletingAcrossRunsKeepsTheRunBeforeTheFirstDeletedByte) {
    OpenCounting(10);
    // Edited: 0 1 [A B] 2 3 4 [C D] 5 ...; the run before file byte 2 stays when deletion starts at 2.
    ASSERT_TRUE(doc.InsertBytes(2, {0xA, 0xB}));
    ASSERT_TRUE(doc.InsertBytes(7, {0xC, 0xD}));
    ASSERT_EQ(All(), (Bytes{0, 1, 0xA, 0xB, 2, 3, 4, 0xC, 0xD, 5, 6, 7, 8, 9}));
    // Offsets 4 to 7 start at a file byte and end inside the second run, so that run is cut to D
    // while A B, which lies before offset 4, is untouched.
    ASSERT_TRUE(doc.DeleteRange(4, 4)); // 2 3 4 C
    EXPECT_EQ(All(), (Bytes{0, 1, 0xA, 0xB, 0xD, 5, 6, 7, 8, 9}));
    // The end of one run, the file bytes and the start of the next.
    ASSERT_TRUE(doc.InsertBytes(6, {0xE, 0xF}));
    ASSERT_EQ(All(), (Bytes{0, 1, 0xA, 0xB, 0xD, 5, 0xE, 0xF, 6, 7, 8, 9}));
    // Offsets 3 to 6 start inside one run and end inside another, with the whole run D and file
    // byte 5 between them; A and F are the remainders that must survive.
    ASSERT_TRUE(doc.DeleteRange(3, 4)); // B D 5 E
    EXPECT_EQ(All(), (Bytes{0, 1, 0xA, 0xF, 6, 7, 8, 9}));
    EXPECT_EQ(ByteByByte(), All());
}

TEST_F(EditableDocumentTest, AdjacentDeletionsMergeIntoOneRange) {
    OpenCounting(10);
    ASSERT_TRUE(doc.DeleteRange(4, 2)); // file 4, 5
    // Offsets 2 and 3 still show file bytes 2 and 3, as the earlier deletion lies behind them. [2,
    // 4) and [4, 6) touch and must be kept as one half-open range [2, 6).
    ASSERT_TRUE(doc.DeleteRange(2, 2)); // file 2, 3
    ASSERT_EQ(doc.DeletedRanges().size(), 1u);
    EXPECT_EQ(doc.DeletedRanges()[0], (EditableDocument::DeletedRange{2, 6}));
    // With file bytes 2 to 5 gone, offset 2 shows file byte 6, which extends the range at its
    // upper end.
    ASSERT_TRUE(doc.DeleteByte(2)); // file 6 touches the range
    EXPECT_EQ(doc.DeletedRanges()[0], (EditableDocument::DeletedRange{2, 7}));
    EXPECT_EQ(All(), (Bytes{0, 1, 7, 8, 9}));
}

TEST_F(EditableDocumentTest, RangeBounds) {
    OpenCounting(10);
    // An empty range is valid up to and including the end, so offset 10 is accepted and 11 is not.
    // It does not count as a modification either, as the IsModified check below shows.
    EXPECT_TRUE(doc.DeleteRange(10, 0));
    EXPECT_FALSE(doc.DeleteRange(10, 1));
    EXPECT_FALSE(doc.DeleteRange(11, 0));
    // 5 + (2^64 - 1) wraps to 4, which would pass a plain test of offset + count against the size
    // of 10.
    EXPECT_FALSE(doc.DeleteRange(5, ~0ull)); // no wrap-around in the bound check
    EXPECT_FALSE(doc.ReplaceRange(9, 2, {1}));
    EXPECT_FALSE(doc.DeleteByte(10));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.DeleteRange(0, 10));
    EXPECT_EQ(doc.Size(), 0u);
    // With the whole file deleted, offset 0 is both start and end, and insertion must still work
    // there.
    EXPECT_TRUE(doc.InsertByte(0, 0x42));
    EXPECT_EQ(All(), Bytes{0x42});
}

TEST_F(EditableDocumentTest, ReplaceRangeIsAllOrNothing) {
    OpenCounting(10);
    ASSERT_TRUE(doc.ReplaceRange(2, 3, {0xAA, 0xBB}));
    EXPECT_EQ(All(), (Bytes{0, 1, 0xAA, 0xBB, 5, 6, 7, 8, 9}));
    const Bytes before = All();
    // The range 8 to 12 passes the end at 9, so the call must refuse before it deletes or inserts
    // anything.
    EXPECT_FALSE(doc.ReplaceRange(8, 5, {1, 2, 3}));
    EXPECT_EQ(All(), before);
}

TEST_F(EditableDocumentTest, ReplaceRangeTakingMovesTheBytesInAndUndoesLikeReplaceRange) {
    OpenCounting(10);
    Bytes bytes{0xA, 0xB, 0xC};
    EXPECT_FALSE(doc.ReplaceRangeTaking(9, 2, bytes));
    EXPECT_EQ(bytes, (Bytes{0xA, 0xB, 0xC})); // refused: left as it was
    ASSERT_TRUE(doc.ReplaceRangeTaking(2, 3, bytes));
    EXPECT_TRUE(bytes.empty()); // a new run: taken, not copied
    EXPECT_EQ(All(), (Bytes{0, 1, 0xA, 0xB, 0xC, 5, 6, 7, 8, 9}));
    // Beside an existing run the bytes are copied into it.
    Bytes more{0xD};
    // A count of 0 makes this a pure insertion. Offset 3 lies inside the run at offsets 2 to 4, so
    // D lands between A and B.
    ASSERT_TRUE(doc.ReplaceRangeTaking(3, 0, more));
    EXPECT_EQ(All(), (Bytes{0, 1, 0xA, 0xD, 0xB, 0xC, 5, 6, 7, 8, 9}));
    EditCursor show;
    // The first undo takes D out again, the second brings back file bytes 2 to 4 in place of the
    // run. The single redo then restores A B C without D, although the caller's vector was emptied
    // when the run was made.
    ASSERT_TRUE(doc.Undo(show));
    ASSERT_TRUE(doc.Undo(show));
    EXPECT_EQ(All(), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_TRUE(doc.Redo(show));
    EXPECT_EQ(All(), (Bytes{0, 1, 0xA, 0xB, 0xC, 5, 6, 7, 8, 9}));
}

// An edited document whose InsertBytes fails after the deletion went through.
class FailingInsertDocument : public EditableDocument {
public:
    bool InsertBytes(std::uint64_t, const std::vector<std::uint8_t>&) override { return false; }
};

TEST(EditableDocument, ReplaceRangeWhoseInsertionFailsRestoresEverything) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"f.bin");
    ASSERT_TRUE(test::WriteFileBytes(path, test::RandomBytes(64, 3)));
    FailingInsertDocument doc;
    ASSERT_TRUE(doc.Open(path));
    ASSERT_TRUE(doc.OverwriteByte(10, 0x55));
    // The qualified name bypasses the failing override, so the document has a real run before the
    // replacement is tried.
    ASSERT_TRUE(doc.EditableDocument::InsertBytes(20, {1, 2, 3}));
    ASSERT_TRUE(doc.DeleteRange(30, 4));
    const Bytes before = doc.Read(0, doc.Size()).bytes;
    const auto runs = doc.Insertions();
    const auto ranges = doc.DeletedRanges();
    // Offsets 5 to 24 cover the overwritten byte at 10 and the run at 20 to 22, so the rollback
    // has to bring back an overwrite and a run besides plain file bytes. Runs and ranges are
    // compared separately because equal bytes alone would not prove equal bookkeeping.
    EXPECT_FALSE(doc.ReplaceRange(5, 20, {9, 9}));
    EXPECT_EQ(doc.Read(0, doc.Size()).bytes, before);
    EXPECT_EQ(doc.Insertions(), runs);
    EXPECT_EQ(doc.DeletedRanges(), ranges);
}

TEST_F(EditableDocumentTest, ClosedDocumentRefusesEverything) {
    EXPECT_FALSE(doc.IsOpen());
    EXPECT_EQ(doc.Size(), 0u);
    EXPECT_FALSE(doc.InsertByte(0, 1));
    EXPECT_FALSE(doc.OverwriteByte(0, 1));
    // An open document accepts an empty range at its end; a closed one refuses even that.
    EXPECT_FALSE(doc.DeleteRange(0, 0));
    EXPECT_FALSE(doc.Reload());
    EXPECT_FALSE(doc.PollExternalChange());
}

TEST_F(EditableDocumentTest, FailedOpenKeepsTheDocumentAndItsEdits) {
    OpenCounting(10);
    ASSERT_TRUE(doc.InsertByte(0, 0xFF));
    EXPECT_FALSE(doc.Open(dir.File(L"missing.bin")));
    EXPECT_TRUE(doc.IsOpen());
    EXPECT_EQ(doc.Path(), path);
    EXPECT_EQ(doc.Read(0, 2).bytes, (Bytes{0xFF, 0}));
}

TEST_F(EditableDocumentTest, ReloadDropsTheEditsAndReadsTheFileAfresh) {
    OpenCounting(10);
    ASSERT_TRUE(doc.DeleteRange(0, 5));
    ASSERT_TRUE(test::WriteFileBytes(path, {9, 8, 7}));
    ASSERT_TRUE(doc.Reload());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(All(), (Bytes{9, 8, 7}));
}

// Another program rewrites the file while it is shown.
TEST_F(EditableDocumentTest, ExternalChangeIsReportedOncePerNewState) {
    OpenCounting(10);
    EXPECT_FALSE(doc.PollExternalChange());

    // OPEN_EXISTING does not truncate, so writing three bytes leaves the size at 10 and the poll
    // cannot rely on a changed size. The write time is set after the data, since the write could
    // otherwise replace it.
    auto rewrite = [&](const Bytes& content, DWORD lowTime) {
        UniqueHandle h(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(h);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(h.Get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
        // Distinct write times even on a coarse clock.
        FILETIME t{lowTime, 0x01D00000};
        ASSERT_TRUE(SetFileTime(h.Get(), nullptr, nullptr, &t));
    };
    rewrite({1, 1, 1}, 1000);
    EXPECT_TRUE(doc.PollExternalChange());
    EXPECT_FALSE(doc.PollExternalChange());
    rewrite({2, 2, 2}, 2000);
    EXPECT_TRUE(doc.PollExternalChange());
    EXPECT_FALSE(doc.PollExternalChange());

    // A reload accepts the new state; nothing more to report.
    ASSERT_TRUE(doc.Reload());
    EXPECT_FALSE(doc.PollExternalChange());
}

TEST_F(EditableDocumentTest, VanishedFileIsNotReportedByThePoll) {
    OpenCounting(4);
    // DeleteFileW fails while a handle that does not share deletion is open, so this also requires
    // that the open document does not block deletion.
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    EXPECT_FALSE(doc.PollExternalChange());
    EXPECT_TRUE(doc.IsOpen());
}

TEST_F(EditableDocumentTest, EditsAboveFourGigabytesInASparseFile) {
    path = dir.File(L"sparse.bin");
    const std::uint64_t size = 16ull << 30;
    {
        UniqueHandle h(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(h);
        DWORD ignored = 0;
        DeviceIoControl(h.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        LARGE_INTEGER end{};
        end.QuadPart = static_cast<LONGLONG>(size);
        ASSERT_TRUE(SetFilePointerEx(h.Get(), end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(h.Get()));
    }
    ASSERT_TRUE(doc.Open(path));
    const std::uint64_t high = (1ull << 32) + 3;
    ASSERT_TRUE(doc.OverwriteByte(high, 0x5A));
    // The two bytes go in before the overwritten one and push 0x5A to high + 2. An offset cut to
    // 32 bits would turn high into 3.
    ASSERT_TRUE(doc.InsertBytes(high, {1, 2}));
    ASSERT_TRUE(doc.DeleteRange(1ull << 33, 10));
    EXPECT_EQ(doc.Size(), size + 2 - 10);
    EXPECT_EQ(doc.Read(high - 1, 4).bytes, (Bytes{0, 1, 2, 0x5A}));
    // Ten bytes are asked for but three remain, so the read is cut at the edited size, not at the
    // file's.
    EXPECT_EQ(doc.Read(doc.Size() - 3, 10).bytes.size(), 3u);
}

} // namespace
} // namespace ztr

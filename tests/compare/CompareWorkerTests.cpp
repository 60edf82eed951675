// The worker between a window and two documents: progress and ranges while it runs, cancel, files that
// change on disk meanwhile, a file against itself.
#include "CompareHarness.h"
#include "TempDir.h"

#include "base/UniqueHandle.h"
#include "document/EditableDocument.h"
#include "document/FileViewModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>

namespace ztr {
namespace {

using test::CompareWindow;
using test::MemoryDocument;
using test::PumpToEnd;

// Drives the worker by hand to see what a window would see at each stage of a compare. Start()
// hands it two sources, and from then on it advances only as far as the test's thread answers it,
// through Service() or the pump helpers, while Status() and CopyRanges() are read in between.
// Tests that need a compare caught midway hold back those answers or use SlowDocument. Changed()
// and TwoFiles plant differences at offsets that can be calculated, so partial results can be
// checked exactly. Sides are numbered from 0, so a failedSide of 1 is the second source.
constexpr std::size_t kBlock = 64 << 10;

// The source holds the document's address, so the document must outlive the compare that uses it.
CompareSource InMemory(const MemoryDocument& document) { return CompareSource{&document, std::nullopt, false}; }

// A document that reads as slowly as a disk: a worker that keeps up frees a buffer during every read, and
// the window's thread must still come back to its messages.
class SlowDocument : public IReadOnlyDocument {
public:
    explicit SlowDocument(const MemoryDocument& inner) : inner(inner) {}
    bool IsOpen() const override { return inner.IsOpen(); }
    std::uint64_t Size() const override { return inner.Size(); }
    std::wstring Path() const override { return inner.Path(); }
    ByteBlock Read(std::uint64_t offset, std::uint64_t count) const override { return inner.Read(offset, count); }
    std::size_t ReadInto(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        // Only ReadInto is slowed, by at least a millisecond a call; Read passes straight through.
        Sleep(1);
        return inner.ReadInto(offset, out);
    }

private:
    const MemoryDocument& inner;
};

// Until the worker has taken what the window gave it and waits for more: Start reads on for as long as the
// worker keeps up within its slice, so how much that is depends on the machine.
std::uint64_t WaitUntilStalled(const CompareWorker& worker) {
    std::uint64_t done = worker.Status().doneA;
    // quiet counts polls in a row without progress, and any progress sets it back to 0, so 100
    // still polls count as a stall. Nothing here services the worker, so it gets no new bytes from
    // this thread. After 5000 polls the loop gives up and returns the last value seen, stalled or
    // not.
    for (int quiet = 0, i = 0; quiet < 100 && i < 5000; ++i) {
        Sleep(1);
        const std::uint64_t now = worker.Status().doneA;
        quiet = now == done ? quiet + 1 : 0;
        done = now;
    }
    return done;
}

std::vector<std::uint8_t> Changed(std::vector<std::uint8_t> bytes, std::size_t step) {
    // Inverting all bits makes every touched byte differ. The changes lie at 7, 7 + step, 7 + 2 *
    // step and so on, which lets the tests calculate how many fall below a given offset.
    for (std::size_t i = 7; i < bytes.size(); i += step) bytes[i] ^= 0xFF;
    return bytes;
}

// The window reads only when asked: without its answers the worker stops after the first buffers, with
// what it found there readable, and Cancel stops it there.
TEST(CompareWorker, ReportsWhatItFoundWhileRunningAndCancels) {
    const std::vector<std::uint8_t> a = test::RandomBytes(64 << 20, 1);
    MemoryDocument docA(a), docB(Changed(a, 100000));
    CompareWindow window;
    // Declared after the documents and the window, so it is destroyed before them and none of them
    // goes away under a running compare.
    CompareWorker worker(test::kCompareMessage, kBlock);
    ASSERT_TRUE(worker.Start(window.Window(), InMemory(docA), InMemory(docB), CompareMode::EqualOffsets));
    const std::uint64_t given = WaitUntilStalled(worker);
    // At least one full round of buffers must have been compared, yet not the whole file, or there
    // would be nothing left to cancel.
    ASSERT_GE(given, kBlock * CompareWorker::kSlots);
    ASSERT_LT(given, a.size());
    CompareStatus status = worker.Status();
    EXPECT_EQ(status.state, CompareState::Running);
    std::vector<DiffRange> soFar;
    worker.CopyRanges(0, soFar);
    // Rounded up, this counts the offsets 7, 100007, 200007 and so on that lie below given. With
    // 262144 bytes done it would be 362136 / 100000 = 3. Each change is a range of its own, being
    // far from the next.
    ASSERT_EQ(soFar.size(), (given - 7 + 99999) / 100000);
    EXPECT_EQ(soFar[0], MakeDiffRange(7, 1, 7, 1));

    worker.Cancel();
    status = worker.Status();
    EXPECT_EQ(status.state, CompareState::Cancelled);
    // The worker had stalled before the cancel, so neither the progress nor the ranges may move:
    // cancelling keeps what was found and adds nothing.
    EXPECT_EQ(status.doneA, given);
    EXPECT_EQ(worker.Ranges(), soFar);
    worker.Service(); // a late message changes nothing
    EXPECT_EQ(worker.Status().state, CompareState::Cancelled);
}

// A long insertion is searched for a while before it is resolved: the progress moves on meanwhile.
TEST(CompareWorker, ProgressMovesOnWhileALongInsertionIsSearched) {
    const std::vector<std::uint8_t> a = test::RandomBytes(4 << 20, 3);
    std::vector<std::uint8_t> b = a;
    const std::vector<std::uint8_t> inserted = test::RandomBytes(24 << 20, 4);
    const std::size_t at = 1 << 20;
    b.insert(b.begin() + at, inserted.begin(), inserted.end());
    MemoryDocument memoryA(a), memoryB(b);
    const SlowDocument docA(memoryA), docB(memoryB);
    CompareWindow window;
    CompareWorker worker(test::kCompareMessage, 1 << 20);
    ASSERT_TRUE(worker.Start(window.Window(), CompareSource{&docA, std::nullopt, false},
                             CompareSource{&docB, std::nullopt, false}, CompareMode::Aligned));
    std::set<std::uint64_t> insideInsertion;
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (worker.Running() && GetTickCount64() < deadline) {
        // Waits for a message for at most 5 ms, so the loop also services the worker when no
        // message arrives. The deadline turns a hang into a failed state check below.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        worker.Service();
        const std::uint64_t done = worker.Status().doneB;
        // Counts only positions more than 4 MiB into the insertion and before its end, here
        // between 5 and 25 MiB of the second file. Progress that stood still at the insertion and
        // then jumped behind it would leave the set empty. As a set it ignores repeated values, so
        // three entries mean three separate steps.
        if (done > at + (4 << 20) && done < at + inserted.size()) insideInsertion.insert(done);
    }
    const CompareStatus s = worker.Status();
    ASSERT_EQ(s.state, CompareState::Finished);
    // The 24 MiB inserted are the only difference, so a search that lined the files up at a wrong
    // place would show here as a larger count.
    EXPECT_EQ(s.differingBytes, inserted.size());
    EXPECT_GE(insideInsertion.size(), 3u);
}

TEST(CompareWorker, ProgressRisesToTheEndInBothModes) {
    const std::vector<std::uint8_t> a = test::RandomBytes(64 << 20, 2);
    std::vector<std::uint8_t> b = Changed(a, 300000);
    // The insertion falls between the changes at 4800007 and 5100007, well away from both. It also
    // makes the sizes unequal, so doneA and doneB must end at different values.
    b.insert(b.begin() + 5000000, 1234, 0x42);
    for (CompareMode mode : {CompareMode::EqualOffsets, CompareMode::Aligned}) {
        MemoryDocument memoryA(a), memoryB(b);
        const SlowDocument docA(memoryA), docB(memoryB);
        CompareWindow window;
        CompareWorker worker(test::kCompareMessage, 1 << 20);
        ASSERT_TRUE(worker.Start(window.Window(), CompareSource{&docA, std::nullopt, false},
                                 CompareSource{&docB, std::nullopt, false}, mode));
        std::uint64_t last = 0;
        bool monotonic = true, seenBetween = false;
        // One message at a time, so that every step is seen.
        const ULONGLONG deadline = GetTickCount64() + 60000;
        while (worker.Running() && GetTickCount64() < deadline) {
            MSG message{};
            if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == worker.Message())
                    worker.Service();
                else
                    DispatchMessageW(&message);
            } else {
                // With the queue empty this stands in for a window's timer: wait briefly, then
                // service the worker even if no message came.
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
                worker.Service();
            }
            const CompareStatus now = worker.Status();
            // The sum may stand still between two steps but must not fall, and one drop is
            // remembered to the end of the run.
            monotonic = monotonic && now.doneA + now.doneB >= last;
            // Without one reading strictly inside the first file, a compare that jumped from
            // nothing to finished would pass as rising.
            seenBetween = seenBetween || (now.doneA > 0 && now.doneA < a.size());
            last = now.doneA + now.doneB;
        }
        const CompareStatus s = worker.Status();
        EXPECT_EQ(s.state, CompareState::Finished);
        EXPECT_TRUE(monotonic);
        EXPECT_TRUE(seenBetween);
        EXPECT_EQ(s.doneA, a.size());
        EXPECT_EQ(s.doneB, b.size());
        if (mode == CompareMode::Aligned) {
            // Each changed byte and the insertion, far apart.
            const std::uint64_t changedBytes = (a.size() - 7 + 299999) / 300000;
            // In 64 MiB there are 224 changed bytes, so 225 ranges and 224 + 1234 = 1458 differing
            // bytes are expected. At equal offsets nearly everything behind the insertion differs,
            // so these counts are checked for the aligned mode alone.
            EXPECT_EQ(s.rangeCount, changedBytes + 1);
            EXPECT_EQ(s.differingBytes, changedBytes + 1234);
        }
    }
}

bool AppendTo(const std::wstring& path, std::uint8_t byte) {
    // Append access makes the write land at the end without seeking. Sharing read, write and
    // delete lets this handle be opened beside others that are already open on the file, and a
    // missing file is a failure rather than a new file.
    UniqueHandle h(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD written = 0;
    return h && WriteFile(h.Get(), &byte, 1, &written, nullptr) && written == 1;
}

struct TwoFiles {
    // The order of the members matters: the directory must exist before the paths are built from
    // it, and being first it is destroyed last, after both models.
    test::TempDir dir;
    std::wstring pathA = dir.File(L"a.bin");
    std::wstring pathB = dir.File(L"b.bin");
    FileViewModel a, b;
    // A failed step is recorded but does not stop the constructor, so the test goes on with
    // whatever was opened.
    TwoFiles(std::size_t size) {
        const std::vector<std::uint8_t> bytes = test::RandomBytes(size, 9);
        EXPECT_TRUE(test::WriteFileBytes(pathA, bytes));
        EXPECT_TRUE(test::WriteFileBytes(pathB, Changed(bytes, 50000)));
        EXPECT_TRUE(a.Open(pathA));
        EXPECT_TRUE(b.Open(pathB));
    }
};

TEST(CompareWorker, AFileChangedOnDiskStopsTheCompare) {
    {
        SCOPED_TRACE("before the start");
        TwoFiles files(1 << 20);
        ASSERT_TRUE(AppendTo(files.pathB, 1));
        CompareWindow window;
        CompareWorker worker(test::kCompareMessage, kBlock);
        // The file grew after it was opened, so Start itself refuses, and the state and the side
        // are set without any pumping.
        EXPECT_FALSE(worker.Start(window.Window(), SourceOf(files.a), SourceOf(files.b), CompareMode::EqualOffsets));
        EXPECT_EQ(worker.Status().state, CompareState::ChangedOnDisk);
        EXPECT_EQ(worker.Status().failedSide, 1);
    }
    for (CompareMode mode : {CompareMode::EqualOffsets, CompareMode::Aligned}) {
        SCOPED_TRACE("while it runs");
        TwoFiles files(16 << 20);
        CompareWindow window;
        CompareWorker worker(test::kCompareMessage, kBlock);
        ASSERT_TRUE(worker.Start(window.Window(), SourceOf(files.a), SourceOf(files.b), mode));
        // Fed by hand, a little at a time, so that it is still running when the file changes.
        for (int i = 0; i < 5000 && worker.Status().doneA < kBlock; ++i) {
            worker.Service();
            Sleep(1);
        }
        // Both checks guard the scene: some of the file has been compared, and the compare has not
        // ended, so the append really comes in the middle.
        ASSERT_GE(worker.Status().doneA, kBlock);
        ASSERT_TRUE(worker.Running());
        ASSERT_TRUE(AppendTo(files.pathA, 1));
        ASSERT_TRUE(PumpToEnd(worker));
        EXPECT_EQ(worker.Status().state, CompareState::ChangedOnDisk);
        EXPECT_EQ(worker.Status().failedSide, 0);
    }
    {
        SCOPED_TRACE("written over in place, same size");
        TwoFiles files(4 << 20);
        CompareWindow window;
        CompareWorker worker(test::kCompareMessage, kBlock);
        ASSERT_TRUE(worker.Start(window.Window(), SourceOf(files.a), SourceOf(files.b), CompareMode::EqualOffsets));
        {
            UniqueHandle h(CreateFileW(files.pathB.c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       0, nullptr));
            ASSERT_TRUE(h);
            // One byte is written at offset 0 and the size stays as it was, so the length cannot
            // reveal the change.
            const std::uint8_t byte = 0;
            DWORD written = 0;
            ASSERT_TRUE(WriteFile(h.Get(), &byte, 1, &written, nullptr));
            FILETIME later{};
            // Setting the last write time by hand makes the change visible even if the write fell
            // within the same tick of the file's clock.
            later.dwHighDateTime = 0x01F00000; // a time the file did not have
            ASSERT_TRUE(SetFileTime(h.Get(), nullptr, nullptr, &later));
        }
        ASSERT_TRUE(PumpToEnd(worker));
        EXPECT_EQ(worker.Status().state, CompareState::ChangedOnDisk);
        EXPECT_EQ(worker.Status().failedSide, 1);
    }
}

bool CutTo(const std::wstring& path, std::uint64_t size) {
    UniqueHandle h(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER at{};
    // SetEndOfFile cuts at the current file position, so the seek has to come first. A size beyond
    // the end would lengthen the file instead.
    at.QuadPart = static_cast<LONGLONG>(size);
    return h && SetFilePointerEx(h.Get(), at, nullptr, FILE_BEGIN) && SetEndOfFile(h.Get());
}

// A file that grows or shrinks while the compare runs stops it; the differences found before the change
// stay readable, are the ones found while it ran, and are real ones.
TEST(CompareWorker, WhatWasFoundBeforeAFileChangedStaysReadable) {
    constexpr std::size_t kSize = 16 << 20;
    struct Case {
        const char* name;
        int side;
        std::uint64_t newSize; // 0: one byte appended
    } const cases[] = {
        {"the first grows", 0, 0},
        {"the second shrinks past what was read", 1, kSize / 2},
        {"the second shrinks below what was read", 1, kBlock / 2},
    };
    for (CompareMode mode : {CompareMode::EqualOffsets, CompareMode::Aligned}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode == CompareMode::Aligned ? ", aligned" : ", equal offsets"));
            TwoFiles files(kSize);
            CompareWindow window;
            CompareWorker worker(test::kCompareMessage, kBlock);
            ASSERT_TRUE(worker.Start(window.Window(), SourceOf(files.a), SourceOf(files.b), mode));
            // Two blocks are 131072 bytes, which takes in the changes at 7, 50007 and 100007, so
            // there are differences to keep. It also puts the progress above the 32768 bytes left
            // by the deepest cut.
            for (int i = 0; i < 5000 && worker.Status().doneA < 2 * kBlock; ++i) {
                worker.Service();
                Sleep(1);
            }
            ASSERT_TRUE(worker.Running());
            std::vector<DiffRange> before;
            // Taken before the file is touched; this copy is what the final list is measured
            // against.
            worker.CopyRanges(0, before);
            ASSERT_FALSE(before.empty());
            const std::wstring& path = c.side == 0 ? files.pathA : files.pathB;
            ASSERT_TRUE(c.newSize == 0 ? AppendTo(path, 1) : CutTo(path, c.newSize));
            ASSERT_TRUE(PumpToEnd(worker));
            EXPECT_EQ(worker.Status().state, CompareState::ChangedOnDisk);
            EXPECT_EQ(worker.Status().failedSide, c.side);
            const std::vector<DiffRange> after = worker.Ranges();
            // The worker may find more before it notices the change, so the list may grow. The
            // size is asserted first because std::equal reads as many elements of after as before
            // has.
            ASSERT_GE(after.size(), before.size());
            EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
            EXPECT_EQ(worker.Status().rangeCount, after.size());
            for (const DiffRange& r : after) {
                // Only the planted changes are accepted, single bytes at the same offset in both
                // files. A range made from the appended byte or from the missing tail would fail
                // one of these two checks.
                EXPECT_EQ(r, MakeDiffRange(r.offsetA, 1, r.offsetA, 1));
                EXPECT_EQ(r.offsetA % 50000, 7u);
            }
        }
    }
}

TEST(CompareWorker, AFileAgainstItselfHasNoDifference) {
    TwoFiles files(3 << 20);
    FileViewModel again;
    ASSERT_TRUE(again.Open(files.pathA));
    CompareWindow window;
    CompareWorker worker(test::kCompareMessage, kBlock);
    // Once through a second model opened on the same path, once with the very same object on both
    // sides; one worker serves both compares and the edited one below.
    for (const FileViewModel* other : {&again, &files.a}) {
        ASSERT_TRUE(worker.Start(window.Window(), SourceOf(files.a), SourceOf(*other), CompareMode::Aligned));
        const CompareStatus s = worker.Status();
        EXPECT_EQ(s.state, CompareState::Finished); // at once, nothing read
        EXPECT_TRUE(s.sameFile);
        EXPECT_EQ(s.rangeCount, 0u);
        // Progress still reports the full size, so a display based on it shows a complete compare.
        EXPECT_EQ(s.doneA, files.a.Size());
    }

    // With an edit it is no longer the same: the edit is the difference.
    EditableDocument edited;
    ASSERT_TRUE(edited.Open(files.pathA));
    const std::uint8_t before = edited.Read(1000, 1).bytes.at(0);
    // The cast wraps 255 to 0, so the new byte differs whatever the old one was. The edit is not
    // saved, so the other model still shows the old byte.
    ASSERT_TRUE(edited.OverwriteByte(1000, static_cast<std::uint8_t>(before + 1)));
    ASSERT_TRUE(worker.Start(window.Window(), SourceOf(edited), SourceOf(again), CompareMode::EqualOffsets));
    ASSERT_TRUE(PumpToEnd(worker));
    EXPECT_EQ(worker.Status().state, CompareState::Finished);
    EXPECT_FALSE(worker.Status().sameFile);
    EXPECT_EQ(worker.Ranges(), std::vector<DiffRange>{MakeDiffRange(1000, 1, 1000, 1)});
}

TEST(CompareWorker, ADocumentThatIsNotOpenIsRefused) {
    MemoryDocument open(test::RandomBytes(100, 1)), closed({}, false);
    CompareWindow window;
    CompareWorker worker(test::kCompareMessage, kBlock);
    EXPECT_FALSE(worker.Start(window.Window(), InMemory(open), InMemory(closed), CompareMode::EqualOffsets));
    // A closed document counts as a failed read, not as a changed file, and the status already
    // names the side when Start returns.
    EXPECT_EQ(worker.Status().state, CompareState::ReadFailed);
    EXPECT_EQ(worker.Status().failedSide, 1);
}

} // namespace
} // namespace ztr

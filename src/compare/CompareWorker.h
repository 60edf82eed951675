#pragma once

#include "compare/AlignedScanner.h"
#include "compare/CompareSource.h"
#include "compare/DiffRangeList.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ztr {

enum class CompareMode : std::uint8_t { EqualOffsets, Aligned };

enum class CompareState : std::uint8_t {
    Idle,
    Running,
    Finished,
    Cancelled,
    ChangedOnDisk, // one file changed on disk meanwhile: what was found may be wrong, so it stopped
    ReadFailed,
    OutOfMemory,
};

struct CompareStatus {
    CompareState state = CompareState::Idle;
    CompareMode mode = CompareMode::EqualOffsets;
    bool sameFile = false; // one file against itself, unedited: no difference, nothing read
    int failedSide = -1;   // ChangedOnDisk and ReadFailed: 0 the first file, 1 the second
    std::uint64_t doneA = 0, doneB = 0; // bytes of each accounted for
    std::uint64_t sizeA = 0, sizeB = 0;
    std::size_t rangeCount = 0;
    std::uint64_t differingBytes = 0; // bytes that differ (aligned: the longer side of each stretch)
};

// Compares two documents on a thread of its own while the window stays usable.
//
// The documents are read on the window's thread only: the worker posts `message` to the window whenever it
// has a free buffer, and the window answers by calling Service, which reads the next blocks into the free
// buffers and hands them over. The worker compares copies and nothing else; the buffers are allocated once
// at Start. Service also looks at both files on disk a few times a second and once at the end, and stops
// the compare when one changed. The messages carry nothing, so a late one is harmless.
class CompareWorker {
public:
    // Three half-MiB buffers a file keep the worker fed at the speed of the reads, while they stay a small
    // part of the program's memory.
    static constexpr std::size_t kBlockSize = std::size_t{1} << 19;
    static constexpr int kSlots = 3; // buffers for each file

    explicit CompareWorker(UINT message, std::size_t blockSize = kBlockSize, AlignedOptions aligned = {});
    ~CompareWorker();
    CompareWorker(const CompareWorker&) = delete;
    CompareWorker& operator=(const CompareWorker&) = delete;

    // Cancels a compare still running and starts comparing a with b. The documents must stay open and
    // unedited until the compare ends or is cancelled. False when it cannot start (no window, a document
    // not open, no memory or thread); Status says why.
    bool Start(HWND window, const CompareSource& a, const CompareSource& b, CompareMode mode);
    // On the window's thread, whenever `message` arrives (and at any other time).
    void Service();
    // Stops the worker and waits for it; the ranges found so far stay readable.
    void Cancel();

    CompareStatus Status() const;
    bool Running() const { return Status().state == CompareState::Running; }
    // Appends the ranges from index `from` on to `out` and returns the list's version; a version other
    // than the one of the last call means the list was merged anew and must be copied from 0.
    std::uint32_t CopyRanges(std::size_t from, std::vector<DiffRange>& out) const;
    std::vector<DiffRange> Ranges() const;
    UINT Message() const { return message; }

private:
    // A buffer the window's thread reads a block into; the equal-offset compare scans it there, the
    // aligned one copies it into the scanner's buffer for that file.
    enum SlotState : int { Idle, Ready, Full }; // Ready: the window may fill it; Full: the worker may use it
    struct Slot {
        std::vector<std::uint8_t> bytes;
        std::uint8_t* data = nullptr;
        std::size_t capacity = 0;
        std::size_t length = 0;
        std::uint64_t offset = 0; // in the file, of its first byte
        // Changed under the mutex, read without it while spinning.
        std::atomic<int> state{Idle};
    };
    struct Side {
        CompareSource source;
        Slot slots[kSlots];
        int count = kSlots;  // slots in use
        int fill = 0;        // window's thread: the slot it fills next
        int drain = 0;       // worker: the slot it takes next
        std::uint64_t readOffset = 0; // window's thread
        std::uint64_t readLimit = 0;
        // Set by the worker when the aligned scanner goes back in this file, taken by the window's thread.
        std::atomic<std::uint64_t> seekTo{kNoSeek};
    };
    static constexpr std::uint64_t kNoSeek = UINT64_MAX;

    // True when `ready` came true within a short spin; the other side is usually that quick, and under
    // Wine every sleep and wake-up is a round trip to its server.
    template <class Condition>
    static bool Spin(Condition ready, int microseconds);
    bool PrepareSides(const CompareSource& a, const CompareSource& b, std::uint64_t sizeA, std::uint64_t sizeB);
    void Work();
    template <class Condition>
    void WaitForWork(std::unique_lock<std::mutex>& lock, Condition ready);
    void WorkEqual(std::unique_lock<std::mutex>& lock);
    void WorkAligned(std::unique_lock<std::mutex>& lock);
    void Publish(std::unique_lock<std::mutex>& lock);
    void PostToWindow();
    void WakeWindow();
    bool FillSlots(std::chrono::steady_clock::time_point end);
    void TakeSeek(int k);
    bool SideFree(int k) const;
    bool SlotFree() const;
    bool CheckFiles();
    void Stop(CompareState final, int side);
    void Join();

    const UINT message;
    const std::size_t blockSize;
    const AlignedOptions alignedOptions;
    HWND window = nullptr;
    CompareMode mode = CompareMode::EqualOffsets;
    Side sides[2];
    std::unique_ptr<AlignedScanner> scanner; // the worker's while it runs
    std::vector<DiffRange> found;            // the worker's: differences of the last step, not yet published
    std::uint64_t equalDiffering = 0;        // the worker's: bytes that differ, equal-offset compare
    ULONGLONG lastFileCheck = 0;

    mutable std::mutex mutex;
    std::condition_variable wakeup;
    DiffRangeList ranges;              // guarded by mutex
    CompareStatus status;              // guarded by mutex
    bool stopRequested = false;        // guarded by mutex
    bool workerEnded = false;          // guarded by mutex; the worker has nothing more to do
    CompareState workerOutcome = CompareState::Finished; // guarded by mutex
    std::atomic<bool> posted{false};
    std::atomic<bool> workerSleeps{false};
    std::atomic<bool> windowWaits{false}; // the window's thread left Service with no buffer free
    std::thread thread;
};

} // namespace ztr

// The file overview's worker: entropy per bin and the byte histogram of a document range.
#pragma once

#include "analysis/OverviewPlan.h"
#include "document/IReadOnlyDocument.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace ztr {

enum class OverviewState : std::uint8_t { Idle, Running, Finished, Cancelled, ReadFailed, OutOfMemory };

struct OverviewSnapshot {
    OverviewState state = OverviewState::Idle;
    std::uint64_t offset = 0, length = 0; // the range
    std::uint64_t done = 0;               // bytes counted so far
    std::uint64_t binLength = 0;
    bool sampled = false;
    // One value per bin in bits per byte; negative where nothing of the bin was counted yet.
    std::vector<float> entropy;
    ByteHistogram histogram{};
};

// The document is read on the window's thread only, as the compare does: the worker posts `message`
// whenever a buffer is free and the window calls Service, which reads the next pieces of the plan into
// the free buffers for a few milliseconds. The worker counts the copies. The document must stay open and
// unedited until the run ends or is cancelled. Counting is the slow part, so a few threads share it.
class OverviewWorker {
public:
    static constexpr int kSlots = 8;
    static constexpr unsigned kMaxThreads = 4;

    explicit OverviewWorker(UINT message);
    ~OverviewWorker();
    OverviewWorker(const OverviewWorker&) = delete;
    OverviewWorker& operator=(const OverviewWorker&) = delete;

    // Cancels a run and starts one over the plan's range. window may be null: the caller then calls
    // Service until the run ends. False when it cannot start.
    bool Start(HWND window, const IReadOnlyDocument& document, const OverviewPlan& plan);
    void Service();
    void Cancel();
    bool Running() const;
    OverviewSnapshot Snapshot() const;
    UINT Message() const { return message; }

private:
    enum SlotState : int { Free, Full, Counting };
    struct Slot {
        std::vector<std::uint8_t> bytes;
        std::size_t length = 0;
        std::uint32_t bin = 0;
        SlotState state = Free;
    };

    void Work();
    // Under the mutex: the input has ended and nothing is left to count.
    bool AllCounted() const;
    void PostToWindow();
    void Join();

    const UINT message;
    HWND window = nullptr;
    const IReadOnlyDocument* document = nullptr;
    OverviewPlan plan;          // window's thread
    bool planDone = false;      // window's thread
    int fill = 0;               // window's thread: the slot it fills next

    mutable std::mutex mutex;
    std::condition_variable wakeup;
    std::condition_variable slotFreed; // the window's thread waits on it within its time slice
    Slot slots[kSlots];          // state guarded by mutex
    OverviewSnapshot snapshot;   // guarded by mutex
    std::vector<ByteHistogram> binCounts; // guarded by mutex
    bool stopRequested = false;  // guarded by mutex
    bool inputEnded = false;     // guarded by mutex: the plan is exhausted or a read failed
    std::atomic<bool> posted{false};
    std::vector<std::thread> threads;
};

} // namespace ztr

// The file overview's worker: entropy per bin and the byte histogram of a document range.
#pragma once

#include "analysis/OverviewPlan.h"
#include "base/BlockRing.h"
#include "document/IReadOnlyDocument.h"

#include <windows.h>

#include <atomic>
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
// whenever a buffer is free and the window calls Service, which for a few milliseconds reads the next
// pieces of the plan into the free buffers of a BlockRing and hands them over. Counting a piece is slower
// than reading it, so a few threads count the copies. The document must stay open and unedited until the
// run ends or is cancelled.
class OverviewWorker {
public:
    static constexpr int kSlots = 8;
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    static constexpr unsigned kMaxThreads = 6;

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
    bool Prepare(const IReadOnlyDocument& source, const OverviewPlan& newPlan);
    bool StartThreads();
    void Work();
    // Adds one counted piece to its bin and to the whole; the last piece finishes the run.
    void Merge(std::uint32_t bin, std::size_t length, const ByteHistogram& piece);
    void Fail(OverviewState state);
    void PostToWindow();
    void Join();

    const UINT message;
    HWND window = nullptr;
    const IReadOnlyDocument* document = nullptr;
    OverviewPlan plan;          // window's thread
    bool planDone = false;      // window's thread
    OverviewRead pending;       // window's thread: what is left of the piece being read
    BlockRing ring;

    mutable std::mutex mutex;
    OverviewSnapshot snapshot;   // guarded by mutex
    std::vector<ByteHistogram> binCounts; // guarded by mutex
    std::atomic<bool> posted{false};
    std::vector<std::thread> threads;
};

} // namespace ztr

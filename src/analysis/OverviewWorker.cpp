#include "analysis/OverviewWorker.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

namespace ztr {
namespace {

// How long one Service call may keep reading: the window answers input in between.
constexpr auto kServiceSlice = std::chrono::milliseconds(8);
// How long Service waits for a counting thread to give a buffer back before it leaves that to a message.
constexpr auto kFreeSpin = std::chrono::microseconds(300);

// The counts of a bin add up in any order, so a thread slow with one block holds up none of the others.
constexpr BlockRing::Order kOrder = BlockRing::Order::Any;

} // namespace

OverviewWorker::OverviewWorker(UINT message) : message(message) {}

OverviewWorker::~OverviewWorker() { Cancel(); }

bool OverviewWorker::Prepare(const IReadOnlyDocument& source, const OverviewPlan& newPlan) {
    std::lock_guard lock(mutex);
    snapshot = OverviewSnapshot{};
    snapshot.offset = newPlan.Offset();
    snapshot.length = newPlan.Length();
    snapshot.binLength = newPlan.BinLength();
    snapshot.sampled = newPlan.Sampled();
    if (!source.IsOpen()) {
        snapshot.state = OverviewState::ReadFailed;
        return false;
    }
    plan = newPlan;
    planDone = false;
    posted = false;
    const std::uint64_t largestRead = std::min<std::uint64_t>({kBlockSize, plan.Piece(), std::max<std::uint64_t>(plan.Length(), 1)});
    pending = OverviewRead{};
    try {
        snapshot.entropy.assign(plan.Bins(), -1.0f);
        binCounts.assign(plan.Bins(), ByteHistogram{});
    } catch (const std::bad_alloc&) {
        snapshot.state = OverviewState::OutOfMemory;
        return false;
    }
    if (plan.Bins() != 0 && !ring.Prepare(kSlots, static_cast<std::size_t>(largestRead), kOrder)) {
        snapshot.state = OverviewState::OutOfMemory;
        return false;
    }
    document = &source;
    snapshot.state = plan.Bins() == 0 ? OverviewState::Finished : OverviewState::Running;
    return true;
}

bool OverviewWorker::StartThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned count = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, kMaxThreads);
    try {
        for (unsigned i = 0; i < count; ++i) {
            threads.emplace_back([this] { Work(); });
            ring.AddConsumer();
        }
    } catch (const std::system_error&) {
        // Fewer threads count more slowly, never wrongly.
    }
    return !threads.empty();
}

bool OverviewWorker::Start(HWND target, const IReadOnlyDocument& source, const OverviewPlan& newPlan) {
    Cancel();
    window = target;
    if (!Prepare(source, newPlan)) return false;
    if (plan.Bins() == 0) return true;
    if (!StartThreads()) {
        Fail(OverviewState::OutOfMemory);
        document = nullptr;
        return false;
    }
    PostToWindow();
    return true;
}

void OverviewWorker::Service() {
    posted = false;
    if (document == nullptr || planDone || threads.empty()) return;
    const auto deadline = std::chrono::steady_clock::now() + kServiceSlice;
    for (;;) {
        // None free: a counting thread posts when it gives one back.
        std::uint8_t* buffer = ring.FreeBuffer(kFreeSpin);
        if (buffer == nullptr) return;
        if (pending.length == 0 && !plan.Next(pending)) {
            planDone = true;
            ring.EndInput();
            return;
        }
        // A piece goes over in blocks the size of a buffer.
        const std::size_t want = std::min(pending.length, ring.Capacity());
        const std::size_t got = document->ReadInto(pending.offset, std::span<std::uint8_t>(buffer, want));
        if (got != want) {
            planDone = true;
            Fail(OverviewState::ReadFailed);
            return;
        }
        ring.Publish(got, pending.bin);
        pending.offset += got;
        pending.length -= got;
        if (std::chrono::steady_clock::now() > deadline) {
            PostToWindow(); // more to read, after the window has had its turn
            return;
        }
    }
}

void OverviewWorker::Work() {
    ByteHistogram piece;
    BlockRing::Block block;
    while (ring.Take(block)) {
        piece.fill(0);
        CountBytes(block.data, block.length, piece);
        const auto bin = static_cast<std::uint32_t>(block.tag);
        const std::size_t length = block.length;
        ring.Give(block); // the window may fill it again while this thread merges
        Merge(bin, length, piece);
        PostToWindow();
    }
}

void OverviewWorker::Merge(std::uint32_t bin, std::size_t length, const ByteHistogram& piece) {
    std::lock_guard lock(mutex);
    if (snapshot.state != OverviewState::Running) return;
    ByteHistogram& counts = binCounts[bin];
    for (int v = 0; v < 256; ++v) {
        counts[v] += piece[v];
        snapshot.histogram[v] += piece[v];
    }
    snapshot.entropy[bin] = static_cast<float>(HistogramEntropy(counts));
    snapshot.done += length;
    // The plan reads every byte of the range once, so this was the last piece.
    if (snapshot.done == snapshot.length) {
        snapshot.state = OverviewState::Finished;
        ring.Stop();
    }
}

void OverviewWorker::Fail(OverviewState state) {
    {
        std::lock_guard lock(mutex);
        if (snapshot.state == OverviewState::Running) snapshot.state = state;
    }
    ring.Stop();
}

void OverviewWorker::PostToWindow() {
    if (window == nullptr || posted.exchange(true)) return;
    if (!PostMessageW(window, message, 0, 0)) posted = false;
}

void OverviewWorker::Cancel() {
    Fail(OverviewState::Cancelled);
    Join();
    document = nullptr;
}

void OverviewWorker::Join() {
    for (std::thread& t : threads) {
        if (t.joinable()) t.join();
    }
    threads.clear();
}

bool OverviewWorker::Running() const {
    std::lock_guard lock(mutex);
    return snapshot.state == OverviewState::Running;
}

OverviewSnapshot OverviewWorker::Snapshot() const {
    std::lock_guard lock(mutex);
    return snapshot;
}

} // namespace ztr

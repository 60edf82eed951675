#include "analysis/OverviewWorker.h"

#include <chrono>
#include <new>
#include <system_error>

namespace ztr {
namespace {

// How long one Service call may keep reading: the window answers input in between.
constexpr auto kServiceSlice = std::chrono::milliseconds(8);

} // namespace

OverviewWorker::OverviewWorker(UINT message) : message(message) {}

OverviewWorker::~OverviewWorker() { Cancel(); }

bool OverviewWorker::Start(HWND target, const IReadOnlyDocument& source, const OverviewPlan& newPlan) {
    Cancel();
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
    window = target;
    document = &source;
    plan = newPlan;
    planDone = false;
    fill = 0;
    stopRequested = false;
    inputEnded = false;
    posted = false;
    try {
        snapshot.entropy.assign(plan.Bins(), -1.0f);
        binCounts.assign(plan.Bins(), ByteHistogram{});
        for (Slot& slot : slots) {
            slot.bytes.resize(OverviewPlan::kPiece);
            slot.length = 0;
            slot.state = Free;
        }
    } catch (const std::bad_alloc&) {
        snapshot.state = OverviewState::OutOfMemory;
        return false;
    }
    if (plan.Bins() == 0) {
        snapshot.state = OverviewState::Finished;
        return true;
    }
    snapshot.state = OverviewState::Running;
    try {
        thread = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        snapshot.state = OverviewState::OutOfMemory;
        return false;
    }
    PostToWindow();
    return true;
}

void OverviewWorker::Service() {
    posted = false;
    if (document == nullptr || planDone) return;
    const auto deadline = std::chrono::steady_clock::now() + kServiceSlice;
    for (;;) {
        Slot& slot = slots[fill];
        {
            std::lock_guard lock(mutex);
            if (stopRequested || snapshot.state != OverviewState::Running) return;
            if (slot.state != Free) return; // the worker posts again when it frees one
        }
        OverviewRead read;
        if (!plan.Next(read)) {
            planDone = true;
            std::lock_guard lock(mutex);
            inputEnded = true;
            wakeup.notify_all();
            return;
        }
        // The slot is free, so the worker does not touch its bytes.
        const std::size_t got = document->ReadInto(read.offset, std::span<std::uint8_t>(slot.bytes.data(), read.length));
        std::lock_guard lock(mutex);
        if (got != read.length) {
            planDone = true;
            inputEnded = true;
            snapshot.state = OverviewState::ReadFailed;
            wakeup.notify_all();
            return;
        }
        slot.length = got;
        slot.bin = read.bin;
        slot.state = Full;
        fill = (fill + 1) % kSlots;
        wakeup.notify_all();
        if (std::chrono::steady_clock::now() > deadline) {
            PostToWindow(); // more to read, after the window has had its turn
            return;
        }
    }
}

void OverviewWorker::Work() {
    int drain = 0;
    std::unique_lock lock(mutex);
    for (;;) {
        wakeup.wait(lock, [&] { return stopRequested || slots[drain].state == Full || inputEnded; });
        if (stopRequested) return;
        if (snapshot.state != OverviewState::Running) break; // a read failed
        Slot& slot = slots[drain];
        if (slot.state != Full) {
            snapshot.state = OverviewState::Finished; // input ended and every slot is counted
            break;
        }
        lock.unlock();
        ByteHistogram piece{};
        CountBytes(slot.bytes.data(), slot.length, piece);
        ByteHistogram& bin = binCounts[slot.bin];
        for (int v = 0; v < 256; ++v) bin[v] += piece[v];
        const float entropy = static_cast<float>(HistogramEntropy(bin));
        lock.lock();
        for (int v = 0; v < 256; ++v) snapshot.histogram[v] += piece[v];
        snapshot.entropy[slot.bin] = entropy;
        snapshot.done += slot.length;
        slot.state = Free;
        drain = (drain + 1) % kSlots;
        lock.unlock();
        PostToWindow();
        lock.lock();
    }
    lock.unlock();
    PostToWindow();
}

void OverviewWorker::PostToWindow() {
    if (window == nullptr || posted.exchange(true)) return;
    if (!PostMessageW(window, message, 0, 0)) posted = false;
}

void OverviewWorker::Cancel() {
    {
        std::lock_guard lock(mutex);
        if (snapshot.state == OverviewState::Running) {
            stopRequested = true;
            snapshot.state = OverviewState::Cancelled;
        }
        wakeup.notify_all();
    }
    Join();
    document = nullptr;
}

void OverviewWorker::Join() {
    if (thread.joinable()) thread.join();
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

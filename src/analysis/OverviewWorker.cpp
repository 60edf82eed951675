#include "analysis/OverviewWorker.h"

#include <algorithm>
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
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned count = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, kMaxThreads);
    try {
        for (unsigned i = 0; i < count; ++i) threads.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        if (threads.empty()) {
            snapshot.state = OverviewState::OutOfMemory;
            return false;
        }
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
            // Waiting here for a slot costs less than a round trip through the message queue.
            std::unique_lock lock(mutex);
            slotFreed.wait_until(lock, deadline, [&] {
                return stopRequested || snapshot.state != OverviewState::Running || slot.state == Free;
            });
            if (stopRequested || snapshot.state != OverviewState::Running) return;
            if (slot.state != Free) {
                PostToWindow(); // more to read, after the window has had its turn
                return;
            }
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
        wakeup.notify_one();
        if (std::chrono::steady_clock::now() > deadline) {
            PostToWindow(); // more to read, after the window has had its turn
            return;
        }
    }
}

bool OverviewWorker::AllCounted() const {
    if (!inputEnded) return false;
    for (const Slot& slot : slots) {
        if (slot.state != Free) return false;
    }
    return true;
}

void OverviewWorker::Work() {
    std::unique_lock lock(mutex);
    for (;;) {
        Slot* slot = nullptr;
        wakeup.wait(lock, [&] {
            if (stopRequested || snapshot.state != OverviewState::Running || AllCounted()) return true;
            for (Slot& s : slots) {
                if (s.state == Full) {
                    slot = &s;
                    return true;
                }
            }
            return false;
        });
        if (stopRequested) return;
        if (snapshot.state != OverviewState::Running) break; // a read failed, or another thread finished
        if (slot == nullptr) {
            snapshot.state = OverviewState::Finished; // input ended and every slot is counted
            wakeup.notify_all();
            break;
        }
        slot->state = Counting;
        lock.unlock();
        ByteHistogram piece{};
        CountBytes(slot->bytes.data(), slot->length, piece);
        lock.lock();
        ByteHistogram& bin = binCounts[slot->bin];
        for (int v = 0; v < 256; ++v) {
            bin[v] += piece[v];
            snapshot.histogram[v] += piece[v];
        }
        snapshot.entropy[slot->bin] = static_cast<float>(HistogramEntropy(bin));
        snapshot.done += slot->length;
        slot->state = Free;
        slotFreed.notify_one();
        if (AllCounted()) wakeup.notify_all();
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

#include "compare/CompareWorker.h"

#include "compare/EqualOffsetScan.h"

#include <algorithm>
#include <chrono>
#include <immintrin.h>
#include <new>
#include <system_error>

namespace ztr {
namespace {

constexpr ULONGLONG kFileCheckMs = 250;
// How long one Service call may keep reading: the window answers input in between.
constexpr auto kServiceSlice = std::chrono::milliseconds(8);

} // namespace

template <class Condition>
bool CompareWorker::Spin(Condition ready, int microseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    for (unsigned i = 1; !ready(); ++i) {
        _mm_pause();
        if ((i & 63) == 0 && std::chrono::steady_clock::now() > deadline) return ready();
    }
    return true;
}

// The window's thread reads workerSleeps after it marks a buffer full, so either the worker's test sees the
// buffer or the window's thread sees the flag and wakes it.
template <class Condition>
void CompareWorker::WaitForWork(std::unique_lock<std::mutex>& lock, Condition ready) {
    workerSleeps.store(true);
    wakeup.wait(lock, ready);
    workerSleeps.store(false);
}

CompareWorker::CompareWorker(UINT message, std::size_t blockSize, AlignedOptions aligned)
    : message(message), blockSize(std::max<std::size_t>(blockSize, 64)), alignedOptions(aligned) {}

CompareWorker::~CompareWorker() { Cancel(); }

bool CompareWorker::Start(HWND target, const CompareSource& a, const CompareSource& b, CompareMode compareMode) {
    Cancel();
    {
        std::lock_guard lock(mutex);
        ranges.Clear();
        status = CompareStatus{};
        status.mode = compareMode;
        stopRequested = false;
        workerEnded = false;
        workerOutcome = CompareState::Finished;
    }
    found.clear();
    equalDiffering = 0;
    scanner.reset();
    const auto fail = [this](CompareState state, int side) {
        std::lock_guard lock(mutex);
        status.state = state;
        status.failedSide = side;
        return false;
    };
    const CompareSource* given[2] = {&a, &b};
    for (int k = 0; k < 2; ++k) {
        if (given[k]->document == nullptr || !given[k]->document->IsOpen()) return fail(CompareState::ReadFailed, k);
    }
    if (target == nullptr) return fail(CompareState::Idle, -1);
    window = target;
    mode = compareMode;
    const std::uint64_t sizeA = a.document->Size();
    const std::uint64_t sizeB = b.document->Size();
    {
        std::lock_guard lock(mutex);
        status.sizeA = sizeA;
        status.sizeB = sizeB;
    }
    if (SameContent(a, b)) {
        std::lock_guard lock(mutex);
        status.state = CompareState::Finished;
        status.sameFile = true;
        status.doneA = sizeA;
        status.doneB = sizeB;
        return true;
    }
    for (int k = 0; k < 2; ++k) {
        if (given[k]->file && !FileUnchanged(*given[k]->file)) return fail(CompareState::ChangedOnDisk, k);
    }

    if (!PrepareSides(a, b, sizeA, sizeB)) return fail(CompareState::OutOfMemory, -1);
    {
        std::lock_guard lock(mutex);
        status.state = CompareState::Running;
    }
    posted = false;
    windowWaits = false;
    try {
        thread = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        return fail(CompareState::OutOfMemory, -1);
    }
    lastFileCheck = GetTickCount64();
    Service();
    return true;
}

// The read buffers of both sides, and the scanner of an aligned compare; false when memory runs out.
bool CompareWorker::PrepareSides(const CompareSource& a, const CompareSource& b, std::uint64_t sizeA,
                                 std::uint64_t sizeB) {
    const CompareSource* given[2] = {&a, &b};
    const std::uint64_t common = std::min(sizeA, sizeB);
    try {
        for (int k = 0; k < 2; ++k) {
            Side& side = sides[k];
            side.source = *given[k];
            side.fill = side.drain = 0;
            side.readOffset = 0;
            side.seekTo = kNoSeek;
            side.readLimit = mode == CompareMode::EqualOffsets ? common : (k == 0 ? sizeA : sizeB);
            side.count = kSlots;
            for (Slot& slot : side.slots) {
                slot.bytes.resize(blockSize);
                slot.data = slot.bytes.data();
                slot.capacity = slot.bytes.size();
                slot.length = 0;
                slot.state = Ready;
            }
        }
        if (mode == CompareMode::Aligned)
            scanner = std::make_unique<AlignedScanner>(sizeA, sizeB, blockSize, alignedOptions);
        found.reserve(1024);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CompareWorker::Service() {
    if (!thread.joinable()) return;
    posted = false;
    bool ended = false;
    CompareState outcome = CompareState::Finished;
    {
        std::lock_guard lock(mutex);
        ended = workerEnded;
        outcome = workerOutcome;
    }
    if (ended) {
        Join();
        // A change in the last moments would otherwise pass unseen.
        if (outcome == CompareState::Finished && !CheckFiles()) return;
        std::lock_guard lock(mutex);
        status.state = outcome;
        return;
    }
    const ULONGLONG now = GetTickCount64();
    if (now - lastFileCheck >= kFileCheckMs) {
        lastFileCheck = now;
        if (!CheckFiles()) return;
    }
    // Reads on while the worker keeps up, for a slice at most; then a message of our own brings us back after
    // the window's other messages.
    const auto end = std::chrono::steady_clock::now() + kServiceSlice;
    for (;;) {
        if (!FillSlots(end)) return;
        if (std::chrono::steady_clock::now() >= end) {
            PostToWindow();
            return;
        }
        if (!Spin([this] { return SlotFree(); }, 300)) break;
    }
    // The worker posts when it frees a buffer only while this flag is up; a message for every buffer would
    // cost the window more than reading it. A buffer freed before the flag went up is seen here.
    windowWaits.store(true);
    if (SlotFree() && windowWaits.exchange(false)) PostToWindow();
}

void CompareWorker::Cancel() {
    if (thread.joinable()) Stop(CompareState::Cancelled, -1);
}

CompareStatus CompareWorker::Status() const {
    std::lock_guard lock(mutex);
    return status;
}

std::uint32_t CompareWorker::CopyRanges(std::size_t from, std::vector<DiffRange>& out) const {
    std::lock_guard lock(mutex);
    const std::vector<DiffRange>& all = ranges.Ranges();
    if (from < all.size()) out.insert(out.end(), all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    return ranges.Version();
}

std::vector<DiffRange> CompareWorker::Ranges() const {
    std::lock_guard lock(mutex);
    return ranges.Ranges();
}

// False when a file changed on disk; the compare is stopped then.
bool CompareWorker::CheckFiles() {
    for (int k = 0; k < 2; ++k) {
        const std::optional<WatchedFile>& file = sides[k].source.file;
        if (file && !FileUnchanged(*file)) {
            Stop(CompareState::ChangedOnDisk, k);
            return false;
        }
    }
    return true;
}

// The window's thread alone moves `fill` and the read offsets.
bool CompareWorker::SideFree(int k) const {
    const Side& side = sides[k];
    return side.slots[side.fill].state.load(std::memory_order_acquire) == Ready && side.readOffset < side.readLimit;
}

bool CompareWorker::SlotFree() const {
    return mode == CompareMode::EqualOffsets ? SideFree(0) && SideFree(1) : SideFree(0) || SideFree(1);
}

// Reads into every free buffer until `end`; in the equal-offset compare both files a block at a time together.
// A worker that keeps up with a slow disk frees a buffer during every read, so the slice ends here too.
bool CompareWorker::FillSlots(std::chrono::steady_clock::time_point end) {
    const auto inTime = [end] { return std::chrono::steady_clock::now() < end; };
    const auto isFree = [this](int k) { return SideFree(k); };
    const auto read = [this](int k) {
        Side& side = sides[k];
        Slot& slot = side.slots[side.fill];
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(slot.capacity, side.readLimit - side.readOffset));
        slot.offset = side.readOffset;
        slot.length = side.source.document->ReadInto(side.readOffset, std::span<std::uint8_t>(slot.data, want));
        if (slot.length != want) {
            const std::optional<WatchedFile>& file = side.source.file;
            Stop(file && !FileUnchanged(*file) ? CompareState::ChangedOnDisk : CompareState::ReadFailed, k);
            return false;
        }
        side.readOffset += want;
        return true;
    };
    // The lock is taken only when the worker sleeps: a contended lock is a round trip to the system, which
    // for every block would cost more than the block's compare.
    const auto hand = [this](std::initializer_list<int> which) {
        for (int k : which) {
            sides[k].slots[sides[k].fill].state = Full;
            sides[k].fill = (sides[k].fill + 1) % sides[k].count;
        }
        if (workerSleeps.load()) {
            { std::lock_guard lock(mutex); }
            wakeup.notify_all();
        }
    };
    if (mode == CompareMode::EqualOffsets) {
        while (isFree(0) && isFree(1) && inTime()) {
            if (!read(0) || !read(1)) return false;
            hand({0, 1});
        }
        return true;
    }
    for (bool more = true; more && inTime();) {
        more = false;
        for (int k = 0; k < 2; ++k) {
            TakeSeek(k);
            if (!isFree(k)) continue;
            if (!read(k)) return false;
            hand({k});
            more = true;
        }
    }
    return true;
}

// The aligned scanner went back in that file: the reads go on from there.
void CompareWorker::TakeSeek(int k) {
    const std::uint64_t to = sides[k].seekTo.exchange(kNoSeek);
    if (to != kNoSeek) sides[k].readOffset = std::min(to, sides[k].readLimit);
}

void CompareWorker::Stop(CompareState final, int side) {
    {
        std::lock_guard lock(mutex);
        stopRequested = true;
    }
    wakeup.notify_all();
    Join();
    std::lock_guard lock(mutex);
    status.state = final;
    status.failedSide = side;
}

void CompareWorker::Join() {
    if (thread.joinable()) thread.join();
}

void CompareWorker::WakeWindow() {
    if (windowWaits.exchange(false)) PostToWindow();
}

void CompareWorker::PostToWindow() {
    if (posted.exchange(true)) return;
    if (!PostMessageW(window, message, 0, 0)) posted = false;
}

void CompareWorker::Publish(std::unique_lock<std::mutex>&) {
    for (const DiffRange& range : found) ranges.Add(range);
    found.clear();
    status.rangeCount = ranges.Count();
    status.differingBytes = mode == CompareMode::EqualOffsets ? equalDiffering : ranges.DifferingBytes();
}

void CompareWorker::Work() {
    std::unique_lock lock(mutex);
    try {
        if (mode == CompareMode::EqualOffsets)
            WorkEqual(lock);
        else
            WorkAligned(lock);
    } catch (const std::bad_alloc&) {
        if (!lock.owns_lock()) lock.lock();
        workerOutcome = CompareState::OutOfMemory;
    }
    if (stopRequested) return; // whoever stopped it sets the state
    workerEnded = true;
    lock.unlock();
    PostToWindow();
}

void CompareWorker::WorkEqual(std::unique_lock<std::mutex>& lock) {
    Side& a = sides[0];
    Side& b = sides[1];
    const std::uint64_t limit = a.readLimit;
    std::uint64_t offset = 0;
    while (offset < limit) {
        const auto filled = [&] { return a.slots[a.drain].state.load() == Full && b.slots[b.drain].state.load() == Full; };
        if (!filled()) {
            lock.unlock();
            Spin(filled, 300);
            lock.lock();
        }
        WaitForWork(lock, [&] { return stopRequested || filled(); });
        if (stopRequested) return;
        Slot& sa = a.slots[a.drain];
        Slot& sb = b.slots[b.drain];
        const std::uint64_t gap = ranges.MergeGap();
        lock.unlock();
        // The window's thread leaves full buffers alone.
        const std::size_t n = std::min(sa.length, sb.length);
        equalDiffering += ScanEqualOffsets(offset, sa.bytes.data(), sb.bytes.data(), n, gap, found);
        lock.lock();
        offset += n;
        sa.state = Ready;
        sb.state = Ready;
        a.drain = (a.drain + 1) % kSlots;
        b.drain = (b.drain + 1) % kSlots;
        status.doneA = status.doneB = offset;
        Publish(lock);
        WakeWindow();
        if (n == 0) return;
    }
    // What one file has past the other's end needs no reading.
    found.push_back(MakeDiffRange(limit, status.sizeA - limit, limit, status.sizeB - limit));
    equalDiffering += std::max(status.sizeA, status.sizeB) - limit;
    Publish(lock);
    status.doneA = status.sizeA;
    status.doneB = status.sizeB;
}

void CompareWorker::WorkAligned(std::unique_lock<std::mutex>& lock) {
    AlignedScanner& scan = *scanner;
    const auto sideOf = [](int k) { return static_cast<AlignedScanner::Side>(k); };
    // Each file's buffers are filled and taken in ring order, which is file order. A buffer read before
    // the scanner went back in its file is of no use and is taken only to be freed.
    const auto wanted = [&](const Slot& slot, int k) { return slot.offset == scan.NextOffset(sideOf(k)); };
    const auto takeable = [&](int k) {
        const Slot& slot = sides[k].slots[sides[k].drain];
        return slot.state.load() == Full && (!wanted(slot, k) || scan.Room(sideOf(k)) >= slot.length);
    };
    for (;;) {
        if (stopRequested) return;
        bool took = false;
        for (int k = 0; k < 2; ++k) {
            while (takeable(k)) {
                Slot& slot = sides[k].slots[sides[k].drain];
                if (wanted(slot, k)) {
                    // The window's thread leaves full buffers alone.
                    lock.unlock();
                    scan.Append(sideOf(k), std::span<const std::uint8_t>(slot.data, slot.length));
                    lock.lock();
                }
                slot.state = Ready;
                sides[k].drain = (sides[k].drain + 1) % sides[k].count;
                took = true;
            }
        }
        if (took) WakeWindow();
        const std::uint64_t next[2] = {scan.NextOffset(AlignedScanner::A), scan.NextOffset(AlignedScanner::B)};
        lock.unlock();
        const bool more = scan.Run(found);
        lock.lock();
        for (int k = 0; k < 2; ++k) {
            if (scan.NextOffset(sideOf(k)) >= next[k]) continue;
            sides[k].seekTo = scan.NextOffset(sideOf(k));
            PostToWindow();
        }
        // What was read counts as done, so that progress moves on while a long insertion is searched; it
        // never goes back when the scanner does.
        for (int k = 0; k < 2; ++k) {
            const AlignedScanner::Side side = sideOf(k);
            std::uint64_t& done = k == 0 ? status.doneA : status.doneB;
            const std::uint64_t size = k == 0 ? status.sizeA : status.sizeB;
            done = std::max({done, scan.Position(side), std::min(scan.NextOffset(side), size)});
        }
        Publish(lock);
        if (scan.Done()) return;
        if (!took && !more) {
            const auto ready = [&] { return takeable(0) || takeable(1); };
            lock.unlock();
            Spin(ready, 300);
            lock.lock();
            WaitForWork(lock, [&] { return stopRequested || ready(); });
        }
    }
}

} // namespace ztr

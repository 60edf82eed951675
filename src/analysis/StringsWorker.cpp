/*
 * Runs a string search as an exchange between the window's thread, which reads blocks in Service,
 * and one worker thread, which scans them in Work. Blocks travel through the ring; results and
 * status are shared under the mutex. The worker's end is seen in two steps: Work sets workerEnded
 * and posts, then a later Service joins the thread and settles the final state.
 */
#include "analysis/StringsWorker.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

namespace ztr {
namespace {

// How long one Service call may keep reading: the window answers input in between.
constexpr auto kServiceSlice = std::chrono::milliseconds(8);
// Scanning is the slow side: with every buffer full the window's thread leaves at once, and the worker's
// message brings it back when one is free.
constexpr auto kFreeSpin = std::chrono::microseconds(0);

} // namespace

StringsWorker::StringsWorker(UINT message, std::size_t blockSize)
    : message(message), blockSize(std::max<std::size_t>(blockSize, 16)) {}

StringsWorker::~StringsWorker() { Cancel(); }

bool StringsWorker::Start(HWND target, const IReadOnlyDocument& source, std::uint64_t offset, std::uint64_t length,
                          std::size_t minimumLength) {
    // Before the lock is taken: Stop locks the mutex itself and waits for a worker that may need
    // it to finish.
    Cancel();
    std::lock_guard lock(mutex);
    found.clear();
    taken = 0;
    status = StringsStatus{};
    workerEnded = false;
    if (target == nullptr) return false;
    // The order matters: once offset <= Size is known, the subtraction cannot wrap. With 100
    // bytes, offset 90 and length 20, 20 > 10 refuses the range, and no sum is formed that could
    // overflow.
    if (!source.IsOpen() || offset > source.Size() || length > source.Size() - offset) {
        status.state = StringsState::ReadFailed;
        return false;
    }
    window = target;
    document = &source;
    startOffset = readOffset = offset;
    readEnd = offset + length;
    minimum = minimumLength;
    status.total = length;
    // A short range gets short buffers: 300 bytes need 300, not a whole block. An empty range
    // still asks for 1 byte.
    const auto capacity = static_cast<std::size_t>(std::min<std::uint64_t>(blockSize, std::max<std::uint64_t>(length, 1)));
    try {
        found.reserve(1024);
    } catch (const std::bad_alloc&) {
        status.state = StringsState::OutOfMemory;
        return false;
    }
    if (!ring.Prepare(kSlots, capacity)) {
        status.state = StringsState::OutOfMemory;
        return false;
    }
    status.state = StringsState::Running;
    posted = false;
    try {
        thread = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        status.state = StringsState::OutOfMemory;
        return false;
    }
    ring.AddConsumer();
    PostToWindow();
    return true;
}

void StringsWorker::Service() {
    if (!thread.joinable()) return;
    // Cleared before any work, so that a post made while this call runs queues another message
    // instead of being dropped.
    posted = false;
    bool ended = false;
    {
        std::lock_guard lock(mutex);
        ended = workerEnded;
    }
    if (ended) {
        // Joined without the mutex held. The worker may still be posting its last message, but it
        // takes the lock no more.
        Join();
        std::lock_guard lock(mutex);
        // A worker that ran out of memory has already set its own state, which must survive.
        if (status.state == StringsState::Running) status.state = StringsState::Finished;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kServiceSlice;
    while (readOffset < readEnd) {
        std::uint8_t* buffer = ring.FreeBuffer(kFreeSpin);
        if (buffer == nullptr) return; // the worker posts when it gives one back
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(ring.Capacity(), readEnd - readOffset));
        const std::size_t got = document->ReadInto(readOffset, std::span<std::uint8_t>(buffer, want));
        if (got != want) {
            Stop(StringsState::ReadFailed);
            return;
        }
        readOffset += want;
        ring.Publish(got, 0);
        // Checked after a block is handed over, so even a slow read moves the search on by one
        // block per call.
        if (std::chrono::steady_clock::now() > deadline) {
            PostToWindow(); // more to read, after the window has had its turn
            return;
        }
    }
}

void StringsWorker::Cancel() {
    if (thread.joinable()) Stop(StringsState::Cancelled);
}

StringsStatus StringsWorker::Status() const {
    std::lock_guard lock(mutex);
    return status;
}

void StringsWorker::CopyFound(std::size_t from, std::vector<FoundString>& out) const {
    std::lock_guard lock(mutex);
    // Turns an index over the whole search into one in `found`. With 100 strings taken, from 120
    // becomes 20; from 50 becomes 0, as the taken ones are no longer here.
    from = from < taken ? 0 : from - taken;
    if (from < found.size()) out.insert(out.end(), found.begin() + static_cast<std::ptrdiff_t>(from), found.end());
}

void StringsWorker::TakeFound(std::vector<FoundString>& out) {
    std::lock_guard lock(mutex);
    out.insert(out.end(), found.begin(), found.end());
    taken += found.size();
    found.clear();
}

void StringsWorker::Stop(StringsState final) {
    // The ring is stopped first so that a worker waiting in Take comes back; otherwise the join
    // could wait forever.
    ring.Stop();
    Join();
    std::lock_guard lock(mutex);
    status.state = final;
}

void StringsWorker::Join() {
    if (thread.joinable()) thread.join();
}

void StringsWorker::PostToWindow() {
    // At most one message is outstanding, however many blocks the worker finishes meanwhile. A
    // failed post clears the flag so that the next one tries again.
    if (posted.exchange(true)) return;
    if (!PostMessageW(window, message, 0, 0)) posted = false;
}

void StringsWorker::Work() {
    StringsScanner scanner(startOffset, minimum);
    std::vector<FoundString> batch;
    const std::uint64_t total = status.total; // set before the thread started
    const auto publish = [&](std::uint64_t done) {
        std::lock_guard lock(mutex);
        found.insert(found.end(), batch.begin(), batch.end());
        status.done = done;
        status.count = taken + found.size();
        batch.clear();
    };
    try {
        std::uint64_t done = 0;
        BlockRing::Block block;
        while (done < total && ring.Take(block)) {
            // The window's thread leaves a taken buffer alone.
            scanner.Feed(std::span<const std::uint8_t>(block.data, block.length), batch);
            done += block.length;
            // Given back before the post below, so that the Service call it brings finds a free
            // buffer.
            ring.Give(block);
            publish(done);
            PostToWindow();
        }
        // Not reached when the ring was stopped early: a run still open then has no known end and
        // is not reported.
        if (done == total) {
            scanner.Finish(batch);
            publish(done);
        }
    } catch (const std::bad_alloc&) {
        // Unwinding has already released the lock that publish held, so taking it here cannot
        // deadlock.
        std::lock_guard lock(mutex);
        status.state = StringsState::OutOfMemory;
    }
    {
        std::lock_guard lock(mutex);
        workerEnded = true;
    }
    // Forces the last message out even if an earlier one is still marked as pending; without it
    // the window might never join the thread.
    posted = false;
    PostToWindow();
}

} // namespace ztr

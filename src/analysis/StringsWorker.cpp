#include "analysis/StringsWorker.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

namespace ztr {
namespace {

// How long one Service call may keep reading: the window answers input in between.
constexpr auto kServiceSlice = std::chrono::milliseconds(8);

} // namespace

StringsWorker::StringsWorker(UINT message, std::size_t blockSize)
    : message(message), blockSize(std::max<std::size_t>(blockSize, 16)) {}

StringsWorker::~StringsWorker() { Cancel(); }

bool StringsWorker::Start(HWND target, const IReadOnlyDocument& source, std::uint64_t offset, std::uint64_t length,
                          std::size_t minimumLength) {
    Cancel();
    std::lock_guard lock(mutex);
    found.clear();
    taken = 0;
    status = StringsStatus{};
    stopRequested = false;
    workerEnded = false;
    if (target == nullptr) return false;
    if (!source.IsOpen() || offset > source.Size() || length > source.Size() - offset) {
        status.state = StringsState::ReadFailed;
        return false;
    }
    window = target;
    document = &source;
    startOffset = readOffset = offset;
    readEnd = offset + length;
    minimum = minimumLength;
    fill = drain = 0;
    status.total = length;
    try {
        for (Slot& slot : slots) {
            slot.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(blockSize, std::max<std::uint64_t>(length, 1))));
            slot.length = 0;
            slot.state = Ready;
        }
        found.reserve(1024);
    } catch (const std::bad_alloc&) {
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
    PostToWindow();
    return true;
}

void StringsWorker::Service() {
    if (!thread.joinable()) return;
    posted = false;
    bool ended = false;
    {
        std::lock_guard lock(mutex);
        ended = workerEnded;
    }
    if (ended) {
        Join();
        std::lock_guard lock(mutex);
        if (status.state == StringsState::Running) status.state = StringsState::Finished;
        return;
    }
    const auto end = std::chrono::steady_clock::now() + kServiceSlice;
    while (readOffset < readEnd && slots[fill].state.load(std::memory_order_acquire) == Ready &&
           std::chrono::steady_clock::now() < end) {
        Slot& slot = slots[fill];
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(slot.bytes.size(), readEnd - readOffset));
        slot.length = document->ReadInto(readOffset, std::span<std::uint8_t>(slot.bytes.data(), want));
        if (slot.length != want) {
            Stop(StringsState::ReadFailed);
            return;
        }
        readOffset += want;
        {
            std::lock_guard lock(mutex);
            slot.state = Full;
        }
        fill = (fill + 1) % kSlots;
        wakeup.notify_all();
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
    from = from < taken ? 0 : from - taken;
    if (from < found.size()) out.insert(out.end(), found.begin() + static_cast<std::ptrdiff_t>(from), found.end());
}

void StringsWorker::TakeFound(std::vector<FoundString>& out) {
    std::lock_guard lock(mutex);
    for (FoundString& s : found) out.push_back(std::move(s));
    taken += found.size();
    found.clear();
}

void StringsWorker::Stop(StringsState final) {
    {
        std::lock_guard lock(mutex);
        stopRequested = true;
    }
    wakeup.notify_all();
    Join();
    std::lock_guard lock(mutex);
    status.state = final;
}

void StringsWorker::Join() {
    if (thread.joinable()) thread.join();
}

void StringsWorker::PostToWindow() {
    if (posted.exchange(true)) return;
    if (!PostMessageW(window, message, 0, 0)) posted = false;
}

void StringsWorker::Work() {
    StringsScanner scanner(startOffset, minimum);
    std::vector<FoundString> batch;
    std::unique_lock lock(mutex);
    try {
        std::uint64_t done = 0;
        while (done < status.total) {
            wakeup.wait(lock, [&] { return stopRequested || slots[drain].state.load() == Full; });
            if (stopRequested) return;
            Slot& slot = slots[drain];
            lock.unlock();
            // The window's thread leaves full buffers alone.
            scanner.Feed(std::span<const std::uint8_t>(slot.bytes.data(), slot.length), batch);
            lock.lock();
            done += slot.length;
            slot.state = Ready;
            drain = (drain + 1) % kSlots;
            for (FoundString& s : batch) found.push_back(std::move(s));
            batch.clear();
            status.done = done;
            status.count = taken + found.size();
            lock.unlock();
            PostToWindow();
            lock.lock();
        }
        scanner.Finish(batch);
        for (FoundString& s : batch) found.push_back(std::move(s));
        status.count = taken + found.size();
    } catch (const std::bad_alloc&) {
        if (!lock.owns_lock()) lock.lock();
        status.state = StringsState::OutOfMemory;
    }
    workerEnded = true;
    lock.unlock();
    posted = false;
    PostToWindow();
}

} // namespace ztr

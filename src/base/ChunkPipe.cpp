#include "base/ChunkPipe.h"

#include <chrono>
#include <immintrin.h>
#include <system_error>
#include <utility>

namespace ztr {

ChunkPipe::ChunkPipe(std::size_t bufferSize, Consumer consumer_, bool threaded) : consumer(std::move(consumer_)) {
    for (Slot& slot : slots) slot.bytes.resize(bufferSize);
    if (!threaded) return;
    try {
        worker = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        // Consumed inline instead: slower, never wrong.
    }
}

bool ChunkPipe::Consume(const Slot& slot) {
    try {
        return consumer(std::span<const std::uint8_t>(slot.bytes.data(), slot.length), slot.tag);
    } catch (...) {
        return false; // nothing may leave the worker thread; the caller sees the pipe stopped
    }
}

ChunkPipe::~ChunkPipe() { Finish(); }

// Spins a little before sleeping: the other side is usually done within a chunk's time, and under
// Wine every sleep and wake-up is a round trip to its server that costs as much as reading a chunk.
template <class Ready>
void ChunkPipe::Wait(std::unique_lock<std::mutex>& lock, Ready ready) {
    if (ready()) return;
    lock.unlock();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
    for (unsigned i = 1; !ready(); ++i) {
        _mm_pause();
        if ((i & 63) == 0 && std::chrono::steady_clock::now() > deadline) break;
    }
    lock.lock();
    changed.wait(lock, ready);
}

std::span<std::uint8_t> ChunkPipe::Acquire() {
    std::unique_lock lock(mutex);
    Wait(lock, [this] { return stopped || !slots[fill].queued; });
    if (stopped) return {};
    return slots[fill].bytes;
}

void ChunkPipe::Submit(std::size_t length, std::uint64_t tag) {
    {
        std::lock_guard lock(mutex);
        if (stopped || slots[fill].queued) return;
        Slot& slot = slots[fill];
        slot.length = length;
        slot.tag = tag;
        if (worker.joinable()) {
            slot.queued = true;
            fill ^= 1;
        }
    }
    if (!worker.joinable()) {
        const bool more = Consume(slots[fill]);
        std::lock_guard lock(mutex);
        consumed += length;
        if (!more) stopped = true;
        return;
    }
    changed.notify_all();
}

bool ChunkPipe::Finish() {
    {
        std::lock_guard lock(mutex);
        closing = true;
    }
    changed.notify_all();
    if (worker.joinable()) worker.join();
    std::lock_guard lock(mutex);
    return !stopped;
}

std::uint64_t ChunkPipe::Consumed() const {
    std::lock_guard lock(mutex);
    return consumed;
}

void ChunkPipe::Work() {
    for (;;) {
        Slot* slot = nullptr;
        {
            std::unique_lock lock(mutex);
            Wait(lock, [this] { return slots[drain].queued || closing; });
            if (!slots[drain].queued) return; // closing with nothing left
            slot = &slots[drain];
        }
        // The caller never touches a queued slot, so it is read here without the lock.
        const bool more = Consume(*slot);
        {
            std::lock_guard lock(mutex);
            consumed += slot->length;
            slot->queued = false;
            drain ^= 1;
            if (!more) stopped = true;
        }
        changed.notify_all();
        if (!more) return;
    }
}

} // namespace ztr

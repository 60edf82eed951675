#include "base/BlockRing.h"

#include <algorithm>

namespace ztr {
namespace {

// A digesting thread that found nothing spins this long before it sleeps: about the time the reading
// thread takes for a block or two, so that a steady stream of blocks wakes nobody.
constexpr auto kTakeSpin = std::chrono::microseconds(1000);
constexpr std::size_t kPage = 4096;

template <class Ready>
bool SpinUntil(Ready ready, std::chrono::microseconds spin) {
    if (ready()) return true;
    const auto deadline = std::chrono::steady_clock::now() + spin;
    for (unsigned i = 1;; ++i) {
        YieldProcessor();
        if (ready()) return true;
        if ((i & 63) == 0 && std::chrono::steady_clock::now() > deadline) return false;
    }
}

} // namespace

bool BlockRing::Prepare(int slotCount, std::size_t bytes, Order order) {
    inOrder = order == Order::Published;
    slotCount = std::max(slotCount, 1);
    const std::size_t stride = (std::max<std::size_t>(bytes, 1) + kPage - 1) / kPage * kPage;
    const std::size_t total = stride * static_cast<std::size_t>(slotCount);
    if (total > allocated || !memory) {
        memory.Reset();
        allocated = 0;
        memory.Reset(VirtualAlloc(nullptr, total, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (!memory) return false;
        allocated = total;
    }
    if (slotCount != count) {
        slots.reset(new (std::nothrow) Slot[static_cast<std::size_t>(slotCount)]);
        if (!slots) {
            count = 0;
            return false;
        }
        count = slotCount;
    }
    capacity = bytes;
    auto* base = static_cast<std::uint8_t*>(memory.Get());
    for (int i = 0; i < count; ++i) {
        slots[i].bytes = base + stride * static_cast<std::size_t>(i);
        slots[i].length = 0;
        slots[i].state.store(Free);
    }
    fill = 0;
    filling = -1;
    published = 0;
    drain = 0;
    consumers = 0;
    inputEnded = false;
    stopped = false;
    return true;
}

std::uint8_t* BlockRing::FreeBuffer(std::chrono::microseconds spin) {
    if (count == 0) return nullptr;
    if (!inOrder) return AnyFreeBuffer(spin);
    // Strictly in ring order, so that block n is in buffer n modulo the count.
    Slot& slot = slots[fill];
    const auto free = [&] { return stopped.load() || slot.state.load(std::memory_order_acquire) == Free; };
    if (!SpinUntil(free, spin) || stopped.load()) return nullptr;
    filling = fill;
    return slot.bytes;
}

// The first free buffer from `fill` on: a thread slow with one buffer holds nobody up.
std::uint8_t* BlockRing::AnyFreeBuffer(std::chrono::microseconds spin) {
    const auto find = [this] {
        if (stopped.load()) return true;
        for (int i = 0; i < count; ++i) {
            const int k = (fill + i) % count;
            if (slots[k].state.load(std::memory_order_acquire) == Free) {
                filling = k;
                return true;
            }
        }
        return false;
    };
    filling = -1;
    if (!SpinUntil(find, spin) || stopped.load() || filling < 0) return nullptr;
    return slots[filling].bytes;
}

void BlockRing::Publish(std::size_t length, std::uint64_t tag) {
    if (filling < 0) return;
    Slot& slot = slots[filling];
    slot.length = std::min(length, capacity);
    slot.tag = tag;
    slot.number.store(published++, std::memory_order_relaxed);
    slot.state.store(Full); // sequentially consistent: a thread going to sleep sees it, or we see that thread
    fill = (filling + 1) % count;
    filling = -1;
    // A thread that is awake takes it, and wakes another if it finds more; a wake-up costs the reading
    // thread as long as reading a block.
    if (sleepers.load() >= consumers.load()) {
        std::lock_guard lock(mutex);
        wakeup.notify_one();
    }
}

void BlockRing::EndInput() {
    inputEnded = true;
    std::lock_guard lock(mutex);
    wakeup.notify_all();
}

void BlockRing::Stop() {
    stopped = true;
    std::lock_guard lock(mutex);
    wakeup.notify_all();
}

// Blocks are claimed by their numbers in the order they were published, so that a full buffer further on
// is never taken before the one due.
bool BlockRing::TryTake(Block& out) {
    if (!inOrder) return TryTakeAny(out);
    std::uint64_t due = drain.load();
    for (;;) {
        Slot& slot = slots[static_cast<std::size_t>(due % static_cast<std::uint64_t>(count))];
        if (slot.state.load(std::memory_order_acquire) != Full || slot.number.load(std::memory_order_relaxed) != due)
            return false;
        if (drain.compare_exchange_weak(due, due + 1)) {
            slot.state.store(Taken, std::memory_order_relaxed);
            out = Block{slot.bytes, slot.length, slot.tag, static_cast<int>(&slot - slots.get())};
            return true;
        }
    }
}

bool BlockRing::TryTakeAny(Block& out) {
    for (int i = 0; i < count; ++i) {
        Slot& slot = slots[i];
        int expected = Full;
        if (slot.state.load(std::memory_order_acquire) == Full && slot.state.compare_exchange_strong(expected, Taken)) {
            out = Block{slot.bytes, slot.length, slot.tag, i};
            return true;
        }
    }
    return false;
}

bool BlockRing::AnyFull() const {
    for (int i = 0; i < count; ++i) {
        if (slots[i].state.load() == Full) return true;
    }
    return false;
}

// The input ended and nothing is left full: what was published is taken.
bool BlockRing::NothingToTake() const { return inputEnded.load() && !AnyFull(); }

bool BlockRing::Take(Block& out) {
    bool took = false;
    const auto ready = [&] { return stopped.load() || (took = TryTake(out)) || NothingToTake(); };
    spinning.fetch_add(1);
    const bool quick = SpinUntil(ready, kTakeSpin);
    spinning.fetch_sub(1);
    if (!quick) {
        std::unique_lock lock(mutex);
        sleepers.fetch_add(1);
        wakeup.wait(lock, ready);
        sleepers.fetch_sub(1);
    }
    if (took && stopped.load()) {
        Give(out);
        return false;
    }
    // More waits than this thread can take and nobody else is looking: a sleeper helps.
    if (took && sleepers.load() > 0 && spinning.load() == 0 && AnyFull()) {
        std::lock_guard lock(mutex);
        wakeup.notify_one();
    }
    return took;
}

void BlockRing::Give(const Block& block) {
    if (block.slot < 0 || block.slot >= count) return;
    slots[block.slot].state.store(Free, std::memory_order_release);
}

} // namespace ztr

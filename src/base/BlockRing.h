// Blocks handed from the one thread that reads them to the threads that digest them. No windows.
#pragma once

#include "base/UniqueResource.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace ztr {

inline void ReleaseVirtualMemory(void* memory) { VirtualFree(memory, 0, MEM_RELEASE); }
using UniqueVirtualMemory = UniqueResource<NullEmptyTraits<void*, &ReleaseVirtualMemory>>;

// A ring of buffers, allocated once. The reading thread fills a free buffer and publishes it; a digesting
// thread takes a full one and gives it back when done: in the order they were published, or in any order,
// which lets the reader fill whatever buffer is free. Both sides spin a moment before they give up or sleep: the other side
// is usually that quick, and under Wine every sleep and wake-up is a round trip to its server.
// The buffers start on page boundaries: ReadFile copies into them several times as fast as into a buffer
// a few bytes into a page.
class BlockRing {
public:
    struct Block {
        const std::uint8_t* data = nullptr;
        std::size_t length = 0;
        std::uint64_t tag = 0;
        int slot = -1;
    };

    enum class Order : std::uint8_t { Published, Any };

    BlockRing() = default;
    BlockRing(const BlockRing&) = delete;
    BlockRing& operator=(const BlockRing&) = delete;

    // Makes `slots` buffers of `capacity` bytes (reusing the memory it has when that is enough) and opens
    // the input. Only while no thread uses the ring. False when the memory cannot be had.
    bool Prepare(int slots, std::size_t capacity, Order order = Order::Published);
    std::size_t Capacity() const { return capacity; }

    // The reading thread: the next free buffer, after spinning up to `spin` for one; null when none
    // came free or the ring was stopped.
    std::uint8_t* FreeBuffer(std::chrono::microseconds spin);
    // Publishes the buffer FreeBuffer returned, filled to `length`.
    void Publish(std::size_t length, std::uint64_t tag);
    // Nothing more will be published: Take returns false once the full buffers are taken.
    void EndInput();

    // A digesting thread counts itself in once, before its first Take, so that Publish knows when all
    // of them sleep.
    void AddConsumer() { consumers.fetch_add(1); }
    // A digesting thread: waits for a full buffer; false once the input ended and nothing full is left,
    // or once the ring is stopped.
    bool Take(Block& out);
    void Give(const Block& block);

    // Wakes every waiter; Take and FreeBuffer fail from now on.
    void Stop();
    bool Stopped() const { return stopped.load(); }

private:
    enum State : int { Free, Full, Taken };
    struct Slot {
        std::uint8_t* bytes = nullptr;
        std::size_t length = 0;
        std::uint64_t tag = 0;
        std::atomic<std::uint64_t> number{0}; // of the block it holds, counted from Prepare
        std::atomic<int> state{Free};
    };

    std::uint8_t* AnyFreeBuffer(std::chrono::microseconds spin);
    bool TryTake(Block& out);
    bool TryTakeAny(Block& out);
    bool AnyFull() const;
    bool NothingToTake() const;

    UniqueVirtualMemory memory;
    std::size_t allocated = 0;
    std::size_t capacity = 0;
    std::unique_ptr<Slot[]> slots;
    int count = 0;
    bool inOrder = true;
    int fill = 0;                // the reading thread's: the buffer it fills next
    int filling = -1;            // the reading thread's: the buffer FreeBuffer returned
    std::uint64_t published = 0; // the reading thread's: blocks published
    std::atomic<std::uint64_t> drain{0}; // the number of the block to be taken next
    std::atomic<bool> inputEnded{false};
    std::atomic<bool> stopped{false};
    std::atomic<int> consumers{0};
    std::atomic<int> spinning{0}; // digesting threads looking for a full buffer without sleeping
    std::atomic<int> sleepers{0};
    std::mutex mutex;
    std::condition_variable wakeup;
};

} // namespace ztr

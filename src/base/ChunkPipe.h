#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace ztr {

// Two buffers handed between the calling thread, which fills them, and a worker thread, which
// consumes them in order: the next chunk is read while the previous one is written or scanned.
// The buffers are allocated once, so a long run allocates nothing per chunk.
class ChunkPipe {
public:
    // Runs on the worker with each submitted chunk and its tag; false stops the pipe.
    using Consumer = std::function<bool(std::span<const std::uint8_t> chunk, std::uint64_t tag)>;

    // Without `threaded`, or when no thread can be started, each chunk is consumed inside Submit.
    // Throws std::bad_alloc when the buffers cannot be had.
    ChunkPipe(std::size_t bufferSize, Consumer consumer, bool threaded = true);
    ChunkPipe(const ChunkPipe&) = delete;
    ChunkPipe& operator=(const ChunkPipe&) = delete;
    ~ChunkPipe();

    // A free buffer to fill, waiting while both are queued; empty once the consumer stopped.
    std::span<std::uint8_t> Acquire();
    // Hands the acquired buffer, filled to `length`, to the worker.
    void Submit(std::size_t length, std::uint64_t tag);
    // Waits until every submitted chunk is consumed and ends the worker; false when the consumer stopped.
    bool Finish();
    // Bytes of the chunks consumed so far.
    std::uint64_t Consumed() const;

private:
    struct Slot {
        std::vector<std::uint8_t> bytes;
        std::size_t length = 0;
        std::uint64_t tag = 0;
        std::atomic<bool> queued{false};
    };
    void Work();
    bool Consume(const Slot& slot);
    template <class Ready>
    void Wait(std::unique_lock<std::mutex>& lock, Ready ready);

    Consumer consumer;
    Slot slots[2];
    int fill = 0;  // the slot the caller fills next
    int drain = 0; // the slot the worker consumes next
    // Changed under the mutex; read without it while spinning.
    std::atomic<bool> stopped{false};
    std::atomic<bool> closing{false};
    std::uint64_t consumed = 0;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::thread worker;
};

} // namespace ztr

/*
 * Tests a ring of fixed buffers that passes numbered blocks from one producer to one or more
 * consumers. The producer asks for a free buffer, fills it and publishes it with a length and a
 * tag; a consumer takes the block, reads it and gives it back, which frees the buffer for reuse.
 * EndInput lets the consumers finish what is left, while Stop also wakes a consumer that sleeps on
 * an empty ring. The tags show lost, doubled or misplaced blocks.
 */
#include "base/BlockRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace ztr {
namespace {

using namespace std::chrono_literals;

// Publishes `blocks` blocks, each filled with its number, waiting as the reading thread would.
void Produce(BlockRing& ring, int blocks, std::size_t length) {
    // The number rises only after a publish, so a wait that ran out tries the same block again.
    for (int b = 0; b < blocks;) {
        std::uint8_t* buffer = ring.FreeBuffer(200us);
        if (buffer == nullptr) {
            // A null buffer means either that the ring is stopped or that it stayed full for 200
            // microseconds; only the first ends the production.
            if (ring.Stopped()) return;
            std::this_thread::yield();
            continue;
        }
        std::memset(buffer, b & 0xFF, length);
        ring.Publish(length, static_cast<std::uint64_t>(b));
        ++b;
    }
    // Without this the consumers would wait for more blocks and the joins would never return.
    ring.EndInput();
}

TEST(BlockRing, BuffersArePageAlignedAndOneConsumerTakesTheBlocksInOrder) {
    BlockRing ring;
    ASSERT_TRUE(ring.Prepare(3, 5000));
    EXPECT_EQ(ring.Capacity(), 5000u);
    std::vector<std::uint64_t> tags;
    bool contentsMatch = true;
    std::thread consumer([&] {
        BlockRing::Block block;
        while (ring.Take(block)) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data) % 4096, 0u);
            // Looks at the first and the last byte, so a block that is refilled while still being
            // read, or cut short, is likely to show.
            contentsMatch = contentsMatch && block.length == 5000 && block.data[0] == (block.tag & 0xFF) &&
                            block.data[4999] == (block.tag & 0xFF);
            tags.push_back(block.tag);
            if (tags.size() % 7 == 0) std::this_thread::sleep_for(2ms); // the reader fills the ring meanwhile
            ring.Give(block);
        }
    });
    // The consumer is announced before the first block is published.
    ring.AddConsumer();
    Produce(ring, 200, 5000);
    consumer.join();
    ASSERT_EQ(tags.size(), 200u);
    for (std::size_t i = 0; i < tags.size(); ++i) ASSERT_EQ(tags[i], i);
    EXPECT_TRUE(contentsMatch);
}

// Several consumers, some of which fall asleep between blocks: every block is taken exactly once, in
// either order.
TEST(BlockRing, ManyConsumersTakeEveryBlockOnce) {
    for (const auto& [consumers, order] : {std::pair{2, BlockRing::Order::Published}, std::pair{5, BlockRing::Order::Published},
                                            std::pair{2, BlockRing::Order::Any}, std::pair{5, BlockRing::Order::Any}}) {
        BlockRing ring;
        ASSERT_TRUE(ring.Prepare(4, 64, order));
        // One counter per tag, atomic because several consumers count at once.
        std::vector<std::atomic<int>> seen(3000);
        std::vector<std::thread> threads;
        for (int c = 0; c < consumers; ++c) {
            threads.emplace_back([&, c] {
                BlockRing::Block block;
                while (ring.Take(block)) {
                    ++seen[block.tag];
                    // One slow consumer holds its block for a while, so the others must get on
                    // with the remaining buffers.
                    if (c == 0) std::this_thread::sleep_for(1ms);
                    ring.Give(block);
                }
            });
            ring.AddConsumer();
        }
        // Pauses longer than a consumer spins, so that they sleep and must be woken.
        for (int part = 0; part < 3; ++part) {
            for (int b = part * 1000; b < (part + 1) * 1000;) {
                // Here only the tags matter, so the buffer is published without being filled.
                if (ring.FreeBuffer(500us) == nullptr) continue;
                ring.Publish(64, static_cast<std::uint64_t>(b++));
            }
            std::this_thread::sleep_for(5ms);
        }
        ring.EndInput();
        for (std::thread& t : threads) t.join();
        for (std::size_t b = 0; b < seen.size(); ++b)
            ASSERT_EQ(seen[b].load(), 1) << consumers << (order == BlockRing::Order::Any ? " any" : " ordered") << " block " << b;
    }
}

TEST(BlockRing, StopWakesASleepingConsumerAndRefusesBuffers) {
    BlockRing ring;
    ASSERT_TRUE(ring.Prepare(2, 16));
    std::atomic<bool> returned{false};
    // Starts as true, so false afterwards proves that Take returned it. It needs no atomic, as it
    // is read only after the join.
    bool took = true;
    std::thread consumer([&] {
        BlockRing::Block block;
        took = ring.Take(block);
        returned = true;
    });
    ring.AddConsumer();
    std::this_thread::sleep_for(20ms); // long past its spin: it sleeps
    EXPECT_FALSE(returned.load());
    ring.Stop();
    consumer.join();
    EXPECT_FALSE(took);
    // A stopped ring hands out no buffer, although both are unused.
    EXPECT_EQ(ring.FreeBuffer(0us), nullptr);
    // Prepared again, it works again.
    ASSERT_TRUE(ring.Prepare(2, 16));
    EXPECT_NE(ring.FreeBuffer(0us), nullptr);
}

TEST(BlockRing, AFullRingHasNoFreeBufferUntilOneIsGivenBack) {
    BlockRing ring;
    ASSERT_TRUE(ring.Prepare(2, 8));
    // Two publishes without a Take use up both buffers.
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(ring.FreeBuffer(0us), nullptr);
        ring.Publish(8, static_cast<std::uint64_t>(i));
    }
    EXPECT_EQ(ring.FreeBuffer(100us), nullptr);
    BlockRing::Block block;
    ASSERT_TRUE(ring.Take(block));
    EXPECT_EQ(block.tag, 0u);
    EXPECT_EQ(ring.FreeBuffer(0us), nullptr); // taken is not given back
    ring.Give(block);
    EXPECT_NE(ring.FreeBuffer(0us), nullptr);
}

} // namespace
} // namespace ztr

// The two-buffer hand-off behind saving and searching: chunks reach the consumer whole and in order,
// and a consumer that stops (or throws) stops the producer, threaded or inline alike.
#include "base/ChunkPipe.h"

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <vector>

namespace ztr {
namespace {

// The parameter goes to the pipe as its last constructor argument: true gives the threaded pipe,
// false the inline one.
class ChunkPipeTest : public ::testing::TestWithParam<bool> {};

TEST_P(ChunkPipeTest, ChunksArriveWholeAndInOrder) {
    std::vector<std::uint8_t> received;
    std::vector<std::uint64_t> tags;
    // In threaded mode the consumer may run beside the loop below, so received and tags are not
    // read until Finish has returned.
    ChunkPipe pipe(
        64,
        [&](std::span<const std::uint8_t> chunk, std::uint64_t tag) {
            received.insert(received.end(), chunk.begin(), chunk.end());
            tags.push_back(tag);
            return true;
        },
        GetParam());
    std::vector<std::uint8_t> sent;
    for (std::uint64_t i = 0; i < 200; ++i) {
        const std::span<std::uint8_t> buffer = pipe.Acquire();
        ASSERT_EQ(buffer.size(), 64u);
        // Lengths run from 1 to 64 and start over: i = 63 fills the buffer, i = 64 sends a single
        // byte again.
        const std::size_t length = 1 + i % 64;
        for (std::size_t k = 0; k < length; ++k) buffer[k] = static_cast<std::uint8_t>(i * 7 + k);
        // Copied before Submit, which hands the buffer over; after that it may be refilled.
        sent.insert(sent.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
        pipe.Submit(length, i);
    }
    EXPECT_TRUE(pipe.Finish());
    EXPECT_EQ(received, sent);
    std::vector<std::uint64_t> expected(200);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(tags, expected);
    EXPECT_EQ(pipe.Consumed(), sent.size());
}

TEST_P(ChunkPipeTest, AConsumerThatStopsOrThrowsStopsTheProducer) {
    for (const bool throws : {false, true}) {
        int consumed = 0;
        ChunkPipe pipe(
            8,
            [&](std::span<const std::uint8_t>, std::uint64_t) {
                // Calls one and two accept their chunk; the third stops the pipe, by false or by
                // exception.
                if (++consumed < 3) return true;
                if (throws) throw std::runtime_error("stop");
                return false;
            },
            GetParam());
        int submitted = 0;
        for (; submitted < 100; ++submitted) {
            // An empty span is how the producer learns that the consumer has stopped, since
            // Submit's result is not looked at here.
            if (pipe.Acquire().empty()) break;
            pipe.Submit(8, static_cast<std::uint64_t>(submitted));
        }
        EXPECT_FALSE(pipe.Finish()) << throws;
        EXPECT_EQ(consumed, 3) << throws;
        EXPECT_LE(submitted, 5) << throws; // at most the two buffers beyond the one that stopped it
        // Still empty after Finish: a stopped pipe does not start again.
        EXPECT_TRUE(pipe.Acquire().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ChunkPipeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Inline"; });

} // namespace
} // namespace ztr

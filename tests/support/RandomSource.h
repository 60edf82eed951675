// Seeded random choices for model tests: the same seed replays the same run.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace ztr::test {

class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed) : rng(seed) {}

    std::uint64_t operator()() { return rng(); }
    // A value in [0, n), 0 when n is 0.
    std::uint64_t Below(std::uint64_t n) { return n == 0 ? 0 : rng() % n; }
    std::vector<std::uint8_t> Bytes(std::size_t n) {
        std::vector<std::uint8_t> b(n);
        for (auto& x : b) x = static_cast<std::uint8_t>(rng());
        return b;
    }

private:
    std::mt19937_64 rng;
};

} // namespace ztr::test

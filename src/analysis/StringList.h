// The strings a search found, twelve bytes each: the text stays in the document.
#pragma once

#include "analysis/StringsScan.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace ztr {

// Records in chunks that never move, so that a list of millions grows without copying itself.
class StringList {
public:
    static constexpr std::size_t kChunk = std::size_t{1} << 16;

    void Clear();
    // Throws std::bad_alloc when memory runs out.
    void Append(const FoundString& found);
    std::size_t Size() const { return size; }
    bool Empty() const { return size == 0; }
    FoundString At(std::size_t index) const;
    // Bytes the list holds, for the benchmarks.
    std::size_t MemoryBytes() const;

private:
    struct Record {
        std::uint32_t offsetLow = 0;
        std::uint32_t offsetHigh = 0;
        std::uint32_t lengthAndEncoding = 0; // top bit: UTF-16 LE; the rest: characters, or kLong
    };
    static constexpr std::uint32_t kEncodingBit = 0x80000000u;
    static constexpr std::uint32_t kLong = 0x7FFFFFFFu; // the length is in `longLengths`

    std::vector<std::unique_ptr<Record[]>> chunks;
    std::size_t size = 0;
    std::vector<std::pair<std::size_t, std::uint64_t>> longLengths; // index, characters; by index
};

} // namespace ztr

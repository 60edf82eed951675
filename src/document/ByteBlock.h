#pragma once

#include <cstdint>
#include <vector>

namespace ztr {

// The bytes read from one offset; shorter than asked at the end of the document or after a failed read.
struct ByteBlock {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;
};

} // namespace ztr

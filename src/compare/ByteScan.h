#pragma once

#include <cstddef>
#include <cstdint>

namespace ztr {

// The index of the first byte where a and b differ, n when the first n bytes are equal. What memcmp
// finds, with the position: sixteen bytes a step, so that equal stretches go at memory speed.
std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n);

// The index of the first byte where a and b are equal, n when none is: where a differing run ends.
std::size_t FirstEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t n);

} // namespace ztr

#pragma once

#include <cstddef>
#include <cstdint>

namespace ztr {

// Finds exact byte patterns in memory buffers at close to memory speed. Built once per search.
class ByteFinder {
public:
    ByteFinder(const std::uint8_t* pattern, std::size_t length);

    // Index of the first occurrence that starts at or after `from`, or `length` (haystack) when none.
    std::size_t FindFirst(const std::uint8_t* data, std::size_t length, std::size_t from = 0) const;
    // Index of the last occurrence that starts at or before `maxStart`, or SIZE_MAX when none.
    std::size_t FindLast(const std::uint8_t* data, std::size_t length, std::size_t maxStart) const;

    std::size_t PatternLength() const { return patternLength; }

private:
    const std::uint8_t* pattern;
    std::size_t patternLength;
    std::size_t shift[256];
};

// A one-byte scan of our own: the C runtime's memchr is slow under some runtimes.
const std::uint8_t* FindByte(const std::uint8_t* begin, const std::uint8_t* end, std::uint8_t value);
const std::uint8_t* FindByteReverse(const std::uint8_t* begin, const std::uint8_t* end, std::uint8_t value);

} // namespace ztr

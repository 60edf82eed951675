#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ztr {

// Bytes the view tints in the theme's difference colour. A range of no length is a gap: a bar drawn
// before the byte at its offset (or behind the last byte), where the other side has bytes this one lacks.
struct MarkedRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    friend bool operator==(const MarkedRange&, const MarkedRange&) = default;
};

// What the marks put on one row of 16 bytes.
struct RowMarks {
    std::array<bool, 16> marked{};
    std::uint32_t gaps = 0; // bit c: a gap before column c; bit `count` of the last row: behind its last byte
    friend bool operator==(const RowMarks&, const RowMarks&) = default;
};

// The marks of the row of `count` bytes from rowStart; `last`: no row follows it. `ranges` is in offset
// order without overlaps; the row's first range is found by binary search, so a long list costs a row no
// more than a short one.
RowMarks MarkRow(std::span<const MarkedRange> ranges, std::uint64_t rowStart, std::size_t count, bool last);

} // namespace ztr

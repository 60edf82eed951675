#pragma once

#include <cstdint>

namespace ztr {

// The vertical scroll bar as 32-bit values over a 64-bit row count.
struct VerticalScrollBar {
    std::int32_t nMax = 0;
    std::uint32_t nPage = 1;
    std::int32_t maxPos = 0; // nMax - nPage + 1: the largest thumb position
    std::int32_t nPos = 0;
};

// visibleRows below 1 counts as 1. topRow is expected to be at most maxTopRow.
VerticalScrollBar ComputeVerticalScroll(std::uint64_t totalRows, std::uint64_t visibleRows, std::uint64_t topRow,
                                        std::uint64_t maxTopRow);

// The top row for a thumb position; row 0 when the bar has no travel (everything fits on one screen).
std::uint64_t ThumbToRow(std::int64_t thumb, std::uint64_t totalRows, std::uint64_t visibleRows,
                         std::uint64_t maxTopRow);

} // namespace ztr

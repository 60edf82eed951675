/*
 * Scales 64-bit row counts down to 32-bit scroll bar values and turns a thumb position back into a
 * top row. ThumbToRow recomputes the bar, so both directions agree on maxPos as long as the caller
 * passes the same row counts.
 */
#include "hexview/ScrollMapping.h"

#include <algorithm>

namespace ztr {

namespace {
constexpr std::uint64_t kTwoPow31 = 0x80000000ull;
}

VerticalScrollBar ComputeVerticalScroll(std::uint64_t totalRows, std::uint64_t visibleRows, std::uint64_t topRow,
                                        std::uint64_t maxTopRow) {
    VerticalScrollBar bar;
    const std::uint64_t visible = std::max<std::uint64_t>(visibleRows, 1);
    bar.nMax = totalRows == 0 ? 0 : static_cast<std::int32_t>(std::min<std::uint64_t>(totalRows - 1, 0x7FFFFFFF));
    if (totalRows <= kTwoPow31) {
        bar.nPage =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(bar.nMax) + 1, visible));
    } else {
        // The page keeps its share of the whole: 40 visible of 2^33 rows gives 10.
        const double page =
            static_cast<double>(visible) / static_cast<double>(totalRows) * static_cast<double>(kTwoPow31);
        bar.nPage = static_cast<std::uint32_t>(std::max(1.0, page));
    }
    // 100 rows with 20 visible give nMax 99, nPage 20 and maxPos 80.
    bar.maxPos = static_cast<std::int32_t>(static_cast<std::int64_t>(bar.nMax) - bar.nPage + 1);
    bar.maxPos = std::max(bar.maxPos, 0);

    // The two ends are matched before any scaling, so rounding cannot leave the thumb short of the
    // bottom.
    if (maxTopRow == 0)
        bar.nPos = 0;
    else if (topRow == maxTopRow)
        bar.nPos = bar.maxPos;
    else if (maxTopRow == static_cast<std::uint64_t>(bar.maxPos))
        bar.nPos = static_cast<std::int32_t>(topRow);
    else {
        const double pos =
            static_cast<double>(topRow) / static_cast<double>(maxTopRow) * static_cast<double>(bar.maxPos);
        bar.nPos = static_cast<std::int32_t>(std::clamp(pos, 0.0, static_cast<double>(bar.maxPos)));
    }
    return bar;
}

std::uint64_t ThumbToRow(std::int64_t thumb, std::uint64_t totalRows, std::uint64_t visibleRows,
                         std::uint64_t maxTopRow) {
    const VerticalScrollBar bar = ComputeVerticalScroll(totalRows, visibleRows, 0, maxTopRow);
    if (bar.maxPos <= 0) return 0;
    const std::uint64_t maxPos = static_cast<std::uint64_t>(bar.maxPos);
    // With maxTopRow 10, maxPos 4 and thumb 2, the sum below is 2 * 2 + 2 * 2 / 4 = 5.
    const std::uint64_t p = static_cast<std::uint64_t>(std::clamp<std::int64_t>(thumb, 0, bar.maxPos));
    // Split so that neither product can overflow 64 bits.
    return (maxTopRow / maxPos) * p + (maxTopRow % maxPos) * p / maxPos;
}

} // namespace ztr

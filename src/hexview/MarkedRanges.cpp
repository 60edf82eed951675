#include "hexview/MarkedRanges.h"

#include <algorithm>

namespace ztr {

RowMarks MarkRow(std::span<const MarkedRange> ranges, std::uint64_t rowStart, std::size_t count, bool last) {
    RowMarks marks;
    count = std::min<std::size_t>(count, 16);
    const std::uint64_t rowEnd = rowStart + count;
    // Ranges that end before the row, and gaps before its first byte, belong to earlier rows.
    const auto first = std::partition_point(ranges.begin(), ranges.end(), [&](const MarkedRange& r) {
        return r.length == 0 ? r.offset < rowStart : r.offset + r.length <= rowStart;
    });
    for (auto it = first; it != ranges.end() && it->offset <= rowEnd; ++it) {
        if (it->length == 0) {
            const std::uint64_t column = it->offset - rowStart;
            // A gap behind a full row is drawn before the next row's first byte, if there is one.
            if (column < 16 || last) marks.gaps |= std::uint32_t{1} << column;
            continue;
        }
        const std::uint64_t from = std::max(it->offset, rowStart) - rowStart;
        const std::uint64_t to = std::min(it->offset + it->length, rowEnd) - rowStart;
        for (std::uint64_t c = from; c < to; ++c) marks.marked[static_cast<std::size_t>(c)] = true;
    }
    return marks;
}

} // namespace ztr

/*
 * Walks one block by alternating between the search for the next differing byte and the search for
 * the end of that run, and appends one range per run.
 */
#include "compare/EqualOffsetScan.h"

#include "compare/ByteScan.h"

#include <algorithm>

namespace ztr {

std::uint64_t ScanEqualOffsets(std::uint64_t offset, const std::uint8_t* a, const std::uint8_t* b, std::size_t n,
                      std::uint64_t mergeGap, std::vector<DiffRange>& out) {
    std::size_t i = 0;
    std::uint64_t differing = 0;
    while (i < n) {
        i += FirstDifference(a + i, b + i, n - i);
        if (i == n) break;
        const std::size_t start = i;
        for (;;) {
            const std::size_t run = FirstEqual(a + i, b + i, n - i);
            differing += run;
            i += run;
            if (i == n) break;
            // A short equal stretch inside a difference does not end it.
            const std::size_t look = static_cast<std::size_t>(std::min<std::uint64_t>(mergeGap, n - i));
            const std::size_t equal = FirstDifference(a + i, b + i, look);
            // Either a full gap of equal bytes follows or the block ends; `i` stays behind the
            // last differing byte, so the equal tail is left out. With a gap of 16, bytes 0 to 3
            // and 9 differing give one range of 10 bytes and a count of 5.
            if (equal == look) break;
            i += equal;
        }
        out.push_back(MakeDiffRange(offset + start, i - start, offset + start, i - start));
    }
    return differing;
}

} // namespace ztr

#pragma once

#include "compare/DiffRange.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ztr {

// Compares n bytes of both files at the same offset and appends the differing runs to `out`, a run
// going on across fewer than `mergeGap` equal bytes. A run that reaches the end of the block is cut
// there; the next block's first run then follows without a gap and the range list joins them.
// Returns how many bytes differ, the equal ones inside a run not counted.
std::uint64_t ScanEqualOffsets(std::uint64_t offset, const std::uint8_t* a, const std::uint8_t* b, std::size_t n,
                      std::uint64_t mergeGap, std::vector<DiffRange>& out);

} // namespace ztr

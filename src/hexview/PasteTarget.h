#pragma once

#include <cstdint>

namespace ztr {

// Where pasted bytes go, or why an overwrite paste is refused.
struct PasteTarget {
    std::uint64_t offset = 0;
    std::uint64_t replaceCount = 0;
    std::uint32_t blocked = 0; // 0 allowed; 1 size differs from the selection; 2 runs past the end
};

// Insert mode replaces the selection whatever the lengths, or inserts at the caret. Overwrite mode
// replaces exactly the selection, or as many bytes from the caret as were pasted, and never resizes.
PasteTarget ChoosePasteTarget(bool hasSelection, std::uint64_t selectionMin, std::uint64_t selectionMax,
                              std::uint64_t caret, std::uint64_t size, bool insertMode, std::uint64_t count);

} // namespace ztr

/*
 * Turns the selection or caret, the edit mode and the pasted length into an offset, a replace
 * count and a refusal code.
 */
#include "hexview/PasteTarget.h"

#include <algorithm>

namespace ztr {

PasteTarget ChoosePasteTarget(bool hasSelection, std::uint64_t selectionMin, std::uint64_t selectionMax,
                              std::uint64_t caret, std::uint64_t size, bool insertMode, std::uint64_t count) {
    PasteTarget target;
    if (hasSelection) {
        target.offset = selectionMin;
        target.replaceCount = selectionMax - selectionMin + 1;
    } else {
        target.offset = caret;
        // The inner min keeps a caret beyond the end from wrapping: size 10, caret 8, count 5
        // gives 2.
        target.replaceCount = insertMode ? 0 : std::min(size - std::min(size, caret), count);
    }
    if (insertMode) return target;
    if (hasSelection && target.replaceCount != count)
        target.blocked = 1;
    else if (target.offset > size || count > size - target.offset)
        target.blocked = 2;
    return target;
}

} // namespace ztr

// The window-free rules of the status bar: selection length, save progress throttling and the layout of
// the lower line. Its number texts come from i18n/NumberFormat.h.
#pragma once

#include "i18n/NumberFormat.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ztr {

// Bytes of a selection between the ends a and b that lie inside a document of size bytes.
std::uint64_t SelectedByteCount(std::uint64_t size, bool hasSelection, std::uint64_t a, std::uint64_t b);

// Drops save progress reports that would repaint too often: a repeated percentage within 100 ms,
// an intermediate one within 50 ms. 0 % and 100 % always get through once.
struct SaveProgressThrottle {
    std::uint64_t lastPercent = ~std::uint64_t{0};
    std::uint64_t lastTick = 0;
    // The percentage to show now, or nothing when the report is dropped.
    std::optional<std::uint64_t> Accept(std::uint64_t done, std::uint64_t total, std::uint64_t now);
    void Reset() { *this = SaveProgressThrottle{}; }
};

// The lower line of the status bar, left to right: message, selection field, size field.
struct StatusFieldLayout {
    int messageRight = 0;
    int selectionLeft = 0;
    int selectionRight = 0;
    int sizeLeft = 0;
    int sizeRight = 0;
};
// left/right: the line's extent; the widths already include the padding (0 for an empty text).
StatusFieldLayout LayoutStatusFields(int left, int right, int sizeWidth, int selectionWidth, unsigned dpi);

} // namespace ztr

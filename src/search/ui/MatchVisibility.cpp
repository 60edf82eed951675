/*
 * Works out where a match lies in the hex view and where a dialog can stand without hiding it.
 * RangeClientRect gives client pixels while DialogRectClearOf compares rectangles of one shared
 * coordinate space, so the caller has to map the first result before passing it on.
 */
#include "search/ui/MatchVisibility.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace ztr {
namespace {

// Rectangles that only touch have no overlap, as right and bottom are exclusive.
long long OverlapArea(const RECT& a, const RECT& b) {
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// Moved by whole rectangle into the work area, where it fits.
RECT Inside(RECT r, const RECT& work) {
    const LONG width = r.right - r.left;
    const LONG height = r.bottom - r.top;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A rectangle wider than the work area is aligned with its left edge.
    const LONG left = std::clamp<LONG>(r.left, work.left, std::max<LONG>(work.left, work.right - width));
    const LONG top = std::clamp<LONG>(r.top, work.top, std::max<LONG>(work.top, work.bottom - height));
    return RECT{left, top, left + width, top + height};
}

} // namespace

RECT RangeClientRect(const HexViewModel& model, std::uint64_t first, std::uint64_t last) {
    if (first > last) std::swap(first, last);
    const std::uint64_t visible = model.VisibleRows();
    if (!model.IsOpen() || visible == 0) return RECT{};
    const std::uint64_t top = model.topRow;
    const std::uint64_t bottom = top + visible - 1; // the last visible row
    const std::uint64_t firstRow = first / 16;
    const std::uint64_t lastRow = last / 16;
    if (lastRow < top || firstRow > bottom) return RECT{};
    const HexMetrics& m = model.metrics;
    const std::uint64_t shownFirst = std::max(firstRow, top);
    const std::uint64_t shownLast = std::min(lastRow, bottom);
    const float y0 = m.margin + static_cast<float>(shownFirst - top) * m.rowHeight;
    const float y1 = m.margin + static_cast<float>(shownLast - top + 1) * m.rowHeight;
    float x0 = model.HexStart();
    float x1 = model.TextStart() + 16.0f * m.textCharWidth;
    // Within one row the box shrinks to the cells: bytes 18 to 20 lie in row 1, so it starts 6 hex
    // characters in and ends after 5 text characters. Several rows take the full width.
    if (firstRow == lastRow) {
        x0 = model.HexStart() + 3.0f * static_cast<float>(first % 16) * m.hexCharWidth;
        x1 = model.TextStart() + static_cast<float>(last % 16 + 1) * m.textCharWidth;
    }
    RECT r{model.ToPixels(x0), model.ToPixels(y0), model.ToPixels(x1) + 1, model.ToPixels(y1) + 1};
    r.left = std::max<LONG>(r.left, 0);
    r.right = std::min<LONG>(r.right, model.clientWidthPx);
    r.bottom = std::min<LONG>(r.bottom, model.clientHeightPx);
    if (r.right <= r.left || r.bottom <= r.top) return RECT{};
    return r;
}

RECT DialogRectClearOf(const RECT& dialog, const RECT& keep, const RECT& work, int gap) {
    if (OverlapArea(dialog, keep) == 0) return dialog;
    const LONG width = dialog.right - dialog.left;
    const LONG height = dialog.bottom - dialog.top;
    const std::array<RECT, 4> candidates = {
        RECT{dialog.left, keep.bottom + gap, dialog.right, keep.bottom + gap + height}, // below
        RECT{dialog.left, keep.top - gap - height, dialog.right, keep.top - gap},       // above
        RECT{keep.right + gap, dialog.top, keep.right + gap + width, dialog.bottom},    // right
        RECT{keep.left - gap - width, dialog.top, keep.left - gap, dialog.bottom},      // left
    };
    // The present position, pushed into the work area, is the one to beat, and its distance counts
    // as 0.
    RECT best = Inside(dialog, work);
    long long bestCover = OverlapArea(best, keep);
    long long bestDistance = 0;
    for (const RECT& candidate : candidates) {
        const RECT placed = Inside(candidate, work);
        const long long cover = OverlapArea(placed, keep);
        const long long distance =
            std::llabs(static_cast<long long>(placed.left) - dialog.left) + std::llabs(static_cast<long long>(placed.top) - dialog.top);
        // Less cover wins first, then the shorter move. With a gap of 8, a dialog at 250 to 350
        // and a match at 280 to 300, below means top 308 (58 away) and above 172 (78 away), so
        // below is taken if both fit.
        if (cover < bestCover || (cover == bestCover && distance < bestDistance)) {
            best = placed;
            bestCover = cover;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace ztr

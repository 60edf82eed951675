/*
 * Derives the hex view's column widths and row height from a font measurement, starting from
 * fallbacks that stand when nothing could be measured.
 */
#include "hexview/HexMetrics.h"

#include <algorithm>

namespace ztr {

void ApplyMeasurement(HexMetrics& metrics, const LayoutMeasurement& measurement, std::uint64_t documentSize) {
    metrics.margin = 8.0f;
    metrics.rowHeight = 17.0f;
    metrics.offsetColumnWidth = 0.0f;
    metrics.hexAreaWidth = 0.0f;
    metrics.textAreaWidth = 0.0f;
    metrics.columnGap = 12.0f;
    metrics.hexCharWidth = 8.0f;
    metrics.textCharWidth = 8.0f;
    metrics.effectiveFontSize = metrics.fontSizeDip * metrics.zoom;
    // The three area widths stay 0 here, so only the fallback cell sizes and row height are
    // usable.
    if (!measurement.valid) return;

    const float lineHeight = measurement.hasLineHeight ? measurement.lineHeight : metrics.rowHeight;
    metrics.hexCharWidth = std::max(measurement.hexCellWidth, 1.0f);
    metrics.textCharWidth = std::max(measurement.textCellWidth, 1.0f);
    metrics.offsetColumnWidth = metrics.hexCharWidth * (documentSize >= kWideOffsetSize ? 17.0f : 9.0f);
    metrics.hexAreaWidth = 48.0f * metrics.hexCharWidth;
    metrics.textAreaWidth = 16.0f * metrics.textCharWidth;
    const float size = metrics.effectiveFontSize;
    // With size 16 and line height 18 this is max(20.4, 21.6, 17) = 21.6.
    metrics.rowHeight = std::max({lineHeight + std::max(0.15f * size, 0.75f), 1.35f * size, 17.0f});
}

// 12 points give 16 DIPs; 100 is cut to 48 and gives 64.
float FontPointsToDip(float sizePoints) { return std::clamp(sizePoints, 6.0f, 48.0f) * 96.0f / 72.0f; }

} // namespace ztr

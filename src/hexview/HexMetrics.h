#pragma once

#include <cstdint>

namespace ztr {

// Layout metrics of the hex view, all in device-independent pixels.
struct HexMetrics {
    float rowHeight = 19.0f;
    float margin = 8.0f;
    float offsetColumnWidth = 126.0f;
    float hexAreaWidth = 470.0f;
    float textAreaWidth = 160.0f;
    float columnGap = 12.0f;
    float fontSizeDip = 16.0f;
    float effectiveFontSize = 16.0f;
    float hexCharWidth = 8.0f;
    float textCharWidth = 8.0f;
    float zoom = 1.0f;
};

// What text measurement found for the current font; valid is false when nothing could be measured.
struct LayoutMeasurement {
    bool valid = false;
    bool hasLineHeight = false;
    float lineHeight = 0.0f;
    float hexCellWidth = 0.0f;  // widest of 0-9, A-F and ':'
    float textCellWidth = 0.0f; // widest printable ASCII character
};

inline constexpr float kMinZoom = 0.6f;
inline constexpr float kMaxZoom = 2.5f;
inline constexpr std::uint64_t kWideOffsetSize = 0x100000000ull;

// Resets the metrics and derives them from a measurement; documents of 4 GiB or more get 16-digit offsets.
void ApplyMeasurement(HexMetrics& metrics, const LayoutMeasurement& measurement, std::uint64_t documentSize);

// Font size in DIPs for a size in points, limited to 6..48 points.
float FontPointsToDip(float sizePoints);

} // namespace ztr

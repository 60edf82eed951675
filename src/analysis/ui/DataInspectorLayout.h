#pragma once
// Geometry of the data inspector in device-independent pixels, apart from the window.

#include <cstddef>
#include <string>
#include <vector>

namespace ztr {

inline constexpr float kInspectorHeaderHeight = 38.0f;
inline constexpr float kInspectorRowHeight = 36.0f;
inline constexpr float kInspectorMinLabelColumn = 112.0f;
inline constexpr float kInspectorMinValueColumn = 160.0f;
inline constexpr float kInspectorDividerSlop = 7.0f;
inline constexpr float kInspectorTextSize = 14.0f;
inline constexpr int kInspectorMinTrackWidth = 420;
inline constexpr int kInspectorMinTrackHeight = 220;

// The label column the widest of the label widths (DIPs) needs with its padding: at least 112.
float InspectorFittedLabelColumn(const std::vector<float>& labelWidths);
// The label column actually used: at least 112, and leaving the value column 160 when it fits.
float InspectorLabelColumn(float labelColumnWidth, float clientWidth);
bool InspectorOnDivider(float x, float labelColumn);
// The row whose value cell holds the point, or -1; firstRow is the row shown under the header.
int InspectorRowAt(float x, float y, float labelColumn, float clientWidth, std::size_t rowCount, int firstRow = 0);
// How many whole rows fit below the header of a client area this tall (at least one).
int InspectorVisibleRows(float clientHeight);
// The first row shown when `wanted` is asked for: no further than leaves the last row at the bottom.
int InspectorClampFirstRow(int wanted, std::size_t rowCount, float clientHeight);

struct InspectorTextRect {
    float left, top, right, bottom;
};

enum class InspectorTextRole { Caption, Label, Value };

// One text as the window draws it.
struct InspectorDrawnText {
    std::wstring text;
    InspectorTextRect rect;
    InspectorTextRole role;
    int row; // -1 for the captions
};

// Everything the paint draws as text, in drawing order: the two captions, then per row the
// label and the value (empty when fewer values than labels). Rows above firstRow lie above the header.
std::vector<InspectorDrawnText> InspectorTextLayout(const std::wstring& labelCaption, const std::wstring& valueCaption,
                                                    const std::vector<std::wstring>& rowLabels,
                                                    const std::vector<std::wstring>& values, float labelColumn,
                                                    float clientWidth, int firstRow = 0);

} // namespace ztr

/*
 * Computes where the inspector's columns, rows and texts lie, from sizes passed in and without any
 * window or stored state. Hit testing and text layout use the same header height, row height and
 * first row, so a click finds the row drawn there. Both expect the label column actually in use,
 * the value InspectorLabelColumn returns.
 */
#include "analysis/ui/DataInspectorLayout.h"

#include <algorithm>
#include <cmath>

namespace ztr {

// A wanted width of 400 in a client width of 500 gives 340, leaving 160 for values. At a client
// width of 200 the label minimum of 112 wins and the value column shrinks.
float InspectorLabelColumn(float labelColumnWidth, float clientWidth) {
    return std::min(std::max(labelColumnWidth, kInspectorMinLabelColumn),
                    std::max(clientWidth - kInspectorMinValueColumn, kInspectorMinLabelColumn));
}

float InspectorFittedLabelColumn(const std::vector<float>& labelWidths) {
    float widest = 0.0f;
    for (float width : labelWidths) widest = std::max(widest, width);
    // 12 DIPs before the text, 12 after it up to the divider; rounded up so the last glyph is never cut.
    return std::max(std::ceil(widest) + 24.0f, kInspectorMinLabelColumn);
}

bool InspectorOnDivider(float x, float labelColumn) { return std::fabs(x - labelColumn) < kInspectorDividerSlop; }

int InspectorRowAt(float x, float y, float labelColumn, float clientWidth, std::size_t rowCount, int firstRow) {
    // Points above the rows must be rejected before the division: the cast truncates toward zero,
    // so y = 20 would otherwise count as the first row.
    if (x < labelColumn || x >= clientWidth || y < kInspectorHeaderHeight) return -1;
    // With firstRow 2, y = 110 lies (110 - 38) / 36 = 2 rows down, which is row 4.
    const int row = firstRow + static_cast<int>((y - kInspectorHeaderHeight) / kInspectorRowHeight);
    return row >= 0 && static_cast<std::size_t>(row) < rowCount ? row : -1;
}

int InspectorVisibleRows(float clientHeight) {
    return std::max(1, static_cast<int>((clientHeight - kInspectorHeaderHeight) / kInspectorRowHeight));
}

// With 12 rows and room for 6, the last allowed first row is 6, so 9 becomes 6. When all rows fit,
// the result is 0.
int InspectorClampFirstRow(int wanted, std::size_t rowCount, float clientHeight) {
    const int last = std::max(0, static_cast<int>(rowCount) - InspectorVisibleRows(clientHeight));
    return std::clamp(wanted, 0, last);
}

std::vector<InspectorDrawnText> InspectorTextLayout(const std::wstring& labelCaption, const std::wstring& valueCaption,
                                                    const std::vector<std::wstring>& rowLabels,
                                                    const std::vector<std::wstring>& values, float labelColumn,
                                                    float clientWidth, int firstRow) {
    const float l = labelColumn;
    const float w = clientWidth;
    std::vector<InspectorDrawnText> texts;
    texts.reserve(2 + rowLabels.size() * 2);
    texts.push_back({labelCaption, {12.0f, 0.0f, l - 12.0f, kInspectorHeaderHeight}, InspectorTextRole::Caption, -1});
    texts.push_back(
        {valueCaption, {l + 12.0f, 0.0f, w - 12.0f, kInspectorHeaderHeight}, InspectorTextRole::Caption, -1});
    for (std::size_t r = 0; r < rowLabels.size(); ++r) {
        // The subtraction is done in int because rows scrolled off the top need negative values:
        // row 0 with firstRow 2 starts at -34.
        const float top =
            kInspectorHeaderHeight + kInspectorRowHeight * static_cast<float>(static_cast<int>(r) - firstRow);
        const float bottom = top + kInspectorRowHeight;
        const int row = static_cast<int>(r);
        texts.push_back({rowLabels[r], {12.0f, top, l - 12.0f, bottom}, InspectorTextRole::Label, row});
        texts.push_back({r < values.size() ? values[r] : std::wstring(),
                         {l + 12.0f, top, w - 12.0f, bottom},
                         InspectorTextRole::Value,
                         row});
    }
    return texts;
}

} // namespace ztr

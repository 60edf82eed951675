/*
 * Computes the struct view's geometry, hit tests and copied text from plain values, without
 * touching a window. Sizes are given for 96 dpi and scaled through StructMetrics, so every
 * function has to receive the metrics of the same dpi. The column functions build on each other,
 * which keeps the divider hit test and the menu button in line with the columns. The caller passes
 * the scroll offsets and infoHeight, the extra height by which the header and table are moved
 * down.
 */
#include "structpattern/ui/StructViewLayout.h"

#include "base/DpiScaling.h"

#include <algorithm>
#include <cstdlib>

namespace ztr {

namespace {
constexpr int kColumnGap = 16;
constexpr int kLeftMargin = 12;
} // namespace

int StructMetrics::Px(int at96) const { return ScaleForDpi(at96, dpi); }

StructMetrics StructMetricsFor(UINT dpi) {
    StructMetrics m;
    // A dpi of 0 falls back to the base value. It must be set before the other fields, because Px
    // scales by it.
    m.dpi = dpi == 0 ? kBaseDpi : dpi;
    m.rowHeight = m.Px(kStructRowHeight);
    m.titleBandHeight = m.Px(kStructTitleBandHeight);
    m.headerTop = m.Px(kStructHeaderTop);
    m.tableTop = m.Px(kStructTableTop);
    m.dividerSlop = m.Px(kStructDividerSlop);
    for (int i = 0; i < 4; ++i) {
        m.defaults[i] = m.Px(kStructColumnDefaults[i]);
        m.minimums[i] = m.Px(kStructColumnMinimums[i]);
    }
    m.minTrackWidth = m.Px(kStructMinTrackWidth);
    m.minTrackHeight = m.Px(kStructMinTrackHeight);
    return m;
}

int StructColumnStart(const StructColumnWidths& widths, int column, int scrollX, const StructMetrics& m) {
    int x = m.Px(kLeftMargin) - scrollX;
    // At 96 dpi with widths 100 and 80 and no scrolling, column 2 starts at 12 + 100 + 16 + 80 +
    // 16 = 224.
    for (int i = 0; i < column && i < 4; ++i) x += widths[i] + m.Px(kColumnGap);
    return x;
}

int StructColumnDivider(const StructColumnWidths& widths, int column, int scrollX, const StructMetrics& m) {
    // The 8 is half the column gap, so the divider lies in the middle of it. The column must be 0
    // to 3, as it is used as an index unchecked.
    return StructColumnStart(widths, column, scrollX, m) + widths[column] + m.Px(8);
}

int StructContentWidth(const StructColumnWidths& widths, const StructMetrics& m) {
    // The 72 is the left margin of 12, three gaps of 16 and 12 more at the right; it has to change
    // along with those constants.
    return widths[0] + widths[1] + widths[2] + widths[3] + m.Px(72);
}

int StructContentHeight(std::size_t rowCount, const StructMetrics& m) {
    return static_cast<int>(rowCount) * m.rowHeight;
}

int StructDividerAt(const StructColumnWidths& widths, int scrollX, int infoHeight, int x, int y,
                    const StructMetrics& m) {
    if (y < m.headerTop + infoHeight || y >= m.tableTop + infoHeight) return -1;
    for (int i = 0; i < 4; ++i) {
        // The comparison is strict, so a slop of 4 reaches 3 pixels to each side. Where two
        // dividers are that close together, the left one wins.
        if (std::abs(x - StructColumnDivider(widths, i, scrollX, m)) < m.dividerSlop) return i;
    }
    return -1;
}

int StructRowAt(int y, int infoHeight, int scrollY, std::size_t rowCount, const StructMetrics& m) {
    const int top = m.tableTop + infoHeight;
    if (y < top) return -1;
    // With rows 20 high, top 100 and scrollY 50, y 115 gives (50 - 100 + 115) / 20 = 3. Points
    // above the table were refused already, as division rounding toward zero would put some of
    // them in row 0.
    const int row = (scrollY - top + y) / m.rowHeight;
    return row >= 0 && static_cast<std::size_t>(row) < rowCount ? row : -1;
}

RECT StructMenuButtonRect(const StructColumnWidths& widths, int scrollX, int infoHeight, const StructMetrics& m) {
    const int right = StructColumnStart(widths, 1, scrollX, m) + widths[1];
    return RECT{right - m.Px(20), infoHeight + m.Px(70), right, infoHeight + m.Px(88)};
}

StructButtonRects StructButtonLayout(int clientWidth, const StructMetrics& m, const std::array<int, 4>& labelWidths) {
    const int top = m.Px(10);
    const int height = m.Px(26);
    int right = clientWidth - m.Px(12);
    // Places buttons from right to left, each call moving the right edge on, so the order of the
    // calls is the order on screen. At 96 dpi, a client width of 600 and a short label put info at
    // 518 to 588, and close then ends at 510. Label widths are already in pixels and are not
    // scaled; a label of 100 widens its button to 120.
    auto next = [&](int width, int label) {
        width = std::max(m.Px(width), label > 0 ? label + m.Px(20) : 0);
        RECT r{right - width, top, right, top + height};
        right -= width + m.Px(8);
        return r;
    };
    StructButtonRects rects{};
    rects.info = next(70, labelWidths[3]);
    rects.close = next(80, labelWidths[2]);
    rects.reload = next(128, labelWidths[1]);
    rects.open = next(90, labelWidths[0]);
    return rects;
}

int ClampStructScroll(int position, int content, int visible) {
    // The inner maximum keeps the upper limit from falling below 0, which std::clamp requires;
    // content that fits gives position 0.
    return std::clamp(position, 0, std::max(content - visible, 0));
}

int StructInfoTextWidth(int clientWidth, const StructMetrics& m) {
    return std::max(clientWidth - m.Px(12), 13) - m.Px(12);
}

std::wstring StructDefinitionLine(const std::wstring& caption, const std::wstring& definitionName) {
    return caption + L": " + (definitionName.empty() ? std::wstring(L"-") : definitionName);
}

std::wstring BuildStructCopyText(const StructCopyTexts& texts, StructViewState state, const std::wstring& message,
                                 const std::vector<StructDisplayRow>& rows) {
    std::wstring text = texts.title + L"\r\n" + texts.definitionLine + L"\r\n\r\n";
    switch (state) {
    case StructViewState::Empty:
    case StructViewState::Loading:
        text += message;
        break;
    case StructViewState::Error:
        text += texts.errorPrefix + L": " + message;
        break;
    case StructViewState::Rows:
        text +=
            texts.offsetCaption + L'\t' + texts.valueCaption + L'\t' + texts.sizeCaption + L'\t' + texts.nameCaption;
        // Each row brings its own line break in front, so the text ends without one and an empty
        // table is just the caption line.
        for (const StructDisplayRow& row : rows)
            text += L"\r\n" + row.offset + L'\t' + row.value + L'\t' + row.size + L'\t' + row.name;
        break;
    }
    return text;
}

} // namespace ztr

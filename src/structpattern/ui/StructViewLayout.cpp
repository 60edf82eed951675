#include "structpattern/ui/StructViewLayout.h"

#include <algorithm>
#include <cstdlib>

namespace ztr {

namespace {
constexpr int kColumnGap = 16;
constexpr int kLeftMargin = 12;
} // namespace

int StructColumnStart(const StructColumnWidths& widths, int column, int scrollX) {
    int x = kLeftMargin - scrollX;
    for (int i = 0; i < column && i < 4; ++i) x += widths[i] + kColumnGap;
    return x;
}

int StructColumnDivider(const StructColumnWidths& widths, int column, int scrollX) {
    return StructColumnStart(widths, column, scrollX) + widths[column] + 8;
}

int StructContentWidth(const StructColumnWidths& widths) { return widths[0] + widths[1] + widths[2] + widths[3] + 72; }

int StructContentHeight(std::size_t rowCount) { return static_cast<int>(rowCount) * kStructRowHeight; }

int StructDividerAt(const StructColumnWidths& widths, int scrollX, int infoHeight, int x, int y) {
    if (y < kStructHeaderTop + infoHeight || y >= kStructTableTop + infoHeight) return -1;
    for (int i = 0; i < 4; ++i) {
        if (std::abs(x - StructColumnDivider(widths, i, scrollX)) < kStructDividerSlop) return i;
    }
    return -1;
}

int StructRowAt(int y, int infoHeight, int scrollY, std::size_t rowCount) {
    const int top = kStructTableTop + infoHeight;
    if (y < top) return -1;
    const int row = (scrollY - top + y) / kStructRowHeight;
    return row >= 0 && static_cast<std::size_t>(row) < rowCount ? row : -1;
}

RECT StructMenuButtonRect(const StructColumnWidths& widths, int scrollX, int infoHeight) {
    const int right = StructColumnStart(widths, 1, scrollX) + widths[1];
    return RECT{right - 20, infoHeight + 70, right, infoHeight + 88};
}

StructButtonRects StructButtonLayout(int clientWidth) {
    constexpr int top = 10;
    constexpr int height = 26;
    int right = clientWidth - 12;
    auto next = [&](int width) {
        RECT r{right - width, top, right, top + height};
        right -= width + 8;
        return r;
    };
    StructButtonRects rects{};
    rects.info = next(70);
    rects.close = next(80);
    rects.reload = next(128);
    rects.open = next(90);
    return rects;
}

int ClampStructScroll(int position, int content, int visible) {
    return std::clamp(position, 0, std::max(content - visible, 0));
}

int StructInfoTextWidth(int clientWidth) { return std::max(clientWidth - 12, 13) - 12; }

std::wstring StructDefinitionLine(const std::wstring& caption, const std::wstring& definitionName) {
    return caption + L": " + (definitionName.empty() ? std::wstring(L"-") : definitionName);
}

std::wstring BuildStructCopyText(const StructCopyTexts& texts, StructViewState state, const std::wstring& message,
                                 const std::vector<StructDisplayRow>& rows) {
    std::wstring text = texts.title + L"\r\n" + texts.definitionLine + L"\r\n\r\n";
    switch (state) {
    case StructViewState::Empty:
        text += message;
        break;
    case StructViewState::Error:
        text += texts.errorPrefix + L": " + message;
        break;
    case StructViewState::Rows:
        text +=
            texts.offsetCaption + L'\t' + texts.valueCaption + L'\t' + texts.sizeCaption + L'\t' + texts.nameCaption;
        for (const StructDisplayRow& row : rows)
            text += L"\r\n" + row.offset + L'\t' + row.value + L'\t' + row.size + L'\t' + row.name;
        break;
    }
    return text;
}

} // namespace ztr

/*
 * Derives the cell sizes of the hex view from a DirectWrite text format by laying out sample text
 * and reading back its metrics. Line height is an average over several lines; the two cell widths
 * are the widest advance found in their character sets.
 */
#include "hexview/FontMeasure.h"

#include "base/ComPtr.h"

#include <algorithm>
#include <vector>

namespace ztr {

namespace {

bool MeasureLineHeight(IDWriteFactory* factory, IDWriteTextFormat* format, float& lineHeight) {
    static const wchar_t fourLines[] = L"0\r\n0\r\n0\r\n0";
    ComPtr<IDWriteTextLayout> layout;
    if (FAILED(factory->CreateTextLayout(fourLines, 10, format, 4096.0f, 4096.0f, layout.Put())) || !layout)
        return false;
    UINT32 count = 0;
    // Called without a buffer, this fails by design but still stores the number of lines, which
    // sizes the vector.
    layout->GetLineMetrics(nullptr, 0, &count);
    if (count == 0) return false;
    std::vector<DWRITE_LINE_METRICS> lines(count);
    if (FAILED(layout->GetLineMetrics(lines.data(), count, &count)) || count == 0) return false;
    float sum = 0.0f;
    for (UINT32 i = 0; i < count; ++i) sum += lines[i].height;
    lineHeight = sum / static_cast<float>(count);
    return true;
}

float WidestCharacter(IDWriteFactory* factory, IDWriteTextFormat* format, const wchar_t* characters, int count) {
    float widest = 0.0f;
    for (int i = 0; i < count; ++i) {
        ComPtr<IDWriteTextLayout> layout;
        if (FAILED(factory->CreateTextLayout(&characters[i], 1, format, 256.0f, 256.0f, layout.Put())) || !layout)
            continue;
        DWRITE_TEXT_METRICS metrics{};
        // The width with trailing whitespace is needed because the printable set includes the
        // space. Characters that fail to lay out are skipped, so 0 means none could be measured.
        if (SUCCEEDED(layout->GetMetrics(&metrics)))
            widest = std::max(widest, metrics.widthIncludingTrailingWhitespace);
    }
    return widest;
}

} // namespace

LayoutMeasurement MeasureFont(IDWriteFactory* factory, IDWriteTextFormat* format) {
    LayoutMeasurement result;
    if (!factory || !format) return result;
    result.valid = true;
    result.hasLineHeight = MeasureLineHeight(factory, format, result.lineHeight);

    static const wchar_t hexCharacters[] = L"0123456789ABCDEF:";
    result.hexCellWidth = WidestCharacter(factory, format, hexCharacters, 17);
    wchar_t printable[95];
    // 0x20 to 0x7E, the 95 printable ASCII characters.
    for (int i = 0; i < 95; ++i) printable[i] = static_cast<wchar_t>(0x20 + i);
    result.textCellWidth = WidestCharacter(factory, format, printable, 95);
    return result;
}

} // namespace ztr

/*
 * Draws a printable ASCII text with GDI, white on a zeroed 32-bit bitmap, and returns the smallest
 * rectangle of lit pixels as eight-bit coverage. Prepare selects the font into a memory DC and
 * works out the pixel advance, line height and baseline shift; until it has succeeded, Rasterize
 * returns an empty sprite. The bitmap stays selected between calls and only grows, through
 * EnsureBox, until Reset drops it together with the font and DC.
 */
#include "ui/GdiTextRasterizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ztr {

// The DC's original bitmap and font go back in first, because GDI does not delete an object
// properly while it is selected. bits points into the box's memory, so it is cleared along with
// it.
void GdiTextRasterizer::Reset() {
    if (dc) {
        if (previousBitmap) SelectObject(dc.Get(), previousBitmap);
        if (previousFont) SelectObject(dc.Get(), previousFont);
    }
    previousBitmap = nullptr;
    previousFont = nullptr;
    dc.Reset();
    box.Reset();
    font.Reset();
    bits = nullptr;
    boxWidth = boxHeight = 0;
    ready = false;
}

bool GdiTextRasterizer::Handles(std::wstring_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x20 && c < 0x7F; });
}

// Starting from Reset means that a failure at any step leaves ready false. A dpi of 0 counts as
// 96. The negative height asks for the em size rather than the cell height: 16 DIPs at 144 DPI
// give a scale of 1.5 and a height of -24.
bool GdiTextRasterizer::Prepare(const std::wstring& family, float sizeDip, bool bold, bool italic, std::uint32_t dpi,
                                float advanceDip, float baselineDip) {
    Reset();
    const float scale = static_cast<float>(dpi == 0 ? 96 : dpi) / 96.0f;
    font.Reset(CreateFontW(-static_cast<int>(std::lround(sizeDip * scale)), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL,
                           italic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, family.c_str()));
    dc.Reset(CreateCompatibleDC(nullptr));
    if (!font || !dc) return false;
    previousFont = SelectObject(dc.Get(), font.Get());
    TEXTMETRICW metrics{};
    SIZE zero{};
    if (!GetTextMetricsW(dc.Get(), &metrics) || !GetTextExtentPoint32W(dc.Get(), L"0", 1, &zero)) return false;
    // GDI reports whole pixels, so a difference of up to one is accepted: 8 DIPs at 120 DPI are 10
    // px, and a zero 9 to 11 px wide passes while 12 fails.
    advancePx = advanceDip * scale;
    // A different font standing in for the family shows in its advance.
    if ((metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0 || std::fabs(static_cast<float>(zero.cx) - advancePx) > 1.0f)
        return false; // TMPF_FIXED_PITCH set means variable pitch
    // TA_TOP puts GDI's baseline tmAscent below the drawing position. With a wanted baseline of 18
    // px and an ascent of 15, sprites move down by 3.
    baselineShift = static_cast<int>(std::lround(baselineDip * scale)) - metrics.tmAscent;
    lineHeight = metrics.tmHeight;
    SetTextColor(dc.Get(), RGB(255, 255, 255));
    SetBkMode(dc.Get(), TRANSPARENT);
    SetTextAlign(dc.Get(), TA_LEFT | TA_TOP | TA_NOUPDATECP);
    ready = true;
    return true;
}

// Neither side ever shrinks: a 200 x 30 box asked for 100 x 40 becomes 200 x 40. On failure the
// former box stays selected and the members still describe it.
bool GdiTextRasterizer::EnsureBox(int width, int height) {
    if (bits && width <= boxWidth && height <= boxHeight) return true;
    width = std::max(width, boxWidth);
    height = std::max(height, boxHeight);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run from the top down, so row y starts at y * boxWidth.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    UniqueBitmap fresh(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!fresh || !pixels) return false;
    HGDIOBJ old = SelectObject(dc.Get(), fresh.Get());
    // Only the first selection returns the DC's own bitmap, which Reset needs; later ones return
    // the former box.
    if (!previousBitmap) previousBitmap = old;
    box = std::move(fresh); // the former box is no longer selected
    bits = static_cast<std::uint32_t*>(pixels);
    boxWidth = width;
    boxHeight = height;
    return true;
}

TextSprite GdiTextRasterizer::Rasterize(std::wstring_view text) {
    TextSprite sprite;
    if (!ready || !Handles(text)) return sprite;
    // The margin catches glyph parts that reach outside their cell, which the DC would otherwise
    // clip at the bitmap's edge.
    const int pad = std::max(lineHeight / 2, 2);
    const int count = static_cast<int>(text.size());
    const int width = static_cast<int>(std::ceil(advancePx * static_cast<float>(count + 1))) + 2 * pad;
    const int height = lineHeight + 2 * pad;
    if (!EnsureBox(width, height)) return sprite;
    // Coverage is read back from the pixels, so remains of the previous text would end up in this
    // sprite.
    std::fill_n(bits, static_cast<std::size_t>(boxWidth) * boxHeight, 0u);
    // Each character where DirectWrite's natural advance puts it, rounded to the pixel.
    std::vector<INT> steps(text.size());
    // Rounding the positions rather than the advance keeps the error from adding up: at 8.4 px the
    // characters end at 8, 17 and 25, giving steps of 8, 9 and 8.
    for (int k = 0; k < count; ++k)
        steps[static_cast<std::size_t>(k)] = static_cast<INT>(std::lround(advancePx * static_cast<float>(k + 1)) -
                                                              std::lround(advancePx * static_cast<float>(k)));
    ExtTextOutW(dc.Get(), pad, pad, 0, nullptr, text.data(), static_cast<UINT>(count), steps.data());
    // GDI may batch its drawing, so it has to finish before the bits are read directly.
    GdiFlush();
    int left = boxWidth, top = boxHeight, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((bits[static_cast<std::size_t>(y) * boxWidth + x] & 0xFFFFFF) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return sprite; // a space
    sprite.left = left - pad;
    sprite.top = top - pad + baselineShift;
    sprite.width = right - left + 1;
    sprite.height = bottom - top + 1;
    sprite.coverage.resize(static_cast<std::size_t>(sprite.width) * sprite.height);
    for (int y = 0; y < sprite.height; ++y)
        for (int x = 0; x < sprite.width; ++x) {
            const std::uint32_t p = bits[static_cast<std::size_t>(top + y) * boxWidth + left + x];
            const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // The three channels are averaged to the nearest value: 10, 10 and 12 give 33 / 3 =
            // 11, and full white gives 766 / 3 = 255, which still fits the byte.
            sprite.coverage[static_cast<std::size_t>(y) * sprite.width + x] =
                static_cast<std::uint8_t>((r + g + b + 1) / 3);
        }
    return sprite;
}

} // namespace ztr

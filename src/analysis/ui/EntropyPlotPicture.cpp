#include "analysis/ui/EntropyPlotPicture.h"

#include <algorithm>
#include <cmath>

namespace ztr {
namespace {

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    SetDCBrushColor(dc, colour);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// Inside the one-pixel frame.
RECT Inside(const RECT& r) { return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; }

bool SamePalette(const PanelPalette& a, const PanelPalette& b) {
    return a.background == b.background && a.grid == b.grid && a.text == b.text && a.secondaryText == b.secondaryText;
}

} // namespace

bool EntropyPlotPicture::Update(HDC like, const RECT& newPlot, const PanelPalette& newPalette, int newMarkerWidth,
                                const OverviewSnapshot& s) {
    const int width = newPlot.right - newPlot.left, height = newPlot.bottom - newPlot.top;
    const bool drawable = width > 0 && height > 0;
    const bool samePlace = EqualRect(&plot, &newPlot) != FALSE && (memory || !drawable);
    if (samePlace && SamePalette(palette, newPalette) && markerWidth == newMarkerWidth && offset == s.offset &&
        length == s.length && entropy == s.entropy)
        return false;
    if (!samePlace) {
        memory.Reset();
        bitmap.Reset();
        if (drawable) {
            memory = UniqueMemoryDc(CreateCompatibleDC(like));
            bitmap = UniqueBitmap(CreateCompatibleBitmap(like, width, height));
            if (!memory || !bitmap) {
                memory.Reset();
                bitmap.Reset();
            } else {
                SelectObject(memory.Get(), bitmap.Get());
            }
        }
    }
    plot = newPlot;
    palette = newPalette;
    markerWidth = newMarkerWidth;
    offset = s.offset;
    length = s.length;
    entropy = s.entropy;
    if (memory) Draw(memory.Get());
    ++redraws;
    return true;
}

// One column per bin, 8 bits per byte at the top; a bin not sampled yet is left empty.
void EntropyPlotPicture::Draw(HDC dc) const {
    POINT origin{};
    SetViewportOrgEx(dc, -plot.left, -plot.top, &origin); // drawn in client coordinates
    Fill(dc, plot, palette.background);
    SetDCBrushColor(dc, palette.grid);
    FrameRect(dc, &plot, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    const RECT e = Inside(plot);
    const int width = e.right - e.left;
    const int height = e.bottom - e.top;
    if (width > 0 && height > 0) {
        for (int level = 2; level < 8; level += 2) {
            const int y = e.bottom - height * level / 8;
            Fill(dc, RECT{e.left, y, e.right, y + 1}, palette.grid);
        }
        const std::size_t bins = entropy.size();
        for (std::size_t b = 0; b < bins; ++b) {
            if (entropy[b] < 0.0f) continue;
            const int x0 = e.left + static_cast<int>(static_cast<std::uint64_t>(width) * b / bins);
            const int x1 = std::max<int>(x0 + 1, e.left + static_cast<int>(static_cast<std::uint64_t>(width) * (b + 1) / bins));
            const int top = e.bottom - static_cast<int>(std::lround(entropy[b] / 8.0 * height));
            Fill(dc, RECT{x0, top, x1, e.bottom}, palette.secondaryText);
        }
    }
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
}

RECT EntropyPlotPicture::MarkerStrip(std::uint64_t caret) const {
    const RECT e = Inside(plot);
    const int width = e.right - e.left;
    if (width <= 0 || e.bottom <= e.top || length == 0 || caret < offset || caret - offset >= length) return RECT{};
    const int x = e.left + static_cast<int>(static_cast<double>(caret - offset) / length * width);
    return RECT{x, e.top, x + std::max(1, markerWidth), e.bottom};
}

void EntropyPlotPicture::Show(HDC dc, const RECT& area, std::uint64_t caret) const {
    RECT part{};
    if (!memory || !IntersectRect(&part, &area, &plot)) return;
    const auto copy = [&](const RECT& r) {
        if (r.right > r.left && r.bottom > r.top)
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory.Get(), r.left - plot.left,
                   r.top - plot.top, SRCCOPY);
    };
    const RECT strip = MarkerStrip(caret);
    RECT marker{};
    if (!IntersectRect(&marker, &part, &strip)) {
        copy(part);
        return;
    }
    copy(RECT{part.left, part.top, marker.left, part.bottom});
    copy(RECT{marker.right, part.top, part.right, part.bottom});
    copy(RECT{marker.left, part.top, marker.right, marker.top});
    copy(RECT{marker.left, marker.bottom, marker.right, part.bottom});
    Fill(dc, marker, palette.text);
}

} // namespace ztr

// The hex view model's layout: metrics, rows, DIP geometry, hit tests, scrolling and scroll bars.

#include "hexview/HexViewModel.h"

#include <algorithm>
#include <cmath>

namespace ztr {

// Maps between pixels, DIPs and byte offsets on a grid of 16 bytes per row, and keeps the scroll
// position inside it. Measurements come in through ApplyLayout; row counts, bar values and hit
// tests are computed on demand from the metrics, client size and document size. In insert mode the
// row count also depends on the caret: 32 bytes with the caret at 32 need a third, empty row.
// Moving the caret can therefore change MaxTopRow, which is why the scrolling methods end in
// ClampState.
bool HexViewModel::HasEndRow() const {
    const std::uint64_t n = Size();
    return IsOpen() && Inserting() && caret == n && n > 0 && n % 16 == 0;
}

std::uint64_t HexViewModel::TotalRows() const {
    const std::uint64_t n = Size();
    if (n == 0) return 0;
    // 33 bytes give 2 + 1 = 3 rows. The end row needs a full last row, so the two extra rows
    // exclude each other.
    return n / 16 + (n % 16 != 0 ? 1 : 0) + (HasEndRow() ? 1 : 0);
}

// A dpi of 0 counts as 96, which avoids dividing by zero; 150 pixels at 144 dpi are 100 DIPs.
float HexViewModel::ToDip(std::int32_t pixels) const {
    const float d = dpi == 0 ? 96.0f : static_cast<float>(dpi);
    return static_cast<float>(pixels) * 96.0f / d;
}

std::int32_t HexViewModel::ToPixels(float dips) const {
    const float d = dpi == 0 ? 96.0f : static_cast<float>(dpi);
    return static_cast<std::int32_t>(dips * d / 96.0f);
}

float HexViewModel::ClientWidthDip() const { return ToDip(clientWidthPx); }
float HexViewModel::ClientHeightDip() const { return ToDip(clientHeightPx); }

std::uint64_t HexViewModel::VisibleRows() const {
    const float rows = (ClientHeightDip() - 2.0f * metrics.margin) / metrics.rowHeight;
    // Written as a negation so that NaN, from zero divided by zero, also ends up as one row.
    if (!(rows >= 1.0f)) return 1;
    return static_cast<std::uint64_t>(rows);
}

std::int32_t HexViewModel::ViewportWidth() const {
    const float w = std::floor(ClientWidthDip() - (metrics.margin + metrics.offsetColumnWidth + metrics.columnGap) -
                               metrics.margin);
    return w > 0.0f ? static_cast<std::int32_t>(w) : 0;
}

// The offset column stays in place when scrolling sideways and isn't counted; the gap is the one
// between hex and text.
std::int32_t HexViewModel::ContentWidth() const {
    return static_cast<std::int32_t>(std::ceil(metrics.columnGap + metrics.hexAreaWidth + metrics.textAreaWidth));
}

std::uint64_t HexViewModel::MaxTopRow() const {
    const std::uint64_t total = TotalRows();
    const std::uint64_t visible = std::max<std::uint64_t>(VisibleRows(), 1);
    // Compared before subtracting, since unsigned rows would wrap; 100 rows with 30 visible give
    // 70.
    return total > visible ? total - visible : 0;
}

std::int32_t HexViewModel::MaxScrollX() const { return std::max(ContentWidth() - ViewportWidth(), 0); }

float HexViewModel::ContentRight() const { return std::max(ClientWidthDip() - metrics.margin, HexAreaLeft()); }

HexHit HexViewModel::HitTest(std::int32_t xPx, std::int32_t yPx) const {
    HexHit result;
    if (!IsOpen()) return result;
    const float x = ToDip(xPx);
    const float y = ToDip(yPx);
    if (!(y >= metrics.margin && y < ClientHeightDip() - metrics.margin)) return result;
    const float rowF = (y - metrics.margin) / metrics.rowHeight;
    if (rowF < 0.0f) return result;
    const std::uint64_t rowOffset = (topRow + static_cast<std::uint64_t>(rowF)) * 16;
    // Also rejects the empty end row, which has no byte to hit.
    if (rowOffset > LastByte()) return result;
    // HexAreaLeft is the fixed border and HexStart moves with scrollX, so this keeps cells
    // scrolled behind the offset column from being hit.
    if (!(x >= HexAreaLeft() && x < ContentRight())) return result;

    float columnF;
    if (x >= HexStart() && x < HexStart() + metrics.hexAreaWidth)
        columnF = (x - HexStart()) / (3.0f * metrics.hexCharWidth);
    else if (x >= TextStart() && x < TextStart() + metrics.textAreaWidth)
        columnF = (x - TextStart()) / metrics.textCharWidth;
    else
        return result; // the gap between the areas
    if (columnF < 0.0f) return result;
    const std::uint64_t column = std::min<std::uint64_t>(static_cast<std::uint64_t>(columnF), 15);
    const std::uint64_t offset = rowOffset + column;
    // The last row may be short: with 20 bytes, column 5 of row 1 would be offset 21.
    if (offset > LastByte()) return result;
    result.hit = true;
    result.offset = offset;
    return result;
}

bool HexViewModel::InScrollingArea(std::int32_t xPx, std::int32_t yPx) const {
    const float x = ToDip(xPx);
    const float y = ToDip(yPx);
    return x >= HexAreaLeft() && x < ContentRight() && y >= metrics.margin && y < ClientHeightDip() - metrics.margin;
}

void HexViewModel::ApplyLayout(const LayoutMeasurement& measured) {
    // RelayoutForSize passes this very member, so the assignment then changes nothing and only the
    // document size is new.
    measurement = measured;
    ApplyMeasurement(metrics, measurement, Size());
}

void HexViewModel::ClampState() {
    // The caret goes first because MaxTopRow counts the end row, which exists only for a caret
    // behind the last byte.
    caret = std::min(caret, CaretLimit());
    topRow = std::min(topRow, MaxTopRow());
    scrollX = std::clamp(scrollX, 0, MaxScrollX());
}

VerticalScrollBar HexViewModel::VerticalBar() const {
    return ComputeVerticalScroll(TotalRows(), VisibleRows(), topRow, MaxTopRow());
}

HorizontalScrollBar HexViewModel::HorizontalBar() const {
    HorizontalScrollBar bar;
    // A Windows scroll bar includes nMax and stops at nMax - nPage + 1. Content of 700 and a
    // viewport of 500 give 699 - 500 + 1 = 200, the same as MaxScrollX.
    bar.nMax = std::max(ContentWidth() - 1, 0);
    bar.nPage = static_cast<std::uint32_t>(ViewportWidth());
    bar.nPos = scrollX;
    return bar;
}

// Scrolls no further than needed: with 10 rows visible from row 0, a caret in row 12 makes topRow
// 3. Sideways it follows the hex digits, even while the text column is active.
void HexViewModel::EnsureCaretVisible() {
    const std::uint64_t caretRow = caret / 16;
    const std::uint64_t visible = std::max<std::uint64_t>(VisibleRows(), 1);
    if (caretRow < topRow)
        topRow = caretRow;
    else if (caretRow >= topRow + visible)
        topRow = caretRow - visible + 1;

    const float leftF = std::floor(static_cast<float>(caret % 16) * 3.0f * metrics.hexCharWidth);
    const float rightF = std::ceil(leftF + 2.0f * metrics.hexCharWidth);
    const std::int32_t left = static_cast<std::int32_t>(leftF);
    const std::int32_t right = static_cast<std::int32_t>(rightF);
    if (left < scrollX)
        scrollX = left;
    else if (right > scrollX + ViewportWidth())
        scrollX = right - ViewportWidth();
    ClampState();
}

void HexViewModel::EnsureRangeVisible(std::uint64_t first, std::uint64_t last) {
    const std::uint64_t lo = std::min(first, last);
    const std::uint64_t hi = std::max(first, last);
    const std::uint64_t firstRow = lo / 16;
    const std::uint64_t lastRow = hi / 16;
    const std::uint64_t visible = std::max<std::uint64_t>(VisibleRows(), 1);
    if (lastRow - firstRow + 1 > visible) return;
    if (firstRow < topRow)
        topRow = firstRow;
    else if (lastRow >= topRow + visible)
        topRow = lastRow - visible + 1;
    if (firstRow == lastRow) {
        const std::int32_t left =
            static_cast<std::int32_t>(std::floor(static_cast<float>(lo % 16) * 3.0f * metrics.hexCharWidth));
        const std::int32_t right = static_cast<std::int32_t>(
            std::ceil(static_cast<float>(hi % 16) * 3.0f * metrics.hexCharWidth + 2.0f * metrics.hexCharWidth));
        // The right end is handled first, so the left end wins when both don't fit.
        if (right > scrollX + ViewportWidth()) scrollX = right - ViewportWidth();
        if (left < scrollX) scrollX = left;
    }
    ClampState();
}

void HexViewModel::ScrollToRow(std::uint64_t row) {
    topRow = std::min(row, MaxTopRow());
    ClampState();
}

void HexViewModel::ScrollToX(std::int64_t x) {
    // Clamped in 64 bits before narrowing, so a large x can't wrap.
    scrollX = static_cast<std::int32_t>(std::clamp<std::int64_t>(x, 0, MaxScrollX()));
    ClampState();
}

// The inverse of VerticalBar; both must use the same row counts, or the thumb and the rows drift
// apart.
std::uint64_t HexViewModel::ThumbRow(std::int32_t thumb) const {
    return ThumbToRow(thumb, TotalRows(), VisibleRows(), MaxTopRow());
}

// Only stores the factor; fonts and metrics follow at the next layout. Clamping comes before
// comparing, so zooming past a limit reports no change.
bool HexViewModel::SetZoom(float newZoom) {
    const float clamped = std::clamp(newZoom, kMinZoom, kMaxZoom);
    if (std::fabs(clamped - metrics.zoom) < 0.001f) return false;
    metrics.zoom = clamped;
    return true;
}

} // namespace ztr

/*
 * Composes a frame by writing pixels straight into a DIB section and copies it to a device context
 * on request. Resize() must succeed before anything shows: it creates the bitmap, selects it into
 * a memory DC and sets bits, the pointer that the drawing calls test and index through. Fill,
 * Blend and DrawSprite clip to the frame first, so their inner loops need no bounds checks.
 * Present() reads the same pixels through the memory DC.
 */
#include "ui/FrameBuffer.h"

#include <cstring>

namespace ztr {

namespace {

// Adding v >> 8 before the final shift divides by 255 without a division. Source 255 over 0 at a =
// 128 gives v = 32768, then (32768 + 128) >> 8 = 128. A channel never exceeds 255, so none spills
// into its neighbour; an a above 255 would wrap na and break that.
inline std::uint32_t Mix(std::uint32_t dst, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    // a in 0..255; (x * a + y * (255 - a)) / 255 with rounding, per channel
    const std::uint32_t na = 255 - a;
    const std::uint32_t dr = (dst >> 16) & 0xFF, dg = (dst >> 8) & 0xFF, db = dst & 0xFF;
    auto channel = [&](std::uint32_t s, std::uint32_t d) {
        const std::uint32_t v = s * a + d * na + 128;
        return (v + (v >> 8)) >> 8;
    };
    return 0xFF000000u | channel(r, dr) << 16 | channel(g, dg) << 8 | channel(b, db);
}

} // namespace

FrameBuffer::~FrameBuffer() { Release(); }

void FrameBuffer::Release() {
    // The bitmap can only be deleted once no DC holds it.
    if (memoryDc && previousBitmap) SelectObject(memoryDc.Get(), previousBitmap);
    // The DC goes before the bitmap, and clearing bits with them matters because it points into
    // the bitmap's memory.
    memoryDc.Reset();
    bitmap.Reset();
    previousBitmap = nullptr;
    bits = nullptr;
    width = 0;
    height = 0;
}

bool FrameBuffer::Resize(int newWidth, int newHeight) {
    // A minimised window can have a size of 0, for which no DIB section can be made, so the frame
    // is at least 1 by 1.
    newWidth = std::max(newWidth, 1);
    newHeight = std::max(newHeight, 1);
    // An unchanged size keeps both the objects and the pixels.
    if (bits && newWidth == width && newHeight == height) return true;
    Release();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = newWidth;
    info.bmiHeader.biHeight = -newHeight; // top-down
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row needs no padding, so the stride is exactly width pixels; the index
    // arithmetic in all the methods relies on this.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    bitmap.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    memoryDc.Reset(CreateCompatibleDC(nullptr));
    // Release() also clears up a half-made pair, leaving an empty frame on which drawing does
    // nothing.
    if (!bitmap || !pixels || !memoryDc) {
        Release();
        return false;
    }
    previousBitmap = SelectObject(memoryDc.Get(), bitmap.Get());
    bits = static_cast<std::uint32_t*>(pixels);
    width = newWidth;
    height = newHeight;
    return true;
}

std::uint32_t FrameBuffer::At(int x, int y) const {
    if (!bits || x < 0 || y < 0 || x >= width || y >= height) return 0;
    // The top byte carries no meaning in a BI_RGB bitmap, so it is forced to 0xFF for a comparable
    // value.
    return bits[static_cast<std::size_t>(y) * width + x] | 0xFF000000u;
}

void FrameBuffer::Fill(const PixelRect& area, PixelColor color) {
    const PixelRect a = area.Intersect(Bounds());
    if (!bits || a.Empty()) return;
    const std::uint32_t value = color.Packed();
    for (int y = a.top; y < a.bottom; ++y)
        std::fill_n(bits + static_cast<std::size_t>(y) * width + a.left, a.right - a.left, value);
}

void FrameBuffer::Blend(const PixelRect& area, PixelColor color, std::uint8_t alpha) {
    const PixelRect a = area.Intersect(Bounds());
    if (!bits || a.Empty() || alpha == 0) return;
    // Full cover needs no mixing, and Fill() gives the plain color.
    if (alpha == 255) {
        Fill(a, color);
        return;
    }
    for (int y = a.top; y < a.bottom; ++y) {
        std::uint32_t* row = bits + static_cast<std::size_t>(y) * width;
        for (int x = a.left; x < a.right; ++x) row[x] = Mix(row[x], color.r, color.g, color.b, alpha);
    }
}

void FrameBuffer::DrawSprite(const TextSprite& sprite, int x, int y, PixelColor color, const PixelRect& clip) {
    if (!bits || sprite.Empty()) return;
    // The sprite's own offsets shift it from the layout origin, and they may move it partly out of
    // the clip or the frame.
    const PixelRect placed{x + sprite.left, y + sprite.top, x + sprite.left + sprite.width,
                           y + sprite.top + sprite.height};
    const PixelRect a = placed.Intersect(clip).Intersect(Bounds());
    if (a.Empty()) return;
    const std::uint32_t packed = color.Packed();
    for (int py = a.top; py < a.bottom; ++py) {
        std::uint32_t* row = bits + static_cast<std::size_t>(py) * width;
        // Coverage is indexed from the unclipped corner: a sprite placed at top -3 starts with its
        // row 3 on frame row 0.
        const std::uint8_t* cover = sprite.coverage.data() + static_cast<std::size_t>(py - placed.top) * sprite.width;
        for (int px = a.left; px < a.right; ++px) {
            const std::uint32_t c = cover[px - placed.left];
            if (c == 0) continue;
            // Cover 0 and 255 skip the blend; only the partly covered edge pixels are mixed.
            row[px] = c == 255 ? packed : Mix(row[px], color.r, color.g, color.b, c);
        }
    }
}

void FrameBuffer::CopyRows(int from, int count, int to) {
    // The ranges are refused rather than clipped: one row outside the frame and nothing is copied.
    if (!bits || count <= 0 || from == to || from < 0 || to < 0 || from + count > height || to + count > height) return;
    // memmove rather than memcpy, because scrolling by less than count rows makes source and
    // target overlap.
    std::memmove(bits + static_cast<std::size_t>(to) * width, bits + static_cast<std::size_t>(from) * width,
                 static_cast<std::size_t>(width) * sizeof(std::uint32_t) * static_cast<std::size_t>(count));
}

bool FrameBuffer::RowsEqual(int a, int b) const {
    if (!bits || a < 0 || b < 0 || a >= height || b >= height) return false;
    return std::memcmp(bits + static_cast<std::size_t>(a) * width, bits + static_cast<std::size_t>(b) * width,
                       static_cast<std::size_t>(width) * sizeof(std::uint32_t)) == 0;
}

bool FrameBuffer::Present(HDC target, const RECT& area) const {
    if (!memoryDc || !target) return false;
    const LONG right = std::min<LONG>(area.right, width);
    const LONG bottom = std::min<LONG>(area.bottom, height);
    // Nothing to copy counts as success, so false means a missing DC or a failed BitBlt.
    if (right <= area.left || bottom <= area.top) return true;
    return BitBlt(target, area.left, area.top, right - area.left, bottom - area.top, memoryDc.Get(), area.left,
                  area.top, SRCCOPY) != FALSE;
}

} // namespace ztr

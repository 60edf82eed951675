#pragma once

#include "base/GdiObjects.h"
#include "ui/PixelTypes.h"

#include <windows.h>

#include <cstdint>

namespace ztr {

// A frame composed in memory (a top-down 32-bit DIB section) and presented to a window with one BitBlt,
// which every desktop shows, child windows included. It keeps its pixels between paints.
class FrameBuffer {
public:
    FrameBuffer() = default;
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    // Makes the frame width x height pixels; the content is undefined after a size change.
    bool Resize(int width, int height);
    int Width() const { return width; }
    int Height() const { return height; }
    bool Valid() const { return bits != nullptr; }
    PixelRect Bounds() const { return {0, 0, width, height}; }

    // 0xAARRGGBB with alpha 0xFF; 0 outside the frame.
    std::uint32_t At(int x, int y) const;

    void Fill(const PixelRect& area, PixelColor color);
    // color at alpha (0..255) over what is there
    void Blend(const PixelRect& area, PixelColor color, std::uint8_t alpha);
    // The sprite's coverage in color, its layout origin at (x, y), limited to clip.
    void DrawSprite(const TextSprite& sprite, int x, int y, PixelColor color, const PixelRect& clip);
    // Copies count pixel rows starting at from to the rows starting at to (the ranges may overlap).
    void CopyRows(int from, int count, int to);
    bool RowsEqual(int a, int b) const;

    // Copies area of the frame to the same place of the device context.
    bool Present(HDC target, const RECT& area) const;

private:
    void Release();

    UniqueMemoryDc memoryDc;
    UniqueBitmap bitmap;
    HGDIOBJ previousBitmap = nullptr; // what the memory DC held before the frame's bitmap
    std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
};

} // namespace ztr

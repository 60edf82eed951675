#pragma once
// Pixels to check: what the screen shows and what a window composed in memory, as one image type.

#include "ui/FrameBuffer.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ztr::test {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, top row first

    bool Empty() const { return pixels.empty(); }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// 0x00RRGGBB of a COLORREF (0x00BBGGRR).
constexpr std::uint32_t Rgb(COLORREF c) {
    return std::uint32_t{GetRValue(c)} << 16 | std::uint32_t{GetGValue(c)} << 8 | GetBValue(c);
}

// A rectangle of the screen as a person sees it, windows above the one of interest included.
// Empty when the screen cannot be read.
Image CaptureScreen(const RECT& screenRect);
// The screen where the window is: its frame and client, as shown.
Image CaptureWindow(HWND window);

// A frame composed in memory, alpha dropped so that it compares with a capture of the screen.
inline Image ImageOfFrame(const FrameBuffer& frame) {
    Image image;
    image.width = frame.Width();
    image.height = frame.Height();
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels[static_cast<std::size_t>(y) * image.width + x] = frame.At(x, y) & 0x00FFFFFFu;
    return image;
}

// Whether every channel of a and b differs by at most tolerance; the byte above the channels is ignored.
bool ColourNear(std::uint32_t a, std::uint32_t b, int tolerance);
// Within area, clipped to the image; the whole image without one.
std::size_t DistinctColours(const Image& image);
std::size_t DistinctColours(const Image& image, const RECT& area);
std::size_t CountNear(const Image& image, std::uint32_t colour, int tolerance);
std::size_t CountNear(const Image& image, const RECT& area, std::uint32_t colour, int tolerance);

// For looking at a failure or keeping a picture of a run.
bool WritePng(const Image& image, const std::wstring& path);
bool WriteBmp(const Image& image, const std::wstring& path);

} // namespace ztr::test

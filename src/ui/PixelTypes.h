#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ztr {

// An opaque colour of the frame, eight bits a channel.
struct PixelColor {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const PixelColor&, const PixelColor&) = default;
    std::uint32_t Packed() const { return 0xFF000000u | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b; }
};

// A colour channel given as 0..1 to eight bits.
inline std::uint8_t ChannelByte(float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Half-open rectangle of device pixels.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
    bool Empty() const { return right <= left || bottom <= top; }
    PixelRect Intersect(const PixelRect& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
};

// The coverage of a rasterised text, placed relative to the point where its layout's top-left corner lies.
struct TextSprite {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage; // width * height, 0..255
    bool Empty() const { return width <= 0 || height <= 0; }
};

} // namespace ztr

#pragma once

#include <cstdint>

namespace ztr {

struct RgbaColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
    friend bool operator==(const RgbaColor&, const RgbaColor&) = default;
};

struct HexPalette {
    RgbaColor background;
    RgbaColor text;       // hex digits and text column
    RgbaColor offsetText;
    RgbaColor selection;  // selection fill and overwrite caret fill
    RgbaColor caret;      // caret outline or bar
};

enum class Theme : std::uint32_t { Light = 0, CoolSlate = 1, DarkBlue = 2, Black = 3 };

// Any value other than 1, 2 or 3 gives the light theme.
HexPalette ThemePalette(std::uint32_t theme);

// A COLORREF (0x00BBGGRR) at the given opacity.
RgbaColor ColorRefToRgba(std::uint32_t colorRef, float alpha);

inline constexpr float kBookmarkAlpha = 0.32f;

} // namespace ztr

// Every colour of the four themes: the hex view, the struct view and data inspector panels, the status bar.
#pragma once

#include <windows.h>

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
    RgbaColor text; // hex digits and text column
    RgbaColor offsetText;
    RgbaColor selection;   // selection fill and overwrite caret fill
    RgbaColor caret;       // caret outline or bar
    RgbaColor changedText; // bytes that differ from the file on disk, in both columns
    RgbaColor difference;  // bytes that differ from the file compared with, and the bar of a gap
};

enum class Theme : std::uint32_t { Light = 0, CoolSlate = 1, DarkBlue = 2, Black = 3 };

// The theme of a stored index; anything other than 1, 2 or 3 is the light theme.
Theme ThemeFromIndex(std::uint32_t index);
constexpr std::uint32_t ThemeIndex(Theme theme) { return static_cast<std::uint32_t>(theme); }

// Any value other than 1, 2 or 3 gives the light theme.
HexPalette ThemePalette(Theme theme);

// A COLORREF (0x00BBGGRR) at the given opacity.
RgbaColor ColorRefToRgba(std::uint32_t colorRef, float alpha);

inline constexpr float kBookmarkAlpha = 0.32f;

// The struct view and the data inspector.
struct PanelPalette {
    COLORREF background;
    COLORREF header;
    COLORREF grid;
    COLORREF selection;
    COLORREF text;
    COLORREF secondaryText;
};

inline constexpr Theme kDefaultPanelTheme = Theme::CoolSlate;

// Any theme outside 0..3 uses the light palette.
PanelPalette PanelPaletteFor(Theme theme);

// The status bar's colours; Light and unknown themes follow the system's button face.
struct StatusBarColors {
    COLORREF background;
    COLORREF text;
};
StatusBarColors StatusBarThemeColors(Theme theme);
inline constexpr COLORREF kTransientBackground = 0x002020B4;
inline constexpr COLORREF kTransientText = 0x00FFFFFF;

} // namespace ztr

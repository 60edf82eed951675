#pragma once
// Colours of the struct view and the data inspector for the four themes.

#include <windows.h>

#include <cstdint>

namespace ztr {

struct PanelPalette {
    COLORREF background;
    COLORREF header;
    COLORREF grid;
    COLORREF selection;
    COLORREF text;
    COLORREF secondaryText;
};

inline constexpr std::uint32_t kDefaultPanelTheme = 1; // CoolSlate

// Any theme outside 0..3 uses the light palette.
PanelPalette PanelPaletteFor(std::uint32_t theme);

} // namespace ztr

/*
 * Turns a theme into fixed colour sets, each chosen by a switch whose default branch is the light
 * theme, so an unknown value still gets usable colours. The hex view gets float RGBA with opacity,
 * while the panels and the status bar get GDI COLORREFs, whose red and blue bytes are swapped.
 */
#include "ui/ThemeColours.h"

namespace ztr {

namespace {

// Takes 0xRRGGBB, red in the high byte: 0xFF7B72 gives r = 255/255, g = 123/255, b = 114/255.
RgbaColor Rgb(std::uint32_t rgb, float alpha = 1.0f) {
    return RgbaColor{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

} // namespace

Theme ThemeFromIndex(std::uint32_t index) {
    return index >= 1 && index <= 3 ? static_cast<Theme>(index) : Theme::Light;
}

HexPalette ThemePalette(Theme theme) {
    switch (theme) {
    case Theme::CoolSlate:
        return {Rgb(0x1E2228), Rgb(0xE8EBEF), Rgb(0xAAB4C3), Rgb(0x5B8DEF, 0.40f), Rgb(0xC2D6FF), Rgb(0xFFA657),
                Rgb(0xE5534B, 0.45f)};
    case Theme::DarkBlue:
        return {Rgb(0x0D1B2A), Rgb(0xE6EDF3), Rgb(0x8FB7E2), Rgb(0x1F6FEB, 0.45f), Rgb(0x9EC1FF), Rgb(0xFFB86C),
                Rgb(0xF0883E, 0.45f)};
    case Theme::Black:
        return {Rgb(0x111111), Rgb(0xF3F3F3), Rgb(0xB9B9B9), Rgb(0x707070, 0.48f), Rgb(0xF3F3F3), Rgb(0xFF7B72),
                Rgb(0xD6336C, 0.50f)};
    default:
        return {Rgb(0xF6F4EF), Rgb(0x202020), Rgb(0x5F6B76), Rgb(0x9FC5E8, 0.75f), Rgb(0x1B1B1B), Rgb(0xC0392B),
                Rgb(0xF4A6A6, 0.70f)};
    }
}

// Red is the low byte here, the reverse of Rgb: 0x002A1B0D gives r = 13/255, g = 27/255, b =
// 42/255.
RgbaColor ColorRefToRgba(std::uint32_t colorRef, float alpha) {
    return RgbaColor{static_cast<float>(colorRef & 0xFF) / 255.0f, static_cast<float>((colorRef >> 8) & 0xFF) / 255.0f,
                     static_cast<float>((colorRef >> 16) & 0xFF) / 255.0f, alpha};
}

// In each set secondaryText lies 72 percent of the way from background to text: for Black, 17 +
// 0.72 * (243 - 17) is 179, or 0xB3.
PanelPalette PanelPaletteFor(Theme theme) {
    switch (theme) {
    case Theme::CoolSlate:
        return {RGB(0x1E, 0x22, 0x28), RGB(0x2A, 0x30, 0x39), RGB(0x4A, 0x52, 0x5E),
                RGB(0x32, 0x3D, 0x4D), RGB(0xE8, 0xEB, 0xEF), RGB(0xAF, 0xB2, 0xB7)};
    case Theme::DarkBlue:
        return {RGB(0x0F, 0x14, 0x1C), RGB(0x2A, 0x47, 0x6E), RGB(0x3C, 0x46, 0x52),
                RGB(0x20, 0x34, 0x4F), RGB(0xE6, 0xED, 0xF3), RGB(0xA9, 0xB0, 0xB6)};
    case Theme::Black:
        return {RGB(0x11, 0x11, 0x11), RGB(0x2D, 0x2D, 0x2D), RGB(0x48, 0x48, 0x48),
                RGB(0x38, 0x38, 0x38), RGB(0xF3, 0xF3, 0xF3), RGB(0xB3, 0xB3, 0xB3)};
    default:
        return {RGB(0xFA, 0xFA, 0xFA), RGB(0xE0, 0xE8, 0xF2), RGB(0xC2, 0xC6, 0xCD),
                RGB(0xD6, 0xE4, 0xF6), RGB(0x20, 0x20, 0x20), RGB(0x5D, 0x5D, 0x5D)};
    }
}

StatusBarColors StatusBarThemeColors(Theme theme) {
    switch (theme) {
    case Theme::CoolSlate:
        // Written as 0x00BBGGRR, so this is the 0x1E2228 background of the hex view's palette.
        return {0x0028221E, 0x00EFEBE8};
    case Theme::DarkBlue:
        return {0x002A1B0D, 0x00F3EDE6};
    case Theme::Black:
        return {0x00111111, 0x00F3F3F3};
    default:
        return {GetSysColor(COLOR_BTNFACE), 0x00202020};
    }
}

} // namespace ztr

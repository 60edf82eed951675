/*
 * Supplies the fixed colours of the hex view's themes and converts packed colours to float
 * components between 0 and 1.
 */
#include "hexview/ThemePalette.h"

namespace ztr {

namespace {

// Expects red in the highest of the three bytes: 0x1E2228 gives 30/255, 34/255 and 40/255.
RgbaColor Rgb(std::uint32_t rgb, float alpha = 1.0f)
{
    return RgbaColor{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

} // namespace

HexPalette ThemePalette(std::uint32_t theme)
{
    switch (theme) {
    case 1:
        return {Rgb(0x1E2228), Rgb(0xE8EBEF), Rgb(0xAAB4C3), Rgb(0x5B8DEF, 0.40f), Rgb(0xC2D6FF)};
    case 2:
        return {Rgb(0x0D1B2A), Rgb(0xE6EDF3), Rgb(0x8FB7E2), Rgb(0x1F6FEB, 0.45f), Rgb(0x9EC1FF)};
    case 3:
        return {Rgb(0x111111), Rgb(0xF3F3F3), Rgb(0xB9B9B9), Rgb(0x707070, 0.48f), Rgb(0xF3F3F3)};
    default:
        return {Rgb(0xF6F4EF), Rgb(0x202020), Rgb(0x5F6B76), Rgb(0x9FC5E8, 0.75f), Rgb(0x1B1B1B)};
    }
}

RgbaColor ColorRefToRgba(std::uint32_t colorRef, float alpha)
{
    // Red is the lowest byte here, the reverse of Rgb, so the two converters are not
    // interchangeable.
    return RgbaColor{static_cast<float>(colorRef & 0xFF) / 255.0f, static_cast<float>((colorRef >> 8) & 0xFF) / 255.0f,
                     static_cast<float>((colorRef >> 16) & 0xFF) / 255.0f, alpha};
}

} // namespace ztr

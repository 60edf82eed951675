#pragma once

#include "base/GdiObjects.h"
#include "ui/PixelTypes.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace ztr {

// Plain ASCII texts of a monospaced font drawn with GDI into a DIB: under Wine about fifty times faster to
// rasterise than through DirectWrite. The glyphs are put on DirectWrite's baseline and advances, so that
// sprites from both line up; everything else (fallback fonts, shaping) stays with DirectWrite.
class GdiTextRasterizer {
public:
    // advanceDip and baselineDip come from DirectWrite's layout of the font. False when GDI does not draw the
    // family with that advance (another font stood in), and then nothing is drawn here.
    bool Prepare(const std::wstring& family, float sizeDip, bool bold, bool italic, std::uint32_t dpi, float advanceDip,
                 float baselineDip);
    void Reset();
    bool Ready() const { return ready; }

    // Printable ASCII only.
    static bool Handles(std::wstring_view text);
    TextSprite Rasterize(std::wstring_view text);

private:
    bool EnsureBox(int width, int height);

    UniqueFont font;
    UniqueMemoryDc dc;
    UniqueBitmap box;
    HGDIOBJ previousBitmap = nullptr;
    HGDIOBJ previousFont = nullptr;
    std::uint32_t* bits = nullptr;
    int boxWidth = 0;
    int boxHeight = 0;
    float advancePx = 0.0f;
    int baselineShift = 0; // DirectWrite's baseline below the layout top, less GDI's ascent
    int lineHeight = 0;
    bool ready = false;
};

} // namespace ztr

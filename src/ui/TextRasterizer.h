#pragma once

#include "base/ComPtr.h"
#include "ui/GdiTextRasterizer.h"
#include "ui/PixelTypes.h"

#include <dwrite.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ztr {

struct TextStyle {
    std::wstring family;
    float sizeDip = 16.0f;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// Rasterises short texts once per (style, DPI, text) with DirectWrite and keeps their coverage, so that a frame
// is composed from cached sprites instead of asking the text stack again for every glyph of every paint.
// Characters the font lacks come from the fallback fonts (see FontFallback.h).
class TextRasterizer {
public:
    TextRasterizer() = default;
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // Rebuilds the text format when the style or DPI changed (and then forgets every sprite).
    // False when DirectWrite or the format is not available.
    bool SetStyle(const TextStyle& style, std::uint32_t dpi);
    const TextStyle& Style() const { return style; }
    std::uint32_t Dpi() const { return dpi; }

    // The sprite of text laid out at the top-left of an unbounded, non-wrapping box; empty when it draws nothing.
    // References stay valid until the next SetStyle or TrimCache.
    const TextSprite& Sprite(std::wstring_view text);
    // Forgets the sprites when more than maxEntries are kept; call between frames only.
    void TrimCache(std::size_t maxEntries);
    std::size_t CachedCount() const { return sprites.size(); }

    // The text through DirectWrite even where GDI would draw it, uncached: to compare the two.
    TextSprite DirectWriteSprite(std::wstring_view text) { return Rasterize(text, nullptr); }
    bool DrawsAsciiWithGdi() const { return gdi.Ready(); }

    // True when every character of text is drawn from a real glyph of the font or a fallback font.
    bool Covers(std::wstring_view text);

    // The layout's width in DIPs, trailing spaces included; 0 when it cannot be laid out.
    float MeasureWidth(std::wstring_view text);

    IDWriteFactory* Factory() const { return factory.Get(); }
    // The format with the fallback fonts attached, for laying out any text.
    IDWriteTextFormat* Format();
    // The format as it stands, perhaps without the fallback yet: only for characters the font has
    // (measuring digits and ASCII).
    IDWriteTextFormat* AsciiFormat() const { return format.Get(); }

private:
    bool EnsureFactory();
    void AttachFallback();
    void PrepareGdi();
    TextSprite Rasterize(std::wstring_view text, bool* missingGlyph);

    ComPtr<IDWriteFactory> factory;
    ComPtr<IDWriteTextFormat> format;
    bool fallbackAttached = false;
    TextStyle style;
    std::uint32_t dpi = 96;
    GdiTextRasterizer gdi; // the plain ASCII texts of a monospaced font
    std::unordered_map<std::wstring, TextSprite> sprites;
    TextSprite empty;
};

} // namespace ztr

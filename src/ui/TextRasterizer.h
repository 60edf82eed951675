#pragma once

#include "base/ComPtr.h"
#include "ui/GdiFontMetrics.h"
#include "ui/GdiTextRasterizer.h"
#include "ui/PixelTypes.h"

#include <dwrite.h>

#include <cstdint>
#include <optional>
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
// Characters the font lacks come from the fallback fonts (see FontFallback.h). A monospaced font's plain ASCII is
// drawn with GDI; DirectWrite then loads with the first text that needs it, not with the style.
class TextRasterizer {
public:
    TextRasterizer() = default;
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // Takes a new style or DPI (and then forgets every sprite). False when neither GDI's monospaced path nor
    // DirectWrite's format is available.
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

    // What GDI found for a monospaced font, which DirectWrite's layout measures alike; nothing otherwise.
    const std::optional<MonospaceMetrics>& Monospace() const { return monospace; }

    // These load DirectWrite and build the format when they are not there yet.
    IDWriteFactory* Factory();
    // The format with the fallback fonts attached, for laying out any text.
    IDWriteTextFormat* Format();
    // The format, perhaps without the fallback yet: only for characters the font has (measuring digits and ASCII).
    IDWriteTextFormat* AsciiFormat();
    bool HasDirectWrite() const { return static_cast<bool>(format); }

private:
    bool EnsureFactory();
    bool EnsureFormat();
    void AttachFallback();
    void PrepareGdi();
    TextSprite Rasterize(std::wstring_view text, bool* missingGlyph);

    ComPtr<IDWriteFactory> factory;
    ComPtr<IDWriteTextFormat> format;
    bool fallbackAttached = false;
    bool styled = false;       // SetStyle succeeded
    bool formatFailed = false; // DirectWrite has no format for the style
    std::optional<MonospaceMetrics> monospace;
    TextStyle style;
    std::uint32_t dpi = 96;
    GdiTextRasterizer gdi; // the plain ASCII texts of a monospaced font
    std::unordered_map<std::wstring, TextSprite> sprites;
    TextSprite empty;
};

} // namespace ztr

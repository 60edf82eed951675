/*
 * Turns short texts into coverage bitmaps and caches them by text for the current style and DPI.
 * SetStyle comes first: until it succeeds, Sprite returns the empty sprite. On a cache miss Sprite
 * uses GDI when that is ready and handles the text, else Rasterize, which draws a DirectWrite
 * layout into a CoverageRenderer and merges the collected pieces. The factory, the format and the
 * fallback fonts are each created on first need, since loading them is slow.
 */
#include "ui/TextRasterizer.h"

#include "ui/FontFallback.h"
#include "ui/LazyDirectWrite.h"
#include "base/StartupTrace.h"

#include <dwrite_2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace ztr {

namespace {

// Collects the glyph runs of one layout as coverage in device pixels, relative to the layout's origin.
class CoverageRenderer : public IDWriteTextRenderer {
public:
    // The factory is borrowed, not counted: Rasterize holds it for longer than the renderer lives.
    CoverageRenderer(IDWriteFactory* factory, float scale) : factory(factory), scale(scale) {}

    // Hands out the pointer without AddRef, since the counts here do nothing and the object ends
    // with its scope.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWritePixelSnapping) ||
            iid == __uuidof(IDWriteTextRenderer)) {
            *out = static_cast<IDWriteTextRenderer*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; } // lives on the stack of one rasterisation
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE IsPixelSnappingDisabled(void*, BOOL* disabled) override {
        *disabled = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentTransform(void*, DWRITE_MATRIX* transform) override {
        *transform = DWRITE_MATRIX{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}; // the layout is in DIPs
        return S_OK;
    }
    // Pixel snapping is left on, so DirectWrite uses this value to put baselines on whole device
    // pixels; at 144 DPI it is 1.5.
    HRESULT STDMETHODCALLTYPE GetPixelsPerDip(void*, FLOAT* pixelsPerDip) override {
        *pixelsPerDip = scale;
        return S_OK;
    }

    // Each failure returns S_OK, so a run that cannot be drawn loses only its own ink and the
    // layout goes on with the next one.
    HRESULT STDMETHODCALLTYPE DrawGlyphRun(void*, FLOAT baselineX, FLOAT baselineY, DWRITE_MEASURING_MODE measuring,
                                           const DWRITE_GLYPH_RUN* run, const DWRITE_GLYPH_RUN_DESCRIPTION*,
                                           IUnknown*) override {
        if (!run || run->glyphCount == 0) return S_OK;
        // Index 0 is the font's glyph for a missing character. It is still drawn; the flag is what
        // Covers asks for.
        for (UINT32 i = 0; i < run->glyphCount; ++i)
            if (run->glyphIndices[i] == 0) missingGlyph = true;
        // Scaled to device pixels here, so that the analysis works at one pixel per DIP without a transform.
        std::vector<FLOAT> advances(run->glyphCount, 0.0f);
        std::vector<DWRITE_GLYPH_OFFSET> offsets(run->glyphCount, DWRITE_GLYPH_OFFSET{0.0f, 0.0f});
        for (UINT32 i = 0; i < run->glyphCount; ++i) {
            if (run->glyphAdvances) advances[i] = run->glyphAdvances[i] * scale;
            if (run->glyphOffsets)
                offsets[i] = {run->glyphOffsets[i].advanceOffset * scale, run->glyphOffsets[i].ascenderOffset * scale};
        }
        // A shallow copy that points into the two vectors above, so they must live until the
        // analysis is created. A 16 DIP font at scale 1.5 is analysed with an em size of 24.
        DWRITE_GLYPH_RUN scaled = *run;
        scaled.fontEmSize = run->fontEmSize * scale;
        scaled.glyphAdvances = advances.data();
        scaled.glyphOffsets = offsets.data();

        ComPtr<IDWriteGlyphRunAnalysis> analysis;
        if (FAILED(factory->CreateGlyphRunAnalysis(&scaled, 1.0f, nullptr, DWRITE_RENDERING_MODE_NATURAL, measuring,
                                                   baselineX * scale, baselineY * scale, analysis.Put())) ||
            !analysis)
            return S_OK;
        // The ClearType texture is tried first, and the one-byte texture only if that has no
        // bounds. A run without ink in either, such as spaces, adds no piece.
        DWRITE_TEXTURE_TYPE type = DWRITE_TEXTURE_CLEARTYPE_3x1;
        RECT bounds{};
        if (FAILED(analysis->GetAlphaTextureBounds(type, &bounds)) || IsRectEmpty(&bounds)) {
            type = DWRITE_TEXTURE_ALIASED_1x1;
            if (FAILED(analysis->GetAlphaTextureBounds(type, &bounds)) || IsRectEmpty(&bounds)) return S_OK;
        }
        const int w = bounds.right - bounds.left;
        const int h = bounds.bottom - bounds.top;
        const int channels = type == DWRITE_TEXTURE_CLEARTYPE_3x1 ? 3 : 1;
        // Three bytes per pixel for ClearType: 10 by 12 pixels need 360 bytes, against 120 for the
        // other type.
        std::vector<BYTE> texture(static_cast<std::size_t>(w) * h * channels);
        if (FAILED(analysis->CreateAlphaTexture(type, &bounds, texture.data(), static_cast<UINT32>(texture.size()))))
            return S_OK;
        Piece piece{bounds, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h)};
        // Adding 1 before dividing by 3 rounds to the nearest value: 10, 20 and 32 make 63 / 3 =
        // 21. Three times 255 still gives 255, so the cast loses nothing.
        for (std::size_t i = 0; i < piece.coverage.size(); ++i) {
            if (channels == 3) // grey from the three subpixel coverages
                piece.coverage[i] =
                    static_cast<std::uint8_t>((texture[3 * i] + texture[3 * i + 1] + texture[3 * i + 2] + 1) / 3);
            else
                piece.coverage[i] = texture[i];
        }
        pieces.push_back(std::move(piece));
        return S_OK;
    }
    // The layouts from Rasterize are plain text without underline, strikethrough or inline
    // objects, so these callbacks have nothing to draw.
    HRESULT STDMETHODCALLTYPE DrawUnderline(void*, FLOAT, FLOAT, const DWRITE_UNDERLINE*, IUnknown*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawStrikethrough(void*, FLOAT, FLOAT, const DWRITE_STRIKETHROUGH*, IUnknown*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawInlineObject(void*, FLOAT, FLOAT, IDWriteInlineObject*, BOOL, BOOL,
                                               IUnknown*) override {
        return S_OK;
    }

    // Merges the pieces into one bitmap over the union of their bounds. Its left and top are
    // offsets from the layout's origin and may be negative where ink reaches out of the box.
    TextSprite Combine() const {
        TextSprite sprite;
        if (pieces.empty()) return sprite;
        RECT all = pieces.front().bounds;
        for (const Piece& p : pieces) UnionRect(&all, &all, &p.bounds);
        sprite.left = all.left;
        sprite.top = all.top;
        sprite.width = all.right - all.left;
        sprite.height = all.bottom - all.top;
        sprite.coverage.assign(static_cast<std::size_t>(sprite.width) * sprite.height, 0);
        for (const Piece& p : pieces) {
            const int w = p.bounds.right - p.bounds.left;
            for (int y = p.bounds.top; y < p.bounds.bottom; ++y)
                for (int x = p.bounds.left; x < p.bounds.right; ++x) {
                    std::uint8_t& dst =
                        sprite.coverage[static_cast<std::size_t>(y - all.top) * sprite.width + (x - all.left)];
                    // The larger value wins where runs overlap: 200 and 100 give 200, while a sum
                    // could pass 255.
                    dst =
                        std::max(dst, p.coverage[static_cast<std::size_t>(y - p.bounds.top) * w + (x - p.bounds.left)]);
                }
        }
        return sprite;
    }

    bool missingGlyph = false;

private:
    // One byte per pixel, row by row, exactly as wide and high as bounds; Combine relies on that
    // for its indexing.
    struct Piece {
        RECT bounds;
        std::vector<std::uint8_t> coverage;
    };
    IDWriteFactory* factory;
    float scale;
    std::vector<Piece> pieces;
};

} // namespace

bool TextRasterizer::EnsureFactory() {
    if (!factory && FAILED(CreateDirectWriteFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                                    reinterpret_cast<IUnknown**>(factory.Put()))))
        factory.Reset();
    return static_cast<bool>(factory);
}

// The early return needs styled, so a style that failed before is tried again when it is asked for
// once more.
bool TextRasterizer::SetStyle(const TextStyle& newStyle, std::uint32_t newDpi) {
    newDpi = newDpi == 0 ? 96 : newDpi;
    if (styled && newStyle == style && newDpi == dpi) return true;
    style = newStyle;
    dpi = newDpi;
    // The pixels depend on both style and DPI, so every sprite goes, and references from Sprite
    // end here. The factory depends on neither and is kept.
    sprites.clear();
    format.Reset();
    formatFailed = false;
    gdi.Reset();
    monospace.reset();
    styled = false;
    if (style.family.empty()) return false;
    // DirectWrite's first format costs tens of milliseconds (the system's font collection): a monospaced font's
    // ASCII needs none of it.
    monospace = MeasureMonospaceWithGdi(style.family, style.sizeDip, style.bold, style.italic);
    StartupMark("text: GDI metrics");
    if (monospace && gdi.Prepare(style.family, style.sizeDip, style.bold, style.italic, dpi, monospace->advanceDip,
                                 monospace->baselineDip)) {
        styled = true;
        StartupMark("text: GDI font");
        return true;
    }
    // GDI found metrics but could not prepare the font, or found none: Monospace() must then
    // report nothing.
    monospace.reset();
    styled = EnsureFormat();
    return styled;
}

bool TextRasterizer::EnsureFormat() {
    if (format) return true;
    if (formatFailed || style.family.empty()) return false;
    // Set before the attempt, so that each early return below leaves it set and later texts do not
    // repeat a slow failure. Success clears it, and so does a new style.
    formatFailed = true;
    if (!EnsureFactory()) return false;
    StartupMark("text: DirectWrite factory");
    if (FAILED(factory->CreateTextFormat(style.family.c_str(), nullptr,
                                         style.bold ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL,
                                         style.italic ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL,
                                         DWRITE_FONT_STRETCH_NORMAL, style.sizeDip, L"", format.Put())) ||
        !format) {
        format.Reset();
        return false;
    }
    // From here format is set. MeasureWidth, used below, calls EnsureFormat again, and that call
    // returns at once instead of recursing.
    formatFailed = false;
    format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_NEAR);
    format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_LEADING);
    fallbackAttached = false;
    StartupMark("text: format");
    // Building the fallback takes longer than the rest of start-up; plain ASCII of a font that is there needs
    // none, so it waits for the first text that might. A font that is missing needs it at once.
    if (MeasureWidth(L"0") <= 0.0f) AttachFallback();
    // GDI is already prepared when SetStyle took that path and DirectWrite is loaded only now for
    // some other text.
    if (!gdi.Ready()) PrepareGdi();
    return true;
}

// GDI draws the plain ASCII texts when the font is monospaced: DirectWrite's advance and baseline place them.
void TextRasterizer::PrepareGdi() {
    const float narrow = MeasureWidth(L"i");
    const float wide = MeasureWidth(L"W");
    // A narrow and a wide letter with the same advance mark the font as monospaced, with 0.01 DIP
    // allowed for rounding. Otherwise GDI stays unprepared and DirectWrite draws everything.
    if (narrow <= 0.0f || std::fabs(narrow - wide) > 0.01f) return;
    ComPtr<IDWriteTextLayout> layout;
    if (FAILED(factory->CreateTextLayout(L"0", 1, format.Get(), 8192.0f, 8192.0f, layout.Put())) || !layout) return;
    DWRITE_LINE_METRICS line{};
    UINT32 lines = 0;
    if (FAILED(layout->GetLineMetrics(&line, 1, &lines)) || lines == 0) return;
    gdi.Prepare(style.family, style.sizeDip, style.bold, style.italic, dpi, MeasureWidth(L"0"), line.baseline);
}

void TextRasterizer::AttachFallback() {
    if (fallbackAttached || !format) return;
    // Set before trying, so a failure is not repeated for this format; EnsureFormat clears it when
    // it makes a new one.
    fallbackAttached = true;
    // Setting a fallback needs this newer interface. Where it cannot be had, the format is used as
    // it is.
    ComPtr<IDWriteTextFormat1> format1;
    if (IDWriteFontFallback* fallback = SharedFontFallback(factory.Get()); fallback && format.As(format1))
        format1->SetFontFallback(fallback);
}

IDWriteFactory* TextRasterizer::Factory() {
    // The result is ignored on purpose of the return value: the factory can exist even when the
    // style's format could not be made.
    EnsureFormat();
    return factory.Get();
}

IDWriteTextFormat* TextRasterizer::Format() {
    if (!EnsureFormat()) return nullptr;
    AttachFallback();
    return format.Get();
}

IDWriteTextFormat* TextRasterizer::AsciiFormat() {
    EnsureFormat();
    return format.Get();
}

TextSprite TextRasterizer::Rasterize(std::wstring_view text, bool* missingGlyph) {
    if (text.empty() || !EnsureFormat()) return {};
    // Must come before the layout is created, since the layout takes its fallback from the format
    // at that point.
    AttachFallback();
    ComPtr<IDWriteTextLayout> layout;
    if (FAILED(factory->CreateTextLayout(text.data(), static_cast<UINT32>(text.size()), format.Get(), 8192.0f, 8192.0f,
                                         layout.Put())) ||
        !layout)
        return {};
    CoverageRenderer renderer(factory.Get(), static_cast<float>(dpi) / 96.0f);
    if (FAILED(layout->Draw(nullptr, &renderer, 0.0f, 0.0f))) return {};
    // Written only once drawing succeeded; on an earlier return the caller's value stays.
    if (missingGlyph) *missingGlyph = renderer.missingGlyph;
    return renderer.Combine();
}

// An empty result is cached too, so a text that draws nothing is not tried again. Adding entries
// leaves earlier references valid, because std::unordered_map does not move its elements when it
// grows.
const TextSprite& TextRasterizer::Sprite(std::wstring_view text) {
    if (text.empty() || !styled) return empty;
    auto found = sprites.find(std::wstring(text));
    if (found != sprites.end()) return found->second;
    TextSprite sprite =
        gdi.Ready() && GdiTextRasterizer::Handles(text) ? gdi.Rasterize(text) : Rasterize(text, nullptr);
    return sprites.emplace(std::wstring(text), std::move(sprite)).first->second;
}

void TextRasterizer::TrimCache(std::size_t maxEntries) {
    // All or nothing: with a limit of 500, the 501st entry empties the whole cache, and later
    // calls to Sprite fill it again.
    if (sprites.size() > maxEntries) sprites.clear();
}

bool TextRasterizer::Covers(std::wstring_view text) {
    // Starts as true, so a text that could not be laid out or drawn counts as not covered. So does
    // one without ink, such as a single space.
    bool missing = true;
    const TextSprite sprite = Rasterize(text, &missing);
    return !missing && !sprite.Empty();
}

float TextRasterizer::MeasureWidth(std::wstring_view text) {
    if (text.empty() || !EnsureFormat()) return 0.0f;
    // Printable ASCII, 0x20 to 0x7E, is measured without building the fallback; a character such
    // as 0xE9 attaches it first. EnsureFormat depends on this when it measures "0".
    if (!std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x20 && c < 0x7F; })) AttachFallback();
    ComPtr<IDWriteTextLayout> layout;
    DWRITE_TEXT_METRICS metrics{};
    if (FAILED(factory->CreateTextLayout(text.data(), static_cast<UINT32>(text.size()), format.Get(), 8192.0f, 8192.0f,
                                         layout.Put())) ||
        !layout || FAILED(layout->GetMetrics(&metrics)))
        return 0.0f;
    return metrics.widthIncludingTrailingWhitespace;
}

} // namespace ztr

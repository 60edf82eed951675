/*
 * Reads font widths and line metrics through GDI in the font's own design units and scales them to
 * DIPs. Both users follow one path: create the font at 2048 pixels, read its em square, and create
 * it again at that size if it differs, so that one pixel equals one unit.
 * MeasureMonospaceWithGdi() does this for a single answer, while GdiDesignWidths keeps the DC and
 * font for repeated Width() calls. Whatever GDI cannot answer exactly, such as a substituted face,
 * gives no value.
 */
#include "ui/GdiFontMetrics.h"

#include "base/GdiObjects.h"

#include <windows.h>

#include <array>
#include <utility>
#include <vector>

namespace ztr {
namespace {

// A font with this bit asks for its typographic line metrics, which differ from the tmAscent and
// tmDescent used below, so the measurement declines it.
constexpr UINT kUseTypoMetrics = 1u << 7; // fsSelection of the OS/2 table

// The negative height sets the em square to that many pixels; a positive one would set the whole
// cell.
UniqueFont FontOfHeight(const std::wstring& family, int pixels) {
    return UniqueFont(CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                                  CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, family.c_str()));
}

std::optional<OUTLINETEXTMETRICW> OutlineMetrics(HDC dc) {
    // The first call returns the size needed, since the structure is followed by the font's name
    // strings. Only the fixed part is returned, so the name fields of the copy must not be
    // followed.
    const UINT size = GetOutlineTextMetricsW(dc, 0, nullptr);
    if (size < sizeof(OUTLINETEXTMETRICW)) return std::nullopt;
    std::vector<std::uint8_t> buffer(size);
    auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    if (GetOutlineTextMetricsW(dc, size, metrics) == 0) return std::nullopt;
    return *metrics;
}

} // namespace

std::optional<MonospaceMetrics> MeasureMonospaceWithGdi(const std::wstring& family, float sizeDip, bool bold,
                                                        bool italic) {
    // LF_FACESIZE counts the terminator, so 31 characters is the longest name GDI takes uncut.
    if (family.empty() || family.size() >= LF_FACESIZE || bold || italic || sizeDip <= 0.0f) return std::nullopt;
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    if (!dc) return std::nullopt;
    // At one pixel per design unit GDI's numbers are the font's own, unrounded, as DirectWrite reads them.
    UniqueFont probe = FontOfHeight(family, 2048);
    if (!probe) return std::nullopt;
    HGDIOBJ previous = SelectObject(dc.Get(), probe.Get());
    std::optional<OUTLINETEXTMETRICW> metrics = OutlineMetrics(dc.Get());
    UniqueFont font;
    // For an em square of 1000, 2048 pixels would scale and round every number; at 1000 pixels a
    // width of 600 units reads as 600.
    if (metrics && metrics->otmEMSquare != 2048) {
        font = FontOfHeight(family, static_cast<int>(metrics->otmEMSquare));
        if (font) {
            SelectObject(dc.Get(), font.Get());
            metrics = OutlineMetrics(dc.Get());
        } else {
            metrics.reset();
        }
    }
    std::optional<MonospaceMetrics> result;
    std::array<wchar_t, LF_FACESIZE> face{};
    // 95 entries, one for each character from 0x20 to 0x7E, both included.
    std::array<INT, 0x7F - 0x20> widths{};
    const TEXTMETRICW* text = metrics ? &metrics->otmTextMetrics : nullptr;
    // A face that stands in for a missing family shows in its name; TMPF_FIXED_PITCH set means variable pitch.
    if (text && metrics->otmEMSquare > 0 && (text->tmPitchAndFamily & TMPF_TRUETYPE) != 0 &&
        (text->tmPitchAndFamily & TMPF_FIXED_PITCH) == 0 && (metrics->otmfsSelection & kUseTypoMetrics) == 0 &&
        GetTextFaceW(dc.Get(), static_cast<int>(face.size()), face.data()) > 0 &&
        CompareStringOrdinal(face.data(), -1, family.c_str(), -1, TRUE) == CSTR_EQUAL &&
        GetCharWidth32W(dc.Get(), 0x20, 0x7E, widths.data())) {
        // The pitch flag is only the font's claim, so all the printable ASCII widths must really
        // be equal and positive.
        bool even = widths[0] > 0;
        for (INT w : widths) even = even && w == widths[0];
        if (even) {
            // At 16 DIP and an em square of 2048 the scale is 1/128, so an advance of 1024 units
            // becomes 8 DIP.
            const float scale = sizeDip / static_cast<float>(metrics->otmEMSquare);
            MonospaceMetrics m;
            m.advanceDip = static_cast<float>(widths[0]) * scale;
            m.lineHeightDip = static_cast<float>(text->tmAscent + text->tmDescent + text->tmExternalLeading) * scale;
            m.baselineDip = static_cast<float>(text->tmAscent) * scale;
            result = m;
        }
    }
    // Locals die in reverse order, the fonts before the DC, so neither may still be selected by
    // then.
    SelectObject(dc.Get(), previous);
    return result;
}

GdiDesignWidths::GdiDesignWidths(const std::wstring& family) {
    if (family.empty() || family.size() >= LF_FACESIZE) return;
    dc.Reset(CreateCompatibleDC(nullptr));
    if (!dc) return;
    HDC memory = dc.Get();
    // Unlike FontOfHeight() this asks for the default pitch, since proportional families are
    // wanted here too.
    auto open = [&](int pixels) {
        UniqueFont created(CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                       OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH,
                                       family.c_str()));
        if (!created) return false;
        HGDIOBJ old = SelectObject(memory, created.Get());
        // Kept from the first call only: on the second, SelectObject returns the probe font, which
        // is about to be deleted.
        if (previous == nullptr) previous = old;
        font = std::move(created); // the former font is no longer selected
        return true;
    };
    if (!open(2048)) return;
    std::optional<OUTLINETEXTMETRICW> metrics = OutlineMetrics(memory);
    if (metrics && metrics->otmEMSquare != 2048 && metrics->otmEMSquare > 0) {
        if (!open(static_cast<int>(metrics->otmEMSquare))) return;
        metrics = OutlineMetrics(memory);
    }
    std::array<wchar_t, LF_FACESIZE> face{};
    if (!metrics || metrics->otmEMSquare == 0 || (metrics->otmTextMetrics.tmPitchAndFamily & TMPF_TRUETYPE) == 0 ||
        GetTextFaceW(memory, static_cast<int>(face.size()), face.data()) == 0 ||
        CompareStringOrdinal(face.data(), -1, family.c_str(), -1, TRUE) != CSTR_EQUAL)
        return;
    // Assigned only after every check has passed; Width() gives no value while it is 0.
    emSquare = metrics->otmEMSquare;
}

GdiDesignWidths::~GdiDesignWidths() {
    // Runs before the members are destroyed, so the font is out of the DC whichever of them goes
    // first.
    if (dc && previous != nullptr) SelectObject(dc.Get(), previous);
}

std::optional<float> GdiDesignWidths::Width(const std::wstring& text, float sizeDip) const {
    if (emSquare == 0) return std::nullopt;
    if (text.empty()) return 0.0f;
    HDC memory = dc.Get();
    std::vector<WORD> glyphs(text.size());
    if (GetGlyphIndicesW(memory, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return std::nullopt;
    for (WORD glyph : glyphs)
        if (glyph == 0xFFFF) return std::nullopt; // another font would draw it
    std::vector<INT> advances(glyphs.size());
    // The glyph indices are passed directly, and the advances are summed without kerning.
    if (!GetCharWidthI(memory, 0, static_cast<UINT>(glyphs.size()), glyphs.data(), advances.data()))
        return std::nullopt;
    // Whole units are added and scaled once, so no rounding builds up over a long text: 1024 units
    // of 2048 at 12 DIP give 6.
    long long units = 0;
    for (INT advance : advances) units += advance;
    return static_cast<float>(units) * (sizeDip / static_cast<float>(emSquare));
}

} // namespace ztr

/*
 * Chooses the font fallback that text layouts share. SharedFontFallback() runs BuildFallback()
 * once, which probes the system's fallback with one character each of four scripts and returns it
 * if all are found. Otherwise it walks the Scripts() table, keeps the families that FamilyDraws()
 * confirms as installed and able to draw the script's sample, and appends the system's mappings
 * last. Failures on the way fall back to the system's object, which may itself be null, so callers
 * must accept a null result.
 */
#include "ui/FontFallback.h"

#include <mutex>
#include <vector>

namespace ztr {

namespace {

// The text of one fallback probe, as DirectWrite's analysis wants it.
class ProbeSource : public IDWriteTextAnalysisSource {
public:
    explicit ProbeSource(const wchar_t* text) : text(text), length(static_cast<UINT32>(wcslen(text))) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteTextAnalysisSource)) {
            *out = static_cast<IDWriteTextAnalysisSource*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; } // lives on the stack of the probe
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Hands out the rest of the text from the position; at or past the end that is a null pointer
    // and a count of 0, still with S_OK.
    HRESULT STDMETHODCALLTYPE GetTextAtPosition(UINT32 position, const WCHAR** out, UINT32* count) override {
        *out = position < length ? text + position : nullptr;
        *count = position < length ? length - position : 0;
        return S_OK;
    }
    // The preceding text begins at the start of the probe, so its length is the position itself;
    // at 0 there is none.
    HRESULT STDMETHODCALLTYPE GetTextBeforePosition(UINT32 position, const WCHAR** out, UINT32* count) override {
        *out = position > 0 && position <= length ? text : nullptr;
        *count = position <= length ? position : 0;
        return S_OK;
    }
    DWRITE_READING_DIRECTION STDMETHODCALLTYPE GetParagraphReadingDirection() override {
        return DWRITE_READING_DIRECTION_LEFT_TO_RIGHT;
    }
    HRESULT STDMETHODCALLTYPE GetLocaleName(UINT32, UINT32* count, const WCHAR** locale) override {
        *count = length;
        *locale = L"";
        return S_OK;
    }
    // No substitution applies, and one answer covers the probe's whole length.
    HRESULT STDMETHODCALLTYPE GetNumberSubstitution(UINT32, UINT32* count, IDWriteNumberSubstitution** out) override {
        *count = length;
        *out = nullptr;
        return S_OK;
    }

private:
    const wchar_t* text;
    UINT32 length;
};

// True when the fallback maps the text to a font that really draws its first character. Only
// text[0] is checked, so a probe should be a single character outside the surrogates.
bool FallbackFinds(IDWriteFontFallback* fallback, IDWriteFontCollection* fonts, const wchar_t* text) {
    ProbeSource source(text);
    UINT32 mappedLength = 0;
    ComPtr<IDWriteFont> font;
    FLOAT scale = 1.0f;
    if (FAILED(fallback->MapCharacters(&source, 0, static_cast<UINT32>(wcslen(text)), fonts, L"DejaVu Sans Mono",
                                       DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
                                       &mappedLength, font.Put(), &scale)) ||
        !font || mappedLength == 0)
        return false;
    // A mapping can name a font that lacks the glyph, so the font itself is asked.
    BOOL has = FALSE;
    return SUCCEEDED(font->HasCharacter(static_cast<UINT32>(text[0]), &has)) && has;
}

// One fallback mapping: the ranges it serves and its candidate families in order of preference.
// The sample stands for the whole script when a family is tested.
struct Script {
    std::vector<DWRITE_UNICODE_RANGE> ranges;
    std::vector<const wchar_t*> families; // Windows first, then what Linux desktops ship
    UINT32 sample;                        // a common character of the script
};

// Order matters where ranges overlap: 0x0E01 lies both in the Thai range and in 0x0080 to 0x2FFF
// of the last entry, so that broad entry must stay behind the specific ones. The names are
// literals, which lets the vectors hold bare pointers.
const std::vector<Script>& Scripts() {
    static const std::vector<Script> scripts = {
        {{{0x1100, 0x11FF}, {0x3130, 0x318F}, {0xA960, 0xA97F}, {0xAC00, 0xD7AF}, {0xD7B0, 0xD7FF}},
         {L"Malgun Gothic", L"Gulim", L"WenQuanYi Micro Hei Mono", L"WenQuanYi Micro Hei", L"Noto Sans Mono CJK KR",
          L"Noto Sans CJK KR", L"NanumGothicCoding", L"UnDotum"},
         0xAC00},
        {{{0x3040, 0x30FF}, {0x31F0, 0x31FF}, {0xFF65, 0xFF9F}},
         {L"MS Gothic", L"Yu Gothic", L"Meiryo", L"WenQuanYi Micro Hei Mono", L"WenQuanYi Micro Hei",
          L"Noto Sans Mono CJK JP", L"Noto Sans CJK JP", L"IPAGothic", L"TakaoGothic"},
         0x3042},
        {{{0x2E80, 0x2FDF},
          {0x3000, 0x303F},
          {0x3100, 0x312F},
          {0x3190, 0x31EF},
          {0x3200, 0x33FF},
          {0x3400, 0x4DBF},
          {0x4E00, 0x9FFF},
          {0xF900, 0xFAFF},
          {0xFE30, 0xFE4F},
          {0xFF00, 0xFF64},
          {0xFFA0, 0xFFEF},
          {0x20000, 0x3134F}},
         {L"MS Gothic", L"Microsoft YaHei", L"SimSun", L"MingLiU", L"Malgun Gothic", L"WenQuanYi Micro Hei Mono",
          L"WenQuanYi Micro Hei", L"Noto Sans Mono CJK SC", L"Noto Sans CJK SC", L"AR PL UMing CN"},
         0x4E2D},
        {{{0x0E00, 0x0E7F}},
         {L"Leelawadee UI", L"Leelawadee", L"Tahoma", L"Tlwg Mono", L"Tlwg Typo", L"Loma", L"Garuda", L"Norasi",
          L"Noto Sans Thai"},
         0x0E01},
        {{{0x0900, 0x097F}, {0xA8E0, 0xA8FF}},
         {L"Nirmala UI", L"Mangal", L"Lohit Devanagari", L"Noto Sans Devanagari", L"FreeSans", L"Gargi"},
         0x0915},
        {{{0x2600, 0x27BF}, {0x1F000, 0x1FAFF}},
         {L"Segoe UI Emoji", L"Segoe UI Symbol", L"Noto Color Emoji", L"Symbola", L"DejaVu Sans"},
         0x263A},
        {{{0x0080, 0x2FFF}, {0xA000, 0xABFF}, {0xFB00, 0xFFFF}},
         {L"Segoe UI", L"Segoe UI Symbol", L"Arial Unicode MS", L"DejaVu Sans", L"FreeSerif"},
         0x2192},
    };
    return scripts;
}

// A family is listed only when it exists and has the script's sample character, so that a replacement
// (one family name mapped onto another font) cannot claim a script it does not draw.
bool FamilyDraws(IDWriteFontCollection* fonts, const wchar_t* family, UINT32 character) {
    UINT32 index = 0;
    BOOL exists = FALSE;
    // An unknown family is no error for FindFamilyName: the call succeeds and only exists tells,
    // so both are checked.
    if (FAILED(fonts->FindFamilyName(family, &index, &exists)) || !exists) return false;
    ComPtr<IDWriteFontFamily> found;
    ComPtr<IDWriteFont> font;
    if (FAILED(fonts->GetFontFamily(index, found.Put())) || !found ||
        FAILED(found->GetFirstMatchingFont(DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
                                           DWRITE_FONT_STYLE_NORMAL, font.Put())) ||
        !font)
        return false;
    BOOL has = FALSE;
    return SUCCEEDED(font->HasCharacter(character, &has)) && has;
}

ComPtr<IDWriteFontFallback> BuildFallback(IDWriteFactory* factory) {
    ComPtr<IDWriteFactory2> factory2;
    // The fallback calls belong to IDWriteFactory2; a factory without that interface yields an
    // empty result.
    if (FAILED(factory->QueryInterface(__uuidof(IDWriteFactory2), reinterpret_cast<void**>(factory2.Put()))) ||
        !factory2)
        return {};
    ComPtr<IDWriteFontCollection> fonts;
    if (FAILED(factory->GetSystemFontCollection(fonts.Put(), FALSE)) || !fonts) return {};
    ComPtr<IDWriteFontFallback> system;
    // A missing system fallback does not stop the build; from here on system may be null and is
    // tested before each use.
    if (FAILED(factory2->GetSystemFontFallback(system.Put()))) system.Reset();
    // Japanese, Chinese, Korean and Thai must all be found; a single miss leads to the built
    // fallback.
    if (system && FallbackFinds(system.Get(), fonts.Get(), L"\u3042") &&
        FallbackFinds(system.Get(), fonts.Get(), L"\u4E2D") && FallbackFinds(system.Get(), fonts.Get(), L"\uAC00") &&
        FallbackFinds(system.Get(), fonts.Get(), L"\u0E01"))
        return system;

    ComPtr<IDWriteFontFallbackBuilder> builder;
    if (FAILED(factory2->CreateFontFallbackBuilder(builder.Put())) || !builder) return system;
    for (const Script& script : Scripts()) {
        // Filtering keeps the table's order, so the first family present stays the preferred one.
        std::vector<const WCHAR*> present;
        const UINT32 sample = script.sample;
        for (const wchar_t* family : script.families)
            if (FamilyDraws(fonts.Get(), family, sample)) present.push_back(family);
        // A script without a usable family gets no mapping here, which leaves its characters to
        // later entries or to the system's mappings.
        if (!present.empty())
            builder->AddMapping(script.ranges.data(), static_cast<UINT32>(script.ranges.size()), present.data(),
                                static_cast<UINT32>(present.size()), nullptr, nullptr, nullptr, 1.0f);
    }
    // Added last so that the checked families come first and the system's mappings serve what they
    // leave over.
    if (system) builder->AddMappings(system.Get());
    ComPtr<IDWriteFontFallback> built;
    if (FAILED(builder->CreateFontFallback(built.Put())) || !built) return system;
    return built;
}

} // namespace

IDWriteFontFallback* SharedFontFallback(IDWriteFactory* factory) {
    static std::once_flag once;
    static ComPtr<IDWriteFontFallback> shared;
    // Tested before call_once: a null factory must not use up the only build.
    if (!factory) return nullptr;
    // The first factory decides for the whole process, and later ones are ignored. An empty result
    // is kept as well, since call_once counts a normal return as done.
    std::call_once(once, [factory] { shared = BuildFallback(factory); });
    // The static keeps its reference; the caller gets a borrowed pointer and must not release it
    // on that account.
    return shared.Get();
}

} // namespace ztr

#include "encoding/CaseFolding.h"

#include <windows.h>

#include <unordered_map>

namespace ztr {
namespace {

// The supplementary blocks with case pairs (Deseret, Osage, Vithkuqi, Old Hungarian, Warang Citi,
// Medefaidrin, Adlam); everything else with case is in the BMP.
constexpr char32_t kSupplementaryCased[][2] = {{0x10400, 0x1044F}, {0x104B0, 0x104FF}, {0x10570, 0x105BF},
                                               {0x10C80, 0x10CFF}, {0x118A0, 0x118FF}, {0x16E40, 0x16E9F},
                                               {0x1E900, 0x1E95F}};

// Where simple case folding differs from the simple lower-case mapping (lower-case letters that fold to
// another one), and the compatibility letters whose lower-case mapping some case tables lack.
constexpr char32_t kFoldExceptions[][2] = {
    {0x00B5, 0x03BC}, {0x017F, 0x0073}, {0x0345, 0x03B9}, {0x03C2, 0x03C3}, {0x03D0, 0x03B2}, {0x03D1, 0x03B8},
    {0x03D5, 0x03C6}, {0x03D6, 0x03C0}, {0x03F0, 0x03BA}, {0x03F1, 0x03C1}, {0x03F4, 0x03B8}, {0x03F5, 0x03B5},
    {0x1C80, 0x0432}, {0x1C81, 0x0434}, {0x1C82, 0x043E}, {0x1C83, 0x0441}, {0x1C84, 0x0442}, {0x1C85, 0x0442},
    {0x1C86, 0x044A}, {0x1C87, 0x0463}, {0x1C88, 0xA64B}, {0x1E9B, 0x1E61}, {0x1E9E, 0x00DF}, {0x1FBE, 0x03B9},
    {0x2126, 0x03C9}, {0x212A, 0x006B}, {0x212B, 0x00E5},
};

// Maps a buffer with the invariant locale's case tables, unit for unit; false when the length changes.
bool MapCase(std::vector<wchar_t>& text, DWORD flag) {
    std::vector<wchar_t> out(text.size());
    const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, flag, text.data(), static_cast<int>(text.size()), out.data(),
                                static_cast<int>(out.size()), nullptr, nullptr, 0);
    if (n != static_cast<int>(text.size())) return false;
    text.swap(out);
    return true;
}

struct FoldTables {
    std::unordered_map<char32_t, char32_t> folds;                 // only code points that change
    std::unordered_map<char32_t, std::vector<char32_t>> variants; // fold -> every code point with it

    FoldTables() {
        std::vector<wchar_t> bmp;
        std::vector<char32_t> points;
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            bmp.push_back(static_cast<wchar_t>(c));
            points.push_back(c);
        }
        std::vector<wchar_t> mapped = bmp;
        if (MapCase(mapped, LCMAP_LOWERCASE)) {
            for (std::size_t i = 0; i < points.size(); ++i)
                if (static_cast<char32_t>(mapped[i]) != points[i]) folds[points[i]] = mapped[i];
        }
        std::vector<wchar_t> pairs;
        std::vector<char32_t> supplementary;
        for (const auto& range : kSupplementaryCased) {
            for (char32_t c = range[0]; c <= range[1]; ++c) {
                pairs.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
                pairs.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
                supplementary.push_back(c);
            }
        }
        std::vector<wchar_t> mappedPairs = pairs;
        if (MapCase(mappedPairs, LCMAP_LOWERCASE)) {
            for (std::size_t i = 0; i < supplementary.size(); ++i) {
                const wchar_t high = mappedPairs[2 * i], low = mappedPairs[2 * i + 1];
                if (high < 0xD800 || high > 0xDBFF || low < 0xDC00 || low > 0xDFFF) continue;
                const char32_t folded =
                    0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
                if (folded != supplementary[i]) folds[supplementary[i]] = folded;
            }
        }
        for (const auto& exception : kFoldExceptions) folds[exception[0]] = exception[1];
        for (const auto& [from, to] : folds) variants[to].push_back(from);
        for (auto& [to, list] : variants) list.insert(list.begin(), to);
    }
};

const FoldTables& Tables() {
    static const FoldTables tables;
    return tables;
}

} // namespace

char32_t FoldCase(char32_t codePoint) {
    const auto& folds = Tables().folds;
    const auto it = folds.find(codePoint);
    return it == folds.end() ? codePoint : it->second;
}

const std::vector<char32_t>& CaseVariants(char32_t folded) {
    thread_local std::vector<char32_t> single(1);
    const auto& variants = Tables().variants;
    const auto it = variants.find(folded);
    if (it != variants.end()) return it->second;
    single[0] = folded;
    return single;
}

} // namespace ztr

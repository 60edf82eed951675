/*
 * Answers questions about UTF-16 units for the decoders, partly from fixed Unicode ranges and
 * partly from the Windows character type tables. DevanagariClusterLength builds on both to measure
 * how many units belong to one written cluster.
 */
#include "encoding/CharacterClass.h"

#include <windows.h>

namespace ztr {

namespace {

bool IsDevanagariSign(wchar_t u) {
    return (u >= 0x0900 && u <= 0x0903) || (u >= 0x093A && u <= 0x094D) || (u >= 0x0951 && u <= 0x0957) ||
           (u >= 0x0962 && u <= 0x0963);
}

bool IsJoiner(wchar_t u) { return u == 0x200C || u == 0x200D; }

bool IsDevanagariConsonant(wchar_t u) {
    return (u >= 0x0904 && u <= 0x0939) || (u >= 0x0958 && u <= 0x0961) || (u >= 0x0972 && u <= 0x097F);
}

constexpr wchar_t kVirama = 0x094D;

} // namespace

bool IsVisibleText(std::wstring_view text) {
    for (wchar_t unit : text) {
        WORD type = 0;
        // A unit the system cannot classify counts as not visible, whereas a space counts as
        // visible.
        if (GetStringTypeW(CT_CTYPE1, &unit, 1, &type) && (type & C1_CNTRL) == 0) return true;
    }
    return false;
}

bool IsNonSpacing(std::wstring_view units) {
    if (units.empty()) return false;
    WORD types[2] = {};
    const int count = units.size() > 2 ? 2 : static_cast<int>(units.size());
    if (!GetStringTypeW(CT_CTYPE3, units.data(), count, types)) return false;
    // Letters with an accent (e-acute) and spacing accents (^, `) carry the diacritic type too, but
    // they take a place of their own: they are typed as letters or symbols, real marks are not.
    if (types[0] & (C3_ALPHA | C3_SYMBOL)) return false;
    return (types[0] & (C3_NONSPACING | C3_DIACRITIC)) != 0;
}

bool IsCombiningCodePoint(std::uint32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x0483 && cp <= 0x0489) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
           (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0x3099 && cp <= 0x309A) ||
           (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xFE20 && cp <= 0xFE2F) || (cp >= 0xE0100 && cp <= 0xE01EF) ||
           cp == 0x200D;
}

std::size_t DevanagariClusterLength(std::wstring_view units) {
    if (units.empty()) return 0;
    if (IsDevanagariSign(units[0]) || IsNonSpacing(units.substr(0, 1))) return 0;
    std::size_t i = 1;
    // Each round takes the signs after a consonant and goes on only if the last was a virama that
    // joins another consonant. For 0915 094D 0937 093F the first round takes the virama and 0937,
    // the second takes the vowel sign 093F, and the result is 4.
    while (i < units.size()) {
        bool lastWasVirama = false;
        while (i < units.size() && IsDevanagariSign(units[i])) {
            lastWasVirama = units[i] == kVirama;
            ++i;
        }
        if (!lastWasVirama || i == units.size()) break;
        // A joiner after the virama stays in the cluster even when no consonant follows it.
        if (IsJoiner(units[i])) ++i;
        if (i == units.size() || !IsDevanagariConsonant(units[i])) break;
        ++i;
    }
    return i;
}

} // namespace ztr

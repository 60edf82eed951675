/*
 * Converts between ISCII bytes and wide text, with one byte table and one list of two-byte pairs
 * serving both directions. Each converter clears its output, walks the input once and looks for
 * two-unit sequences before single units, since the first half of a sequence also has a meaning
 * alone. Both stop with false at the first unit they cannot map, and the output then holds what
 * was converted up to there. A separate helper splits precomposed nukta letters so that two
 * spellings can be compared.
 */
#include "encoding/IsciiDevanagari.h"

#include <array>

namespace ztr {

namespace {

constexpr std::uint8_t kHalant = 0xE8;
constexpr std::uint8_t kNukta = 0xE9;
constexpr std::uint8_t kDanda = 0xEA;
constexpr wchar_t kZwnj = 0x200C;
constexpr wchar_t kZwj = 0x200D;
constexpr wchar_t kVirama = 0x094D;

// 0xA1 to 0xFA; 0 marks a byte without a character of its own (INV, ATR, EXT and the gaps).
constexpr std::array<wchar_t, 0xFB - 0xA1> kTable = {
    0x0901, 0x0902, 0x0903, 0x0905, 0x0906, 0x0907, 0x0908, 0x0909, // A1-A8
    0x090A, 0x090B, 0x090E, 0x090F, 0x0910, 0x090D, 0x0912, 0x0913, // A9-B0
    0x0914, 0x0911, 0x0915, 0x0916, 0x0917, 0x0918, 0x0919, 0x091A, // B1-B8
    0x091B, 0x091C, 0x091D, 0x091E, 0x091F, 0x0920, 0x0921, 0x0922, // B9-C0
    0x0923, 0x0924, 0x0925, 0x0926, 0x0927, 0x0928, 0x0929, 0x092A, // C1-C8
    0x092B, 0x092C, 0x092D, 0x092E, 0x092F, 0x095F, 0x0930, 0x0931, // C9-D0
    0x0932, 0x0933, 0x0934, 0x0935, 0x0936, 0x0937, 0x0938, 0x0939, // D1-D8
    0x0000, 0x093E, 0x093F, 0x0940, 0x0941, 0x0942, 0x0943, 0x0946, // D9-E0
    0x0947, 0x0948, 0x0945, 0x094A, 0x094B, 0x094C, 0x0949, 0x094D, // E1-E8
    0x093C, 0x0964, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, // E9-F0
    0x0966, 0x0967, 0x0968, 0x0969, 0x096A, 0x096B, 0x096C, 0x096D, // F1-F8
    0x096E, 0x096F,                                                 // F9-FA
};

// Byte followed by the nukta byte (or a second danda) standing for one character.
struct Pair {
    std::uint8_t first;
    std::uint8_t second;
    wchar_t character;
};

// None of these characters occurs in kTable, so no character has two encodings and the order of
// the entries does not matter. 0xA1 alone is U+0901, while 0xA1 0xE9 is U+0950.
constexpr Pair kPairs[] = {
    {0xA1, kNukta, 0x0950}, {0xA6, kNukta, 0x090C}, {0xA7, kNukta, 0x0961},   {0xAA, kNukta, 0x0960},
    {0xB3, kNukta, 0x0958}, {0xB4, kNukta, 0x0959}, {0xB5, kNukta, 0x095A},   {0xBA, kNukta, 0x095B},
    {0xBF, kNukta, 0x095C}, {0xC0, kNukta, 0x095D}, {0xC9, kNukta, 0x095E},   {0xDB, kNukta, 0x0962},
    {0xDC, kNukta, 0x0963}, {0xDF, kNukta, 0x0944}, {kDanda, kNukta, 0x093D}, {kDanda, kDanda, 0x0965},
};

// Bytes outside the table give 0 just like its gaps, so the caller needs a single test for every
// unassigned byte.
wchar_t TableCharacter(std::uint8_t b) { return b >= 0xA1 && b <= 0xFA ? kTable[b - 0xA1] : 0; }

} // namespace

bool IsciiDevanagariToWide(std::span<const std::uint8_t> bytes, std::wstring& text) {
    text.clear();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        if (b < 0x80) {
            text.push_back(static_cast<wchar_t>(b));
            continue;
        }
        const bool hasNext = i + 1 < bytes.size();
        // This must come before the table lookup, which would turn the second byte into a virama
        // or nukta of its own. 0xB3 0xE8 0xE8 becomes U+0915 U+094D U+200C.
        if (b == kHalant && hasNext && (bytes[i + 1] == kHalant || bytes[i + 1] == kNukta)) {
            // Explicit halant (no conjunct) and soft halant (half form).
            text.push_back(kVirama);
            text.push_back(bytes[i + 1] == kHalant ? kZwnj : kZwj);
            ++i;
            continue;
        }
        bool paired = false;
        if (hasNext) {
            for (const Pair& pair : kPairs) {
                if (pair.first == b && pair.second == bytes[i + 1]) {
                    text.push_back(pair.character);
                    ++i;
                    paired = true;
                    break;
                }
            }
        }
        if (paired) continue;
        const wchar_t ch = TableCharacter(b);
        if (ch == 0) return false;
        text.push_back(ch);
    }
    return true;
}

bool WideToIsciiDevanagari(std::wstring_view text, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        if (ch < 0x80) {
            bytes.push_back(static_cast<std::uint8_t>(ch));
            continue;
        }
        // A joiner can be encoded only straight after a virama; elsewhere neither list holds it
        // and the conversion fails.
        if (ch == kVirama && i + 1 < text.size() && (text[i + 1] == kZwnj || text[i + 1] == kZwj)) {
            bytes.push_back(kHalant);
            bytes.push_back(text[i + 1] == kZwnj ? kHalant : kNukta);
            ++i;
            continue;
        }
        bool found = false;
        for (const Pair& pair : kPairs) {
            if (pair.character == ch) {
                bytes.push_back(pair.first);
                bytes.push_back(pair.second);
                found = true;
                break;
            }
        }
        // ch is at least 0x80 here, so the zero gaps never match. U+0915 sits at index 18 and
        // gives 0xA1 + 18 = 0xB3.
        for (std::size_t k = 0; !found && k < kTable.size(); ++k) {
            if (kTable[k] == ch) {
                bytes.push_back(static_cast<std::uint8_t>(0xA1 + k));
                found = true;
            }
        }
        if (!found) return false;
    }
    return true;
}

std::wstring DecomposeDevanagariNukta(std::wstring_view text) {
    // Consonants of U+0958 to U+095F in order.
    static constexpr wchar_t kBases[] = {0x0915, 0x0916, 0x0917, 0x091C, 0x0921, 0x0922, 0x092B, 0x092F};
    std::wstring result;
    result.reserve(text.size());
    for (wchar_t ch : text) {
        // The index runs from 0 to 7: U+095B takes kBases[3] and becomes U+091C U+093C, so the
        // result can outgrow the reserved length.
        if (ch >= 0x0958 && ch <= 0x095F) {
            result.push_back(kBases[ch - 0x0958]);
            result.push_back(0x093C);
        } else {
            result.push_back(ch);
        }
    }
    return result;
}

} // namespace ztr

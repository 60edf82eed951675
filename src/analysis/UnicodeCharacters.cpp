/*
 * Decides whether the bytes at a position start a readable character and returns it as UTF-16
 * text. The UTF-8 path decodes strictly one code point at a time and gathers those that extend the
 * first into a cluster. The UTF-16 path brings the bytes into little-endian order, lets the
 * platform judge whether they look like text, and then takes one unit or a surrogate pair. Both
 * return nullopt when there is nothing to show.
 */
#include "analysis/UnicodeCharacters.h"

#include "encoding/CodePageConversion.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace ztr {

namespace {

struct CodePointRange {
    std::uint32_t first;
    std::uint32_t last;
};

// Sorted, so a binary search finds the range that could hold a code point.
constexpr CodePointRange kExtendingRanges[] = {
    {0x0300, 0x036F},   {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5},
    {0x05C7, 0x05C7},   {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x06DF, 0x06E4},
    {0x06E7, 0x06E8},   {0x06EA, 0x06ED}, {0x0900, 0x0903}, {0x093A, 0x094F}, {0x0951, 0x0957}, {0x0962, 0x0963},
    {0x0981, 0x0983},   {0x09BE, 0x09CD}, {0x09D7, 0x09D7}, {0x0A01, 0x0A03}, {0x0A3E, 0x0A4D}, {0x0ABE, 0x0ACD},
    {0x0B01, 0x0B03},   {0x0B3E, 0x0B4D}, {0x0B57, 0x0B57}, {0x0BBE, 0x0BCD}, {0x0C00, 0x0C04}, {0x0C3E, 0x0C56},
    {0x0D00, 0x0D03},   {0x0D3B, 0x0D4E}, {0x0E31, 0x0E4E}, {0x0EB1, 0x0ECD}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200D, 0x200D},   {0x20D0, 0x20FF}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF},
    {0xE0100, 0xE01EF},
};

constexpr std::uint32_t kZeroWidthJoiner = 0x200D;
constexpr std::uint32_t kUtf8CodePage = CP_UTF8;
constexpr std::size_t kUtf16TestBytes = 32;

struct Utf8CodePoint {
    std::uint32_t value = 0;
    std::size_t length = 0;
};

// One strict UTF-8 code point at the start of bytes. Overlong forms, surrogates and values
// above U+10FFFF are refused here as well as by the platform, whose strictness varies.
std::optional<Utf8CodePoint> DecodeUtf8CodePoint(std::span<const std::uint8_t> bytes) {
    // A zero byte counts as no character, so it also ends a cluster that is being gathered.
    if (bytes.empty() || bytes[0] == 0) return std::nullopt;
    const std::uint8_t lead = bytes[0];
    std::size_t length = 0;
    std::uint32_t value = 0;
    // The smallest value that needs this many bytes; anything below it is an overlong form. C1 81
    // gives 0x41, which is under 0x80 and refused.
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        return Utf8CodePoint{lead, 1};
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07u, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (bytes.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits. E2 82 AC starts with 2, becomes 0x82 and ends as
        // 0x20AC.
        value = (value << 6) | (bytes[i] & 0x3Fu);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    // Only the platform's verdict matters here; the text is dropped, and ExtractUtf8Cluster
    // converts the whole cluster later.
    std::wstring text;
    if (!DecodeCodePage(kUtf8CodePage, bytes.first(length), MB_ERR_INVALID_CHARS, text)) return std::nullopt;
    return Utf8CodePoint{value, length};
}

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

bool IsExtendingCodePoint(std::uint32_t codePoint) {
    const auto* end = std::end(kExtendingRanges);
    // Finds the first range that starts after the code point, so the one before it is the only
    // candidate. For 0x0400 that is 0x0300-0x036F, whose end is too low, so the answer is false;
    // 0x0301 steps back to the same range and is inside.
    const auto* it = std::upper_bound(std::begin(kExtendingRanges), end, codePoint,
                                      [](std::uint32_t cp, const CodePointRange& r) { return cp < r.first; });
    if (it == std::begin(kExtendingRanges)) return false;
    --it;
    return codePoint <= it->last;
}

std::optional<std::wstring> ExtractUtf8Cluster(std::span<const std::uint8_t> bytes) {
    const std::optional<Utf8CodePoint> first = DecodeUtf8CodePoint(bytes);
    if (!first) return std::nullopt;
    std::size_t length = first->length;
    std::uint32_t previous = first->value;
    while (length < bytes.size()) {
        const std::optional<Utf8CodePoint> next = DecodeUtf8CodePoint(bytes.subspan(length));
        // A joiner is in the table itself and so extends the cluster; whatever valid code point
        // follows it is then taken too. U+1F468 U+200D U+1F469 therefore stays together. A
        // malformed or cut-off sequence ends the cluster without spoiling what came before.
        if (!next || !(IsExtendingCodePoint(next->value) || previous == kZeroWidthJoiner)) break;
        length += next->length;
        previous = next->value;
    }
    std::wstring text;
    if (!DecodeCodePage(kUtf8CodePage, bytes.first(length), MB_ERR_INVALID_CHARS, text) || text.empty()) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::wstring> DecodeUtf16Character(std::span<const std::uint8_t> bytes, bool littleEndian) {
    if (bytes.size() < 2) return std::nullopt;
    // Up to 16 units are weighed though at most two are returned, so the same character can pass
    // or fail depending on the bytes after it.
    const std::size_t count = std::min(bytes.size(), kUtf16TestBytes);
    std::array<std::uint8_t, kUtf16TestBytes> buffer{};
    std::copy_n(bytes.begin(), count, buffer.begin());
    if (!littleEndian) {
        // From here on both byte orders are read as little-endian. An odd last byte has no partner
        // and stays where it is.
        for (std::size_t i = 0; i + 1 < count; i += 2) std::swap(buffer[i], buffer[i + 1]);
    }
    // The test reads whole units: give it an aligned copy.
    std::array<wchar_t, kUtf16TestBytes / 2> units{};
    std::memcpy(units.data(), buffer.data(), buffer.size());
    // Goes in as the tests to apply and comes back as their results; only the return value is
    // used.
    INT tests = IS_TEXT_UNICODE_ASCII16 | IS_TEXT_UNICODE_STATISTICS | IS_TEXT_UNICODE_CONTROLS;
    if (!IsTextUnicode(units.data(), static_cast<int>(count), &tests)) return std::nullopt;

    const std::uint32_t unit = buffer[0] | (static_cast<std::uint32_t>(buffer[1]) << 8);
    // A low surrogate cannot start a character: it is the second half of a pair.
    if (unit == 0 || IsLowSurrogate(unit)) return std::nullopt;
    if (!IsHighSurrogate(unit)) return std::wstring(1, static_cast<wchar_t>(unit));
    // With fewer than four bytes the second unit would be made partly or wholly of the buffer's
    // zero padding.
    if (count < 4) return std::nullopt;
    const std::uint32_t second = buffer[2] | (static_cast<std::uint32_t>(buffer[3]) << 8);
    if (!IsLowSurrogate(second)) return std::nullopt;
    return std::wstring{static_cast<wchar_t>(unit), static_cast<wchar_t>(second)};
}

} // namespace ztr

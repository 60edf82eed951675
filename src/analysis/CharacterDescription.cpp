/*
 * Turns a decoded character into display text: a name or the text itself, followed in parentheses
 * by its code points or its raw bytes. Both public functions first split the UTF-16 text into code
 * points and let the first of these decide the display form. They differ when no whole code point
 * starts the text: one returns the text unchanged, the other still appends the bytes. No state is
 * kept between calls.
 */
#include "analysis/CharacterDescription.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace ztr {

namespace {

constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code points up to the first broken surrogate.
std::vector<std::uint32_t> CodePoints(std::wstring_view text) {
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const wchar_t unit = text[i];
        if (IsLowSurrogate(unit)) break;
        if (IsHighSurrogate(unit)) {
            // A high surrogate counts only with a low one right after it; at the end of the text
            // or before another unit the scan stops and keeps the points found so far.
            if (i + 1 >= text.size() || !IsLowSurrogate(text[i + 1])) break;
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            points.push_back(0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                             (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00));
            i += 2;
        } else {
            points.push_back(unit);
            ++i;
        }
    }
    return points;
}

// Blanks and line breaks are invisible on their own, so they show by name.
const wchar_t* NameOf(std::uint32_t codePoint) {
    switch (codePoint) {
    case 0x0009:
        return L"TAB";
    case 0x000A:
        return L"LF";
    case 0x000B:
        return L"VT";
    case 0x000C:
        return L"FF";
    case 0x000D:
        return L"CR";
    case 0x0020:
        return L"Space";
    case 0x0085:
        return L"NEL";
    case 0x00A0:
        return L"NBSP";
    case 0x3000:
        return L"Ideographic Space";
    default:
        return nullptr;
    }
}

// The display form, or no value when the text does not start with a whole code point.
std::optional<std::wstring> DisplayForm(std::wstring_view text, const std::vector<std::uint32_t>& points) {
    // No points means that the text is empty or begins with a broken surrogate.
    if (points.empty()) return std::nullopt;
    // Only the first code point picks the name, so CR followed by LF displays as "CR" while
    // DescribeCharacter still lists both code points.
    if (const wchar_t* name = NameOf(points.front())) return std::wstring(name);
    return std::wstring(text);
}

void AppendHex(std::wstring& out, std::uint32_t value, int minimumDigits) {
    // Eight digits hold any 32-bit value.
    wchar_t digits[8];
    int count = 0;
    // Digits are collected lowest first and written out in reverse. The test comes last so that 0
    // still yields one digit.
    do {
        digits[count++] = kHexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    // Pads but never cuts: with a minimum of 4, 0x41 becomes 0041 and 0x1F600 keeps its five
    // digits.
    for (int i = count; i < minimumDigits; ++i) out += L'0';
    while (count > 0) out += digits[--count];
}

} // namespace

std::wstring DescribeCharacter(std::wstring_view text) {
    const std::vector<std::uint32_t> points = CodePoints(text);
    const std::optional<std::wstring> display = DisplayForm(text, points);
    if (!display) return std::wstring(text);
    std::wstring result = *display + L" (";
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) result += L' ';
        result += L"U+";
        AppendHex(result, points[i], 4);
    }
    result += L')';
    return result;
}

std::wstring DescribeEncodedCharacter(std::wstring_view text, std::span<const std::uint8_t> bytes,
                                      std::size_t byteCount) {
    const std::optional<std::wstring> display = DisplayForm(text, CodePoints(text));
    std::wstring result = display ? *display : std::wstring(text);
    result += L" (";
    // byteCount may exceed the bytes at hand, so the smaller of the two bounds the loop.
    const std::size_t count = std::min(byteCount, bytes.size());
    for (std::size_t i = 0; i < count; ++i) AppendHex(result, bytes[i], 2);
    result += L')';
    return result;
}

} // namespace ztr

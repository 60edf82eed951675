/*
 * Turns bytes at a position into the character they start with, and typed text back into bytes,
 * for UTF-8, both UTF-16 byte orders and a chosen encoding. Decoding just picks a decoder and maps
 * its failure to an empty string. Encoding runs in stages: decide whether the text is a list of
 * code points or the characters themselves, bring both to one UTF-16 string, check its surrogates,
 * convert it to the target bytes, and last compare their number with the space left. A stage that
 * fails ends the work with a status and no bytes.
 */
#include "analysis/InspectorCharacters.h"

#include "analysis/UnicodeCharacters.h"
#include "encoding/CharacterDecoding.h"
#include "encoding/TextEncoding.h"

#include <windows.h>

#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

namespace ztr {

namespace {

// "U+0065 U+0301" as its UTF-16 text; nothing unless the whole text is such a list.
std::optional<std::wstring> CodePointList(std::wstring_view text) {
    std::wstring out;
    std::size_t at = 0;
    bool any = false;
    while (at < text.size()) {
        if (text[at] == L' ') {
            ++at;
            continue;
        }
        // Needs "U+" and at least one more character; without the size test the reads past the
        // letter could leave the text.
        if (at + 2 >= text.size() || (text[at] != L'U' && text[at] != L'u') || text[at + 1] != L'+')
            return std::nullopt;
        at += 2;
        std::string digits;
        while (at < text.size() && text[at] != L' ') {
            // Must come before the cast to char, which would otherwise cut a wide character such
            // as U+0141 down to 0x41 and read it as the hex digit A.
            if (text[at] > 0x7F) return std::nullopt;
            digits += static_cast<char>(text[at++]);
        }
        std::uint32_t cp = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, 16);
        // The end test refuses a token with trailing junk such as "U+41G", the length test refuses
        // more than six digits even if they are leading zeros. Surrogate values are refused one by
        // one, so a pair can't be spelled as two code points.
        if (error != std::errc() || end != digits.data() + digits.size() || digits.size() > 6 || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        if (cp >= 0x10000) {
            // Splits a code point above U+FFFF into a surrogate pair: U+1F600 leaves 0xF600, whose
            // upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
            out += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(cp);
        }
        any = true;
    }
    if (!any) return std::nullopt;
    return out;
}

// Accepts a high surrogate only with a low one right after it and steps over both. A low surrogate
// met by the loop itself therefore has no partner.
bool WellFormedUtf16(std::wstring_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t u = text[i];
        if (u >= 0xDC00 && u <= 0xDFFF) return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        }
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> Utf8Bytes(std::wstring_view text) {
    // The first call just measures, the second fills. The length is passed explicitly, so no
    // terminator is counted, and an empty text makes the call return 0, which ends as no result.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::nullopt;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        reinterpret_cast<char*>(out.data()), size, nullptr, nullptr);
    return out;
}

} // namespace

// A decoder without a result and a decode marked invalid both come out as the empty string, so a
// caller has one case to test.
std::wstring InspectorCharacterText(InspectorCharacterKind kind, std::span<const std::uint8_t> bytes,
                                    EncodingId encoding) {
    switch (kind) {
    case InspectorCharacterKind::Utf8:
        return ExtractUtf8Cluster(bytes).value_or(std::wstring());
    case InspectorCharacterKind::Utf16Le:
    case InspectorCharacterKind::Utf16Be:
        return DecodeUtf16Character(bytes, kind == InspectorCharacterKind::Utf16Le).value_or(std::wstring());
    case InspectorCharacterKind::CurrentEncoding: {
        const DecodedChar decoded = DecodeCharacterAt(encoding, bytes);
        return decoded.valid ? decoded.text : std::wstring();
    }
    }
    return {};
}

InspectorEncoded EncodeInspectorCharacter(InspectorCharacterKind kind, std::wstring_view text, EncodingId encoding,
                                          std::uint64_t bytesLeft) {
    const InspectorEncoded invalid{InspectorEncodeStatus::Invalid, {}};
    // "U+" and a hex digit means code points, which must then be valid; anything else is the characters.
    const bool codePoints = text.size() > 2 && (text[0] == L'U' || text[0] == L'u') && text[1] == L'+' &&
                            text[2] < 0x80 && std::isxdigit(static_cast<unsigned char>(text[2]));
    const std::optional<std::wstring> listed = codePoints ? CodePointList(text) : std::nullopt;
    if (codePoints && !listed) return invalid;
    const std::wstring characters = listed ? *listed : std::wstring(text);
    if (characters.empty() || !WellFormedUtf16(characters)) return invalid;
    std::optional<std::vector<std::uint8_t>> bytes;
    switch (kind) {
    case InspectorCharacterKind::Utf8:
        bytes = Utf8Bytes(characters);
        break;
    case InspectorCharacterKind::Utf16Le:
    case InspectorCharacterKind::Utf16Be: {
        const bool little = kind == InspectorCharacterKind::Utf16Le;
        bytes.emplace();
        // The units keep their order and just the two bytes inside each one change places: U+00E9
        // becomes E9 00 in little-endian and 00 E9 in big-endian.
        for (const wchar_t unit : characters) {
            const auto low = static_cast<std::uint8_t>(unit & 0xFF);
            const auto high = static_cast<std::uint8_t>(unit >> 8);
            bytes->push_back(little ? low : high);
            bytes->push_back(little ? high : low);
        }
        break;
    }
    case InspectorCharacterKind::CurrentEncoding:
        bytes = EncodeText(characters, encoding);
        break;
    }
    // Gathers the failures of all the conversions above.
    if (!bytes || bytes->empty()) return invalid;
    if (bytes->size() > bytesLeft) return {InspectorEncodeStatus::TooFewBytes, {}};
    return {InspectorEncodeStatus::Ok, std::move(*bytes)};
}

} // namespace ztr

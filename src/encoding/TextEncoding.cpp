/*
 * Turns a text into the bytes of an encoding, or gives no value if the encoding cannot hold it
 * exactly. ASCII and UTF-16 are written directly. UTF-8 and ISCII are converted and then decoded
 * back for comparison, while the remaining encodings go through a Windows code page with best-fit
 * substitution turned off.
 */
#include "encoding/TextEncoding.h"

#include "encoding/CharacterDecoding.h"
#include "encoding/CodePageConversion.h"
#include "encoding/IsciiDevanagari.h"

#include <windows.h>

#include <algorithm>

namespace ztr {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Works unit by unit, so surrogates are copied as they stand. U+0915 gives 15 09 in little-endian
// order and 09 15 in big-endian order.
Bytes Utf16Bytes(std::wstring_view text, bool bigEndian) {
    Bytes bytes;
    bytes.reserve(text.size() * 2);
    for (wchar_t unit : text) {
        const auto low = static_cast<std::uint8_t>(unit & 0xFF);
        const auto high = static_cast<std::uint8_t>((unit >> 8) & 0xFF);
        bytes.push_back(bigEndian ? high : low);
        bytes.push_back(bigEndian ? low : high);
    }
    return bytes;
}

// Conversions without a default-character report may substitute silently; decoding the bytes
// back shows whether they still say what was asked.
bool DecodesBackTo(std::uint32_t codePage, const Bytes& bytes, std::uint32_t flags, std::wstring_view text,
                   bool foldNukta) {
    std::wstring decoded;
    if (!DecodeCodePage(codePage, bytes, flags, decoded)) return false;
    // Both sides are folded because ISCII has one byte sequence, 0xB3 0xE9, for U+0958 and for
    // U+0915 U+093C. A plain comparison would refuse one of the two spellings.
    if (foldNukta) return DecomposeDevanagariNukta(decoded) == DecomposeDevanagariNukta(text);
    return decoded == text;
}

std::uint32_t StrictCodePage(EncodingId encoding) {
    switch (encoding) {
    case EncodingId::ShiftJis:
        return 932;
    case EncodingId::Windows949:
        return 949;
    case EncodingId::EucKr:
        return kEucKrCodePage;
    case EncodingId::Big5:
        return 950;
    case EncodingId::Gbk:
        return 936;
    case EncodingId::Windows1258:
        return 1258;
    case EncodingId::Tis620:
        return 874;
    case EncodingId::Windows1250:
    case EncodingId::Windows1251:
    case EncodingId::Windows1252:
    case EncodingId::Windows1253:
        return EncodingCodePage(encoding);
    default:
        return 0;
    }
}

} // namespace

std::optional<Bytes> EncodeText(std::wstring_view text, EncodingId encoding) {
    if (text.empty()) return std::nullopt;
    switch (encoding) {
    case EncodingId::Ascii: {
        // Once this passes, narrowing each unit to a byte below loses nothing.
        if (std::any_of(text.begin(), text.end(), [](wchar_t u) { return u > 0x7F; })) return std::nullopt;
        return Bytes(text.begin(), text.end());
    }
    case EncodingId::Utf16Le:
        return Utf16Bytes(text, false);
    case EncodingId::Utf16Be:
        return Utf16Bytes(text, true);
    case EncodingId::Utf8: {
        auto bytes = EncodeCodePage(CP_UTF8, text, 0, false);
        // With no flags set, Windows encodes a lone surrogate as U+FFFD. Decoding gives U+FFFD
        // back, which differs from the text, so it is refused.
        if (!bytes || !DecodesBackTo(CP_UTF8, *bytes, MB_ERR_INVALID_CHARS, text, false)) return std::nullopt;
        return bytes;
    }
    case EncodingId::IsciiDevanagari: {
        auto bytes = EncodeCodePage(kIsciiDevanagariCodePage, text, 0, false);
        if (!bytes || !DecodesBackTo(kIsciiDevanagariCodePage, *bytes, 0, text, true)) return std::nullopt;
        return bytes;
    }
    default:
        break;
    }
    const std::uint32_t codePage = StrictCodePage(encoding);
    // Zero stands for an encoding without a code page here, and the caller gets no value.
    if (codePage == 0) return std::nullopt;
    auto bytes = EncodeCodePage(codePage, text, WC_NO_BEST_FIT_CHARS, true);
    // Code page 874 has characters beyond TIS-620, so its result is accepted only if every byte
    // belongs to the narrower set.
    if (bytes && encoding == EncodingId::Tis620 && !std::all_of(bytes->begin(), bytes->end(), IsTis620Byte))
        return std::nullopt;
    return bytes;
}

} // namespace ztr

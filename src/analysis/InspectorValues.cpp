/*
 * Turns the bytes at the inspected position into one display text per row. ComputeInspectorValues
 * fills the whole list with the unavailable text, then overwrites the rows the bytes can supply,
 * so a basic row that is skipped keeps that fallback. Integers are formatted here, characters pass
 * through the decoding and description helpers, and typed rows go through DecodeInspectorType,
 * whose status selects the value or a message. The functions share no state between calls.
 */
#include "analysis/InspectorValues.h"

#include "analysis/InspectorTypes.h"

#include "analysis/CharacterDescription.h"
#include "analysis/InspectorRows.h"
#include "analysis/UnicodeCharacters.h"
#include "encoding/CharacterDecoding.h"

#include <algorithm>
#include <span>

namespace ztr {

namespace {

constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";

// Folds the bytes in from the most significant down: 34 12 read as little endian takes index 1,
// then 0, giving 0x1234. The caller must ensure that bytes holds at least width entries; a width
// above 8 would push the first ones out of value.
std::uint64_t ReadUnsigned(std::span<const std::uint8_t> bytes, std::size_t width, bool littleEndian) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t index = littleEndian ? width - 1 - i : i;
        value = (value << 8) | bytes[index];
    }
    return value;
}

std::wstring& At(std::vector<std::wstring>& values, InspectorRow row) { return values[static_cast<std::size_t>(row)]; }

} // namespace

std::wstring FormatInspectorInteger(std::uint64_t value, unsigned byteCount) {
    std::wstring text = L"0x";
    // Starts at the top nibble, so leading zeros are kept: byteCount 2 gives shifts 12, 8, 4, 0
    // and thus four digits.
    for (int shift = static_cast<int>(byteCount) * 8 - 4; shift >= 0; shift -= 4) {
        // Shifting a 64-bit value by 64 or more is undefined, so digits beyond its width are
        // written as zero.
        text += shift < 64 ? kHexDigits[(value >> shift) & 0xF] : L'0';
    }
    text += L" / ";
    text += std::to_wstring(value);
    return text;
}

// The empty last text is the length word, so a LEB128 then reads "300 (2)".
InspectorTexts UniformInspectorTexts(std::wstring_view unavailableText) {
    const std::wstring text(unavailableText);
    return {text, text, text, text, L""};
}

std::wstring InspectorTypedValueText(InspectorType type, std::span<const std::uint8_t> bytes, bool littleEndian,
                                     const InspectorTexts& texts) {
    InspectorDecoded decoded = DecodeInspectorType(type, bytes, littleEndian);
    switch (decoded.status) {
    case InspectorDecodeStatus::Ok:
        break;
    case InspectorDecodeStatus::TooFewBytes:
        return texts.tooFewBytes;
    case InspectorDecodeStatus::InvalidTime:
        return texts.invalidTime;
    case InspectorDecodeStatus::OutOfRange:
        return texts.outOfRange;
    }
    if (type == InspectorType::ULeb128 || type == InspectorType::SLeb128) {
        decoded.text += L" (";
        if (!texts.length.empty()) decoded.text += texts.length + L" ";
        decoded.text += std::to_wstring(decoded.bytes) + L")";
    }
    // A member of a local is not moved implicitly on return, hence the explicit move.
    return std::move(decoded.text);
}

std::vector<std::wstring> ComputeInspectorValues(const InspectorRequest& request, std::wstring_view unavailableText) {
    return ComputeInspectorValues(request, UniformInspectorTexts(unavailableText));
}

std::vector<std::wstring> ComputeInspectorValues(const InspectorRequest& request, const InspectorTexts& texts) {
    std::vector<std::wstring> values(kInspectorRowCount, texts.unavailable);
    const std::span<const std::uint8_t> bytes(request.bytes.data(),
                                              std::min(request.bytes.size(), kInspectorRequestMaxBytes));
    // Leaves the typed rows at the unavailable text as well, rather than too few bytes, and
    // protects the bytes[0] reads below.
    if (bytes.empty()) return values;

    At(values, InspectorRow::Binary) = BitsText(bytes[0]);
    At(values, InspectorRow::UInt8) = FormatInspectorInteger(bytes[0], 1);

    struct IntegerRows {
        unsigned width;
        InspectorRow littleEndian;
        InspectorRow bigEndian;
    };
    constexpr IntegerRows kIntegerRows[] = {
        {2, InspectorRow::UInt16Le, InspectorRow::UInt16Be},
        {4, InspectorRow::UInt32Le, InspectorRow::UInt32Be},
        {8, InspectorRow::UInt64Le, InspectorRow::UInt64Be},
    };
    for (const IntegerRows& rows : kIntegerRows) {
        // Keeps ReadUnsigned within bounds: three bytes fill the 16-bit pair and leave the wider
        // rows unavailable.
        if (bytes.size() < rows.width) continue;
        At(values, rows.littleEndian) = FormatInspectorInteger(ReadUnsigned(bytes, rows.width, true), rows.width);
        At(values, rows.bigEndian) = FormatInspectorInteger(ReadUnsigned(bytes, rows.width, false), rows.width);
    }

    if (const auto cluster = ExtractUtf8Cluster(bytes)) At(values, InspectorRow::Utf8) = DescribeCharacter(*cluster);
    if (const auto unit = DecodeUtf16Character(bytes, true))
        At(values, InspectorRow::Utf16Le) = DescribeCharacter(*unit);
    if (const auto unit = DecodeUtf16Character(bytes, false))
        At(values, InspectorRow::Utf16Be) = DescribeCharacter(*unit);

    const DecodedChar decoded = DecodeCharacterAt(request.encoding, bytes);
    if (decoded.valid) {
        At(values, InspectorRow::CurrentEncoding) =
            DescribeEncodedCharacter(decoded.text, bytes, static_cast<std::size_t>(decoded.byteLength));
    }

    // Typed rows follow the basic ones in the order of kInspectorTypedRows, so that table and the
    // row numbering must stay in step. Each is overwritten, failures included.
    for (std::size_t i = 0; i < kInspectorTypedRows.size(); ++i)
        values[kInspectorBasicRowCount + i] =
            InspectorTypedValueText(kInspectorTypedRows[i].type, bytes, request.littleEndian, texts);
    return values;
}

} // namespace ztr

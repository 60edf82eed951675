#pragma once
// Single-character decoders of every encoding of the catalogue.
// A decoder reads only the bytes it is given, starting at the character to decode.

#include "encoding/EncodingCatalog.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ztr {

struct DecodedChar {
    std::wstring text;
    std::uint64_t byteLength = 0;
    bool valid = false;
};

using ByteSpan = std::span<const std::uint8_t>;
using BytePredicate = bool (*)(std::uint8_t);

bool IsShiftJisLead(std::uint8_t b);
bool IsShiftJisTrail(std::uint8_t b);
bool IsWindows949Lead(std::uint8_t b);
bool IsWindows949Trail(std::uint8_t b);
bool IsEucKrLead(std::uint8_t b);
bool IsEucKrTrail(std::uint8_t b);
bool IsBig5Lead(std::uint8_t b);
bool IsBig5Trail(std::uint8_t b);
bool IsGbkLead(std::uint8_t b);
bool IsGbkTrail(std::uint8_t b);
// Bytes TIS-620 defines; the Windows additions of code page 874 are outside.
bool IsTis620Byte(std::uint8_t b);

// Code page and byte classes of Windows949, EucKr, Big5 and Gbk; no value for the others.
struct DoubleByteScheme {
    std::uint32_t codePage;
    BytePredicate isLead;
    BytePredicate isTrail;
};
std::optional<DoubleByteScheme> DoubleByteSchemeFor(EncodingId encoding);

DecodedChar DecodeDoubleByte(ByteSpan bytes, std::uint32_t codePage, BytePredicate isLead, BytePredicate isTrail);
DecodedChar DecodeShiftJis(ByteSpan bytes);
// The single-byte code pages (Thai, Vietnamese, Windows-1250 to 1253) only; the text is not tested for visibility.
DecodedChar DecodeSingleByte(EncodingId encoding, std::uint8_t byte);
bool IsMark(EncodingId encoding, std::wstring_view text);
// The longest run of up to 8 bytes that forms exactly one visible Devanagari cluster.
DecodedChar DecodeIscii(ByteSpan bytes);

// The character starting at the first byte, as the data inspector shows it; always invalid for
// the Unicode encodings (shown by their own rows) and the entries without conversions.
DecodedChar DecodeCharacterAt(EncodingId encoding, ByteSpan bytes);

} // namespace ztr

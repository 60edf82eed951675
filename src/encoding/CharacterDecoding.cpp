/*
 * Decodes the single character at the front of a byte span and reports how many bytes it took.
 * DecodeCharacterAt picks the decoder by encoding family; the decoders check the shape of the
 * bytes, convert them through a code page and refuse text that shows nothing. A failure is
 * returned as a default DecodedChar. DecodeSingleByte is the looser building block beneath
 * DecodeWithMarks: it lets control characters and lone marks through, and its caller sorts them
 * out.
 */
#include "encoding/CharacterDecoding.h"

#include "encoding/CharacterClass.h"
#include "encoding/CodePageConversion.h"

#include <windows.h>

#include <algorithm>

namespace ztr {

namespace {

constexpr std::uint32_t kShiftJisCodePage = 932;
constexpr std::uint32_t kTis620CodePage = 874;
constexpr std::uint32_t kWindows1258CodePage = 1258;
constexpr std::size_t kMaxIsciiCharacterBytes = 8;

bool InRange(std::uint8_t b, std::uint8_t low, std::uint8_t high) { return b >= low && b <= high; }

DecodedChar Valid(std::wstring text, std::uint64_t length) { return DecodedChar{std::move(text), length, true}; }

// Converts the candidate bytes; valid only when the text shows something.
DecodedChar DecodeVisible(std::uint32_t codePage, ByteSpan candidate) {
    std::wstring text;
    // The lead and trail ranges test only the shape of the bytes. The strict flag makes invalid
    // ones fail here instead of turning into a substitute character.
    if (!DecodeCodePage(codePage, candidate, MB_ERR_INVALID_CHARS, text) || !IsVisibleText(text)) return {};
    return Valid(std::move(text), candidate.size());
}

// The combining Vietnamese tone marks: grave, acute, tilde, hook above and dot below.
bool IsWindows1258Mark(wchar_t u) { return u == 0x0300 || u == 0x0301 || u == 0x0303 || u == 0x0309 || u == 0x0323; }

DecodedChar DecodeWithMarks(EncodingId encoding, ByteSpan bytes) {
    if (bytes.empty()) return {};
    DecodedChar base = DecodeSingleByte(encoding, bytes[0]);
    // A mark with no base before it is not a character of its own.
    if (!base.valid || !IsVisibleText(base.text) || IsMark(encoding, base.text)) return {};
    // Marks are gathered until the first byte that is not one. In Windows-1258 the bytes 61 EC 62
    // give the letter a with U+0301 and a length of 2, and 62 is left for the next call.
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        const DecodedChar next = DecodeSingleByte(encoding, bytes[i]);
        if (!next.valid || !IsMark(encoding, next.text)) break;
        base.text += next.text;
        ++base.byteLength;
    }
    return base;
}

} // namespace

// The gap between the two ranges holds the single-byte half-width katakana.
bool IsShiftJisLead(std::uint8_t b) { return InRange(b, 0x81, 0x9F) || InRange(b, 0xE0, 0xFC); }
bool IsShiftJisTrail(std::uint8_t b) { return InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFC); }
bool IsWindows949Lead(std::uint8_t b) { return InRange(b, 0x81, 0xFE); }
bool IsWindows949Trail(std::uint8_t b) {
    return InRange(b, 0x41, 0x5A) || InRange(b, 0x61, 0x7A) || InRange(b, 0x81, 0xFE);
}
bool IsEucKrLead(std::uint8_t b) { return InRange(b, 0xA1, 0xFE); }
bool IsEucKrTrail(std::uint8_t b) { return InRange(b, 0xA1, 0xFE); }
bool IsBig5Lead(std::uint8_t b) { return InRange(b, 0x81, 0xFE); }
bool IsBig5Trail(std::uint8_t b) { return InRange(b, 0x40, 0x7E) || InRange(b, 0xA1, 0xFE); }
bool IsGbkLead(std::uint8_t b) { return InRange(b, 0x81, 0xFE); }
bool IsGbkTrail(std::uint8_t b) { return InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFE); }
// Code page 874 also assigns some bytes that TIS-620 leaves out, such as 0x80 and 0x85, so the
// conversion alone would accept them.
bool IsTis620Byte(std::uint8_t b) { return b < 0x80 || InRange(b, 0xA1, 0xDA) || InRange(b, 0xDF, 0xFB); }

std::optional<DoubleByteScheme> DoubleByteSchemeFor(EncodingId encoding) {
    switch (encoding) {
    case EncodingId::Windows949:
        return DoubleByteScheme{949, IsWindows949Lead, IsWindows949Trail};
    case EncodingId::EucKr:
        return DoubleByteScheme{kEucKrCodePage, IsEucKrLead, IsEucKrTrail};
    case EncodingId::Big5:
        return DoubleByteScheme{950, IsBig5Lead, IsBig5Trail};
    case EncodingId::Gbk:
        return DoubleByteScheme{936, IsGbkLead, IsGbkTrail};
    default:
        return std::nullopt;
    }
}

DecodedChar DecodeDoubleByte(ByteSpan bytes, std::uint32_t codePage, BytePredicate isLead, BytePredicate isTrail) {
    if (bytes.empty()) return {};
    std::size_t length = 1;
    if (isLead(bytes[0])) {
        // A lead byte at the very end of the span is invalid, so callers must supply at least two
        // bytes where the data has them.
        if (bytes.size() < 2 || !isTrail(bytes[1])) return {};
        length = 2;
    } else if (bytes[0] >= 0x80) {
        return {};
    }
    return DecodeVisible(codePage, bytes.first(length));
}

DecodedChar DecodeShiftJis(ByteSpan bytes) {
    if (bytes.empty()) return {};
    std::size_t length = 1;
    // Unlike DecodeDoubleByte, a high byte that is no lead goes on to the conversion alone: 0xB1
    // becomes the half-width katakana U+FF71.
    if (IsShiftJisLead(bytes[0])) {
        if (bytes.size() < 2 || !IsShiftJisTrail(bytes[1])) return {};
        length = 2;
    }
    return DecodeVisible(kShiftJisCodePage, bytes.first(length));
}

DecodedChar DecodeSingleByte(EncodingId encoding, std::uint8_t byte) {
    std::uint32_t codePage = 0;
    if (encoding == EncodingId::Tis620) {
        // Checked before converting because the code page covers more bytes than the encoding
        // does.
        if (!IsTis620Byte(byte)) return {};
        codePage = kTis620CodePage;
    } else if (encoding == EncodingId::Windows1258) {
        codePage = kWindows1258CodePage;
    } else if (encoding == EncodingId::Windows1250 || encoding == EncodingId::Windows1251 ||
               encoding == EncodingId::Windows1252 || encoding == EncodingId::Windows1253) {
        codePage = EncodingCodePage(encoding);
    } else {
        return {};
    }
    std::wstring text;
    if (!DecodeCodePage(codePage, ByteSpan(&byte, 1), MB_ERR_INVALID_CHARS, text)) return {};
    return Valid(std::move(text), 1);
}

bool IsMark(EncodingId encoding, std::wstring_view text) {
    if (text.empty()) return false;
    // Only the two encodings tested here have marks; for the others DecodeWithMarks stops after
    // one byte.
    if (encoding == EncodingId::Tis620) return IsNonSpacing(text.substr(0, 1));
    if (encoding == EncodingId::Windows1258) return IsWindows1258Mark(text[0]);
    return false;
}

DecodedChar DecodeIscii(ByteSpan bytes) {
    DecodedChar best;
    // Caps the length of a character, though the look-ahead below may still convert one byte more.
    const std::size_t limit = std::min(bytes.size(), kMaxIsciiCharacterBytes);
    std::wstring text;
    std::wstring longer;
    bool hasText = limit > 0 && DecodeCodePage(kIsciiDevanagariCodePage, bytes.first(1), 0, text);
    for (std::size_t k = 1; k <= limit; ++k) {
        // Without the error flag, as the platform's ISCII tables expect.
        const bool hasLonger =
            k < bytes.size() && DecodeCodePage(kIsciiDevanagariCodePage, bytes.first(k + 1), 0, longer);
        // A cut that separates a byte from the nukta or halant that completes it is no character
        // (a space then the first byte of OM would read as a space with a candrabindu).
        const bool splitsSequence = hasLonger && longer.compare(0, text.size(), text) != 0;
        // Every cut up to the limit is tried and the longest good one wins. If a consonant, a
        // vowel sign and another consonant convert to one unit each, cuts 1 and 2 pass, cut 3
        // holds two clusters, and the result is 2 bytes.
        if (hasText && !splitsSequence && IsVisibleText(text) && DevanagariClusterLength(text) == text.size())
            best = Valid(text, k);
        // The conversion of k + 1 bytes becomes the text of the next round, so each prefix is
        // converted only once. A failed one is passed over through `hasText`, since a longer cut
        // may still succeed.
        text.swap(longer);
        hasText = hasLonger;
    }
    return best;
}

DecodedChar DecodeCharacterAt(EncodingId encoding, ByteSpan bytes) {
    if (bytes.empty() || !IsKnownEncoding(encoding)) return {};
    switch (FamilyOf(encoding)) {
    case EncodingFamily::Ascii: {
        const std::uint8_t b = bytes[0];
        if (b >= 0x80) return {};
        std::wstring text(1, static_cast<wchar_t>(b));
        if (!IsVisibleText(text)) return {};
        return Valid(std::move(text), 1);
    }
    case EncodingFamily::ShiftJis:
        return DecodeShiftJis(bytes);
    case EncodingFamily::DoubleByte: {
        // Dereferenced unchecked: each encoding that FamilyOf places in this family needs a case
        // in DoubleByteSchemeFor.
        const DoubleByteScheme scheme = *DoubleByteSchemeFor(encoding);
        return DecodeDoubleByte(bytes, scheme.codePage, scheme.isLead, scheme.isTrail);
    }
    case EncodingFamily::CombiningMarks:
        return DecodeWithMarks(encoding, bytes);
    case EncodingFamily::Iscii:
        return DecodeIscii(bytes);
    // Families without a decoder here give the invalid result.
    default:
        return {};
    }
}

} // namespace ztr

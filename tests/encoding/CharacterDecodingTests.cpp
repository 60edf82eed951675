/*
 * Checks the conversion between bytes and text in both directions, and the small classifiers that
 * tell visible text from combining marks. Tables of cases drive the larger tests: decoding rows
 * pass through ExpectDecodes, while the encoding and ISCII tables loop in their own tests. Where
 * the result may depend on the platform's code pages, a test first asks the platform and skips if
 * there is nothing to compare. The ISCII converter is also called directly and run both ways, so
 * that an accepted byte sequence must come back unchanged.
 */
#include "encoding/CharacterClass.h"
#include "encoding/CharacterDecoding.h"
#include "encoding/CodePageConversion.h"
#include "encoding/IsciiDevanagari.h"
#include "encoding/TextEncoding.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace ztr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One decoding expectation. A row without text expects an invalid result and can leave out the
// length, because ExpectDecodes compares text and length only for rows that have text.
struct DecodeCase {
    EncodingId encoding;
    Bytes bytes;
    std::optional<std::wstring> text; // no value: invalid
    std::uint64_t length = 0;
};

// Formats bytes for failure messages. The buffer holds two digits, a space and the terminating
// null, exactly four characters, so {0x0A, 0xB3} becomes "0A B3 " with the trailing space kept.
std::string Hex(const Bytes& bytes) {
    std::string text;
    char buffer[4];
    for (std::uint8_t b : bytes) {
        snprintf(buffer, sizeof buffer, "%02X ", b);
        text += buffer;
    }
    return text;
}

// Decodes the first character of the bytes and compares it with the row. The trace names the
// encoding and bytes, since a failure would otherwise point at the same line here whichever row
// caused it.
void ExpectDecodes(const DecodeCase& c) {
    SCOPED_TRACE(::testing::Message() << "encoding " << static_cast<int>(c.encoding) << " bytes " << Hex(c.bytes));
    const DecodedChar decoded = DecodeCharacterAt(c.encoding, c.bytes);
    // A fatal assertion in a helper returns from the helper alone, so the loop over the table
    // still goes on to the following rows. It also keeps the text comparison from running on a
    // result of the wrong validity.
    ASSERT_EQ(decoded.valid, c.text.has_value());
    if (c.text) {
        EXPECT_EQ(decoded.text, *c.text);
        EXPECT_EQ(decoded.byteLength, c.length);
    }
}

TEST(CharacterDecoding, DecodesCharacterAtTable) {
    // The length counts the bytes of the first character, not of the input: TIS-620 A1 E9 A1 gives
    // the consonant with its tone mark and length 2, leaving the third byte alone. A mark without
    // a base, such as E9 by itself, is invalid, and so is a double-byte lead with a missing or
    // impossible trail. UTF-8 and UTF-16 rows expect invalid even for a plain letter, because this
    // function does not decode them.
    const DecodeCase cases[] = {
        {EncodingId::Ascii, {0x41}, L"A", 1},
        {EncodingId::Ascii, {0x20}, L" ", 1},
        {EncodingId::Ascii, {0x1F}, std::nullopt},
        {EncodingId::Ascii, {0x7F}, std::nullopt},
        {EncodingId::Ascii, {0x80}, std::nullopt},
        {EncodingId::Ascii, {}, std::nullopt},
        {EncodingId::ShiftJis, {0x82, 0xA0}, L"\u3042", 2},
        {EncodingId::ShiftJis, {0x83, 0x20}, std::nullopt},
        {EncodingId::ShiftJis, {0xB1}, L"\uFF71", 1},
        {EncodingId::ShiftJis, {0x82}, std::nullopt},
        {EncodingId::ShiftJis, {0x41, 0x42}, L"A", 1},
        {EncodingId::Windows949, {0x81, 0x41}, L"\uAC02", 2},
        {EncodingId::Windows949, {0xB0, 0xA1}, L"\uAC00", 2},
        {EncodingId::EucKr, {0x81, 0x41}, std::nullopt},
        {EncodingId::EucKr, {0xB0, 0xA1}, L"\uAC00", 2},
        {EncodingId::EucKr, {0xB0}, std::nullopt},
        {EncodingId::Big5, {0x41}, L"A", 1},
        {EncodingId::Big5, {0xA4, 0x40}, L"\u4E00", 2},
        {EncodingId::Gbk, {0xB0, 0xA1}, L"\u554A", 2},
        {EncodingId::Gbk, {0x0D}, std::nullopt},
        {EncodingId::Tis620, {0xA1, 0xE9}, L"\u0E01\u0E49", 2},
        {EncodingId::Tis620, {0xA1, 0xE9, 0xA1}, L"\u0E01\u0E49", 2},
        {EncodingId::Tis620, {0xE9}, std::nullopt},
        {EncodingId::Tis620, {0x80}, std::nullopt},
        {EncodingId::Tis620, {0xA0}, std::nullopt},
        {EncodingId::Windows1258, {0x61, 0xCC}, L"a\u0300", 2},
        {EncodingId::Windows1258, {0x61, 0xD2, 0x62}, L"a\u0309", 2},
        {EncodingId::Windows1258, {0xCC}, std::nullopt},
        {EncodingId::IsciiDevanagari, {0xB3, 0xE8, 0xB3, 0xDA}, L"\u0915\u094D\u0915\u093E", 4},
        {EncodingId::IsciiDevanagari, {0xB3, 0xDA, 0xB3}, L"\u0915\u093E", 2},
        {EncodingId::IsciiDevanagari, {0x41, 0x0A}, L"A", 1},
        {EncodingId::IsciiDevanagari, {0xA1, 0xE9}, L"\u0950", 2},
        {EncodingId::IsciiDevanagari, {0x5E}, L"^", 1},
        {EncodingId::IsciiDevanagari, {0xE8}, std::nullopt},
        {EncodingId::Utf8, {0x41}, std::nullopt},
        {EncodingId::Utf16Le, {0x41, 0x00}, std::nullopt},
        {EncodingId::Windows1251, {0x41}, L"A", 1},
        {EncodingId::Windows1251, {0xC0, 0xC1}, L"\u0410", 1},
        {EncodingId::Windows1252, {0x80}, L"\u20AC", 1},
        {EncodingId::Windows1253, {0xC1}, L"\u0391", 1},
        {EncodingId::Windows1250, {0xB9}, L"\u0105", 1},
    };
    for (const DecodeCase& c : cases) ExpectDecodes(c);
}

// Pairs that code page 950 rejects differ between platforms: find one with an ASCII trail byte.
std::optional<Bytes> RejectedBig5Pair(bool asciiTrail) {
    // Tries the pairs in ascending order and returns the first that the platform refuses, so the
    // result is stable on one machine but may differ on another.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            // The second condition picks the half of the trail range. With asciiTrail false, trail
            // 0x40 gives false != true and is skipped, while trail 0xA1 gives false != false and
            // is tried.
            if (!IsBig5Trail(static_cast<std::uint8_t>(trail)) || (asciiTrail != (trail <= 0x7E))) continue;
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            // An output size of 0 asks just for the needed length, so no buffer is required.
            // Without MB_ERR_INVALID_CHARS the platform could substitute a default character and
            // report success for a pair it does not know.
            if (MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, pair, 2, nullptr, 0) <= 0)
                return Bytes{static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)};
        }
    }
    return std::nullopt;
}

TEST(CharacterDecoding, DoubleByteRejectsPairsThePlatformRejects) {
    // Passing false asks for a trail byte above 0x7E. The trail has already passed IsBig5Trail, so
    // a refusal below does not come from the trail check.
    const std::optional<Bytes> pair = RejectedBig5Pair(false);
    // The skip returns from the test at once, which keeps the empty optional from being
    // dereferenced on the next line.
    if (!pair) GTEST_SKIP() << "code page 950 of this platform accepts every Big5 pair";
    EXPECT_FALSE(DecodeDoubleByte(*pair, 950, IsBig5Lead, IsBig5Trail).valid);
    // A lead byte without its trail is invalid rather than read past the span.
    EXPECT_FALSE(DecodeDoubleByte(Bytes{0xA4}, 950, IsBig5Lead, IsBig5Trail).valid);
}

// Lengths are counted in characters of the string and cover the first cluster only. Zero means
// that no cluster starts there, either because the text is empty or because it begins with a
// dependent sign.
TEST(CharacterDecoding, DevanagariClusters) {
    EXPECT_EQ(DevanagariClusterLength(L""), 0u);
    EXPECT_EQ(DevanagariClusterLength(L"\u0915"), 1u);
    // The virama U+094D joins the following consonant to the cluster: consonant, virama, consonant
    // makes 3.
    EXPECT_EQ(DevanagariClusterLength(L"\u0915\u094D\u0915"), 3u);
    // A joiner U+200D between the virama and the next consonant does not break the conjunct, it
    // just adds one to the length.
    EXPECT_EQ(DevanagariClusterLength(L"\u0915\u094D\u200D\u0915"), 4u);
    EXPECT_EQ(DevanagariClusterLength(L"\u093E\u0915"), 0u);
    // Without a virama the second consonant starts a new cluster, so the count stops after the
    // vowel sign.
    EXPECT_EQ(DevanagariClusterLength(L"\u0915\u093E\u0915"), 2u);
    EXPECT_EQ(DevanagariClusterLength(L"\u0915\u094D\u0937\u093F"), 4u); // conjunct with a vowel sign
    // A virama at the end of the text still belongs to its consonant, although there is nothing to
    // join.
    EXPECT_EQ(DevanagariClusterLength(L"\u0915\u094D"), 2u);
    EXPECT_EQ(DevanagariClusterLength(L"ab"), 1u);
}

TEST(CharacterDecoding, Classification) {
    EXPECT_FALSE(IsVisibleText(L""));
    EXPECT_FALSE(IsVisibleText(L"\r\n"));
    // One visible character is enough: the control character before it does not make the whole
    // text invisible.
    EXPECT_TRUE(IsVisibleText(L"\r!"));
    EXPECT_TRUE(IsNonSpacing(L"\u0301"));
    EXPECT_TRUE(IsNonSpacing(L"\u0E49"));
    EXPECT_FALSE(IsNonSpacing(L"a"));
    // Spacing accents stand on their own even where the platform types them as diacritics.
    EXPECT_FALSE(IsNonSpacing(L"^"));
    EXPECT_FALSE(IsNonSpacing(L"`"));
    EXPECT_FALSE(IsNonSpacing(L"\u00B4"));
    EXPECT_FALSE(IsNonSpacing(L"\u00E9")); // accented letters are letters
    EXPECT_FALSE(IsNonSpacing(L"\u1EBF"));
    // These calls take a code point rather than a string, so U+E0100, which does not fit in one
    // 16-bit character, can be passed whole. The joiner U+200D counts as combining too, while
    // U+0370 is the first value after the block of combining diacritical marks and must not.
    EXPECT_TRUE(IsCombiningCodePoint(0x0300));
    EXPECT_TRUE(IsCombiningCodePoint(0x200D));
    EXPECT_TRUE(IsCombiningCodePoint(0xE0100));
    EXPECT_FALSE(IsCombiningCodePoint(0x0370));
    EXPECT_FALSE(IsCombiningCodePoint(0x0E49)); // Thai marks are found by their character type
}

// Encoding is all or nothing: one character that the target cannot hold refuses the whole text.
TEST(TextEncoding, EncodeTextTable) {
    struct Case {
        const wchar_t* text;
        EncodingId encoding;
        std::optional<Bytes> bytes;
    };
    // No value means refusal. The letter "a" before a lone surrogate yields no partial UTF-8
    // output, whereas UTF-16 LE writes the same kind of surrogate as it stands, low byte first:
    // D800 becomes 00 D8. The last row uses a number outside the catalog, which must be refused
    // instead of falling back to another encoding.
    const Case cases[] = {
        {L"\u00C4", EncodingId::Ascii, std::nullopt},
        {L"\u00C4", EncodingId::Utf16Be, Bytes{0x00, 0xC4}},
        {L"\u00C4", EncodingId::Utf16Le, Bytes{0xC4, 0x00}},
        {L"\u00C4", EncodingId::ShiftJis, std::nullopt}, // no best-fit replacement
        {L"Az~", EncodingId::Ascii, Bytes{0x41, 0x7A, 0x7E}},
        {L"\u00E9", EncodingId::Utf8, Bytes{0xC3, 0xA9}},
        {L"\U0001F600", EncodingId::Utf8, Bytes{0xF0, 0x9F, 0x98, 0x80}},
        {L"\xD800", EncodingId::Utf8, std::nullopt}, // a lone surrogate would become U+FFFD
        {L"a\xDC00", EncodingId::Utf8, std::nullopt},
        {L"\xD800", EncodingId::Utf16Le, Bytes{0x00, 0xD8}},
        {L"\u3042", EncodingId::ShiftJis, Bytes{0x82, 0xA0}},
        {L"\uAC00", EncodingId::EucKr, Bytes{0xB0, 0xA1}},
        {L"\uB620", EncodingId::EucKr, std::nullopt}, // only Windows-949 holds it
        {L"\uB620", EncodingId::Windows949, Bytes{0x8C, 0x63}},
        {L"\u4E00", EncodingId::Big5, Bytes{0xA4, 0x40}},
        {L"\u554A", EncodingId::Gbk, Bytes{0xB0, 0xA1}},
        {L"\u0E01", EncodingId::Tis620, Bytes{0xA1}},
        {L"\u20AC", EncodingId::Tis620, std::nullopt}, // code page 874 puts it at 0x80
        {L"a\u0300", EncodingId::Windows1258, Bytes{0x61, 0xCC}},
        {L"\u0915\u093E", EncodingId::IsciiDevanagari, Bytes{0xB3, 0xDA}},
        {L"\u20AC", EncodingId::IsciiDevanagari, std::nullopt},
        {L"\u0E01", EncodingId::IsciiDevanagari, std::nullopt},
        {L"\u0159", EncodingId::Windows1250, Bytes{0xF8}},
        {L"\u0410\u044F", EncodingId::Windows1251, Bytes{0xC0, 0xFF}},
        {L"\u03A9", EncodingId::Windows1253, Bytes{0xD9}},
        {L"\u20ACx", EncodingId::Windows1252, Bytes{0x80, 0x78}},
        {L"\u0410", EncodingId::Windows1252, std::nullopt}, // no best fit: Cyrillic is not Western
        {L"\u03A9", EncodingId::Windows1251, std::nullopt},
        {L"x", static_cast<EncodingId>(99), std::nullopt},
    };
    for (const Case& c : cases) {
        // Whole optionals are compared, so a refusal and a successful but empty byte vector would
        // count as different.
        EXPECT_EQ(EncodeText(c.text, c.encoding), c.bytes) << "encoding " << static_cast<int>(c.encoding);
    }
    // Empty text is refused in each encoding, including those that could trivially write zero
    // bytes.
    for (std::uint32_t n = 0; n < kEncodingCount; ++n) {
        EXPECT_EQ(EncodeText(L"", static_cast<EncodingId>(n)), std::nullopt) << n;
    }
}

// ISCII sequences whose bytes decode to something else than the text are refused.
TEST(TextEncoding, IsciiRefusesTextItCannotReproduce) {
    // The byte 0xE9 is the nukta, but after certain bytes it selects another character instead.
    // Encoding the two characters one by one would therefore change the text.
    EXPECT_EQ(EncodeText(L"\u093F\u093C", EncodingId::IsciiDevanagari), std::nullopt); // would read back as U+0962
    // The danda is the single byte 0xEA, and EA EA reads as the double danda, so two separate
    // dandas have no spelling of their own.
    EXPECT_EQ(EncodeText(L"\u0964\u0964", EncodingId::IsciiDevanagari), std::nullopt); // would read back as U+0965
    // The joiner has no byte of its own. It is written as 0xE9 after a virama, as in B3 E8 E9
    // below, and so cannot stand alone.
    EXPECT_EQ(EncodeText(L"\u200D", EncodingId::IsciiDevanagari), std::nullopt);
    // Both spellings of a nukta letter find the same bytes.
    const auto precomposed = EncodeText(L"\u0958", EncodingId::IsciiDevanagari);
    // Needed before the comparison: two refusals would also compare equal.
    ASSERT_TRUE(precomposed);
    EXPECT_EQ(EncodeText(L"\u0915\u093C", EncodingId::IsciiDevanagari), precomposed);
}

// The converter used where the platform has no ISCII code page; tested directly on every platform.
TEST(IsciiDevanagari, ConverterTable) {
    struct Case {
        Bytes bytes;
        const wchar_t* text; // null: the bytes are refused
    };
    // The meaning of E8 and E9 depends on the byte before them. In B3 E8 E8 the first E8 is the
    // virama and the second becomes U+200C; in B3 E9 the nukta merges into U+0958, but after C2 it
    // stays a separate U+093C. EF is refused even with a byte behind it.
    const Case cases[] = {
        {{0x41, 0xA4, 0xB3, 0xD8, 0xFA}, L"A\u0905\u0915\u0939\u096F"},
        {{0xB3, 0xE9}, L"\u0958"},
        {{0xC9, 0xE9}, L"\u095E"},
        {{0xA1, 0xE9}, L"\u0950"},
        {{0xEA, 0xEA}, L"\u0965"},
        {{0xEA, 0xE9}, L"\u093D"},
        {{0xB3, 0xE8, 0xE8}, L"\u0915\u094D\u200C"},
        {{0xB3, 0xE8, 0xE9}, L"\u0915\u094D\u200D"},
        {{0xCE, 0xD0, 0xE7}, L"\u095F\u0931\u0949"},
        {{0xC2, 0xE9}, L"\u0924\u093C"},
        {{0xD9}, nullptr},
        {{0xEB}, nullptr},
        {{0xEF, 0x42}, nullptr},
        {{0x80}, nullptr},
        {{0xFF}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.bytes));
        std::wstring text;
        ASSERT_EQ(IsciiDevanagariToWide(c.bytes, text), c.text != nullptr);
        // Refused rows carry a null pointer, which must not reach the string comparison below.
        if (!c.text) continue;
        EXPECT_EQ(text, c.text);
        Bytes back;
        // Accepted rows must also work backwards: B3 E9 reads as U+0958, and that one character
        // has to give both bytes again.
        ASSERT_TRUE(WideToIsciiDevanagari(text, back));
        EXPECT_EQ(back, c.bytes);
    }
    // Every assigned single byte reads back as itself.
    for (int b = 0xA1; b <= 0xFA; ++b) {
        const Bytes one{static_cast<std::uint8_t>(b)};
        std::wstring text;
        // Bytes with no character by themselves, such as 0xD9 and 0xEB, are passed over, not
        // counted as failures.
        if (!IsciiDevanagariToWide(one, text)) continue;
        Bytes back;
        ASSERT_TRUE(WideToIsciiDevanagari(text, back)) << b;
        EXPECT_EQ(back, one) << b;
    }
}

TEST(CodePages, MissingCodePagesHaveStandIns) {
    // Whatever the platform offers, the Korean and Devanagari conversions work.
    std::wstring text;
    EXPECT_TRUE(DecodeCodePage(kEucKrCodePage, Bytes{0xB0, 0xA1}, MB_ERR_INVALID_CHARS, text));
    EXPECT_EQ(text, L"\uAC00");
    // Windows-949 reads 81 41 as U+AC02, but the pair lies outside EUC-KR and must be refused
    // here.
    EXPECT_FALSE(DecodeCodePage(kEucKrCodePage, Bytes{0x81, 0x41}, MB_ERR_INVALID_CHARS, text));
    // The flags are 0 because the Windows conversion call accepts no flags for the ISCII code
    // pages.
    EXPECT_TRUE(DecodeCodePage(kIsciiDevanagariCodePage, Bytes{0xB3}, 0, text));
    EXPECT_EQ(text, L"\u0915");
}

} // namespace
} // namespace ztr

namespace ztr {
namespace {

// Where the platform has the code pages, the stand-ins must agree with it.
TEST(CodePages, StandInsAgreeWithThePlatform) {
    const bool iscii = IsValidCodePage(kIsciiDevanagariCodePage) != FALSE;
    const bool eucKr = IsValidCodePage(kEucKrCodePage) != FALSE;
    if (!iscii && !eucKr) GTEST_SKIP() << "this platform has neither code page 57002 nor 51949 to compare with";
    if (iscii) {
        for (int b = 0xA1; b <= 0xFA; ++b) {
            const Bytes one{static_cast<std::uint8_t>(b)};
            std::wstring ours;
            // Bytes that the converter refuses are not compared with the platform.
            if (!IsciiDevanagariToWide(one, ours)) continue;
            wchar_t theirs[8] = {};
            const int count = MultiByteToWideChar(kIsciiDevanagariCodePage, 0,
                                                  reinterpret_cast<const char*>(one.data()), 1, theirs, 8);
            // A failed platform call returns 0 and is compared as an empty string, so it shows up
            // as a mismatch.
            EXPECT_EQ(ours, std::wstring(theirs, count > 0 ? count : 0)) << b;
        }
    }
    if (eucKr) {
        // Steps of 3 and 5 take a sample of 32 leads by 19 trails, 608 pairs, instead of the full
        // square.
        for (int lead = 0xA1; lead <= 0xFE; lead += 3) {
            for (int trail = 0xA1; trail <= 0xFE; trail += 5) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                wchar_t viaEucKr[4] = {}, via949[4] = {};
                // Both sides are platform conversions here: within A1 to FE, code page 949 must
                // give what 51949 gives. A pair that both refuse compares as two empty strings and
                // passes.
                const int a = MultiByteToWideChar(kEucKrCodePage, MB_ERR_INVALID_CHARS, pair, 2, viaEucKr, 4);
                const int b = MultiByteToWideChar(kWindows949CodePage, MB_ERR_INVALID_CHARS, pair, 2, via949, 4);
                EXPECT_EQ(std::wstring(viaEucKr, a > 0 ? a : 0), std::wstring(via949, b > 0 ? b : 0))
                    << lead << " " << trail;
            }
        }
    }
}

} // namespace
} // namespace ztr

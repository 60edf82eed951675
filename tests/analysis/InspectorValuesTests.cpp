/*
 * Checks the text that an inspector shows for the bytes at a position, both as a whole and through
 * the helpers behind it. A table of byte strings goes through ComputeInspectorValues, which
 * returns one string per row or the caller's placeholder where a row has no value. Further tests
 * call the parts directly: UTF-8 cluster extraction, UTF-16 decoding, character descriptions, the
 * range test for extending code points and integer formatting. The UTF-16 expectations depend on
 * IsTextUnicode, so table cases that rely on it ask the platform first and are skipped when it
 * says no.
 */
#include "analysis/CharacterDescription.h"
#include "analysis/InspectorRows.h"
#include "analysis/InspectorValues.h"
#include "analysis/UnicodeCharacters.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ztr {
namespace {

// Passed to ComputeInspectorValues as the placeholder and expected back unchanged, so the tables
// show where a row has no value.
constexpr const wchar_t* N = L"n/a";

using Bytes = std::vector<std::uint8_t>;

// Rows 10 and 11 show a value only where the platform's text heuristic accepts the bytes; a case
// that expects a value there, or that tests a decoding rule behind the heuristic, names the byte
// order whose acceptance it relies on.
enum class TextTest { None, LittleEndian, BigEndian };

// One input with its expected rows. The name becomes part of the test's name, so it must be unique
// in the table and hold only letters, digits and underscores.
struct InspectorCase {
    const char* name;
    Bytes bytes;
    EncodingId encoding;
    TextTest needs;
    // Plain pointers are enough because they are compared with std::wstring, which compares the
    // text and not the address. An entry left out of an initializer would be a null pointer and
    // not N, so a case has to spell out each row.
    std::array<const wchar_t*, kInspectorBasicRowCount> expected; // the typed rows are checked against Python
};

// Runs the platform's test on at most the first 32 bytes. The bytes are copied into a wchar_t
// array so that IsTextUnicode gets aligned units, and writing them through a byte pointer keeps
// their order.
bool PlatformSeesUtf16Text(const Bytes& bytes, bool littleEndian) {
    std::array<wchar_t, 16> units{};
    const std::size_t count = std::min<std::size_t>(bytes.size(), 32);
    auto* raw = reinterpret_cast<std::uint8_t*>(units.data());
    std::copy_n(bytes.begin(), count, raw);
    // IsTextUnicode is asked about little-endian units, so big-endian input has the two bytes of
    // each unit exchanged first: 00 48 becomes 48 00, which reads as U+0048. An odd last byte
    // stays where it is.
    if (!littleEndian) {
        for (std::size_t i = 0; i + 1 < count; i += 2) std::swap(raw[i], raw[i + 1]);
    }
    // The flags go in as the tests to run and come back as their results, so the variable must be
    // writable and set anew for each call. Only the return value is used here.
    INT tests = IS_TEXT_UNICODE_ASCII16 | IS_TEXT_UNICODE_STATISTICS | IS_TEXT_UNICODE_CONTROLS;
    return IsTextUnicode(units.data(), static_cast<int>(count), &tests) != FALSE;
}

// The rows run in this order: binary, one byte, then 2, 4 and 8 bytes, each little-endian before
// big-endian, then UTF-8, UTF-16 little-endian, UTF-16 big-endian and the current encoding. For 41
// 42 the two-byte rows give 0x4241 and 0x4142. An integer row needs its full width, so a lone FF
// fills only the first two. In the surrogate case 3D D8 00 DE reads as D83D DE00, which is 0x10000
// + (0x3D << 10) + 0x200 = U+1F600.
const InspectorCase kCases[] = {
    {"Integers",
     {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48},
     EncodingId::Ascii,
     TextTest::None,
     {L"0b0100_0001", L"0x41 / 65", L"0x4241 / 16961", L"0x4142 / 16706", L"0x44434241 / 1145258561",
      L"0x41424344 / 1094861636", L"0x4847464544434241 / 5208208757389214273",
      L"0x4142434445464748 / 4702394921427289928", L"A (U+0041)", N, N, L"A (41)"}},
    {"AllOnes",
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
     EncodingId::Ascii,
     TextTest::None,
     {L"0b1111_1111", L"0xFF / 255", L"0xFFFF / 65535", L"0xFFFF / 65535", L"0xFFFFFFFF / 4294967295",
      L"0xFFFFFFFF / 4294967295", L"0xFFFFFFFFFFFFFFFF / 18446744073709551615",
      L"0xFFFFFFFFFFFFFFFF / 18446744073709551615", N, N, N, N}},
    {"LastByteOfDocument",
     {0xFF},
     EncodingId::Ascii,
     TextTest::None,
     {L"0b1111_1111", L"0xFF / 255", N, N, N, N, N, N, N, N, N, N}},
    {"NoDocument", {}, EncodingId::ShiftJis, TextTest::None, {N, N, N, N, N, N, N, N, N, N, N, N}},
    {"Spaces",
     {0x20, 0x00, 0x20, 0x00},
     EncodingId::Ascii,
     TextTest::LittleEndian,
     {L"0b0010_0000", L"0x20 / 32", L"0x0020 / 32", L"0x2000 / 8192", L"0x00200020 / 2097184",
      L"0x20002000 / 536879104", N, N, L"Space (U+0020)", L"Space (U+0020)", N, L"Space (20)"}},
    {"CombiningAccentThenLetter",
     {0x65, 0xCC, 0x81, 0x41},
     EncodingId::Utf8,
     TextTest::None,
     {L"0b0110_0101", L"0x65 / 101", L"0xCC65 / 52325", L"0x65CC / 26060", L"0x4181CC65 / 1099025509",
      L"0x65CC8141 / 1707901249", N, N, L"e\u0301 (U+0065 U+0301)", N, N, N}},
    {"ZwjSequenceThenLetter",
     {0xF0, 0x9F, 0x91, 0xA9, 0xE2, 0x80, 0x8D, 0xF0, 0x9F, 0x92, 0xBB, 0x41},
     EncodingId::Utf8,
     TextTest::None,
     {L"0b1111_0000", L"0xF0 / 240", L"0x9FF0 / 40944", L"0xF09F / 61599", L"0xA9919FF0 / 2844893168",
      L"0xF09F91A9 / 4036989353", L"0xF08D80E2A9919FF0 / 17333652251814764528",
      L"0xF09F91A9E2808DF0 / 17338737249235275248", L"\U0001F469\u200D\U0001F4BB (U+1F469 U+200D U+1F4BB)", N, N, N}},
    {"SkinToneModifier",
     {0xF0, 0x9F, 0x91, 0x8D, 0xF0, 0x9F, 0x8F, 0xBD},
     EncodingId::Utf8,
     TextTest::None,
     {L"0b1111_0000", L"0xF0 / 240", L"0x9FF0 / 40944", L"0xF09F / 61599", L"0x8D919FF0 / 2375131120",
      L"0xF09F918D / 4036989325", L"0xBD8F9FF08D919FF0 / 13659312050354102256",
      L"0xF09F918DF09F8FBD / 17338737129213104061", L"\U0001F44D\U0001F3FD (U+1F44D U+1F3FD)", N, N, N}},
    {"EncodedSurrogateInUtf8",
     {0xED, 0xA0, 0x80},
     EncodingId::Ascii,
     TextTest::None,
     {L"0b1110_1101", L"0xED / 237", L"0xA0ED / 41197", L"0xEDA0 / 60832", N, N, N, N, N, N, N, N}},
    {"Utf16SurrogatePair",
     {0x3D, 0xD8, 0x00, 0xDE, 0x0D, 0x00, 0x0A, 0x00},
     EncodingId::Ascii,
     TextTest::LittleEndian,
     {L"0b0011_1101", L"0x3D / 61", L"0xD83D / 55357", L"0x3DD8 / 15832", L"0xDE00D83D / 3724597309",
      L"0x3DD800DE / 1037566174", L"0x000A000DDE00D83D / 2814809326278717", L"0x3DD800DE0D000A00 / 4456312784983951872",
      L"= (U+003D)", L"\U0001F600 (U+1F600)", N, L"= (3D)"}},
    {"Utf16LoneLowSurrogate",
     {0x00, 0xDC, 0x0D, 0x00, 0x0A, 0x00, 0x41, 0x00},
     EncodingId::Ascii,
     TextTest::LittleEndian,
     {L"0b0000_0000", L"0x00 / 0", L"0xDC00 / 56320", L"0x00DC / 220", L"0x000DDC00 / 908288", L"0x00DC0D00 / 14421248",
      L"0x0041000A000DDC00 / 18295916436773888", L"0x00DC0D000A004100 / 61938788695294208", N, N, N, N}},
    {"Utf16HighSurrogateWithoutLow",
     {0x3D, 0xD8, 0x3D, 0xD8, 0x0D, 0x00, 0x0A, 0x00},
     EncodingId::Ascii,
     TextTest::LittleEndian,
     {L"0b0011_1101", L"0x3D / 61", L"0xD83D / 55357", L"0x3DD8 / 15832", L"0xD83DD83D / 3627931709",
      L"0x3DD83DD8 / 1037581784", L"0x000A000DD83DD83D / 2814809229613117", L"0x3DD83DD80D000A00 / 4456379829423442432",
      L"= (U+003D)", N, N, L"= (3D)"}},
    {"BigEndianText",
     {0x00, 0x48, 0x00, 0x65, 0x00, 0x6C, 0x00, 0x6C, 0x00, 0x6F},
     EncodingId::Ascii,
     TextTest::BigEndian,
     {L"0b0000_0000", L"0x00 / 0", L"0x4800 / 18432", L"0x0048 / 72", L"0x65004800 / 1694517248",
      L"0x00480065 / 4718693", L"0x6C006C0065004800 / 7782338905046534144", L"0x00480065006C006C / 20266632121942124",
      N, N, L"H (U+0048)", N}},
    {"ShiftJisHiragana",
     {0x82, 0xA0},
     EncodingId::ShiftJis,
     TextTest::None,
     {L"0b1000_0010", L"0x82 / 130", L"0xA082 / 41090", L"0x82A0 / 33440", N, N, N, N, N, N, N, L"\u3042 (82A0)"}},
    {"ThaiConsonantWithToneMark",
     {0xA1, 0xE9},
     EncodingId::Tis620,
     TextTest::None,
     {L"0b1010_0001", L"0xA1 / 161", L"0xE9A1 / 59809", L"0xA1E9 / 41449", N, N, N, N, N, N, N,
      L"\u0E01\u0E49 (A1E9)"}},
    {"TabThenLetter",
     {0x09, 0x41},
     EncodingId::Ascii,
     TextTest::None,
     {L"0b0000_1001", L"0x09 / 9", L"0x4109 / 16649", L"0x0941 / 2369", N, N, N, N, L"TAB (U+0009)", N, N, N}},
};

class InspectorValuesTable : public testing::TestWithParam<InspectorCase> {};

TEST_P(InspectorValuesTable, GivesTheTwelveTexts) {
    const InspectorCase& c = GetParam();
    // The check uses the same byte order as the row that should show a value. Skipping keeps a
    // platform whose heuristic answers differently from being reported as a failure.
    if (c.needs != TextTest::None && !PlatformSeesUtf16Text(c.bytes, c.needs == TextTest::LittleEndian)) {
        GTEST_SKIP() << "IsTextUnicode rejects these bytes here, so the UTF-16 row cannot show a value";
    }
    const std::vector<std::wstring> values = ComputeInspectorValues({0x100, c.encoding, c.bytes}, N);
    // Stops the test on a wrong size, because the loop below indexes the result without a check.
    // Rows past kInspectorBasicRowCount are counted here but their texts are not compared.
    ASSERT_EQ(values.size(), kInspectorRowCount);
    for (std::size_t row = 0; row < kInspectorBasicRowCount; ++row) {
        EXPECT_EQ(values[row], c.expected[row]) << "row " << (row + 1) << " (" << kInspectorRowLabelKeys[row] << ")";
    }
}

// The lambda turns each case's name into the test suffix, so a failure is listed as, for example,
// Cases/InspectorValuesTable.GivesTheTwelveTexts/Spaces and not under a bare index.
INSTANTIATE_TEST_SUITE_P(Cases, InspectorValuesTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<InspectorCase>& info) { return info.param.name; });

TEST(InspectorValues, ControlCharacterRowUsesItsName) {
    // The current-encoding row names blanks too, with the bytes instead of code points.
    const auto values = ComputeInspectorValues({0, EncodingId::Ascii, {0x09}}, N);
    EXPECT_EQ(values[static_cast<std::size_t>(InspectorRow::Utf8)], L"TAB (U+0009)");
    // The same tab gets the same name from both functions, but the part in brackets differs: the
    // code point U+0009 in one, the byte 09 in the other.
    EXPECT_EQ(DescribeEncodedCharacter(L"\t", Bytes{0x09}, 1), L"TAB (09)");
}

TEST(InspectorValues, ReadsNoMoreThanTheRequestLimit) {
    // A cluster longer than the request limit ends at the limit instead of reading further.
    Bytes bytes = {0x61};
    while (bytes.size() < 200) bytes.insert(bytes.end(), {0xCC, 0x81});
    // The input is one letter and 100 two-byte marks, 201 bytes in all. It has to stay longer than
    // kInspectorRequestMaxBytes, or the cluster would end with the input and the limit would not
    // be tested.
    const auto values = ComputeInspectorValues({0, EncodingId::Ascii, bytes}, N);
    std::wstring expected = L"a";
    // One byte goes to the letter and each U+0301 takes two, so (limit - 1) / 2 whole marks fit.
    // The division rounds down: with an even limit one byte is left over, and the mark cut in half
    // there must not appear.
    expected.append((kInspectorRequestMaxBytes - 1) / 2, L'\u0301');
    expected += L" (U+0061";
    for (std::size_t i = 0; i < (kInspectorRequestMaxBytes - 1) / 2; ++i) expected += L" U+0301";
    expected += L")";
    EXPECT_EQ(values[static_cast<std::size_t>(InspectorRow::Utf8)], expected);
}

// A case for ExtractUtf8Cluster. The cluster is nullopt when no character can be read at the
// start, which is a different result from an empty string.
struct Utf8Case {
    const char* name;
    Bytes bytes;
    std::optional<std::wstring> cluster;
};

class Utf8ClusterTable : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ClusterTable, ExtractsTheCluster) { EXPECT_EQ(ExtractUtf8Cluster(GetParam().bytes), GetParam().cluster); }

// A first character that is malformed gives no cluster, and neither does NUL, although it is valid
// UTF-8. F4 90 80 80 would decode to 0x110000, one past the highest code point, while F4 8F BF BF
// is exactly U+10FFFF. Once a first character stands, a broken sequence after it only ends the
// cluster: 65 CC 81 CC still gives the e with its accent.
const Utf8Case kUtf8Cases[] = {
    {"Ascii", {0x41, 0x42}, L"A"},
    {"NulLead", {0x00, 0x41}, std::nullopt},
    {"ContinuationLead", {0x80, 0x41}, std::nullopt},
    {"InvalidLead", {0xF8, 0x88, 0x80, 0x80, 0x80}, std::nullopt},
    {"Truncated", {0xE2, 0x82}, std::nullopt},
    {"BadContinuation", {0xE2, 0x41, 0x41}, std::nullopt},
    {"OverlongTwoBytes", {0xC0, 0x80}, std::nullopt},
    {"OverlongFourBytes", {0xF0, 0x80, 0x80, 0x80}, std::nullopt},
    {"AboveUnicode", {0xF4, 0x90, 0x80, 0x80}, std::nullopt},
    {"HighestCodePoint", {0xF4, 0x8F, 0xBF, 0xBF}, L"\U0010FFFF"},
    {"TwoCombiningMarks", {0x61, 0xCC, 0x88, 0xCC, 0x81, 0x62}, L"a\u0308\u0301"},
    {"VariationSelector", {0xE2, 0x9D, 0xA4, 0xEF, 0xB8, 0x8F, 0x41}, L"\u2764\uFE0F"},
    // After a joiner anything that decodes joins, even a letter.
    {"JoinerTakesNextCharacter", {0x41, 0xE2, 0x80, 0x8D, 0x42, 0x43}, L"A\u200DB"},
    {"JoinerAtEnd", {0x41, 0xE2, 0x80, 0x8D}, L"A\u200D"},
    // Regional indicators do not extend, so a flag shows its first half.
    {"FlagStopsAfterFirstIndicator", {0xF0, 0x9F, 0x87, 0xAF, 0xF0, 0x9F, 0x87, 0xB5}, L"\U0001F1EF"},
    {"MarkThenBrokenSequence", {0x65, 0xCC, 0x81, 0xCC}, L"e\u0301"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ClusterTable, testing::ValuesIn(kUtf8Cases),
                         [](const testing::TestParamInfo<Utf8Case>& info) { return info.param.name; });

TEST(Utf16Character, NeedsTwoBytesAndRejectsNul) {
    // One byte cannot fill a 16-bit unit, so there is nothing to decode in either byte order.
    EXPECT_EQ(DecodeUtf16Character(Bytes{0x41}, true), std::nullopt);
    EXPECT_EQ(DecodeUtf16Character(Bytes{}, false), std::nullopt);
    EXPECT_EQ(DecodeUtf16Character(Bytes{0x00, 0x00, 0x0D, 0x00, 0x0A, 0x00}, true), std::nullopt);
}

TEST(Utf16Character, TextLikenessDecidesTheByteOrder) {
    const Bytes text = {'H', 0, 'e', 0, 'l', 0, 'l', 0, 'o', 0, ' ', 0, 'w', 0, 'o', 0, 'r', 0, 'l', 0, 'd', 0};
    Bytes swapped = text;
    // Exchanging the bytes of each pair gives the same text in big-endian order. The bound i + 1 <
    // size keeps the second index inside the vector.
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    EXPECT_EQ(DecodeUtf16Character(text, true), L"H");
    // Read in the wrong order, the first unit would be 0x4800, a valid ideograph. Decoding alone
    // could not refuse it, so the result has to be nullopt because the bytes do not look like text
    // in that order.
    EXPECT_EQ(DecodeUtf16Character(text, false), std::nullopt);
    EXPECT_EQ(DecodeUtf16Character(swapped, false), L"H");
    EXPECT_EQ(DecodeUtf16Character(swapped, true), std::nullopt);
    // A pair split by the end of the bytes is no character.
    EXPECT_EQ(DecodeUtf16Character(Bytes{0x3D, 0xD8}, true), std::nullopt);
}

TEST(CharacterDescription, NamesAndCodePoints) {
    // Blanks and controls are replaced by a name, while the brackets list the code points of the
    // whole cluster. A lone surrogate comes back bare, and in the last case the list ends before
    // the surrogate though the text is kept whole. That string is joined from parts because a hex
    // escape takes all hex digits after it, so a B written directly after \xD83D would become part
    // of the number.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"A", L"A (U+0041)"},
        {L"\n", L"LF (U+000A)"},
        {L"\r", L"CR (U+000D)"},
        {L"\v", L"VT (U+000B)"},
        {L"\f", L"FF (U+000C)"},
        {L"\u0085", L"NEL (U+0085)"},
        {L"\u00A0", L"NBSP (U+00A0)"},
        {L"\u3000", L"Ideographic Space (U+3000)"},
        {L" \u0301", L"Space (U+0020 U+0301)"},
        {L"\U0001F600", L"\U0001F600 (U+1F600)"},
        {L"\U000E0100", L"\U000E0100 (U+E0100)"},
        {L"", L""},
        {std::wstring(1, L'\xDC00'), std::wstring(1, L'\xDC00')},
        {std::wstring(1, L'\xD83D'), std::wstring(1, L'\xD83D')},
        {std::wstring(L"A") + L'\xD83D' + L'B', std::wstring(L"A") + L'\xD83D' + L"B (U+0041)"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(DescribeCharacter(text), expected);
}

TEST(CharacterDescription, EncodedCharacterShowsItsBytes) {
    // The last argument is the number of bytes that belong to the character. With 1, the 42 that
    // follows is left out of the brackets.
    EXPECT_EQ(DescribeEncodedCharacter(L"A", Bytes{0x41, 0x42}, 1), L"A (41)");
    EXPECT_EQ(DescribeEncodedCharacter(L" ", Bytes{0x20}, 1), L"Space (20)");
    EXPECT_EQ(DescribeEncodedCharacter(L"\u0E01\u0E49", Bytes{0xA1, 0xE9, 0x20}, 2), L"\u0E01\u0E49 (A1E9)");
    // Never more bytes than given; a broken text shows as it is.
    EXPECT_EQ(DescribeEncodedCharacter(L"x", Bytes{0x0A}, 4), L"x (0A)");
    // DescribeCharacter adds no brackets for a lone surrogate, but here the bytes are known
    // whatever the text is, so they are still shown.
    EXPECT_EQ(DescribeEncodedCharacter(std::wstring(1, L'\xDC00'), Bytes{0xFF}, 1),
              std::wstring(1, L'\xDC00') + L" (FF)");
}

TEST(ExtendingCodePoints, RangeBoundaries) {
    // Most entries sit on either side of a range's edge, so that a bound moved by one fails:
    // 0x036F extends and 0x0370 does not. The joiner 0x200D extends while both its neighbours do
    // not, and 0x1F3FB to 0x1F3FF are the skin tones.
    const std::pair<std::uint32_t, bool> cases[] = {
        {0x02FF, false}, {0x0300, true},   {0x036F, true},   {0x0370, false}, {0x05BD, true},
        {0x05BE, false}, {0x05BF, true},   {0x05C0, false},  {0x094F, true},  {0x0950, false},
        {0x200C, false}, {0x200D, true},   {0x200E, false},  {0x20FF, true},  {0xFE0F, true},
        {0xFE10, false}, {0x1F3FA, false}, {0x1F3FB, true},  {0x1F3FF, true}, {0x1F400, false},
        {0xE0100, true}, {0xE01EF, true},  {0xE01F0, false}, {0x0041, false}, {0x10FFFF, false},
    };
    for (const auto& [codePoint, extending] : cases) {
        // Hex output makes a failing code point readable against the table above.
        EXPECT_EQ(IsExtendingCodePoint(codePoint), extending) << std::hex << codePoint;
    }
}

TEST(InspectorInteger, PadsToTheWidth) {
    // The second argument is a width in bytes, so the hex part has twice as many digits: 4 gives
    // eight. The decimal part is not padded.
    EXPECT_EQ(FormatInspectorInteger(0x1234, 2), L"0x1234 / 4660");
    EXPECT_EQ(FormatInspectorInteger(0, 4), L"0x00000000 / 0");
    EXPECT_EQ(FormatInspectorInteger(0x41, 1), L"0x41 / 65");
}

} // namespace
} // namespace ztr

/*
 * Checks how a loaded pattern and a document's bytes become the rows shown to the user. A typical
 * test loads a pattern from text, builds a request, evaluates it and compares the text of the
 * rows. Building copies bytes out of the document, cut to what can be shown, and evaluation works
 * from the request alone, so limits and failed reads are checked on the request as well as on the
 * rows. Other tests call the formatting routines directly, for numbers, character arrays and the
 * summary of a pattern's settings.
 */
#include "structpattern/StructEvaluator.h"
#include "structpattern/StructPatternLoader.h"
#include "structpattern/StructValueFormat.h"

#include "MemoryDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ztr {
namespace {

using test::MemoryDocument;

// A failed load is recorded but does not stop the test, so the caller then works on whatever the
// file holds.
std::shared_ptr<const StructPatternFile> Pattern(const std::wstring& text) {
    auto file = std::make_shared<StructPatternFile>();
    std::wstring error;
    EXPECT_TRUE(LoadStructPatternText(text, *file, error)) << testing::PrintToString(error);
    return file;
}

using Rows = std::vector<std::vector<std::wstring>>; // offset, value, size, name

// Keeps the four text columns and drops the byte span, which has its own test. Nested vectors can
// be compared and printed by gtest directly.
Rows ToRows(const std::vector<StructDisplayRow>& rows) {
    Rows out;
    for (const StructDisplayRow& r : rows) out.push_back({r.offset, r.value, r.size, r.name});
    return out;
}

StructValueOptions Options(ByteArrayFormat f, ByteOrder o, NumericBase b) { return StructValueOptions{f, o, b}; }
constexpr auto kHex = ByteArrayFormat::Hex;
constexpr auto kAscii = ByteArrayFormat::Ascii;
constexpr auto kLittle = ByteOrder::Little;
constexpr auto kBig = ByteOrder::Big;
constexpr auto kBaseHex = NumericBase::Hex;
constexpr auto kDec = NumericBase::Decimal;

// What the program passes for an empty array in the user's language.
constexpr wchar_t kNoBytes[] = L"0 bytes";

// Evaluates over the document both ways the program builds requests: chunked from the document, and
// contiguous with the same bytes copied whole. Both must agree.
Rows Evaluate(const std::shared_ptr<const StructPatternFile>& pattern, const MemoryDocument& doc, std::uint64_t base,
              const StructValueOptions& options, const std::wstring& unavailable = L"n/a") {
    StructEvalRequest chunked = BuildStructEvalRequest(doc, base, pattern, unavailable, options);
    // The builders take no parameter for this text, so it has to be set between building and
    // evaluating.
    chunked.noBytesText = kNoBytes;
    const Rows rows = ToRows(EvaluateStruct(chunked));
    // The contiguous copy is a fair comparison just when the chunked request could reach the same
    // bytes. A short read (readableEnd lowered) or a capped length rules that out: base 10 in
    // 100,000 bytes leaves 99,990, yet a two-byte field before a flexible array makes 258
    // available. A base past the end gives 0 on both sides and is still compared.
    if (doc.readableEnd == ~0ull && chunked.availableLength == (base < doc.Size() ? doc.Size() - base : 0)) {
        StructEvalRequest whole = BuildStructEvalRequestWithoutData(base, pattern, unavailable, options);
        whole.noBytesText = kNoBytes;
        // At or past the end bytes stays empty; beyond the end, begin() + base would not even be a
        // valid iterator.
        if (base < doc.Size()) whole.bytes.assign(doc.bytes.begin() + base, doc.bytes.end());
        EXPECT_EQ(ToRows(EvaluateStruct(whole)), rows);
    }
    return rows;
}

TEST(StructEvaluation, ScalarsInEachByteOrderAndBase) {
    const auto pattern = Pattern(L"struct S { uint16_t a; uint32_t b; };");
    // If the base were ignored, this 0xEE filler would show up in the values.
    std::vector<std::uint8_t> bytes(0x100, 0xEE);
    for (const std::uint8_t b : {0x34, 0x12, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12}) bytes.push_back(b);
    const MemoryDocument doc(bytes);

    struct Case {
        ByteOrder order;
        NumericBase base;
        const wchar_t* a;
        const wchar_t* b;
    };
    for (const Case c :
         {Case{kLittle, kBaseHex, L"0x1234", L"0x12345678"}, Case{kBig, kBaseHex, L"0x3412", L"0x78563412"},
          Case{kLittle, kDec, L"4660", L"305419896"}, Case{kBig, kDec, L"13330", L"2018915346"}}) {
        // b needs 4-byte alignment, so the two bytes after a become a row of their own, shown as
        // plain bytes in all four cases. Byte order and base affect a and b alone: 34 12 reads as
        // 0x1234 or 4660 little-endian, and as 0x3412 or 13330 big-endian.
        const Rows expected = {
            {L"0x100", c.a, L"2", L"a"}, {L"0x102", L"00 00", L"2", L"<padding>"}, {L"0x104", c.b, L"4", L"b"}};
        EXPECT_EQ(Evaluate(pattern, doc, 0x100, Options(kHex, c.order, c.base)), expected)
            << static_cast<int>(c.order) << static_cast<int>(c.base);
    }
}

TEST(StructEvaluation, SignedPointerAndFloatingValues) {
    const auto pattern = Pattern(L"struct S { int8_t s8; uint8_t u8; int16_t s16; int32_t s32; int64_t s64;\n"
                                 L"  char* p; float f; double d; };");
    // The same byte FF is -1 as int8_t and 255 as uint8_t, and 00 80 is 0x8000, the lowest
    // int16_t. f ends at 28, so four bytes of padding bring d to offset 32.
    const std::vector<std::uint8_t> le = {0xFF, 0xFF, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F,  // s8 u8 s16 s32
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80,  // s64
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // p
                                          0x00, 0x00, 0xC0, 0x3F, 0xEE, 0xEE, 0xEE, 0xEE,  // f, padding
                                          0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0x09, 0x40}; // d
    std::vector<std::uint8_t> be = le;
    // Reverses one field in place to make the big-endian twin. s8 and u8 are single bytes, p reads
    // the same either way round and padding has no byte order, so those are not flipped.
    auto flip = [&be](std::size_t at, std::size_t n) { std::reverse(be.begin() + at, be.begin() + at + n); };
    flip(2, 2);
    flip(4, 4);
    flip(8, 8);
    flip(24, 4);
    flip(32, 8);

    struct Case {
        const std::vector<std::uint8_t>* bytes;
        ByteOrder order;
        NumericBase base;
        std::vector<std::wstring> values;
    };
    // Decimal applies the sign, while hex shows the stored bits at the field's width, so -1
    // becomes 0xFF. A pointer counts as unsigned. Floats look the same under both bases: the
    // value, then its raw bits.
    const Case cases[] = {
        {&le,
         kLittle,
         kDec,
         {L"-1", L"255", L"-32768", L"2147483647", L"-9223372036854775808", L"18446744073709551615",
          L"1.5 (0x3FC00000)", L"EE EE EE EE", L"3.14159 (0x400921FB54442D18)"}},
        {&le,
         kLittle,
         kBaseHex,
         {L"0xFF", L"0xFF", L"0x8000", L"0x7FFFFFFF", L"0x8000000000000000", L"0xFFFFFFFFFFFFFFFF", L"1.5 (0x3FC00000)",
          L"EE EE EE EE", L"3.14159 (0x400921FB54442D18)"}},
        {&be,
         kBig,
         kDec,
         {L"-1", L"255", L"-32768", L"2147483647", L"-9223372036854775808", L"18446744073709551615",
          L"1.5 (0x3FC00000)", L"EE EE EE EE", L"3.14159 (0x400921FB54442D18)"}},
    };
    for (const Case& c : cases) {
        const Rows rows = Evaluate(pattern, MemoryDocument(*c.bytes), 0, Options(kHex, c.order, c.base));
        std::vector<std::wstring> values;
        for (const auto& r : rows) values.push_back(r[1]);
        EXPECT_EQ(values, c.values);
    }
}

TEST(StructEvaluation, WideFloatsAndIntegersAreShownAsUnsignedValues) {
    // The widened fields take 8, 16 and 16 bytes at offsets 0, 8 and 24. The default member
    // alignment of 8 holds for the 16-byte ones too, so there is no padding and three rows cover
    // the 40 bytes.
    const auto pattern = Pattern(L"@sizeof_float 8 @sizeof_double 16 @sizeof_long_long 16\n"
                                 L"struct S { float f; double d; long long q; };");
    std::vector<std::uint8_t> bytes(40);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    const Rows rows = Evaluate(pattern, MemoryDocument(bytes), 0, Options(kHex, kLittle, kBaseHex));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][1], L"0x0807060504030201");
    // A field wider than 8 bytes is not turned into one number: its bytes follow a single 0x in
    // document order, even though little-endian is set.
    EXPECT_EQ(rows[1][1], L"0x09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18");
    EXPECT_EQ(rows[2][1], L"0x19 1A 1B 1C 1D 1E 1F 20 21 22 23 24 25 26 27 28");
    const Rows dec = Evaluate(pattern, MemoryDocument(bytes), 0, Options(kHex, kBig, kDec));
    // The first eight bytes read big-endian are 0x0102030405060708, here in decimal.
    EXPECT_EQ(dec[0][1], L"72623859790382856");
}

TEST(StructEvaluation, ArraysAsBytesOrText) {
    const auto pattern = Pattern(L"struct S { char name[16]; uint8_t raw[40]; int ints[2]; char flex[]; };");
    std::vector<std::uint8_t> bytes = {'h', 'e', 'l', 'l', 'o', 0};
    bytes.resize(16, 'Z');
    for (int i = 0; i < 40; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    for (const std::uint8_t b : {1, 0, 0, 0, 2, 0, 0, 0}) bytes.push_back(b);
    for (const char c : std::string("A longer tail of printable text")) bytes.push_back(static_cast<std::uint8_t>(c));
    const MemoryDocument doc(bytes);

    const Rows hex = Evaluate(pattern, doc, 0, Options(kHex, kLittle, kBaseHex));
    // Hex shows at most 16 bytes: name fits exactly and gets no dots, raw has 40 and does. flex
    // has no fixed count, so its size is given as one element and a plus sign.
    const Rows expectedHex = {
        {L"0x0", L"68 65 6C 6C 6F 00 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A", L"16", L"name"},
        {L"0x10", L"00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ...", L"40", L"raw"},
        {L"0x38", L"01 00 00 00 02 00 00 00", L"8", L"ints"},
        {L"0x40", L"41 20 6C 6F 6E 67 65 72 20 74 61 69 6C 20 6F 66 ...", L"1+", L"flex"},
    };
    EXPECT_EQ(hex, expectedHex);

    const Rows text = Evaluate(pattern, doc, 0, Options(kAscii, kLittle, kBaseHex));
    // The NUL inside the name is shown; uint8_t is a character type, its bytes escaped where not printable.
    EXPECT_EQ(text[0][1], LR"("hello\0ZZZZZZZZZZ")");
    EXPECT_EQ(text[1][1], LR"("\0\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0B\x0C\r\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17)"
                          LR"(\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F !\"#$%&'")");
    // int is not a character type, so ints stays in hex bytes even in text mode.
    EXPECT_EQ(text[2][1], L"01 00 00 00 02 00 00 00");
    EXPECT_EQ(text[3][1], L"\"A longer tail of printable text\"");
}

TEST(StructEvaluation, CharacterArraysAreCStringLiterals) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::wstring text;
    };
    auto repeat = [](std::size_t n, std::uint8_t b) { return std::vector<std::uint8_t>(n, b); };
    auto join = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Trailing NULs are dropped, inner ones kept as \0. The 64-byte limit counts source bytes, not
    // characters written: 63 As and \x05 make 64. The cut comes before the trimming, so 3 As and
    // 70 NULs are cut to 3 + 61 and shown as "AAA", with dots outside the quotes to tell that more
    // follows. An array of NULs gives "", while a length of zero gives the caller's text.
    const Case cases[] = {
        {"printable", {0x20, 0x41, 0x7E}, LR"(" A~")"},
        {"escapes", {'a', '\t', 'b', '\n', '\r', 0x01, 0x7F, 0x80, 0xFF}, LR"("a\tb\n\r\x01\x7F\x80\xFF")"},
        {"quote and backslash", {'"', '\\', 'x'}, LR"("\"\\x")"},
        {"embedded NULs", {'a', 0, 0, 'b', 0, 'c'}, LR"("a\0\0b\0c")"},
        {"NUL padding is left out", {'a', 'b', 0, 0, 0, 0}, LR"("ab")"},
        {"a control byte does not end the text", {'A', 'B', 0x01, 'C', 'D'}, LR"("AB\x01CD")"},
        {"all NULs", repeat(8, 0), LR"("")"},
        {"exactly 64 bytes", repeat(64, 'A'), L"\"" + std::wstring(64, L'A') + L"\""},
        {"cut after 64 bytes", repeat(65, 'A'), L"\"" + std::wstring(64, L'A') + L"\"..."},
        {"cut, padding before the cut left out", join(repeat(3, 'A'), repeat(70, 0)), LR"("AAA"...)"},
        {"an escape at the limit", join(repeat(63, 'A'), {0x05, 'B'}), L"\"" + std::wstring(63, L'A') + LR"(\x05"...)"},
        {"empty", {}, L"(none)"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatCharText(c.bytes.data(), c.bytes.size(), L"(none)"), c.text) << c.what;

    // The same limit holds for a long array read through a 65-byte chunk.
    const auto pattern = Pattern(L"struct S { unsigned char text[200]; char tail[]; };");
    std::vector<std::uint8_t> bytes(200, 'x');
    bytes[1] = 0;
    const Rows rows = Evaluate(pattern, MemoryDocument(bytes), 0, Options(kAscii, kLittle, kBaseHex));
    // One x, the NUL and 62 more x make up the 64 bytes, although \0 takes two characters. tail
    // starts at offset 200, the very end of the document, so it holds no bytes.
    EXPECT_EQ(rows[0][1], LR"("x\0)" + std::wstring(62, L'x') + L"\"...");
    EXPECT_EQ(rows[1][1], kNoBytes);

    // The default options show character arrays as text; without a text for "no bytes", a bare 0.
    StructEvalRequest request = BuildStructEvalRequest(MemoryDocument(bytes), 0, pattern, L"n/a", {});
    // The temporary document is already destroyed here, so the request must hold its own copies of
    // the bytes.
    const std::vector<StructDisplayRow> plain = EvaluateStruct(request);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].value, rows[0][1]);
    EXPECT_EQ(plain[1].value, L"0");
}

TEST(StructEvaluation, NestedStructsAreExpandedOneLevel) {
    const auto pattern = Pattern(L"@entry File\n"
                                 L"struct Point { short x; short y; };\n"
                                 L"typedef struct Hdr { uint16_t magic; struct Point origin; } Header;\n"
                                 L"struct File { uint32_t size; Header hdr; struct Point pts[2]; };");
    // 4D 5A read little-endian is 0x5A4D, or 23117. The fields fill 4 + 6 + 8 = 18 bytes, and AB
    // CD is the padding that rounds the size up to 20 for the uint32_t.
    const std::vector<std::uint8_t> bytes = {0x10, 0, 0, 0, 0x4D, 0x5A, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 0xAB, 0xCD};
    const Rows rows = Evaluate(pattern, MemoryDocument(bytes), 0, Options(kHex, kLittle, kDec));
    // A struct member gets a heading row with an empty value and its whole size, followed by its
    // own members, indented. Expansion ends there: origin, a struct inside hdr, and pts, an array
    // of structs, appear as bytes. The name after the colon is the type as the field wrote it,
    // Header and not Hdr.
    const Rows expected = {
        {L"0x0", L"16", L"4", L"size"},
        {L"0x4", L"", L"6", L"hdr : Header"},
        {L"0x4", L"23117", L"2", L"  magic"},
        {L"0x6", L"01 00 02 00", L"4", L"  origin"},
        {L"0xA", L"03 00 04 00 05 00 06 00", L"8", L"pts"},
        {L"0x12", L"AB CD", L"2", L"<padding>"},
    };
    EXPECT_EQ(rows, expected);

    std::vector<std::uint8_t> shifted(0x1A40, 0);
    shifted.insert(shifted.end(), bytes.begin(), bytes.end());
    // Offsets are shown from the start of the document, so origin stands at 0x1A40 + 6 = 0x1A46,
    // while the values must match the run at base 0.
    const Rows at = Evaluate(pattern, MemoryDocument(shifted), 0x1A40, Options(kHex, kLittle, kDec));
    ASSERT_EQ(at.size(), expected.size());
    EXPECT_EQ(at[0][0], L"0x1A40");
    EXPECT_EQ(at[3][0], L"0x1A46");
    for (std::size_t i = 0; i < at.size(); ++i) EXPECT_EQ(at[i][1], expected[i][1]) << i;
}

// What choosing a row selects in the hex view: the field's absolute offset and its size, a flexible
// array as far as it is shown, nothing for the row that cuts the list off.
TEST(StructEvaluation, RowsCarryTheirFieldsBytes) {
    const auto pattern = Pattern(L"@entry File\n"
                                 L"struct Point { short x; short y; };\n"
                                 L"struct File { uint8_t tag; struct Point at; uint32_t n; char tail[]; };");
    using Span = std::pair<std::uint64_t, std::uint64_t>;
    auto spans = [](const std::vector<StructDisplayRow>& rows) {
        std::vector<Span> out;
        for (const StructDisplayRow& r : rows) out.push_back({r.byteOffset, r.byteCount});
        return out;
    };
    const MemoryDocument doc(std::vector<std::uint8_t>(0x1000 + 30, 7));
    // tag, padding, at : Point, x, y, padding, n, tail (the 30 bytes from 0x1000 leave 18 for it)
    const std::vector<Span> expected = {{0x1000, 1}, {0x1001, 1}, {0x1002, 4}, {0x1002, 2}, {0x1004, 2},
                                        {0x1006, 2}, {0x1008, 4}, {0x100C, 18}};
    const StructEvalRequest request = BuildStructEvalRequest(doc, 0x1000, pattern, L"-", {});
    const std::vector<StructDisplayRow> rows = EvaluateStruct(request);
    ASSERT_EQ(rows.size(), expected.size()) << testing::PrintToString(ToRows(rows));
    EXPECT_EQ(rows[2].name, L"at : Point");
    // The heading row for at spans 0x1002 to 0x1005, the same bytes as x and y together, so the
    // spans in a list may overlap.
    EXPECT_EQ(spans(rows), expected);

    // Past the end the field keeps its size (what is there is for the caller to take); a flexible array
    // past the end stands for no bytes.
    const std::vector<StructDisplayRow> late = EvaluateStruct(BuildStructEvalRequest(doc, 0x1014, pattern, L"-", {}));
    // From 0x1014 the tail would start at 0x1020, beyond the document's end at 0x101E, and n at
    // 0x101C runs over that end. n still reports its full 4 bytes, the tail 0.
    EXPECT_EQ(spans(late).back(), (Span{0x1020, 0}));
    EXPECT_EQ(spans(late)[6], (Span{0x101C, 4}));

    std::wstring many = L"struct Many {";
    for (int i = 0; i < 300; ++i) many += L" uint8_t m" + std::to_wstring(i) + L";";
    const std::vector<StructDisplayRow> cut =
        EvaluateStruct(BuildStructEvalRequest(doc, 0, Pattern(many + L" };"), L"-", {}));
    // 256 member rows and the "..." row. Row 255 is the last real one; the marker has a byteCount
    // of 0, so choosing it selects nothing.
    ASSERT_EQ(cut.size(), 257u);
    EXPECT_EQ(spans({cut[255]}), (std::vector<Span>{{255, 1}}));
    EXPECT_EQ(cut[256].byteCount, 0u);
}

TEST(StructEvaluation, MissingBytesShowTheUnavailableText) {
    const auto pattern = Pattern(L"struct S { uint32_t a; uint32_t b; char tail[]; };");
    const std::vector<std::uint8_t> bytes = {1, 0, 0, 0, 2, 0, 0};
    // b runs past the end of the document; the flexible array starts beyond it.
    EXPECT_EQ(
        Evaluate(pattern, MemoryDocument(bytes), 0, Options(kHex, kLittle, kBaseHex)),
        (Rows{{L"0x0", L"0x00000001", L"4", L"a"}, {L"0x4", L"n/a", L"4", L"b"}, {L"0x8", L"n/a", L"1+", L"tail"}}));

    // At exactly the end of the document the flexible array is empty.
    const std::vector<std::uint8_t> exact = {1, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(Evaluate(pattern, MemoryDocument(exact), 0, Options(kAscii, kLittle, kBaseHex))[2][1], L"0 bytes");

    // The caret past the end, a short read and no document at all; an empty text falls back to "-".
    EXPECT_EQ(Evaluate(pattern, MemoryDocument(exact), 9, Options(kHex, kLittle, kBaseHex), L"")[0][1], L"-");
    MemoryDocument failing(exact);
    // a's bytes 0 to 3 lie below this mark and b's 4 to 7 cross it, so b is unavailable while a
    // keeps its value. Evaluate skips its contiguous comparison here, as the full copy would
    // contain b.
    failing.readableEnd = 6;
    const Rows shortRead = Evaluate(pattern, failing, 0, Options(kHex, kLittle, kBaseHex));
    EXPECT_EQ(shortRead[0][1], L"0x00000001");
    EXPECT_EQ(shortRead[1][1], L"n/a");

    const Rows none = ToRows(
        EvaluateStruct(BuildStructEvalRequestWithoutData(0x10, pattern, L"?", Options(kHex, kLittle, kBaseHex))));
    // Offsets, sizes and names come from the layout and the base, so they are shown even without
    // data.
    EXPECT_EQ(none, (Rows{{L"0x10", L"?", L"4", L"a"}, {L"0x14", L"?", L"4", L"b"}, {L"0x18", L"?", L"1+", L"tail"}}));
    const MemoryDocument closed(exact, false);
    const StructEvalRequest closedRequest =
        BuildStructEvalRequest(closed, 0, pattern, L"?", Options(kHex, kLittle, kBaseHex));
    // The request still counts as chunked, but with no chunks a value falls back to the
    // unavailable text. bytesAsked confirms that nothing was read from the document.
    EXPECT_TRUE(closedRequest.chunked);
    EXPECT_TRUE(closedRequest.chunks.empty());
    EXPECT_EQ(closed.bytesAsked, 0u);
    EXPECT_EQ(ToRows(EvaluateStruct(closedRequest))[0][1], L"?");
}

TEST(StructEvaluation, RequestsCopyOnlyWhatIsShown) {
    // 300 members: 256 rows, then one row of "...". Only the shown rows are read.
    std::wstring text = L"struct Many {";
    for (int i = 0; i < 300; ++i) text += L" uint8_t m" + std::to_wstring(i) + L"[100];";
    const auto pattern = Pattern(text + L" };");
    const MemoryDocument doc(std::vector<std::uint8_t>(30000, 0x41));
    const StructEvalRequest request = BuildStructEvalRequest(doc, 0, pattern, L"n/a", Options(kHex, kLittle, kBaseHex));
    EXPECT_EQ(request.chunks.size(), 256u);
    // A member has 100 bytes, more than one chunk may hold, so each shown row costs exactly
    // kMaxChunkBytes. Members 256 to 299 cause no reads.
    for (const ValueChunk& c : request.chunks) EXPECT_EQ(c.bytes.size(), kMaxChunkBytes);
    EXPECT_EQ(doc.bytesAsked, 256u * kMaxChunkBytes);
    const Rows rows = ToRows(EvaluateStruct(request));
    ASSERT_EQ(rows.size(), 257u);
    EXPECT_EQ(rows[255][3], L"m255");
    EXPECT_EQ(rows[256], (std::vector<std::wstring>{L"...", L"...", L"...", L"..."}));

    // Exactly 256 rows need no marker; nested rows count towards the limit.
    std::wstring exact = L"@entry E struct In { char a; char b; }; struct E { struct In in;";
    // One heading row for in, two rows for its members and 253 chars make 256.
    for (int i = 0; i < 253; ++i) exact += L" char c" + std::to_wstring(i) + L";";
    const Rows full = Evaluate(Pattern(exact + L" };"), MemoryDocument(std::vector<std::uint8_t>(300, 1)), 0,
                               Options(kHex, kLittle, kBaseHex));
    ASSERT_EQ(full.size(), 256u);
    EXPECT_EQ(full.back()[3], L"c252");
}

TEST(StructEvaluation, TrailingFlexibleArraysAreCappedAt256Bytes) {
    const MemoryDocument doc(std::vector<std::uint8_t>(100000, 0x61));
    const auto direct = Pattern(L"struct S { unsigned short n; char data[]; };");
    const StructEvalRequest request = BuildStructEvalRequest(doc, 10, direct, L"", Options(kAscii, kLittle, kBaseHex));
    // 99,990 bytes follow base 10, but n's 2 bytes plus the cap of 256 leave 258.
    EXPECT_EQ(request.availableLength, 2u + 256u);

    const auto nested = Pattern(L"@entry Outer struct Tail { int n; char data[]; };\n"
                                L"struct Outer { int a; struct Tail t; };");
    const StructEvalRequest viaNested = BuildStructEvalRequest(doc, 0, nested, L"", Options(kAscii, kLittle, kBaseHex));
    // The flexible array is the last member of the last member, so the cap has to be found through
    // the nesting. a and n take the 8 bytes before it.
    EXPECT_EQ(viaNested.availableLength, 8u + 256u);
    const Rows rows = ToRows(EvaluateStruct(viaNested));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3],
              (std::vector<std::wstring>{L"0x8", L"\"" + std::wstring(64, L'a') + L"\"...", L"1+", L"  data"}));

    const auto fixed = Pattern(L"struct S { int a; };");
    // Without a flexible array the length is not capped, even though S needs just 4 bytes.
    EXPECT_EQ(BuildStructEvalRequest(doc, 0, fixed, L"", {}).availableLength, 100000u);
}

TEST(StructEvaluation, NoPatternOrNoEntryGivesNoRows) {
    const MemoryDocument doc({1, 2, 3, 4});
    EXPECT_TRUE(EvaluateStruct(BuildStructEvalRequest(doc, 0, nullptr, L"", {})).empty());
    // Pattern returns a const file, so a copy is renamed instead. "s" against "S" shows that the
    // entry lookup is case-sensitive, and a name with no layout yields an empty list.
    auto renamed = std::make_shared<StructPatternFile>(*Pattern(L"struct S { int a; };"));
    renamed->entryName = L"s";
    EXPECT_TRUE(EvaluateStruct(BuildStructEvalRequest(doc, 0, renamed, L"", {})).empty());
}

TEST(StructEvaluation, NumberFormattingRoutines) {
    // The second argument is a width in bytes, at two digits each, so 2 pads 0x1F to four digits.
    EXPECT_EQ(FormatHexInteger(0x1F, 2), L"0x001F");
    EXPECT_EQ(FormatHexInteger(0, 1), L"0x00");
    EXPECT_EQ(FormatHexInteger(0xFFFFFFFFFFFFFFFFull, 8), L"0xFFFFFFFFFFFFFFFF");
    const std::uint8_t b[] = {0x4D, 0x5A, 0x90, 0x00, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    EXPECT_EQ(FormatHexBytes(b, 4), L"4D 5A 90 00");
    EXPECT_EQ(FormatHexBytes(b, 0), L"");
    EXPECT_EQ(FormatUnsignedValue(b, 0, ByteOrder::Little, NumericBase::Hex), L"");
    // Three bytes still form a number: 4D 5A 90 is 0x905A4D little-endian and 0x4D5A90, or
    // 5069456, big-endian. Nine are listed as bytes even when decimal is asked for, and 17 are cut
    // after 16.
    EXPECT_EQ(FormatUnsignedValue(b, 3, ByteOrder::Little, NumericBase::Hex), L"0x905A4D");
    EXPECT_EQ(FormatUnsignedValue(b, 3, ByteOrder::Big, NumericBase::Decimal), L"5069456");
    EXPECT_EQ(FormatUnsignedValue(b, 9, ByteOrder::Big, NumericBase::Decimal), L"0x4D 5A 90 00 05 06 07 08 09");
    EXPECT_EQ(FormatUnsignedValue(b, 17, ByteOrder::Little, NumericBase::Hex),
              L"0x4D 5A 90 00 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 ...");
    // The match is exact and case-sensitive, so Char is refused where char is accepted.
    for (const wchar_t* name : {L"char", L"signed char", L"unsigned char", L"int8_t", L"uint8_t"})
        EXPECT_TRUE(IsCharTypeName(name));
    for (const wchar_t* name : {L"byte", L"char16_t", L"wchar_t", L"int16_t", L"Char"})
        EXPECT_FALSE(IsCharTypeName(name));
}

TEST(StructEvaluation, InfoTextListsTheEntryAndEveryDirective) {
    StructInfoLabels labels;
    labels.entry = L"Entry";
    labels.implicitEntry = L"implicit";
    labels.packed = L"packed";
    // Labels are matched to directives by position, from short to member alignment, so swapping
    // two would mislabel their lines.
    labels.directives = {L"S", L"I", L"L", L"LL", L"F", L"D", L"P", L"A"};
    // With one struct and no @entry, that struct becomes the entry, and the info text adds the
    // implicit label to say so.
    const auto implicit = Pattern(L"struct Header { int a; };");
    EXPECT_EQ(FormatStructInfo(*implicit, labels),
              L"Entry (@entry): Header (implicit)\r\nS (@sizeof_short): 2\r\nI (@sizeof_int): 4\r\n"
              L"L (@sizeof_long): 8\r\nLL (@sizeof_long_long): 8\r\nF (@sizeof_float): 4\r\n"
              L"D (@sizeof_double): 8\r\nP (@pointer_size): 8\r\nA (@member_align): 8");
    // Here @entry names the second struct, so no implicit label appears. The three changed
    // directives show their new values, the others their defaults, and an alignment of 0 adds the
    // packed label.
    const auto chosen = Pattern(L"@entry B @pointer_size 4 @member_align 0 @sizeof_long 4\n"
                                L"struct A { int a; }; struct B { int b; };");
    EXPECT_EQ(FormatStructInfo(*chosen, labels),
              L"Entry (@entry): B\r\nS (@sizeof_short): 2\r\nI (@sizeof_int): 4\r\nL (@sizeof_long): 4\r\n"
              L"LL (@sizeof_long_long): 8\r\nF (@sizeof_float): 4\r\nD (@sizeof_double): 8\r\n"
              L"P (@pointer_size): 4\r\nA (@member_align): 0 (packed)");
    // Without words of a language only the pattern language's own names remain.
    EXPECT_EQ(FormatStructInfo(*chosen),
              L"entry: B\r\nsizeof_short: 2\r\nsizeof_int: 4\r\nsizeof_long: 4\r\nsizeof_long_long: 8\r\n"
              L"sizeof_float: 4\r\nsizeof_double: 8\r\npointer_size: 4\r\nmember_align: 0");
}

} // namespace
} // namespace ztr

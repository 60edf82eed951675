// The typed inspector rows: values written back to bytes and read again in both byte orders, the
// values refused, the row texts, and the export that inspector_reference.py checks against Python.
#include "analysis/InspectorCharacters.h"
#include "analysis/InspectorRows.h"
#include "analysis/InspectorTypes.h"
#include "analysis/InspectorValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ztr {
namespace {

using Bytes = std::vector<std::uint8_t>;
using T = InspectorType;
// Bytes left in the document for an edit. It is far more than the longest value here, a GUID of 16
// bytes, so the room never decides the outcome unless a case sets its own.
constexpr std::uint64_t kRoom = 1000;

// Byte strings are compared in this form so that a mismatch prints readably: {0xA5, 0x05} becomes
// "a505".
std::string Hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// These names also go into the exported file, so changing one changes what the reference check
// reads.
const char* Name(T type) {
    switch (type) {
    case T::Binary: return "binary";
    case T::UInt8: return "uint8";
    case T::UInt16: return "uint16";
    case T::UInt32: return "uint32";
    case T::UInt64: return "uint64";
    case T::Int8: return "int8";
    case T::Int16: return "int16";
    case T::Int32: return "int32";
    case T::Int64: return "int64";
    case T::Float16: return "float16";
    case T::Float32: return "float32";
    case T::Float64: return "float64";
    case T::ULeb128: return "uleb128";
    case T::SLeb128: return "sleb128";
    case T::UnixTime32: return "unix32";
    case T::UnixTime64: return "unix64";
    case T::FileTime: return "filetime";
    case T::DosDateTime: return "dostime";
    case T::Guid: return "guid";
    }
    // Reached only by a value outside the listed enumerators.
    return "?";
}

// Kept by hand: a new type is left out of the export until it is added here.
constexpr T kAllTypes[] = {T::Binary,  T::UInt8,   T::UInt16,     T::UInt32,     T::UInt64,   T::Int8,
                           T::Int16,   T::Int32,   T::Int64,      T::Float16,    T::Float32,  T::Float64,
                           T::ULeb128, T::SLeb128, T::UnixTime32, T::UnixTime64, T::FileTime, T::DosDateTime,
                           T::Guid};

// A value as typed, the text it reads back as, and its bytes in little-endian order (empty: not checked).
struct WriteCase {
    T type;
    // A hexadecimal value for a signed type may give the bit pattern: 0xFF as Int8 is accepted and
    // means -1, while decimal 128 is refused. A minus sign before hexadecimal works too, as in
    // -0x8000.
    const wchar_t* typed;
    // Differs from the typed text where the reading has one fixed form: 0xff comes back as 255,
    // and a time with an offset comes back in UTC.
    const wchar_t* shown;
    // For a LEB128 these are groups of seven bits, lowest first: E5 8E 26 is 0x65 + (0x0E << 7) +
    // (0x26 << 14) = 101 + 1792 + 622592 = 624485. The signed 64 needs a second byte, C0 00,
    // because bit 6 of the last byte is the sign and a lone 40 would read as -64.
    Bytes littleEndian;
};

// Mostly the ends of each type's range and the smallest steps near zero. A DOS time packs two
// 16-bit words, time first: 12:34:56 is 12 << 11 | 34 << 5 | 28 = 0x645C, with the seconds halved,
// and 2024-05-01 is 44 << 9 | 5 << 5 | 1 = 0x58A1, with the years counted from 1980. That gives
// the bytes 5C 64 A1 58.
const WriteCase kWrites[] = {
    {T::Binary, L"0b1010_0101", L"0b1010_0101", {0xA5}},
    {T::Binary, L"101", L"0b0000_0101", {0x05}},
    {T::UInt8, L"0xff", L"255", {0xFF}},
    {T::UInt16, L"4660", L"4660", {0x34, 0x12}},
    {T::UInt32, L"0xDEADBEEF", L"3735928559", {0xEF, 0xBE, 0xAD, 0xDE}},
    {T::UInt64, L"18446744073709551615", L"18446744073709551615", Bytes(8, 0xFF)},
    {T::Int8, L"-128", L"-128", {0x80}},
    {T::Int8, L"0xFF", L"-1", {0xFF}},
    {T::Int8, L"+127", L"127", {0x7F}},
    {T::Int16, L"-2", L"-2", {0xFE, 0xFF}},
    {T::Int16, L"-0x8000", L"-32768", {0x00, 0x80}},
    {T::Int32, L"-2147483648", L"-2147483648", {0x00, 0x00, 0x00, 0x80}},
    {T::Int32, L"0x12345678", L"305419896", {0x78, 0x56, 0x34, 0x12}},
    {T::Int64, L"-9223372036854775808", L"-9223372036854775808", {0, 0, 0, 0, 0, 0, 0, 0x80}},
    {T::Int64, L"0xFFFFFFFFFFFFFFFF", L"-1", Bytes(8, 0xFF)},
    {T::Float16, L"1", L"1", {0x00, 0x3C}},
    {T::Float16, L"65504", L"65504", {0xFF, 0x7B}},
    {T::Float16, L"-0", L"-0", {0x00, 0x80}},
    {T::Float16, L"0x1p-24", L"6e-08", {0x01, 0x00}}, // the smallest subnormal
    {T::Float16, L"0.1", L"0.1", {0x66, 0x2E}},
    {T::Float16, L"-inf", L"-inf", {0x00, 0xFC}},
    {T::Float16, L"nan", L"nan", {0x00, 0x7E}},
    {T::Float32, L"0.1", L"0.1", {0xCD, 0xCC, 0xCC, 0x3D}},
    {T::Float32, L"1e-45", L"1e-45", {0x01, 0x00, 0x00, 0x00}},
    {T::Float32, L"3.4028235e38", L"3.4028235e+38", {0xFF, 0xFF, 0x7F, 0x7F}},
    {T::Float32, L"0x1.8p1", L"3", {0x00, 0x00, 0x40, 0x40}},
    {T::Float32, L"Infinity", L"inf", {0x00, 0x00, 0x80, 0x7F}},
    {T::Float32, L"-nan", L"-nan", {0x00, 0x00, 0xC0, 0xFF}},
    {T::Float64, L"0.1", L"0.1", {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}},
    {T::Float64, L"5e-324", L"5e-324", {1, 0, 0, 0, 0, 0, 0, 0}},
    {T::Float64, L"-0.0", L"-0", {0, 0, 0, 0, 0, 0, 0, 0x80}},
    {T::Float64, L"1.7976931348623157e308", L"1.7976931348623157e+308",
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0x7F}},
    {T::ULeb128, L"624485", L"624485", {0xE5, 0x8E, 0x26}},
    {T::ULeb128, L"0", L"0", {0x00}},
    {T::ULeb128, L"0xFFFFFFFFFFFFFFFF", L"18446744073709551615",
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
    {T::SLeb128, L"-123456", L"-123456", {0xC0, 0xBB, 0x78}},
    {T::SLeb128, L"-1", L"-1", {0x7F}},
    {T::SLeb128, L"64", L"64", {0xC0, 0x00}},
    {T::SLeb128, L"-9223372036854775808", L"-9223372036854775808",
     {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F}},
    {T::UnixTime32, L"2038-01-19T03:14:07Z", L"2038-01-19T03:14:07Z", {0xFF, 0xFF, 0xFF, 0x7F}},
    {T::UnixTime32, L"1901-12-13T20:45:52Z", L"1901-12-13T20:45:52Z", {0x00, 0x00, 0x00, 0x80}},
    {T::UnixTime32, L"1970-01-01T01:00:00+01:00", L"1970-01-01T00:00:00Z", {0, 0, 0, 0}},
    {T::UnixTime32, L"2024-05-01 12:00", L"2024-05-01T12:00:00Z", {}},
    {T::UnixTime64, L"9999-12-31T23:59:59Z", L"9999-12-31T23:59:59Z", {}},
    {T::UnixTime64, L"0001-01-01T00:00:00Z", L"0001-01-01T00:00:00Z", {}},
    {T::UnixTime64, L"2000-02-29", L"2000-02-29T00:00:00Z", {}},
    {T::FileTime, L"1601-01-01T00:00:00Z", L"1601-01-01T00:00:00Z", Bytes(8, 0)},
    {T::FileTime, L"1970-01-01T00:00:00.0000001Z", L"1970-01-01T00:00:00.0000001Z",
     {0x01, 0x80, 0x3E, 0xD5, 0xDE, 0xB1, 0x9D, 0x01}},
    {T::FileTime, L"9999-12-31T23:59:59.9999999Z", L"9999-12-31T23:59:59.9999999Z", {}},
    {T::FileTime, L"2024-05-01T12:34:56.5-02:30", L"2024-05-01T15:04:56.5000000Z", {}},
    {T::DosDateTime, L"2024-05-01T12:34:56", L"2024-05-01T12:34:56", {0x5C, 0x64, 0xA1, 0x58}},
    {T::DosDateTime, L"1980-01-01T00:00:00", L"1980-01-01T00:00:00", {0x00, 0x00, 0x21, 0x00}},
    {T::DosDateTime, L"2107-12-31T23:59:58", L"2107-12-31T23:59:58", {}},
    {T::Guid, L"{00112233-4455-6677-8899-AABBCCDDEEFF}", L"{00112233-4455-6677-8899-AABBCCDDEEFF}",
     {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
    {T::Guid, L"00112233445566778899aabbccddeeff", L"{00112233-4455-6677-8899-AABBCCDDEEFF}", {}},
};

// The bytes of a little-endian case in big-endian order: fixed types reverse, a GUID reverses its first
// three fields, a LEB128 has no order.
Bytes InBigEndian(T type, Bytes bytes) {
    // The fields are 4, 2 and 2 bytes long and turn separately: 33 22 11 00 55 44 77 66 becomes 00
    // 11 22 33 44 55 66 77. The last eight bytes are the same in both orders.
    if (type == T::Guid) {
        std::reverse(bytes.begin(), bytes.begin() + 4);
        std::reverse(bytes.begin() + 4, bytes.begin() + 6);
        std::reverse(bytes.begin() + 6, bytes.begin() + 8);
    } else if (InspectorTypeHasByteOrder(type)) {
        // The DOS time reverses as one 32-bit value, not as two words. A type without a byte order
        // falls through and keeps its bytes.
        std::reverse(bytes.begin(), bytes.end());
    }
    return bytes;
}

// Takes each case through typed text, bytes, shown text and bytes again, so an error in either
// direction breaks the circle.
TEST(InspectorTypes, ValuesWrittenBackReadTheSameInBothByteOrders) {
    for (const WriteCase& c : kWrites) {
        for (const bool little : {true, false}) {
            SCOPED_TRACE(testing::Message() << Name(c.type) << (little ? " LE " : " BE ") << c.typed);
            const InspectorEncoded encoded = EncodeInspectorType(c.type, c.typed, little, kRoom);
            // Fatal, because the steps below would only repeat the failure on an empty byte
            // string.
            ASSERT_EQ(encoded.status, InspectorEncodeStatus::Ok);
            if (!c.littleEndian.empty()) {
                EXPECT_EQ(Hex(encoded.bytes), Hex(little ? c.littleEndian : InBigEndian(c.type, c.littleEndian)));
            }
            // Room for more than the value: the reading stops at its own width or terminator.
            Bytes room = encoded.bytes;
            // The filler 0x99 has its top bit set, which in a LEB128 means that more bytes follow.
            // A reader that ran past the terminator would therefore get another value or length.
            room.resize(room.size() + 5, 0x99);
            const InspectorDecoded read = DecodeInspectorType(c.type, room, little);
            ASSERT_EQ(read.status, InspectorDecodeStatus::Ok);
            EXPECT_EQ(read.text, c.shown);
            // The length that was read must leave out the filler, because callers use it as the
            // width of the value.
            EXPECT_EQ(read.bytes, encoded.bytes.size());
            // And the shown text is itself a value that writes the same bytes.
            EXPECT_EQ(Hex(EncodeInspectorType(c.type, read.text, little, kRoom).bytes), Hex(encoded.bytes));
        }
    }
}

TEST(InspectorTypes, RefusesValuesThatDoNotFitAndEditsPastTheEnd) {
    struct Refusal {
        T type;
        const wchar_t* typed;
    };
    // Many of these lie one step past a limit that the table of good values reaches. 65520 is
    // halfway between the largest Float16, 65504, and 65536, so it would round to infinity. A DOS
    // time counts seconds in twos, which rules out 57, and its seven bits for the year end at
    // 2107. U+0661 is a digit in Unicode but not an ASCII one.
    const Refusal kInvalid[] = {
        {T::Binary, L"012"},          {T::Binary, L"111111111"},    {T::Binary, L""},
        {T::UInt8, L"256"},           {T::UInt16, L"-1"},           {T::UInt16, L"0x10000"},
        {T::UInt64, L"18446744073709551616"},                       {T::Int8, L"128"},
        {T::Int8, L"-129"},           {T::Int8, L"0x100"},          {T::Int8, L"12a"},
        {T::Int16, L" "},             {T::Int32, L"1.5"},           {T::Int64, L"9223372036854775808"},
        {T::Int32, L"0x"},            {T::Float16, L"65520"},       {T::Float16, L"1e5"},
        {T::Float32, L"1e39"},        {T::Float32, L"abc"},         {T::Float64, L"1.5.2"},
        {T::Float64, L"--1"},         {T::Float64, L"1e400"},       {T::ULeb128, L"-1"},
        {T::SLeb128, L"0x1FFFFFFFFFFFFFFFF"},                       {T::UnixTime32, L"2038-01-19T03:14:08Z"},
        {T::UnixTime32, L"1901-12-13T20:45:51Z"},                   {T::UnixTime32, L"2024-02-30T00:00:00Z"},
        {T::UnixTime32, L"2024-05-01T12:00:00.5Z"},                 {T::UnixTime64, L"10000-01-01T00:00:00Z"},
        {T::UnixTime64, L"2024-05-01T24:00:00Z"},                   {T::UnixTime64, L"2023-02-29"},
        {T::UnixTime64, L"2024-05-01T12:00:00Zjunk"},               {T::FileTime, L"1600-12-31T23:59:59Z"},
        {T::FileTime, L"2024-05-01T12:00:00.00000001Z"},            {T::DosDateTime, L"1979-12-31T23:59:58"},
        {T::DosDateTime, L"2024-05-01T12:34:57"},                   {T::DosDateTime, L"2024-05-01T12:34:56Z"},
        {T::DosDateTime, L"2108-01-01T00:00:00"},                   {T::Guid, L"{0011}"},
        {T::Guid, L"00112233-4455-6677-8899-AABBCCDDEEF"},          {T::Guid, L"{00112233445566778899AABBCCDDEEFF"},
        {T::Guid, L"g0112233445566778899aabbccddeeff"},             {T::Int32, L"\u0661"},
    };
    for (const Refusal& r : kInvalid) {
        // The byte order has no part in whether a text is a valid value, so both must refuse it.
        for (const bool little : {true, false}) {
            SCOPED_TRACE(testing::Message() << Name(r.type) << (little ? " LE" : " BE"));
            const InspectorEncoded encoded = EncodeInspectorType(r.type, r.typed, little, kRoom);
            EXPECT_EQ(encoded.status, InspectorEncodeStatus::Invalid) << Hex(encoded.bytes);
            // A refusal returns no bytes, so nothing half converted can be written.
            EXPECT_TRUE(encoded.bytes.empty());
        }
    }
    struct Short {
        T type;
        const wchar_t* typed;
        // Bytes from the edited position to the end of the document.
        std::uint64_t left;
    };
    // 300 as a LEB128 takes two bytes, AC 02, so one byte of room is too few although the value
    // itself is valid. The fixed types each get less than their width, down to no room at all.
    for (const Short s : {Short{T::Int32, L"1", 3}, Short{T::Guid, L"00112233445566778899aabbccddeeff", 15},
                          Short{T::ULeb128, L"300", 1}, Short{T::Float64, L"1", 0}, Short{T::UInt8, L"1", 0}}) {
        const InspectorEncoded encoded = EncodeInspectorType(s.type, s.typed, true, s.left);
        EXPECT_EQ(encoded.status, InspectorEncodeStatus::TooFewBytes) << Name(s.type);
        EXPECT_TRUE(encoded.bytes.empty());
    }
    EXPECT_EQ(EncodeInspectorType(T::ULeb128, L"300", true, 2).status, InspectorEncodeStatus::Ok); // just fits
}

TEST(InspectorTypes, TypedRowsSayWhyTheyShowNoValue) {
    // In order: no value at all, too few bytes, not a valid time, out of range, and the word put
    // before the length of a LEB128.
    InspectorTexts texts{L"-", L"few", L"no time", L"too big", L"length"};
    InspectorRequest request;
    request.bytes = {0x80, 0x80, 0x01}; // a 3-byte LEB128 of 16384 and too short for most types
    // Holds the request by reference and computes the rows afresh in every call, so each change to
    // the request below shows in the next lookup.
    auto row = [&](InspectorRow r) {
        return ComputeInspectorValues(request, texts)[static_cast<std::size_t>(r)];
    };
    EXPECT_EQ(row(InspectorRow::Int8), L"-128");
    // The first two bytes make 0x8080, which is 32896 unsigned and 32896 - 65536 = -32640 signed.
    EXPECT_EQ(row(InspectorRow::Int16), L"-32640");
    EXPECT_EQ(row(InspectorRow::Int32), L"few");
    EXPECT_EQ(row(InspectorRow::Guid), L"few");
    // Two groups of zero bits and then 1 << 14 give 16384. Bit 6 of the last byte is clear, so the
    // signed reading is the same.
    EXPECT_EQ(row(InspectorRow::ULeb128), L"16384 (length 3)");
    EXPECT_EQ(row(InspectorRow::SLeb128), L"16384 (length 3)");
    EXPECT_EQ(row(InspectorRow::UInt32Le), L"-"); // the first twelve rows keep their one text
    request.bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(row(InspectorRow::FileTime), L"no time");
    // Eight bytes of FF are -1 as a signed number, one second before the epoch, and so a valid
    // time.
    EXPECT_EQ(row(InspectorRow::UnixTime64), L"1969-12-31T23:59:59Z");
    // All bits set would mean month 15, which no date has.
    EXPECT_EQ(row(InspectorRow::DosDateTime), L"no time");
    // A 64-bit value needs ten groups at most, and here even the eleventh byte still asks for
    // more.
    EXPECT_EQ(row(InspectorRow::ULeb128), L"too big");
    // In little-endian order this is 0x3F800000, the Float32 form of 1 and the integer 1065353216.
    request.bytes = {0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(row(InspectorRow::Float32), L"1");
    EXPECT_EQ(row(InspectorRow::Float64), L"few");
    EXPECT_EQ(row(InspectorRow::Int32), L"1065353216");
    request.littleEndian = false; // the same bytes in the other order
    // Read from the other end the bytes are 0x0000803F, that is 32768 + 63.
    EXPECT_EQ(row(InspectorRow::Int32), L"32831");
    // Only the first two bytes count for this row, and both are zero.
    EXPECT_EQ(row(InspectorRow::Float16), L"0");
    request.bytes.clear(); // no document: every row the one text
    for (const std::wstring& value : ComputeInspectorValues(request, texts)) EXPECT_EQ(value, L"-");
}

TEST(InspectorCharacters, TypedCharactersBecomeTheirBytesAndReadBack) {
    using K = InspectorCharacterKind;
    struct Case {
        K kind;
        EncodingId encoding;
        const wchar_t* typed;
        Bytes bytes;
        // Null where the reading is not checked. Otherwise it may be shorter than what was typed:
        // AB is written whole, but the UTF-16 row reads back only A.
        const wchar_t* readBack;
    };
    // The typed text may be the characters themselves or code points written as U+, with either
    // case of the letter. In UTF-16, U+1F600 becomes a surrogate pair: 0x1F600 - 0x10000 = 0xF600,
    // whose upper ten bits 0x3D give D83D and whose lower ten bits 0x200 give DE00. An accent
    // typed after its letter stays a separate code point and is not composed.
    const Case kCases[] = {
        {K::Utf8, EncodingId::Ascii, L"\u00E9", {0xC3, 0xA9}, L"\u00E9"},
        {K::Utf8, EncodingId::Ascii, L"U+1F600", {0xF0, 0x9F, 0x98, 0x80}, L"\U0001F600"},
        {K::Utf8, EncodingId::Ascii, L"e\u0301", {0x65, 0xCC, 0x81}, L"e\u0301"},
        {K::Utf8, EncodingId::Ascii, L"u+0065 U+0301", {0x65, 0xCC, 0x81}, L"e\u0301"},
        {K::Utf8, EncodingId::Ascii, L" ", {0x20}, L" "},
        {K::Utf16Le, EncodingId::Ascii, L"AB", {0x41, 0x00, 0x42, 0x00}, L"A"},
        {K::Utf16Le, EncodingId::Ascii, L"\U0001F600", {0x3D, 0xD8, 0x00, 0xDE}, nullptr},
        {K::Utf16Be, EncodingId::Ascii, L"U+1F600", {0xD8, 0x3D, 0xDE, 0x00}, nullptr},
        {K::CurrentEncoding, EncodingId::ShiftJis, L"\u3042", {0x82, 0xA0}, L"\u3042"},
        {K::CurrentEncoding, EncodingId::Ascii, L"Z", {0x5A}, L"Z"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " " << Hex(c.bytes));
        const InspectorEncoded encoded = EncodeInspectorCharacter(c.kind, c.typed, c.encoding, kRoom);
        ASSERT_EQ(encoded.status, InspectorEncodeStatus::Ok);
        EXPECT_EQ(Hex(encoded.bytes), Hex(c.bytes));
        // The UTF-16 rows read only what the platform's text test takes for text.
        if (c.readBack) {
            EXPECT_EQ(InspectorCharacterText(c.kind, encoded.bytes, c.encoding), c.readBack);
        }
    }
    // Built as an array because a universal character name may not denote a surrogate.
    const wchar_t lone[] = {0xD800, 0};
    // Refused in turn: nothing typed, a lone surrogate as a character and as a code point, a
    // number above U+10FFFF, and a G among the hexadecimal digits.
    for (const wchar_t* typed : {L"", lone, L"U+D800", L"U+110000", L"U+12G4"})
        EXPECT_EQ(EncodeInspectorCharacter(K::Utf8, typed, EncodingId::Ascii, kRoom).status,
                  InspectorEncodeStatus::Invalid);
    EXPECT_EQ(EncodeInspectorCharacter(K::CurrentEncoding, L"\u3042", EncodingId::Ascii, kRoom).status,
              InspectorEncodeStatus::Invalid); // ASCII cannot hold it
    // The character is valid but takes two bytes in UTF-8, and only one is left.
    EXPECT_EQ(EncodeInspectorCharacter(K::Utf8, L"\u00E9", EncodingId::Ascii, 1).status,
              InspectorEncodeStatus::TooFewBytes);
    // FF never occurs in UTF-8, so the row stays empty instead of showing a replacement character.
    EXPECT_EQ(InspectorCharacterText(K::Utf8, Bytes{0xFF}, EncodingId::Ascii), L"");
}

TEST(InspectorRows, TypedRowsNameTheirByteOrderAndEditInIt) {
    EXPECT_STREQ(InspectorRowLabelKey(static_cast<std::size_t>(InspectorRow::Int32), true),
                 "inspector.data.row.int32_le");
    EXPECT_STREQ(InspectorRowLabelKey(static_cast<std::size_t>(InspectorRow::Int32), false),
                 "inspector.data.row.int32_be");
    // A row with a fixed order keeps its label even when the chosen order is the opposite one.
    EXPECT_STREQ(InspectorRowLabelKey(static_cast<std::size_t>(InspectorRow::UInt16Be), true),
                 "inspector.data.row.uint16_be");
    const auto fixed = InspectorEditOf(static_cast<std::size_t>(InspectorRow::UInt16Be), true);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->type, T::UInt16);
    EXPECT_FALSE(fixed->littleEndian); // its own order, whatever the chosen one
    const auto typed = InspectorEditOf(static_cast<std::size_t>(InspectorRow::Float64), false);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->type, T::Float64);
    EXPECT_FALSE(typed->littleEndian);
    // A character row is not edited as a typed value; it has a lookup of its own, and each lookup
    // is empty for the other's rows.
    EXPECT_FALSE(InspectorEditOf(static_cast<std::size_t>(InspectorRow::Utf8), true));
    EXPECT_EQ(InspectorCharacterEditOf(static_cast<std::size_t>(InspectorRow::Utf16Be)), InspectorCharacterKind::Utf16Be);
    EXPECT_FALSE(InspectorCharacterEditOf(static_cast<std::size_t>(InspectorRow::Int8)));
    // The row count is one past the last row, so an index out of range gives no edit.
    EXPECT_FALSE(InspectorEditOf(kInspectorRowCount, true));
}

// Run by inspector_reference.py, which hands over the byte strings and checks what comes back.
TEST(InspectorReference, ExportForTheReferenceCheck) {
    const char* folder = std::getenv("ZTR_INSPECTOR_DIR");
    if (folder == nullptr) GTEST_SKIP() << "run by inspector_reference.py, which checks the values with Python";
    std::ifstream in(std::string(folder) + "\\bytes.txt");
    ASSERT_TRUE(in) << "no byte strings in " << folder;
    // Binary mode keeps the line ends as single line feeds, which Windows text mode would expand.
    std::ofstream out(std::string(folder) + "\\decoded.txt", std::ios::binary);
    std::string line;
    int index = 0;
    // The index is the line number counted from 0 and ties each output line to its byte string.
    for (; std::getline(in, line); ++index) {
        Bytes bytes;
        // A line holding only "-" stands for an empty byte string. Otherwise two digits make one
        // byte, so "0aff" gives 0A FF, and a single digit left at the end is ignored.
        for (std::size_t i = 0; line != "-" && i + 1 < line.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
        for (const T type : kAllTypes) {
            for (const bool little : {true, false}) {
                const InspectorDecoded read = DecodeInspectorType(type, bytes, little);
                const char* status = read.status == InspectorDecodeStatus::Ok            ? "ok"
                                     : read.status == InspectorDecodeStatus::TooFewBytes ? "too_few"
                                     : read.status == InspectorDecodeStatus::InvalidTime ? "invalid_time"
                                                                                         : "out_of_range";
                // Stays "-" when the bytes could not be read or the text could not be written
                // back, so the column is never empty.
                std::string written = "-";
                if (read.status == InspectorDecodeStatus::Ok) {
                    // Encodes the text just read. The result can differ from the input, as a
                    // LEB128 with needless extra groups comes back in its short form.
                    const InspectorEncoded back = EncodeInspectorType(type, read.text, little, kRoom);
                    if (back.status == InspectorEncodeStatus::Ok) written = Hex(back.bytes);
                }
                // Seven columns separated by tabs: index, type, byte order, status, length read,
                // text and the bytes written back. The text is narrowed one character at a time,
                // which is enough for digits, signs and ASCII letters.
                out << index << '\t' << Name(type) << '\t' << (little ? "le" : "be") << '\t' << status << '\t'
                    << read.bytes << '\t' << std::string(read.text.begin(), read.text.end()) << '\t' << written
                    << '\n';
            }
        }
    }
    // An empty input file must fail, or the check would pass without having compared anything.
    EXPECT_GT(index, 0);
    // Catches an output file that could not be opened or written.
    EXPECT_TRUE(out.good());
}

} // namespace
} // namespace ztr

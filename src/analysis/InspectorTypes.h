#pragma once
// The typed readings of the data inspector (integers, floats, LEB128, times, GUID) and their way
// back from text to bytes. Pure: the worker decodes with it, the UI thread encodes an edit with it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ztr {

enum class InspectorType : std::uint8_t {
    Binary,
    UInt8,
    UInt16,
    UInt32,
    UInt64,
    Int8,
    Int16,
    Int32,
    Int64,
    Float16,
    Float32,
    Float64,
    ULeb128,
    SLeb128,
    UnixTime32,
    UnixTime64,
    FileTime,
    DosDateTime,
    Guid,
};

enum class InspectorDecodeStatus : std::uint8_t {
    Ok,
    TooFewBytes,
    InvalidTime, // the bytes hold no date and time the row can name
    OutOfRange,  // a LEB128 longer than ten bytes or beyond 64 bits
};

struct InspectorDecoded {
    InspectorDecodeStatus status = InspectorDecodeStatus::TooFewBytes;
    std::wstring text;     // with status Ok
    std::size_t bytes = 0; // how many bytes the value takes (the length of a LEB128)
};

// The fixed width of a type in bytes; 0 for the LEB128 types, whose length the bytes decide.
std::size_t InspectorTypeWidth(InspectorType type);
// A byte as the binary row shows it: "0b0100_1101".
std::wstring BitsText(std::uint8_t byte);
// Whether the byte order changes the reading (GUIDs: the first three fields).
bool InspectorTypeHasByteOrder(InspectorType type);

// The value of the first bytes, e.g. "-2", "0.1", "inf", "300", "2038-01-19T03:14:07Z",
// "{00112233-4455-6677-8899-AABBCCDDEEFF}". Unsigned integers give their plain decimal.
InspectorDecoded DecodeInspectorType(InspectorType type, std::span<const std::uint8_t> bytes, bool littleEndian);

enum class InspectorEncodeStatus : std::uint8_t {
    Ok,
    Invalid,     // the text is no value of the type, or the value does not fit it
    TooFewBytes, // the bytes would run past the end of the document
};

struct InspectorEncoded {
    InspectorEncodeStatus status = InspectorEncodeStatus::Invalid;
    std::vector<std::uint8_t> bytes;
};

// The bytes of a typed value. Integers take decimal and 0x hexadecimal (a signed type also its
// unsigned bit pattern in hexadecimal), floats the C syntax with inf and nan, times ISO 8601
// ("2024-05-01T12:34:56Z", a fraction for FILETIME, an offset for the UTC types), GUIDs their
// 32 hexadecimal digits with or without braces and hyphens. bytesLeft is what remains from the
// caret to the end of the document.
InspectorEncoded EncodeInspectorType(InspectorType type, std::wstring_view text, bool littleEndian,
                                     std::uint64_t bytesLeft);

} // namespace ztr

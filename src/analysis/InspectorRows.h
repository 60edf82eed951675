/*
 * Maps a row number of the inspector to its label key and to the way its value is edited. The
 * first twelve rows have a fixed meaning and, where it matters, a fixed byte order. The rows after
 * them come from one table and take the byte order the caller passes in. For a given row, a caller
 * can ask for a character kind or for a type with a byte order; the character rows answer the
 * first, the other rows the second. The enum, the label array and the table are tied together by
 * position alone, so they must change together.
 */
#pragma once
// The rows of the data inspector, in display order, and the texts around them: twelve bit,
// unsigned and character rows, then the typed rows that follow the chosen byte order.

#include "analysis/InspectorCharacters.h"
#include "analysis/InspectorTypes.h"

#include <array>
#include <cstddef>
#include <optional>

namespace ztr {

// The rows before the typed ones.
inline constexpr std::size_t kInspectorBasicRowCount = 12;
// Must equal the number of enumerators in InspectorRow; the difference to the basic count, 14, is
// the size of the typed table.
inline constexpr std::size_t kInspectorRowCount = 26;

// The values are the row numbers, counted up from zero. Int8 must stay at 12, the basic row count,
// because the typed rows are found by subtracting that count.
enum class InspectorRow : std::size_t {
    Binary = 0,
    UInt8,
    UInt16Le,
    UInt16Be,
    UInt32Le,
    UInt32Be,
    UInt64Le,
    UInt64Be,
    Utf8,
    Utf16Le,
    Utf16Be,
    CurrentEncoding,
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

// Indexed by row number, so the order has to follow InspectorRow from Binary to CurrentEncoding.
inline constexpr std::array<const char*, kInspectorBasicRowCount> kInspectorRowLabelKeys = {
    "inspector.data.row.binary",    "inspector.data.row.uint8_dec", "inspector.data.row.uint16_le",
    "inspector.data.row.uint16_be", "inspector.data.row.uint32_le", "inspector.data.row.uint32_be",
    "inspector.data.row.uint64_le", "inspector.data.row.uint64_be", "inspector.data.row.utf8",
    "inspector.data.row.utf16le",   "inspector.data.row.utf16be",   "inspector.data.row.current_encoding_char",
};

// The typed rows in order, with their labels in little- and big-endian order (equal where the order
// does not matter).
struct InspectorTypedRow {
    InspectorType type;
    const char* littleEndianKey;
    const char* bigEndianKey;
};

// Entry i belongs to row 12 + i, in the order of InspectorRow from Int8 on. A surplus entry fails
// to compile, but a lacking one would leave a last entry with null keys.
inline constexpr std::array<InspectorTypedRow, kInspectorRowCount - kInspectorBasicRowCount> kInspectorTypedRows = {{
    {InspectorType::Int8, "inspector.data.row.int8", "inspector.data.row.int8"},
    {InspectorType::Int16, "inspector.data.row.int16_le", "inspector.data.row.int16_be"},
    {InspectorType::Int32, "inspector.data.row.int32_le", "inspector.data.row.int32_be"},
    {InspectorType::Int64, "inspector.data.row.int64_le", "inspector.data.row.int64_be"},
    {InspectorType::Float16, "inspector.data.row.float16_le", "inspector.data.row.float16_be"},
    {InspectorType::Float32, "inspector.data.row.float32_le", "inspector.data.row.float32_be"},
    {InspectorType::Float64, "inspector.data.row.float64_le", "inspector.data.row.float64_be"},
    {InspectorType::ULeb128, "inspector.data.row.uleb128", "inspector.data.row.uleb128"},
    {InspectorType::SLeb128, "inspector.data.row.sleb128", "inspector.data.row.sleb128"},
    {InspectorType::UnixTime32, "inspector.data.row.unix32_le", "inspector.data.row.unix32_be"},
    {InspectorType::UnixTime64, "inspector.data.row.unix64_le", "inspector.data.row.unix64_be"},
    {InspectorType::FileTime, "inspector.data.row.filetime_le", "inspector.data.row.filetime_be"},
    {InspectorType::DosDateTime, "inspector.data.row.dos_datetime_le", "inspector.data.row.dos_datetime_be"},
    {InspectorType::Guid, "inspector.data.row.guid_le", "inspector.data.row.guid_be"},
}};

// The label key of any row in the given byte order.
constexpr const char* InspectorRowLabelKey(std::size_t row, bool littleEndian) {
    // The basic rows ignore the byte order, since their keys already name it where it matters. The
    // row must be below kInspectorRowCount, as the table lookup does not test it.
    if (row < kInspectorBasicRowCount) return kInspectorRowLabelKeys[row];
    // Row 17, for example, is entry 17 - 12 = 5, the Float32 row.
    const InspectorTypedRow& typed = kInspectorTypedRows[row - kInspectorBasicRowCount];
    return littleEndian ? typed.littleEndianKey : typed.bigEndianKey;
}

// How a typed row is edited: its type and the byte order it is written in; nothing for the character rows.
struct InspectorRowEdit {
    InspectorType type;
    bool littleEndian;
};

// The character rows edit as characters.
constexpr std::optional<InspectorCharacterKind> InspectorCharacterEditOf(std::size_t row) {
    // The enum has a fixed underlying type, so the cast is defined for any row number, and one
    // outside the enumerators ends in the default case.
    switch (static_cast<InspectorRow>(row)) {
    case InspectorRow::Utf8: return InspectorCharacterKind::Utf8;
    case InspectorRow::Utf16Le: return InspectorCharacterKind::Utf16Le;
    case InspectorRow::Utf16Be: return InspectorCharacterKind::Utf16Be;
    case InspectorRow::CurrentEncoding: return InspectorCharacterKind::CurrentEncoding;
    default: return std::nullopt;
    }
}

constexpr std::optional<InspectorRowEdit> InspectorEditOf(std::size_t row, bool viewLittleEndian) {
    switch (static_cast<InspectorRow>(row)) {
    // A single byte reads the same in both orders, so the flag of this row and the next has no
    // effect on the value.
    case InspectorRow::Binary: return InspectorRowEdit{InspectorType::Binary, true};
    case InspectorRow::UInt8: return InspectorRowEdit{InspectorType::UInt8, true};
    // The UInt16 to UInt64 rows carry the order from their own name and disregard the view's
    // order, unlike the typed rows at the end.
    case InspectorRow::UInt16Le: return InspectorRowEdit{InspectorType::UInt16, true};
    case InspectorRow::UInt16Be: return InspectorRowEdit{InspectorType::UInt16, false};
    case InspectorRow::UInt32Le: return InspectorRowEdit{InspectorType::UInt32, true};
    case InspectorRow::UInt32Be: return InspectorRowEdit{InspectorType::UInt32, false};
    case InspectorRow::UInt64Le: return InspectorRowEdit{InspectorType::UInt64, true};
    case InspectorRow::UInt64Be: return InspectorRowEdit{InspectorType::UInt64, false};
    case InspectorRow::Utf8:
    case InspectorRow::Utf16Le:
    case InspectorRow::Utf16Be:
    case InspectorRow::CurrentEncoding: return std::nullopt;
    default: break;
    }
    // The switch lets through the typed rows and any number past the end; this test stops the
    // latter before the table is indexed.
    if (row >= kInspectorRowCount) return std::nullopt;
    return InspectorRowEdit{kInspectorTypedRows[row - kInspectorBasicRowCount].type, viewLittleEndian};
}

inline constexpr const char* kInspectorTitleKey = "inspector.data.title";
inline constexpr const char* kInspectorNameColumnKey = "inspector.data.column.name";
inline constexpr const char* kInspectorValueColumnKey = "inspector.data.column.value";
inline constexpr const char* kInspectorUnavailableKey = "inspector.data.value.unavailable";
inline constexpr const char* kInspectorTooFewBytesKey = "inspector.data.value.too_few_bytes";
inline constexpr const char* kInspectorInvalidTimeKey = "inspector.data.value.invalid_time";
inline constexpr const char* kInspectorOutOfRangeKey = "inspector.data.value.out_of_range";
inline constexpr const char* kInspectorLengthKey = "inspector.data.value.length";

} // namespace ztr

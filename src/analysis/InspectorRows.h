#pragma once
// The twelve rows of the data inspector, in display order, and the texts around them.

#include <array>
#include <cstddef>

namespace ztr {

inline constexpr std::size_t kInspectorRowCount = 12;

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
};

inline constexpr std::array<const char*, kInspectorRowCount> kInspectorRowLabelKeys = {
    "inspector.data.row.binary",    "inspector.data.row.uint8_dec", "inspector.data.row.uint16_le",
    "inspector.data.row.uint16_be", "inspector.data.row.uint32_le", "inspector.data.row.uint32_be",
    "inspector.data.row.uint64_le", "inspector.data.row.uint64_be", "inspector.data.row.utf8",
    "inspector.data.row.utf16le",   "inspector.data.row.utf16be",   "inspector.data.row.current_encoding_char",
};

inline constexpr const char* kInspectorTitleKey = "inspector.data.title";
inline constexpr const char* kInspectorNameColumnKey = "inspector.data.column.name";
inline constexpr const char* kInspectorValueColumnKey = "inspector.data.column.value";
inline constexpr const char* kInspectorUnavailableKey = "inspector.data.value.unavailable";

} // namespace ztr

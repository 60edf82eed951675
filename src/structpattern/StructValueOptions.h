#pragma once

#include <cstdint>

namespace ztr {

enum class ByteArrayFormat : std::uint32_t { Hex = 0, Ascii = 1 };
enum class ByteOrder : std::uint32_t { Little = 0, Big = 1 };
enum class NumericBase : std::uint32_t { Hex = 0, Decimal = 1 };

// How the struct view formats values. Ascii shows character arrays as text (escaped where a byte
// is not printable), any other array as bytes.
struct StructValueOptions {
    ByteArrayFormat byteArrayFormat = ByteArrayFormat::Ascii;
    ByteOrder byteOrder = ByteOrder::Little;
    NumericBase numericBase = NumericBase::Hex;
};

} // namespace ztr

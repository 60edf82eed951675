#pragma once
// How the struct view shows values; kept in the settings by these names ("hex"/"ascii", "little"/"big",
// "hex"/"dec"), the numbers being the values the program has always held.

#include <cstdint>

namespace ztr {

enum class ByteArrayFormat : std::uint32_t { Hex = 0, Ascii = 1 };
enum class ByteOrder : std::uint32_t { Little = 0, Big = 1 };
enum class NumericBase : std::uint32_t { Hex = 0, Decimal = 1 };

} // namespace ztr

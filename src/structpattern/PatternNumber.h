#pragma once

#include <cstdint>
#include <string>

namespace ztr {

// Unsigned decimal 64-bit value of the whole text; false when empty, not all ASCII digits, or overflowing.
bool ParsePatternNumber(const std::wstring& text, std::uint64_t& value);

} // namespace ztr
